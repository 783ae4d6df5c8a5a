// The contacts program's start, the hand-over to a running instance, and the end.
#include "contacts/contactsmain.h"

#include <string_view>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"

// Only an exact match counts: a null line reads as empty, and "-c " with a trailing space or "-q"
// both start on Favourites.
int StartModeOf(const WCHAR* commandLine) {
    std::u16string_view text(commandLine ? commandLine : u"");
    if (text == u"-c") return kPaneContacts;
    if (text == u"-h") return kPaneHistory;
    return kPaneFavorites;
}

int RunMainWindow(int showCommand, HINSTANCE instance, int startMode) {
    CContactsMainWnd main(startMode);
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    CQorPage::SetActivationHook(&ContactsTalkKeyActivation);
    if (!main.Create(kContactsTitle, nullptr, instance, kContactsClass, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN), 0, WS_VISIBLE))
        return 0;
    if (showCommand == SW_HIDE)
        main.Hide();
    else
        ShowWindow(main.window, showCommand);
    MSG msg{};
    // The loop ends when GetMessageW takes WM_QUIT, whose wParam becomes the program's result.
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

int ContactsWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const WCHAR* text = commandLine ? commandLine : u"";
    // The running instance is found by its class alone: another program may have renamed its window.
    if (HWND running = FindWindowW(kContactsClass, nullptr)) {
        ShowWindow(running, SW_SHOW);
        // Bit 0: the window's last active page comes forward with it.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(running) | 1));
        COPYDATASTRUCT data{};
        // The size is in bytes and leaves out the terminating null: "-c" sends 4 bytes, and an
        // empty command line sends 0.
        data.cbData = DWORD(std::u16string_view(text).size() * sizeof(WCHAR));
        data.lpData = const_cast<WCHAR*>(text);
        SendMessageW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        return 0;
    }
    // With an empty command line the window starts hidden on Favourites; with "-h" it shows on
    // History.
    int result = RunMainWindow(*text ? SW_SHOW : SW_HIDE, instance, StartModeOf(text));
    // The shared instances are released only after the message loop and the main window have
    // ended.
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    CQorStringHelper::DestroyInstance();
    return result;
}
