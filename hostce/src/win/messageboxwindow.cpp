// The drawn message box: its layout from the text, its painting, its input and its modal loop.
#include "win/messageboxwindow.h"

#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <hostce/systemlook.h>

#include <algorithm>

#include "win/messageboxlayout.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

using namespace look;

// These sizes are unscaled and are multiplied by Box::scale wherever they are used.
constexpr int kCaptionHeight = 24;
constexpr int kPadding = 10;
constexpr int kIconSide = 24;
constexpr int kButtonArea = 36;  // the buttons and the margin below them
constexpr int kScreenMargin = 8;
constexpr int kMaxWidth = 280;

// The state of one open box lives in RunDrawnMessageBox's frame and BoxProc reaches it through
// GWLP_USERDATA; an answer of 0 means not answered yet, and a pressed value of -1 means no button
// is held.
struct Box {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    MessageBoxButtons buttons;
    int scale = 1;
    RECT textRect{};
    int pressed = -1;
    int answer = 0;
};

// The icon by MB_ICON...: a disc with its sign; none for a box without one.
bool IconOf(UINT type, COLORREF& colour, const char16_t*& sign) {
    // Only the icon bits of the type are looked at, so the button and default bits don't change
    // the icon.
    switch (type & 0xF0) {
        case MB_ICONHAND:
            colour = kIconStop;
            sign = u"\u00D7";
            return true;
        case MB_ICONQUESTION:
            colour = kIconBlue;
            sign = u"?";
            return true;
        case MB_ICONEXCLAMATION:
            colour = kIconWarning;
            sign = u"!";
            return true;
        case MB_ICONASTERISK:
            colour = kIconBlue;
            sign = u"i";
            return true;
        default:
            return false;
    }
}

// The rectangles are recomputed from the current client size on each call, so painting and pen
// hit-testing always use the same places.
std::vector<RECT> Buttons(const Box& box, HWND window) {
    RECT client;
    GetClientRect(window, &client);
    std::vector<RECT> buttons;
    for (int i = 0; i < box.buttons.count; ++i)
        buttons.push_back(MessageBoxButtonRect(i, box.buttons.count, client.right, client.bottom, box.scale));
    return buttons;
}

