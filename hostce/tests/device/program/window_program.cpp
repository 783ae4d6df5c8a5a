// vesk-test-window: a small program the device process's end-to-end tests start on their device.
// It does what its arguments say and exits 0 when everything came out as asked.
//   serve CLASS TITLE            a window that answers WM_USER+1 with twice its wParam, WM_COPYDATA
//                                with the check number of its block, ends at once on WM_USER+9,
//                                reads WM_INITDIALOG's lParam as its object (as a dialog does),
//                                and closes on WM_CLOSE
//   watch CLASS TITLE            the same window, whose title then tells each activation:
//                                "active after 0x..." (the window that lost the foreground) or
//                                "deactivated by 0x..." (the one that took it)
//   find CLASS TITLE             finds another program's window of the class: its title and
//                                program must be the ones of the window found
//   send TARGET twice|die|show|colour WPARAM EXPECT
//                                sends WM_USER+1 (WM_USER+9, WM_USER+2, WM_USER+4) to the window of
//                                class TARGET (or the handle 0x...) and checks the result
//   copydata CLASS SIZE          sends a block of SIZE bytes and checks that it arrived whole
//   texts CLASS LENGTH           sets the title of the window of class CLASS to LENGTH letters
//                                with WM_SETTEXT, reads it back whole and cut short with
//                                WM_GETTEXT and WM_GETTEXTLENGTH, then sends and posts messages
//                                whose parameters are pointers (a timer's callback and a dialog's
//                                object among them), which must not be delivered;
//                                exits with the number of the first step that went wrong
//   activate CLASS               a window of its own that brings the window of class CLASS to the
//                                front; its title then tells which window took the foreground
//   hotkey CLASS VK              a window that registers the key (decimal virtual key) as its hot
//                                key; its title then says "held" or "refused"
//   pen CLASS X [MS]             a window at X, 0 whose title then tells where the pen went down
//                                and up ("tapped X,Y released X,Y" in its client coordinates),
//                                each after MS milliseconds of work on its thread (none without)
//   capture CLASS                the same window at 0, 0, holding the capture; its title then says
//                                "lost capture" when the capture goes
//   talker CLASS                 a window holding Talk as its hot key; a tap makes it synthesize a
//                                Talk press; its title then tells "hotkey N" (the N-th WM_HOTKEY)
//                                or "key 114" (Talk reached its focus as a key)
//   busy CLASS                   a window that, once tapped, keeps posting itself work for ever
//   pingpong MINE OTHER COUNT    sends COUNT messages to OTHER's window while OTHER sends to its
//                                own window of class MINE
//   paint CLASS X Y W H RRGGBB   a window at X, Y of W x H that paints itself in the colour, and
//                                hides when tapped; WM_USER+4 repaints it in the COLORREF wParam,
//                                and WM_USER+2 shows it again, to paint nothing from then on
//   peek CLASS X Y               a 10 x 10 window at X, Y that, when tapped, reads the screen
//                                (GetDC(NULL)) at (0, 0); its title then says "pixel RRGGBB"
//   hook CLASS VK                a window whose low-level keyboard hook takes the key (decimal
//                                virtual key) and passes the others; its title says "hooked", then
//                                of each key pressed "saw N" with " injected" when a program
//                                synthesized it and " taken" when the hook took it
//   hang CLASS                   a window with a keyboard hook that passes every key, whose title
//                                says "hanging" before the program stops serving anything
//   ring CLASS CATEGORY          a window that sounds the category through the sound service; its
//                                title says "playing" (or "not played"), and a tap stops the
//                                category and makes it say "stopped"
//   keys TEXT                    synthesizes a press of each digit, '*' (the star key) or '#'
//                                (the pound key) of TEXT with keybd_event, without a window
//   unread CLASS                 a window watching the unread SMS count, titled "watching" once
//                                it watches and "unread N" after each change
//   line CLASS                   a window, titled "listening" once the program holds the cellular
//                                line as its owner (hidden-window delivery); each line event then
//                                adds a word to the title: "newcall", and "offering" (which it
//                                accepts), "accepted", "connected", "disconnected" or "idle"
//   grow CLASS X Y W H RRGGBB    a window at X, Y of W x H that paints that much of itself in the
//                                colour and, when tapped, grows to twice its size without painting
//                                more
//   modal CLASS                  a main window over the whole screen and a modal page over it (a
//                                dialog, titled "page", that hides the task bar when activated).
//                                A tap on the page's top quarter hides the page and the main window,
//                                starts the help viewer and shows both again; on its second quarter
//                                does the same around the picture picker; on its third asks for the
//                                task bar, then the camera. The page's title then says "help",
//                                "picker" or "camera"; a tap on its bottom quarter makes it say
//                                "tapped N" (the N-th such tap)
//   animate CLASS W H            a window at 0, 0 of W x H that, when tapped, holds its DC and
//                                fills it in red (F80000), green (00FC00) and blue (0000F8) in
//                                turn, each over and over until the file goN (N = 1, 2, 3) is in
//                                the device's folder, then releases the DC; its title then says
//                                "released"
#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <hostce/module.h>
#include <hostce/picker.h>
#include <hostce/resource.h>
#include <hostce/shell.h>
#include <hostce/snapi.h>
#include <hostce/tapi.h>
#include <hostce/time.h>
#include <hostce/win.h>
#include <testwindow.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kTwice = WM_USER + 1;
constexpr UINT kShowUnpainted = WM_USER + 2;
constexpr UINT kRecolour = WM_USER + 4;
constexpr UINT kFinished = WM_USER + 3;
constexpr UINT kDie = WM_USER + 9;
constexpr ULONG_PTR kCopyTag = 0x5A5A;

