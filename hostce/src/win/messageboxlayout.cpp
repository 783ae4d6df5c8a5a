// The message box's buttons and their places.
#include "win/messageboxlayout.h"

#include <algorithm>

#include "gdi/screenformat.h"

namespace hostce {

namespace {

// All sizes here are in unscaled pixels and are multiplied by the scale in MessageBoxButtonRect.
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 6;
constexpr int kMargin = 8;
constexpr int kButtonMaxWidth = 84;

}  // namespace

// The MB_TYPEMASK value picks one of six button rows, and count ends up one past the last nonzero
// slot; for example MB_YESNO | MB_DEFBUTTON2 gives row 4, answers {IDYES, IDNO, 0}, count 2 and
// defaultIndex 1.
MessageBoxButtons ButtonsOf(UINT type) {
    static const int sets[][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
    };
    UINT kind = type & MB_TYPEMASK;
    // Any type past the six known rows falls back to the OK-only row.
    if (kind > 5) kind = 0;
    MessageBoxButtons buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.answers[i] = sets[kind][i];
        if (sets[kind][i]) buttons.count = i + 1;
    }
    int index = int((type & MB_DEFMASK) >> 8);
    // A default beyond the last button, such as MB_DEFBUTTON3 on a two-button box, falls back to
    // the first button, so defaultIndex always indexes a real button.
    buttons.defaultIndex = index < buttons.count ? index : 0;
    return buttons;
}

const char16_t* ButtonLabel(int answer) {
    switch (answer) {
        case IDOK:
            return u"OK";
        case IDCANCEL:
            return u"Cancel";
        case IDABORT:
            return u"Abort";
        case IDRETRY:
            return u"Retry";
        case IDIGNORE:
            return u"Ignore";
        case IDYES:
            return u"Yes";
        case IDNO:
            return u"No";
        default:
            return u"";
    }
}

int DefaultAnswerOf(UINT type) {
    MessageBoxButtons buttons = ButtonsOf(type);
    return buttons.answers[buttons.defaultIndex];
}

int EscapeAnswerOf(UINT type) {
    MessageBoxButtons buttons = ButtonsOf(type);
    const int* begin = buttons.answers;
    const int* end = begin + buttons.count;
    // Cancel is tried before No, so MB_YESNOCANCEL gives IDCANCEL and MB_YESNO gives IDNO.
    for (int wanted : {IDCANCEL, IDNO})
        if (std::find(begin, end, wanted) != end) return wanted;
    // Only the OK-only box lets Escape answer OK; Abort/Retry/Ignore gets 0, so Escape does
    // nothing there.
    return buttons.count == 1 && buttons.answers[0] == IDOK ? IDOK : 0;
}

int MessageBoxScale() {
    ScreenFormat screen = CurrentScreenFormat();
    // For example, a 480x640 screen gives 2 and a 240x320 screen gives 1.
    return std::min(screen.width, screen.height) >= 480 ? 2 : 1;
}

RECT MessageBoxButtonRect(int index, int count, int boxWidth, int boxHeight, int scale) {
    // Forcing count to at least 1 keeps the width division on the next line from dividing by zero.
    count = std::max(count, 1);
    int inner = boxWidth - 2 * kMargin * scale;
    // For example, boxWidth 280, scale 1 and two buttons give inner 264 and a share of (264 - 6) /
    // 2 = 129, which is capped to 84.
    int width = std::min((inner - (count - 1) * kButtonGap * scale) / count, kButtonMaxWidth * scale);
    // The row of buttons is centred in the box.
    int row = count * width + (count - 1) * kButtonGap * scale;
    // Continuing the example, the row is 2 * 84 + 6 = 174, so button 0 starts at (280 - 174) / 2 =
    // 53 and button 1 at 53 + 90 = 143.
    int left = (boxWidth - row) / 2 + index * (width + kButtonGap * scale);
    int bottom = boxHeight - kMargin * scale;
    return RECT{left, bottom - kButtonHeight * scale, left + width, bottom};
}

}  // namespace hostce
