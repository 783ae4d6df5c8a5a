// The phone server's hidden main window and the program's start and stop.
#include "ringhost/ringhostwnd.h"

#include <hostce/gdi.h>

#include "framework/qorhelpers.h"
#include "framework/qorpage.h"
#include "framework/qortheme.h"
#include "pimdata/poomsession.h"
#include "ringhost/ringhoststate.h"

CRinghostWnd::CRinghostWnd() : m_skinPainter(kQorRinghostSkin) { paintsItself = 1; }

CRinghostWnd::~CRinghostWnd() {
    // The in-call window goes before its owner's window.
    m_inCall.Destroy();
    Destroy();
}

// The template id is set before Create so that every page the server makes afterwards uses it.
int CRinghostWnd::Start(HINSTANCE instance) {
    // Every page of the server runs from the program's one empty template.
    CQorPage::SetTemplateId(kQorRinghostPageTemplate);
    if (!Create(u"Ringhost", nullptr, instance, kRinghostClass, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), 0, WS_VISIBLE)) {
        return 0;
    }
    // The window is created visible at full screen and hidden at once. The window member is
    // already set by OnCreate during Create.
    ShowWindow(window, SW_HIDE);
    return 1;
}

// The order matters. The watches go to this window first. The skin painter must be attached and
// rebuilt before the in-call window gets it. The in-call window's images are loaded before that
// window is created.
LRESULT CRinghostWnd::OnCreate(HWND window, WPARAM, LPARAM) {
    this->window = window;
    RegisterStateWatches(window);
    m_skinPainter.Attach(window, instance);
    m_skinPainter.Rebuild();
    m_inCall.SetSkin(&m_backBuffer, &m_skinPainter);
    m_inCall.LoadImages(window, instance);
    m_inCall.Create(instance);
    return 1;
}

// Only messages 1524 to 1622 go on, which covers every watch message. SendMessageW hands each one
// over synchronously. A message is dropped while the in-call window does not exist.
LRESULT CRinghostWnd::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message < kRinghostForwardFirst || message > kRinghostForwardLast) return 1;
    if (m_inCall.window) SendMessageW(m_inCall.window, message, wParam, lParam);
    return 1;
}

LRESULT CRinghostWnd::OnCommand(HWND, WPARAM wParam, LPARAM) {
    // Every command other than Quit returns 0 and is left alone.
    if (LOWORD(wParam) != kRinghostQuitCommand) return 0;
    PostQuitMessage(0);
    return 1;
}

LRESULT CRinghostWnd::OnKeyUp(HWND window, WPARAM, LPARAM) {
    InvalidateRect(window, nullptr, TRUE);
    return 1;
}

LRESULT CRinghostWnd::OnDraw(HDC dc, RECT* clientRect) {
    FillRect(dc, clientRect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return 1;
}

int RunServer(HINSTANCE instance) {
    // After a failed start the object is deleted at once, so its destructor runs on windows that
    // may never have been made.
    CRinghostWnd* server = new CRinghostWnd;
    if (!server) return 0;
    if (!server->Start(instance)) {
        delete server;
        return 0;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Deleting the server runs its destructor, which takes down the in-call window before this
    // one.
    delete server;
    return int(msg.wParam);
}

int RinghostMain(HINSTANCE instance) {
    // The running server is found by its window class. WM_QUIT posted to it ends that server's
    // GetMessageW loop. This instance returns 0 whatever the answer.
    if (HWND running = FindWindowW(kRinghostClass, nullptr)) {
        if (MessageBoxW(nullptr, u"Would you like to close Tovrani Call Zelkin?", u"Call Zelkin", MB_YESNO) == IDYES) {
            PostMessageW(running, WM_CLOSE, 0, 0);
            PostMessageW(running, WM_QUIT, 0, 0);
        }
        return 0;
    }
    int result = RunServer(instance);
    CQorStringHelper::DestroyInstance();
    CPoomSession::Shutdown();
    return result;
}

namespace {

// The program's one row: the glyph strip in the six schemes, of which only scheme 0 is used.
const QorThemeRow kRinghostThemeRow{{244, 245, 251, 252, 258, 259, 265, 266, 272, 273, 279, 280}};

}  // namespace

int RemapThemeValue(int pictureId) {
    // Negative ids pass through unchanged. Any other id is mapped through the single row with
    // scheme 0 and the screen's resolution.
    if (pictureId < 0) return pictureId;
    return int(QorRemapThemeId(&kRinghostThemeRow, 1, 0, QorIsHiRes(), UINT(pictureId)));
}