std::u16string Wide(const char* text) {
    std::u16string out;
    for (const char* p = text; *p; ++p) out += char16_t(static_cast<unsigned char>(*p));
    return out;
}

uint32_t CheckNumber(const uint8_t* data, size_t size, ULONG_PTR tag) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return (h ^ uint32_t(tag) ^ uint32_t(size)) & 0x7FFFFFFF;
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> block(size);
    for (size_t i = 0; i < size; ++i) block[i] = uint8_t(i * 7 + 3);
    return block;
}

std::u16string HandleText(HWND window) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    return Wide(text);
}

bool watchActivation = false;
bool talker = false;
bool busy = false;
DWORD penWorkMs = 0;
int hotKeys = 0;
bool otherFinished = false;
bool ownFinished = false;
COLORREF paintColour = 0;
bool painter = false;
bool unpainted = false;
bool peeker = false;
bool grower = false;
bool animator = false;
int paintWidth = 0, paintHeight = 0;
HWND hookWindow = nullptr;
std::u16string ringCategory;
using StopCategoryFn = DWORD(WINAPI*)(LPCWSTR);
StopCategoryFn stopCategory = nullptr;
UINT hookTakes = 0;

LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (code != HC_ACTION || !event) return CallNextHookEx(nullptr, code, wParam, lParam);
    bool take = event->vkCode == hookTakes;
    if (wParam == WM_KEYDOWN) {
        std::string text = "saw " + std::to_string(event->vkCode);
        if (event->flags & LLKHF_INJECTED) text += " injected";
        if (take) text += " taken";
        SetWindowTextW(hookWindow, Wide(text.c_str()).c_str());
    }
    return take ? 1 : CallNextHookEx(nullptr, code, wParam, lParam);
}

