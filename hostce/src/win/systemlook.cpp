// The painter of the phone's own look: its brushes, pens and fonts made, selected and put back.
#include <hostce/systemlook.h>

#include <algorithm>

#include "win/windowmanager.h"

namespace hostce::look {

LOGFONTW SystemFont(int height, bool bold) {
    LOGFONTW font{};
    // A negative height asks for that character height rather than a cell height.
    font.lfHeight = -height;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    constexpr std::u16string_view kFace = u"Tahoma";
    // lfFaceName is zeroed by the value initialisation above, so the copied six characters stay
    // terminated.
    std::copy(kFace.begin(), kFace.end(), font.lfFaceName);
    return font;
}

// A class that is already registered counts as success, so this may be called before every use.
bool RegisterLookClass(const char16_t* name, WNDPROC proc) {
    if (Wm().FindClass(name)) return true;
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

// Returns the index of the first rectangle that holds the point, or -1 if none does; where
// rectangles overlap, the lower index wins.
int ButtonUnder(const std::vector<RECT>& buttons, POINT at) {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (PtInRect(&buttons[i], at)) return int(i);
    return -1;
}

// A press records the button under the pen in pressed. A release returns that button only when it
// lies under the same button, then clears pressed: down on 1 and up on 2 gives -1. Other messages
// return -1 and leave pressed alone.
int PenOnButtons(HWND window, UINT message, LPARAM point, const std::vector<RECT>& buttons, int& pressed) {
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONUP) return -1;
    int at = ButtonUnder(buttons, POINT{short(LOWORD(point)), short(HIWORD(point))});
    int chosen = -1;
    if (message == WM_LBUTTONDOWN) {
        pressed = at;
    } else {
        if (at >= 0 && at == pressed) chosen = at;
        pressed = -1;
    }
    // The whole window is repainted so the pressed look follows the pen.
    InvalidateRect(window, nullptr, FALSE);
    return chosen;
}

// The ink and background mode are recorded so the destructor can restore them. SetBkMode returns
// the previous mode, or 0 if it fails, and in that case the destructor leaves the mode alone.
Painter::Painter(HDC dc) : dc_(dc), oldInk_(GetTextColor(dc)), oldMode_(SetBkMode(dc, TRANSPARENT)) {}

// The members in their order: the paint structure is there before BeginPaint fills it.
Painter::Painter(HWND window)
    : window_(window),
      dc_(BeginPaint(window, &paint_)),
      oldInk_(GetTextColor(dc_)),
      oldMode_(SetBkMode(dc_, TRANSPARENT)) {}

Painter::~Painter() {
    // The original font goes back into the DC before the painter's fonts are deleted, so none of
    // them is deleted while still selected.
    if (oldFont_) SelectObject(dc_, oldFont_);
    for (const Font& f : fonts_) DeleteObject(f.font);
    SetTextColor(dc_, oldInk_);
    if (oldMode_) SetBkMode(dc_, oldMode_);
    if (window_) EndPaint(window_, &paint_);
}

void Painter::Fill(const RECT& rect, COLORREF colour) const {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc_, &rect, brush);
    DeleteObject(brush);
}

void Painter::Rounded(const RECT& r, int round, COLORREF face, COLORREF edge, int edgeWidth) const {
    HBRUSH brush = CreateSolidBrush(face);
    HPEN pen = CreatePen(PS_SOLID, edgeWidth, edge);
    HGDIOBJ oldBrush = SelectObject(dc_, brush);
    HGDIOBJ oldPen = SelectObject(dc_, pen);
    RoundRect(dc_, r.left, r.top, r.right, r.bottom, round, round);
    // The old pen and brush are selected back before the new ones are deleted.
    SelectObject(dc_, oldPen);
    SelectObject(dc_, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Fonts are kept by height and weight for the painter's lifetime. Only the first selection records
// its previous font in oldFont_, so the destructor restores the DC's own font rather than one of
// the painter's.
void Painter::UseFont(int height, bool bold) {
    auto known = std::find_if(fonts_.begin(), fonts_.end(),
                              [&](const Font& f) { return f.height == height && f.bold == bold; });
    HFONT font = nullptr;
    if (known != fonts_.end()) {
        font = known->font;
    } else {
        LOGFONTW logical = SystemFont(height, bold);
        font = CreateFontIndirectW(&logical);
        if (!font) return;  // the text that follows keeps the font it had
        fonts_.push_back({height, bold, font});
    }
    HGDIOBJ previous = SelectObject(dc_, font);
    if (!oldFont_) oldFont_ = previous;
}

void Painter::Text(const RECT& rect, std::u16string_view text, COLORREF ink, UINT format) const {
    SetTextColor(dc_, ink);
    // The rectangle is copied because DrawTextW takes a non-const pointer.
    RECT r = rect;
    DrawTextW(dc_, text.data(), int(text.size()), &r, format);
}

RECT Painter::Measure(const RECT& rect, std::u16string_view text, UINT format) const {
    RECT r = rect;
    // With DT_CALCRECT DrawTextW draws nothing and resizes r to fit the text in the font currently
    // selected.
    DrawTextW(dc_, text.data(), int(text.size()), &r, format | DT_CALCRECT);
    return r;
}

SIZE Painter::Extent(std::u16string_view text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.data(), int(text.size()), &size);
    return size;
}

}  // namespace hostce::look
