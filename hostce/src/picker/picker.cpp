// The picture-file picker and the camera capture: scripted answers, the device setting, and the
// copy a camera shot makes.
#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <hostce/picker.h>
#include <hostce/reg.h>
#include <hostce/systemlook.h>
#include <hostce/win.h>
#include <deque>
#include <mutex>
#include <optional>

#include "picker/pickerscript.h"

namespace hostce {

namespace {

struct Script {
    std::mutex mutex;
    std::deque<PictureAnswer> picker;
    std::deque<PictureAnswer> camera;
    std::vector<PictureRequest> requests;
};

Script& TheScript() {
    static auto* script = new Script;  // never destroyed: programs may pick after main returns
    return *script;
}

// The device's answer for a person: a path under HKLM "Software\Hostce\Pictures".
std::optional<std::u16string> DeviceSetting(const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Hostce\\Pictures", 0, 0, &key) != ERROR_SUCCESS)
        return std::nullopt;
    WCHAR path[MAX_PATH] = {};
    DWORD type = 0, size = sizeof path - sizeof(WCHAR);
    LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ || path[0] == 0) return std::nullopt;
    return std::u16string(path);
}

// The scripted answer if there is one, else the device setting, else a cancel.
PictureAnswer NextAnswer(PictureSource source, const PictureRequest& request) {
    auto& script = TheScript();
    {
        std::lock_guard lock(script.mutex);
        script.requests.push_back(request);
        auto& queue = source == PictureSource::Picker ? script.picker : script.camera;
        if (!queue.empty()) {
            PictureAnswer answer = std::move(queue.front());
            queue.pop_front();
            return answer;
        }
    }
    auto setting = DeviceSetting(source == PictureSource::Picker ? u"PickedFile" : u"CameraFile");
    if (!setting) return PictureAnswer{true, {}, 0};
    return PictureAnswer{false, *setting, 0};
}

constexpr char16_t kPictureScreenClass[] = u"PictureScreen";

// On the phone the picker and the camera are screens of their own: while they run they hold the
// front that the window opening them held, and when they end they give it back, so that window
// hears of both (a page hides the task bar again when it is activated). Here they answer at once,
// so their screen is a window that shows what lies beneath it for as long as the call lasts.
class PictureScreen {
public:
    explicit PictureScreen(HWND owner) {
        if (!look::RegisterLookClass(kPictureScreenClass, DefWindowProcW)) return;
        HWND opener = owner && IsWindow(owner) ? owner : GetActiveWindow();
        window_ = CreateWindowExW(0, kPictureScreenClass, u"", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), opener, nullptr, nullptr, nullptr);
        if (window_) ShowWindow(window_, SW_SHOW);
    }
    // The front goes back to the opener (the window the screen belongs to) as the screen goes; the
    // last error the answer left stays for the caller.
    ~PictureScreen() {
        DWORD error = GetLastError();
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        SetLastError(error);
    }
    PictureScreen(const PictureScreen&) = delete;
    PictureScreen& operator=(const PictureScreen&) = delete;

private:
    HWND window_ = nullptr;
};

}  // namespace

void PushPictureAnswer(PictureSource source, PictureAnswer answer) {
    auto& script = TheScript();
    std::lock_guard lock(script.mutex);
    (source == PictureSource::Picker ? script.picker : script.camera).push_back(std::move(answer));
}

void ResetPictureScript() {
    auto& script = TheScript();
    std::lock_guard lock(script.mutex);
    script.picker.clear();
    script.camera.clear();
    script.requests.clear();
}

std::vector<PictureRequest> PictureRequests() {
    auto& script = TheScript();
    std::lock_guard lock(script.mutex);
    return script.requests;
}

}  // namespace hostce

BOOL GetOpenFileNameEx(LPOPENFILENAMEEX request) {
    if (!request || request->lStructSize != sizeof(OPENFILENAMEEX) || !request->lpstrFile || request->nMaxFile == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    hostce::PictureRequest asked{hostce::PictureSource::Picker, request->hwndOwner, request->ExFlags};
    hostce::PictureScreen screen(request->hwndOwner);
    hostce::PictureAnswer answer = hostce::NextAnswer(hostce::PictureSource::Picker, asked);
    if (answer.cancel) {
        SetLastError(answer.lastError);
        return FALSE;
    }
    if (answer.path.size() + 1 > request->nMaxFile) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    wcscpy(request->lpstrFile, answer.path.c_str());
    size_t slash = answer.path.rfind(u'\\');
    size_t name = slash == std::u16string::npos ? 0 : slash + 1;
    size_t dot = answer.path.rfind(u'.');
    request->nFileOffset = WORD(name);
    request->nFileExtension = WORD(dot != std::u16string::npos && dot > name ? dot + 1 : answer.path.size());
    SetLastError(0);
    return TRUE;
}

HRESULT SHCameraCapture(PSHCAMERACAPTURE request) {
    if (!request || request->cbSize != sizeof(SHCAMERACAPTURE)) return E_INVALIDARG;
    if (request->Mode != CAMERACAPTURE_MODE_STILL) return E_INVALIDARG;
    hostce::PictureRequest asked{hostce::PictureSource::Camera, request->hwndOwner, DWORD(request->Mode)};
    hostce::PictureScreen screen(request->hwndOwner);
    hostce::PictureAnswer answer = hostce::NextAnswer(hostce::PictureSource::Camera, asked);
    if (answer.meanwhile) answer.meanwhile();
    if (answer.cancel) return S_FALSE;

    // The shot is the answer's picture, copied where the capture puts its pictures.
    std::u16string folder =
        request->pszInitialDir && request->pszInitialDir[0] ? request->pszInitialDir : u"\\My Documents\\My Pictures";
    const WCHAR* name =
        request->pszDefaultFileName && request->pszDefaultFileName[0] ? request->pszDefaultFileName : u"IMAGE.jpg";
    if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    std::u16string target = folder + u"\\" + name;
    if (target.size() + 1 > MAX_PATH) return E_INVALIDARG;
    // Make the folder and its parents; those that exist already stay as they are.
    for (size_t at = folder.find(u'\\', 1);; at = folder.find(u'\\', at + 1)) {
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
        if (at == std::u16string::npos) break;
    }
    if (!CopyFileW(answer.path.c_str(), target.c_str(), FALSE)) {
        DWORD error = GetLastError();
        return HRESULT_FROM_WIN32(error ? error : ERROR_FILE_NOT_FOUND);
    }
    wcscpy(request->szFile, target.c_str());
    return S_OK;
}