constexpr UINT kUnreadChanged = WM_USER + 20;
constexpr char16_t kUnreadKey[] = u"System\\State\\Messages\\SMS\\Unread";

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kTwice:
            return LRESULT(wParam * 2);
        case WM_COPYDATA: {
            const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            return copy ? LRESULT(CheckNumber(static_cast<const uint8_t*>(copy->lpData), copy->cbData, copy->dwData))
                        : 0;
        }
        case kFinished:
            otherFinished = true;
            if (ownFinished) PostQuitMessage(0);
            return 1;
        case kDie:
            _exit(3);
        case WM_INITDIALOG:  // as a dialog's procedure takes it: its parameter is the dialog's object
            return reinterpret_cast<const RECT*>(lParam)->left == 0;
        case WM_ACTIVATE: {
            if (!watchActivation) break;
            std::u16string title = LOWORD(wParam) == WA_INACTIVE ? u"deactivated by " : u"active after ";
            SetWindowTextW(window, (title + HandleText(reinterpret_cast<HWND>(lParam))).c_str());
            return 0;
        }
        case kUnreadChanged: {
            DWORD count = 0;
            RegistryGetDWORD(HKEY_CURRENT_USER, kUnreadKey, u"Count", &count);
            SetWindowTextW(window, (u"unread " + Wide(std::to_string(count).c_str())).c_str());
            return 0;
        }
        case WM_HOTKEY:
            if (!talker) break;
            ++hotKeys;
            SetWindowTextW(window, (u"hotkey " + Wide(std::to_string(hotKeys).c_str())).c_str());
            return 0;
        case WM_KEYDOWN:
            if (!talker) break;
            SetWindowTextW(window, (u"key " + Wide(std::to_string(wParam).c_str())).c_str());
            return 0;
        case kShowUnpainted:
            if (!painter) break;
            unpainted = true;
            ShowWindow(window, SW_SHOWNOACTIVATE);
            return 1;
        case kRecolour:
            if (!painter) break;
            paintColour = COLORREF(wParam);
            InvalidateRect(window, nullptr, FALSE);
            return 1;
        case WM_USER + 5:
            PostMessageW(window, WM_USER + 5, 0, 0);  // never done
            return 0;
        case WM_PAINT: {
            if (!painter) break;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            if (grower) client = RECT{0, 0, paintWidth, paintHeight};
            HBRUSH brush = CreateSolidBrush(paintColour);
            if (!unpainted) FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (stopCategory) {
                stopCategory(ringCategory.c_str());
                SetWindowTextW(window, u"stopped");
                return 0;
            }
            if (grower) {
                SetWindowPos(window, nullptr, 0, 0, paintWidth * 2, paintHeight * 2, SWP_NOMOVE | SWP_NOZORDER);
                return 0;
            }
            if (animator) {
                // Frames drawn into one held DC, as a transition draws them, with no wait between.
                HDC dc = GetDC(window);
                RECT client;
                GetClientRect(window, &client);
                const char* root = std::getenv("VESK_DEVICE");
                const COLORREF frames[] = {RGB(0xF8, 0, 0), RGB(0, 0xFC, 0), RGB(0, 0, 0xF8)};
                for (int i = 0; i < 3; ++i) {
                    HBRUSH brush = CreateSolidBrush(frames[i]);
                    std::string go = std::string(root ? root : ".") + "/go" + std::to_string(i + 1);
                    while (access(go.c_str(), F_OK) != 0) FillRect(dc, &client, brush);
                    DeleteObject(brush);
                }
                ReleaseDC(window, dc);
                SetWindowTextW(window, u"released");
                return 0;
            }
            if (painter) {
                ShowWindow(window, SW_HIDE);
                return 0;
            }
            if (peeker) {
                HDC screen = GetDC(nullptr);
                COLORREF seen = GetPixel(screen, 0, 0);
                ReleaseDC(nullptr, screen);
                char text[32];
                std::snprintf(text, sizeof text, "pixel %02X%02X%02X", GetRValue(seen), GetGValue(seen),
                              GetBValue(seen));
                SetWindowTextW(window, Wide(text).c_str());
                return 0;
            }
            if (busy) {
                PostMessageW(window, WM_USER + 5, 0, 0);
                return 0;
            }
            if (talker) {
                keybd_event(VK_F3, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
                keybd_event(VK_F3, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
                return 0;
            }
            if (penWorkMs) Sleep(penWorkMs);
            char text[32];
            std::snprintf(text, sizeof text, "tapped %d,%d", int(short(LOWORD(lParam))), int(short(HIWORD(lParam))));
            SetWindowTextW(window, Wide(text).c_str());
            return 0;
        }
        case WM_LBUTTONUP: {
            if (talker || peeker || painter || stopCategory) break;
            if (penWorkMs) Sleep(penWorkMs);
            WCHAR before[64] = {};
            GetWindowTextW(window, before, 64);
            char text[32];
            std::snprintf(text, sizeof text, " released %d,%d", int(short(LOWORD(lParam))), int(short(HIWORD(lParam))));
            SetWindowTextW(window, (std::u16string(before) + Wide(text)).c_str());
            return 0;
        }
        case WM_CAPTURECHANGED:
            SetWindowTextW(window, u"lost capture");
            return 0;
        case WM_CLOSE:
        case WM_DESTROY:
            hostce::test::ClosingEndsProgram(window, message);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(const std::u16string& cls, const std::u16string& title, int x = 0, int y = 0, int width = 100,
                int height = 100) {
    return hostce::test::MakeTestWindow(Proc, cls, title, x, y, width, height);
}

// Another program's window of the class, waited for up to 10 s.
HWND WaitForWindow(const std::u16string& cls) {
    for (int waited = 0; waited < 10000; waited += 5) {
        if (HWND found = FindWindowW(cls.c_str(), nullptr)) return found;
        Sleep(5);
    }
    return nullptr;
}

int Loop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return int(msg.wParam);
}

HWND lineWindow = nullptr;

void CALLBACK LineEvent(DWORD_PTR device, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR, DWORD_PTR) {
    const char* word = nullptr;
    if (message == LINE_APPNEWCALL) word = "newcall";
    if (message == LINE_CALLSTATE) {
        auto call = static_cast<HCALL>(reinterpret_cast<void*>(device));
        switch (param1) {
            case LINECALLSTATE_OFFERING:
                word = "offering";
                lineAccept(call, nullptr, 0);
                break;
            case LINECALLSTATE_ACCEPTED:
                word = "accepted";
                break;
            case LINECALLSTATE_CONNECTED:
                word = "connected";
                break;
            case LINECALLSTATE_DISCONNECTED:
                word = "disconnected";
                break;
            case LINECALLSTATE_IDLE:
                word = "idle";
                lineDeallocateCall(call);
                break;
            default:
                word = "other";
        }
    }
    if (!word) return;
    WCHAR title[256] = {};
    GetWindowTextW(lineWindow, title, 256);
    SetWindowTextW(lineWindow, (std::u16string(title) + u" " + Wide(word)).c_str());
}

// Opens the cellular line as its owner and serves the window until it closes.
int Line(const std::u16string& cls) {
    lineWindow = MakeWindow(cls, u"starting");
    HLINEAPP app = nullptr;
    DWORD devices = 0, version = 0;
    LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEHIDDENWINDOW, {}, 0};
    if (!lineWindow || lineInitializeEx(&app, nullptr, LineEvent, u"vesk-test-window", &devices, &version, &params))
        return 1;
    HLINE line = nullptr;
    for (DWORD id = 0; id < devices && !line; ++id) {
        alignas(LINEDEVCAPS) BYTE buffer[1024] = {};
        auto* caps = reinterpret_cast<LINEDEVCAPS*>(buffer);
        caps->dwTotalSize = sizeof buffer;
        if (lineGetDevCaps(app, id, version, 0, caps) != 0 || caps->dwLineNameSize == 0) continue;
        std::u16string name(reinterpret_cast<const char16_t*>(buffer + caps->dwLineNameOffset));
        if (name != u"Cellular Line") continue;
        if (lineOpen(app, id, &line, version, 0, 0, LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr))
            return 1;
    }
    if (!line) return 1;
    SetWindowTextW(lineWindow, u"listening");
    int result = Loop();
    lineShutdown(app);
    return result;
}