void Paint(const Box& box, HWND window) {
    RECT client;
    GetClientRect(window, &client);
    int s = box.scale;
    Painter paint(window);
    // Filling all of the client first and then the white body over it leaves a frame s pixels wide
    // and the caption band above kCaptionHeight * s.
    paint.Fill(client, kNight);  // the frame
    paint.Fill(RECT{s, kCaptionHeight * s, client.right - s, client.bottom - s}, kWhite);

    paint.UseFont(13 * s, true);
    RECT caption{kPadding * s, 0, client.right - kPadding * s, kCaptionHeight * s};
    paint.Text(caption, box.caption.c_str(), kWhite,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);

    COLORREF iconColour = 0;
    const char16_t* sign = nullptr;
    if (IconOf(box.type, iconColour, sign)) {
        // The icon sits level with the top of the text, left of it, in the space Place reserved
        // through textLeft.
        int top = (kCaptionHeight + kPadding) * s;
        RECT disc{kPadding * s, top, (kPadding + kIconSide) * s, top + kIconSide * s};
        paint.Rounded(disc, kIconSide * s, iconColour, iconColour);
        paint.Text(disc, sign, kWhite, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    paint.UseFont(13 * s, false);
    // textRect was measured and clipped by Place before the window was created.
    paint.Text(box.textRect, box.text.c_str(), kNightText, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);

    std::vector<RECT> buttons = Buttons(box, window);
    for (int i = 0; i < box.buttons.count; ++i) {
        const RECT& r = buttons[i];
        bool isDefault = i == box.buttons.defaultIndex;
        // A held button shows its pressed face even when it is the default.
        COLORREF face = i == box.pressed ? kPressedFace : isDefault ? kDefaultFace : kButtonFace;
        // The default button is marked by a thicker edge, twice the scale, and by the bold label
        // on the next lines.
        paint.Rounded(r, 6 * s, face, isDefault ? kDefaultEdge : kButtonEdge, isDefault ? 2 * s : s);
        paint.UseFont(13 * s, isDefault);
        paint.Text(r, ButtonLabel(box.buttons.answers[i]), kNightText,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before RunDrawnMessageBox stores the Box pointer, such as those sent
    // while CreateWindowExW runs, fall through to DefWindowProcW.
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!box) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint(*box, window);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            // A button answers when the pen goes down and up on it.
            if (int chosen = PenOnButtons(window, message, lParam, Buttons(*box, window), box->pressed); chosen >= 0)
                box->answer = box->buttons.answers[chosen];
            return 0;
        case WM_KEYDOWN:
            // Setting a nonzero answer is what ends the modal loop, whose condition tests
            // box.answer.
            if (wParam == VK_RETURN) box->answer = box->buttons.answers[box->buttons.defaultIndex];
            // EscapeAnswerOf can return 0, and then the box stays open.
            if (wParam == VK_ESCAPE) box->answer = EscapeAnswerOf(box->type);
            return 0;
        case WM_CLOSE: {
            // Closed from outside (the phone stopping): as Escape, else the default button.
            int escape = EscapeAnswerOf(box->type);
            // The message is not passed on to DefWindowProcW; setting an answer is enough to end
            // the loop. For example, MB_ABORTRETRYIGNORE has no Escape answer, so it answers with
            // its default button, Abort unless MB_DEFBUTTONn says otherwise.
            box->answer = escape ? escape : DefaultAnswerOf(box->type);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Sizes the box to its text: as wide as the screen allows, as tall as the wrapped text needs.
RECT Place(Box& box) {
    int s = box.scale;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int top = GetSystemMetrics(SM_CYCAPTION);  // below the task bar
    // For example, a 240-wide screen at scale 1 gives min(224, 280) = 224, and a 480-wide screen
    // at scale 2 gives min(448, 560) = 448.
    int width = std::min(screenWidth - 2 * kScreenMargin * s, kMaxWidth * s);
    COLORREF unused = 0;
    const char16_t* sign = nullptr;
    bool icon = IconOf(box.type, unused, sign);
    // When there is an icon, the text starts right of it and its padding.
    int textLeft = (kPadding + (icon ? kIconSide + kPadding : 0)) * s;
    RECT text{textLeft, (kCaptionHeight + kPadding) * s, width - kPadding * s, 0};
    // The rectangle starts one pixel tall so that the bottom from Measure gives the height the
    // wrapped text needs.
    text.bottom = text.top + 1;
    // This memory DC serves only for measuring, and it is deleted once the Painter scope has
    // closed.
    HDC dc = CreateCompatibleDC(nullptr);
    {
        Painter paint(dc);
        paint.UseFont(13 * s, false);
        text = paint.Measure(text, box.text.c_str(), DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    }
    DeleteDC(dc);
    // The right edge is reset to the full text width whatever Measure returned, so Paint wraps at
    // the same width that was measured.
    text.right = width - kPadding * s;
    // The body is at least as tall as the icon, so a one-line text beside an icon still fits it.
    int body = std::max(int(text.bottom - text.top), icon ? kIconSide * s : 0);
    // For example, scale 1 and text 40 pixels tall give 24 + 20 + 36 + 40 = 120.
    int height = (kCaptionHeight + 2 * kPadding + kButtonArea) * s + body;
    height = std::min(height, screenHeight - top);
    // When the height was clipped to the screen, the text rectangle is cut so that it stops above
    // the button area.
    text.bottom = std::min<LONG>(text.top + body, height - kButtonArea * s);
    box.textRect = text;
    int x = (screenWidth - width) / 2;
    // The box is centred in the screen space below top.
    int y = top + (screenHeight - top - height) / 2;
    return RECT{x, y, x + width, y + height};
}

}  // namespace

int RunDrawnMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
    // If the class can't be registered, or the window can't be created, the call returns the
    // default answer without showing anything.
    if (!RegisterLookClass(kMessageBoxClass, BoxProc)) return DefaultAnswerOf(type);
    Box box;
    box.text = text;
    box.caption = caption;
    box.type = type;
    box.buttons = ButtonsOf(type);
    box.scale = MessageBoxScale();
    // Only a window of this program owns the box (and is disabled while it waits).
    HWND ownerTop = owner && Wm().Find(owner) ? TopLevelOf(owner) : nullptr;
    // The box is topmost when the type asks for it or when its owner is topmost, so it is not
    // hidden behind its owner.
    bool topmost = (type & MB_TOPMOST) || (ownerTop && (GetWindowLongW(ownerTop, GWL_EXSTYLE) & WS_EX_TOPMOST));
    RECT place = Place(box);
    HWND window =
        CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, kMessageBoxClass, caption.c_str(), WS_POPUP, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, ownerTop, nullptr, nullptr, nullptr);
    if (!window) return DefaultAnswerOf(type);
    // The pointer is to this frame's Box; the frame outlives the window's use of it because the
    // function returns only after EndModalWindow.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    // EnableWindow's result tells whether the owner was already disabled, and EndModalWindow is
    // given that value.
    bool ownerWasDisabled = ownerTop && EnableWindow(ownerTop, FALSE);
    ShowWindow(window, SW_SHOW);
    SetFocus(window);

    // The thread's other windows are served while the box waits, as in any modal loop.
    RunModalLoop([&] { return !box.answer && Wm().Find(window); });
    // A window that was gone without an answer gives the default answer.
    int answer = box.answer ? box.answer : DefaultAnswerOf(type);
    EndModalWindow(window, ownerTop, ownerWasDisabled);
    return answer;
}

}  // namespace hostce
