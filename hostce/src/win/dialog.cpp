// Modal dialogs from memory templates: creation at the template's size, the modal loop that
// serves every window of the thread (the dialogs', the message box's and the contact screen's),
// the dialog manager's Enter and Escape, and the end.
#include <cstring>

#include <hostce/kernel.h>

#include "win/desktop.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

struct TemplateInfo {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string title;
};

WORD ReadWord(const BYTE*& p) {
    WORD w;
    std::memcpy(&w, p, 2);
    p += 2;
    return w;
}

DWORD ReadDword(const BYTE*& p) {
    DWORD d;
    std::memcpy(&d, p, 4);
    p += 4;
    return d;
}

// A menu, class or title field: 0, 0xFFFF and an id, or a string.
std::u16string ReadField(const BYTE*& p) {
    WORD first = ReadWord(p);
    if (first == 0) return {};
    if (first == 0xFFFF) {
        ReadWord(p);
        return {};
    }
    std::u16string text(1, char16_t(first));
    for (WORD c = ReadWord(p); c; c = ReadWord(p)) text.push_back(char16_t(c));
    return text;
}

TemplateInfo ParseTemplate(const DLGTEMPLATE* dialogTemplate) {
    TemplateInfo info;
    const BYTE* p = reinterpret_cast<const BYTE*>(dialogTemplate);
    const BYTE* start = p;
    WORD version = ReadWord(start);
    WORD signature = ReadWord(start);
    if (version == 1 && signature == 0xFFFF) {
        // The extended form: version, signature, help id, extended style, style, count, x, y, cx, cy.
        p += 4;
        ReadDword(p);
        info.exStyle = ReadDword(p);
        info.style = ReadDword(p);
    } else {
        info.style = ReadDword(p);
        info.exStyle = ReadDword(p);
    }
    ReadWord(p);  // controls: the programs' templates have none
    info.x = short(ReadWord(p));
    info.y = short(ReadWord(p));
    info.cx = short(ReadWord(p));
    info.cy = short(ReadWord(p));
    ReadField(p);  // menu
    ReadField(p);  // class
    info.title = ReadField(p);
    return info;
}

// Dialog base units: "MS Shell Dlg" at 8 points is 6 x 13 pixels per character on a screen with
// icons of 32, and scales with the icon size.
POINT BaseUnits() {
    int scale = std::max(1, CurrentDesktop().Screen().icon / 32);
    return POINT{6 * scale, 13 * scale};
}

// The dialog manager's keys: Enter is the dialog's command IDOK and Escape its IDCANCEL. The
// key-down is taken; key-ups and every other key go on to the dialog.
bool IsDialogKey(HWND dialog, const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    if (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd)) return false;
    if (msg.wParam == VK_RETURN) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return true;
    }
    if (msg.wParam == VK_ESCAPE) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return true;
    }
    return false;
}

}  // namespace

void RunModalLoop(const std::function<bool()>& open, const std::function<bool(const MSG&)>& take) {
    auto queue = Wm().Queue();
    // The program's quit state ends every loop and stays set for the loop outside.
    while (!queue->quit && open()) {
        MSG msg;
        if (!FetchMessage(*queue, msg, nullptr, 0, 0, true)) {
            WaitForWork(*queue, NextTimerDue(*queue, nullptr));
            continue;
        }
        // A quit posted while a message sent from another program was served comes back as the
        // fetched message: it stays set for the loop outside.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        if (take && take(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void EndModalWindow(HWND window, HWND ownerTop, bool ownerWasDisabled) {
    if (ownerTop && !ownerWasDisabled) EnableWindow(ownerTop, TRUE);
    if (IsWindow(window)) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

}  // namespace hostce

using namespace hostce;

namespace {

INT_PTR DialogBoxImpl(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc, LPARAM initParam) {
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto& wm = Wm();
    TemplateInfo info = ParseTemplate(dialogTemplate);
    HWND ownerTop = owner && IsWindow(owner) && owner != GetDesktopWindow() ? TopLevelOf(owner) : nullptr;

    POINT units = BaseUnits();
    int width = info.cx * units.x / 4;
    int height = info.cy * units.y / 8;
    POINT origin{0, 0};
    if (ownerTop && !(info.style & DS_ABSALIGN)) origin = ScreenOrigin(ownerTop);
    int x = origin.x + info.x * units.x / 4;
    int y = origin.y + info.y * units.y / 8;

    DWORD style = (info.style & ~DWORD(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND dialog = CreateWindowOfClass(wm.DialogClass(), true, info.exStyle, u"Dialog", info.title.c_str(), style, x, y,
                                      width, height, ownerTop, nullptr, instance, nullptr);
    if (!dialog) return -1;
    auto d = wm.Find(dialog);
    d->dlgProc = proc;
    SendMessageW(dialog, WM_INITDIALOG, 0, initParam);
    if (!IsWindow(dialog)) return -1;

    bool ownerWasDisabled = ownerTop && EnableWindow(ownerTop, FALSE);
    if (!d->ended) {
        ShowWindow(dialog, SW_SHOW);
        RunModalLoop(
            [&] {
                auto open = wm.Find(dialog);
                return open && !open->ended && !open->destroying;
            },
            [&](const MSG& msg) { return IsDialogKey(dialog, msg); });
    }
    INT_PTR result = d->ended ? d->result : 0;
    if (ownerTop && !ownerWasDisabled) EnableWindow(ownerTop, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
    return Guarded<INT_PTR>(-1, [&] { return DialogBoxImpl(instance, dialogTemplate, owner, proc, initParam); });
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto d = Wm().Find(dialog);
    if (!d || !d->isDialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!d->ended) {
        d->ended = true;
        d->result = result;
    }
    if (d->queue->thread != std::this_thread::get_id()) d->queue->Wake();
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = Wm().Find(dialog);
    if (!d) return 0;
    if (DLGPROC proc = d->dlgProc) {
        d->msgResult = 0;
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (handled) {
            switch (message) {
                case WM_INITDIALOG:
                case WM_CTLCOLORMSGBOX:
                case WM_CTLCOLOREDIT:
                case WM_CTLCOLORLISTBOX:
                case WM_CTLCOLORBTN:
                case WM_CTLCOLORDLG:
                case WM_CTLCOLORSCROLLBAR:
                case WM_CTLCOLORSTATIC:
                    return handled;
                default:
                    return d->msgResult;
            }
        }
    }
    switch (message) {
        case WM_INITDIALOG:
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_CLOSE:
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        default:
            return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

LONG GetDialogBaseUnits() {
    POINT units = BaseUnits();
    return MAKELONG(units.x, units.y);
}