int Find(const std::u16string& cls, const std::u16string& title) {
    HWND found = WaitForWindow(cls);
    if (!found || !IsWindow(found)) return 1;
    WCHAR text[64] = {};
    if (GetWindowTextW(found, text, 64) != int(title.size()) || title != text) return 1;
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(found, &pid) || pid == 0 || pid == DWORD(getpid())) return 1;
    return 0;
}

int Send(const char* target, UINT message, WPARAM wParam, LRESULT expect) {
    HWND window = target[0] == '0' && target[1] == 'x' ? reinterpret_cast<HWND>(std::strtoull(target, nullptr, 16))
                                                       : WaitForWindow(Wide(target));
    if (!window) return 1;
    return SendMessageW(window, message, wParam, 0) == expect ? 0 : 1;
}

int CopyData(const std::u16string& cls, size_t size) {
    HWND window = WaitForWindow(cls);
    if (!window) return 1;
    std::vector<uint8_t> block = Pattern(size);
    COPYDATASTRUCT copy{kCopyTag, DWORD(size), block.data()};
    LRESULT result = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    return result == LRESULT(CheckNumber(block.data(), size, kCopyTag)) ? 0 : 1;
}

int Texts(const std::u16string& cls, size_t length) {
    HWND window = WaitForWindow(cls);
    if (!window) return 10;
    std::u16string title;
    for (size_t i = 0; i < length; ++i) title += char16_t(u'a' + i % 26);
    if (SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str())) != TRUE) return 11;
    if (SendMessageW(window, WM_GETTEXTLENGTH, 0, 0) != LRESULT(length)) return 12;
    std::vector<WCHAR> whole(length + 16, u'#');
    if (SendMessageW(window, WM_GETTEXT, WPARAM(whole.size()), reinterpret_cast<LPARAM>(whole.data())) !=
            LRESULT(length) ||
        std::u16string(whole.data()) != title)
        return 13;
    // A buffer of 11 takes 10 letters and the end; what lies past it is never written.
    std::vector<WCHAR> cut(16, u'#');
    if (SendMessageW(window, WM_GETTEXT, 11, reinterpret_cast<LPARAM>(cut.data())) != 10 ||
        std::u16string(cut.data()) != title.substr(0, 10) || cut[11] != u'#')
        return 14;
    // The receiver would read these parameters as pointers into this program's memory.
    RECT here{};
    for (UINT message : {UINT(WM_CREATE), UINT(0x0081) /* WM_NCCREATE */, UINT(WM_WINDOWPOSCHANGED),
                         UINT(WM_SETTINGCHANGE), UINT(WM_NOTIFY), UINT(WM_DRAWITEM), UINT(WM_MEASUREITEM)}) {
        if (SendMessageW(window, message, 0x1000, reinterpret_cast<LPARAM>(&here)) != 0) return 15;
        if (PostMessageW(window, message, 0x1000, 0x1000)) return 16;
    }
    if (PostMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"posted"))) return 17;
    // Nor are a timer's callback and a dialog's object, posted or sent, with a made-up address.
    for (UINT message : {UINT(WM_TIMER), UINT(WM_INITDIALOG)}) {
        if (PostMessageW(window, message, 1, LPARAM(0x4141414141414141))) return 19;
        if (SendMessageW(window, message, 1, LPARAM(0x4141414141414141)) != 0) return 20;
    }
    // The receiver lives and still answers.
    if (SendMessageW(window, kTwice, 21, 0) != 42) return 18;
    return 0;
}

int Activate(const std::u16string& cls) {
    watchActivation = true;
    if (!MakeWindow(u"ActivatorClass", u"Activator")) return 1;
    HWND target = WaitForWindow(cls);
    if (!target || !SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(target) | 1))) return 1;
    return Loop();
}

// The modal page over its main window, and the roads that take the front from it and give it back.
int pageTaps = 0;

void HideWithOwner(HWND page, bool hide) {
    HWND owner = GetParent(page);
    if (hide) {
        ShowWindow(page, SW_HIDE);
        ShowWindow(owner, SW_HIDE);
    } else {
        ShowWindow(owner, SW_SHOW);
        ShowWindow(page, SW_SHOW);
    }
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            MoveWindow(page, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
            SetWindowTextW(page, u"page");
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_ACTIVE) SHFullScreen(page, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
            return TRUE;
        case WM_PAINT:
            hostce::test::PaintSolid(page, RGB(0, 160, 0));
            return TRUE;
        case WM_LBUTTONUP: {
            int quarter = short(HIWORD(lParam)) * 4 / GetSystemMetrics(SM_CYSCREEN);
            if (quarter == 0) {
                HideWithOwner(page, true);
                PROCESS_INFORMATION started{};
                if (CreateProcessW(u"peghelp", const_cast<LPWSTR>(u"incominghelp.htm"), nullptr, nullptr, FALSE, 0,
                                   nullptr, nullptr, nullptr, &started)) {
                    CloseHandle(started.hThread);
                    CloseHandle(started.hProcess);
                }
                HideWithOwner(page, false);
                SetWindowTextW(page, u"help");
            } else if (quarter == 1) {
                HideWithOwner(page, true);
                WCHAR path[MAX_PATH] = {};
                OPENFILENAMEEX request{};
                request.lStructSize = sizeof request;
                request.lpstrFile = path;
                request.nMaxFile = MAX_PATH;
                GetOpenFileNameEx(&request);
                HideWithOwner(page, false);
                SetWindowTextW(page, u"picker");
            } else if (quarter == 2) {
                SHFullScreen(page, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
                SHCAMERACAPTURE shot{};
                shot.cbSize = sizeof shot;
                shot.hwndOwner = page;
                shot.Mode = CAMERACAPTURE_MODE_STILL;
                SHCameraCapture(&shot);
                SetWindowTextW(page, u"camera");
            } else {
                SetWindowTextW(page, Wide(("tapped " + std::to_string(++pageTaps)).c_str()).c_str());
            }
            return TRUE;
        }
        case WM_CLOSE:
            EndDialog(page, 0);
            return TRUE;
    }
    return FALSE;
}

int Modal(const std::u16string& cls) {
    HWND main = MakeWindow(cls, u"main", 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (!main) return 1;
    // An empty template: the page makes itself as large as the screen.
    struct {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } pageTemplate{{WS_POPUP, 0, 0, 0, 0, 100, 100}, 0, 0, 0};
    DialogBoxIndirectParamW(nullptr, &pageTemplate.header, main, PageProc, 0);
    DestroyWindow(main);
    return 0;
}

int PingPong(const std::u16string& mine, const std::u16string& other, int count) {
    if (!MakeWindow(mine, mine)) return 1;
    HWND peer = WaitForWindow(other);
    if (!peer) return 1;
    for (int i = 0; i < count; ++i)
        if (SendMessageW(peer, kTwice, WPARAM(i), 0) != LRESULT(2 * i)) return 1;
    ownFinished = true;
    if (SendMessageW(peer, kFinished, 0, 0) != 1) return 1;
    if (otherFinished) return 0;
    return Loop();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && (args[0] == "serve" || args[0] == "watch")) {
        watchActivation = args[0] == "watch";
        if (!MakeWindow(Wide(argv[2]), Wide(argv[3]))) return 1;
        return Loop();
    }
    if (args.size() == 3 && args[0] == "find") return Find(Wide(argv[2]), Wide(argv[3]));
    if (args.size() == 5 && args[0] == "send")
        return Send(argv[2],
                    args[2] == "die"      ? kDie
                    : args[2] == "show"   ? kShowUnpainted
                    : args[2] == "colour" ? kRecolour
                                          : kTwice,
                    WPARAM(std::strtoull(argv[4], nullptr, 10)), LRESULT(std::strtoll(argv[5], nullptr, 10)));
    if (args.size() == 3 && args[0] == "copydata") return CopyData(Wide(argv[2]), std::strtoul(argv[3], nullptr, 10));
    if (args.size() == 3 && args[0] == "texts") return Texts(Wide(argv[2]), std::strtoul(argv[3], nullptr, 10));
    if ((args.size() == 3 || args.size() == 4) && args[0] == "pen") {
        if (args.size() == 4) penWorkMs = DWORD(std::strtoul(argv[4], nullptr, 10));
        if (!MakeWindow(Wide(argv[2]), u"waiting", std::atoi(argv[3]))) return 1;
        return Loop();
    }
    if (args.size() == 2 && args[0] == "capture") {
        HWND window = MakeWindow(Wide(argv[2]), u"holding");
        if (!window) return 1;
        SetCapture(window);
        return Loop();
    }
    if (args.size() == 2 && args[0] == "busy") {
        busy = true;
        if (!MakeWindow(Wide(argv[2]), u"busy")) return 1;
        return Loop();
    }
    if (args.size() == 2 && args[0] == "talker") {
        talker = true;
        HWND window = MakeWindow(Wide(argv[2]), u"ready");
        if (!window || !RegisterHotKey(window, 1, 0, VK_F3)) return 1;
        return Loop();
    }
    if (args.size() == 3 && args[0] == "hotkey") {
        std::u16string cls = Wide(argv[2]);
        HWND window = MakeWindow(cls, cls);
        if (!window) return 1;
        bool held = RegisterHotKey(window, 1, 0, UINT(std::strtoul(argv[3], nullptr, 10)));
        SetWindowTextW(window, held ? u"held" : u"refused");
        return Loop();
    }
    if (args.size() == 7 && args[0] == "paint") {
        painter = true;
        unsigned long rgb = std::strtoul(argv[7], nullptr, 16);
        paintColour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        if (!MakeWindow(Wide(argv[2]), u"painting", std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                        std::atoi(argv[6])))
            return 1;
        return Loop();
    }
    if (args.size() == 4 && args[0] == "peek") {
        peeker = true;
        if (!MakeWindow(Wide(argv[2]), u"peeking", std::atoi(argv[3]), std::atoi(argv[4]), 10, 10)) return 1;
        return Loop();
    }
    if (args.size() == 3 && args[0] == "ring") {
        HWND window = MakeWindow(Wide(argv[2]), u"starting");
        HMODULE service = LoadLibraryW(u"\\windows\\ossvcs.dll");
        using PlayCategoryFn = DWORD(WINAPI*)(LPCWSTR, DWORD);
        auto play = reinterpret_cast<PlayCategoryFn>(GetProcAddressW(service, MAKEINTRESOURCEW(84)));
        stopCategory = reinterpret_cast<StopCategoryFn>(GetProcAddressW(service, MAKEINTRESOURCEW(86)));
        if (!window || !play || !stopCategory) return 1;
        ringCategory = Wide(argv[3]);
        SetWindowTextW(window, play(ringCategory.c_str(), 0) == 0 ? u"playing" : u"not played");
        return Loop();
    }
    if (args.size() == 4 && args[0] == "animate") {
        animator = true;
        if (!MakeWindow(Wide(argv[2]), u"animating", 0, 0, std::atoi(argv[3]), std::atoi(argv[4]))) return 1;
        return Loop();
    }
    if (args.size() == 7 && args[0] == "grow") {
        painter = grower = true;
        unsigned long rgb = std::strtoul(argv[7], nullptr, 16);
        paintColour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        paintWidth = std::atoi(argv[5]);
        paintHeight = std::atoi(argv[6]);
        if (!MakeWindow(Wide(argv[2]), u"growing", std::atoi(argv[3]), std::atoi(argv[4]), paintWidth, paintHeight))
            return 1;
        return Loop();
    }
    if ((args.size() == 3 && args[0] == "hook") || (args.size() == 2 && args[0] == "hang")) {
        hookWindow = MakeWindow(Wide(argv[2]), u"starting");
        hookTakes = args[0] == "hook" ? UINT(std::strtoul(argv[3], nullptr, 10)) : 0;
        if (!hookWindow || !SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, nullptr, 0)) return 1;
        if (args[0] == "hook") {
            SetWindowTextW(hookWindow, u"hooked");
            return Loop();
        }
        SetWindowTextW(hookWindow, u"hanging");
        for (;;) pause();
    }
    if (args.size() == 2 && args[0] == "activate") return Activate(Wide(argv[2]));
    if (args.size() == 2 && args[0] == "modal") return Modal(Wide(argv[2]));
    if (args.size() == 2 && args[0] == "keys") {
        for (char c : args[1]) {
            BYTE key = c == '*' ? BYTE(0x77) : c == '#' ? BYTE(0x78) : BYTE(c);
            keybd_event(key, 0, 0, 0);
            keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "unread") {
        HWND window = MakeWindow(Wide(argv[2]), u"starting");
        HREGNOTIFY watch = nullptr;
        if (!window || RegistryNotifyWindow(HKEY_CURRENT_USER, kUnreadKey, u"Count", window, kUnreadChanged, 0, nullptr,
                                            &watch) != S_OK)
            return 1;
        SetWindowTextW(window, u"watching");
        int result = Loop();
        RegistryCloseNotification(watch);
        return result;
    }
    if (args.size() == 2 && args[0] == "line") return Line(Wide(argv[2]));
    if (args.size() == 4 && args[0] == "pingpong") return PingPong(Wide(argv[2]), Wide(argv[3]), std::atoi(argv[4]));
    return 2;
}
