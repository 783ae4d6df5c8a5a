// The drawn button: its two faces in twelve styles, painting and the pen.
#include "ruleboard/qorbutton.h"

#include <hostce/kernel.h>

#include <algorithm>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "ruleboard/qorgradients.h"

namespace {

// What every style draws from: the faces' surface, its total width W and height H, the face
// colours and the system's icon sizes.
struct Faces {
    CQorSurface& s;
    int W, H;
    COLORREF c1, c2, c3, c4;
    int smallIcon, icon;
};

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

// Each channel v moved toward white by the factor: v + (int)((255 - v) x factor), kept to 8 bits.
COLORREF Lighten(COLORREF c, double factor) {
    // Each channel is moved toward 255 by the factor. With v = 100 and a factor of 0.75, v becomes
    // 100 + 116 = 216. A factor of 0 leaves the colour as it is.
    auto up = [factor](int v) { return std::min(255, v + int((255 - v) * factor)); };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

// Styles 6, 7 and 9: a frame, an upper band with a gradient between c1 and the lightened c2, and
// a plain lower band; the pressed face turns the bands round. inset is the bands' distance from
// the frame's left, top and right (the frame's own pixel included).
void DrawBands(Faces& f, double factor, int inset, int normalBottom) {
    COLORREF light = Lighten(f.c2, factor);
    // The left half is the normal face and the right half the pressed one. The frames are drawn
    // with the hollow colour as their fill, so only their c3 outline shows. The upper band's
    // gradient runs the other way on the pressed face, and its lower band is c1 instead of c2.
    int half = f.W / 2;
    QorDrawFrame(f.s.dc, Rect(0, 0, half, f.H), kQorHollowColor, f.c3);
    f.s.VerticalGradient(Rect(inset, inset, half - inset, f.H / 2), f.c1, light, TRUE);
    f.s.FillRect(Rect(inset, f.H / 2, half - inset, normalBottom), f.c2);
    QorDrawFrame(f.s.dc, Rect(half, 0, f.W, f.H), kQorHollowColor, f.c3);
    f.s.VerticalGradient(Rect(half + inset, inset, f.W - inset, f.H / 2), light, f.c1, TRUE);
    f.s.FillRect(Rect(half + inset, f.H / 2, f.W - inset, f.H - 2), f.c1);
}

void DrawDiagonal(Faces& f) {
    // k is a tenth of the smaller of the face's width and height: a 100 by 30 face gives k = 3.
    int half = f.W / 2, k = std::min(half, f.H) / 10;
    f.s.FillRect(Rect(0, 0, f.W, f.H), f.c1);
    DiagonalGradient(f.s, Rect(k, k - 1, half - k, f.H - k), f.c1, f.c2);
    // The normal face gets k lines of c2 along its left and top edges. The pressed face below gets
    // its lines along its right and bottom edges, over a gradient that runs the other way.
    for (int j = 0; j < k; ++j) {
        f.s.FillRect(Rect(j, 0, j + 1, f.H), f.c2);
        f.s.FillRect(Rect(0, j, half, j + 1), f.c2);
    }
    DiagonalGradient(f.s, Rect(half + k, k, f.W - k, f.H - k + 1), f.c2, f.c1);
    for (int j = 0; j < k; ++j) {
        f.s.FillRect(Rect(f.W - 1 - j, 0, f.W - j, f.H), f.c2);
        f.s.FillRect(Rect(half, f.H - 1 - j, f.W, f.H - j), f.c2);
    }
}

void DrawFlat(Faces& f) {
    int half = f.W / 2;
    // Each face is a frame outlined in c3, filled with c1 when normal and c2 when pressed.
    QorDrawFrame(f.s.dc, Rect(0, 0, half, f.H), f.c1, f.c3);
    QorDrawFrame(f.s.dc, Rect(half, 0, f.W, f.H), f.c2, f.c3);
}

void DrawGradient(Faces& f) {
    int half = f.W / 2;
    f.s.VerticalGradient(Rect(0, 0, half, f.H), f.c1, f.c2, TRUE);
    QorDrawFrame(f.s.dc, Rect(0, 0, half, f.H), kQorHollowColor, f.c3);
    f.s.VerticalGradient(Rect(half, 0, f.W, f.H), f.c2, f.c1, TRUE);
    QorDrawFrame(f.s.dc, Rect(half, 0, f.W, f.H), kQorHollowColor, f.c3);
}

void DrawRounded(Faces& f) {
    // The corner radius is a sixth of the icon width, 5 pixels for 32-pixel icons. The pressed
    // face only reverses the gradient.
    int half = f.W / 2, corner = f.icon / 6;
    RoundedGradient(f.s, Rect(0, 0, half, f.H), f.c3, corner, corner, f.c1, f.c2);
    RoundedGradient(f.s, Rect(half, 0, f.W, f.H), f.c3, corner, corner, f.c2, f.c1);
}

void DrawPill(Faces& f) {
    // A corner of half the height makes both ends fully round.
    int half = f.W / 2, corner = f.H / 2;
    // 0xFF00FF as the shadow colour means no shadow.
    bool shadow = f.c4 != 0xFF00FF;
    // With a 16-pixel small icon, d = 1. The shadow is the normal face moved d left and d down.
    // Both faces are narrowed by d on the left and shortened by d at the bottom; the pressed face
    // has no shadow.
    int d = shadow ? f.smallIcon / 16 : 0;
    if (shadow) QorRoundRect(f.s.dc, Rect(0, d, half - d, f.H), f.c4, f.c4, corner, corner);
    RoundedGradient(f.s, Rect(d, 0, half, f.H - d), f.c3, corner, corner, f.c1, f.c2);
    RoundedGradient(f.s, Rect(half + d, 0, f.W, f.H - d), f.c3, corner, corner, f.c2, f.c1);
}

void DrawLayered(Faces& f) {
    // With a 16-pixel small icon, e = 3. The layers are a c1 outer shape, then c4 inset by e, then
    // c2 one pixel lower, then c3 over the upper two thirds. The pressed face moves the inner
    // layers s / 16 down.
    int s = f.smallIcon, e = 3 * s / 16;
    for (int face = 0; face < 2; ++face) {
        int x0 = face ? f.W / 2 : 0, x1 = face ? f.W : f.W / 2, down = face ? s / 16 : 0;
        QorRoundRect(f.s.dc, Rect(x0, 0, x1, f.H), f.c1, f.c1, s / 2, s / 2);
        QorRoundRect(f.s.dc, Rect(x0 + e, e + down, x1 - e, f.H - e + down), f.c4, f.c4, s / 4, s / 4);
        QorRoundRect(f.s.dc, Rect(x0 + e, e + 1 + down, x1 - e, f.H - e + down), f.c2, f.c2, s / 4, s / 4);
        QorRoundRect(f.s.dc, Rect(x0 + e, e + 1 + down, x1 - e, 2 * f.H / 3 + down), f.c3, f.c3, s / 8, s / 8);
    }
}

void DrawGlossy(Faces& f) {
    // e is 0 while the small icon is 16 to 31 pixels wide, and 1 otherwise. With 32-pixel icons
    // and 16-pixel small ones: corner 5, inset 2, drop 1, and the inner gloss ends at five sixths
    // of the height. The pressed face's gloss is drop pixels lower.
    int i = f.icon, half = f.W / 2, corner = i / 6, e = f.smallIcon / 16 == 1 ? 0 : 1;
    int inset = i / 15 - e, bottom = int(f.H * 5 / 6), drop = i / 30;
    RoundedGradient(f.s, Rect(0, 0, half, f.H), f.c3, corner, corner, f.c1, f.c2);
    RoundedGradient(f.s, Rect(inset, inset, half - i / 30, bottom), kQorNoneColor, i / 15, i / 15, f.c2, f.c1);
    RoundedGradient(f.s, Rect(half, 0, f.W, f.H), f.c3, corner, corner, f.c1, f.c2);
    RoundedGradient(f.s, Rect(half + inset, inset + drop, f.W - i / 30, bottom + drop), kQorNoneColor, i / 15, i / 15,
                    f.c2, f.c1);
}

void DrawRounded4(Faces& f) {
    int half = f.W / 2, corner = f.icon / 6;
    // Both faces are drawn alike, so in this style a press shows only in the caption's shift.
    RoundedGradient4(f.s, Rect(0, 0, half, f.H), f.c3, corner, corner, f.c1, f.c2, f.c3, f.c4);
    RoundedGradient4(f.s, Rect(half, 0, f.W, f.H), f.c3, corner, corner, f.c1, f.c2, f.c3, f.c4);
}

// The hollow colour as the outline makes the whole rounded shape a mask the gradient fills.
void DrawRingedGradient(Faces& f) {
    int half = f.W / 2, outer = f.icon / 6, inner = f.icon / 12;
    // An outer shape with a c4-to-c3 gradient and an inner one, 2 pixels in, with c1 to c2. The
    // pressed face reverses only the outer gradient.
    RoundedGradient(f.s, Rect(0, 0, half, f.H), kQorHollowColor, outer, outer, f.c4, f.c3);
    RoundedGradient(f.s, Rect(2, 2, half - 2, f.H - 2), kQorHollowColor, inner, inner, f.c1, f.c2);
    RoundedGradient(f.s, Rect(half, 0, f.W, f.H), kQorHollowColor, outer, outer, f.c3, f.c4);
    RoundedGradient(f.s, Rect(half + 2, 2, f.W - 2, f.H - 2), kQorHollowColor, inner, inner, f.c1, f.c2);
}

}  // namespace

CQorButton::CQorButton() = default;

CQorButton::~CQorButton() { Reset(); }

HRESULT CQorButton::SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4) {
    m_c1 = c1, m_c2 = c2, m_c3 = c3, m_c4 = c4;
    return S_OK;
}

HRESULT CQorButton::SetTextColors(COLORREF text) {
    m_textColor = text;
    return S_OK;
}

HRESULT CQorButton::Create(int left, int top, int right, int bottom, const WCHAR* caption, HWND owner, UINT message,
                           WPARAM wParam, int style) {
    // Without an owner, nothing of the button changes.
    if (!owner) return E_INVALIDARG;
    m_rect = RECT{left, top, right, bottom};
    // The rectangle is stored first, and Render reads it. Reset then drops the old faces and
    // caption, so a refused caption leaves the button with none.
    Reset();
    SetCaption(caption);
    m_owner = owner;
    m_message = message;
    m_wParam = wParam;
    m_style = style;
    // Each creation starts unpressed, with the normal face showing.
    m_pressed = 0;
    // A failed render is a failure even when the system left no error code.
    if (!Render()) return QorLastErrorResult();
    return S_OK;
}

HRESULT CQorButton::Reset() {
    m_faces.Destroy();
    CQorStringHelper::Free(&m_caption);
    return S_OK;
}

HRESULT CQorButton::SetCaption(const WCHAR* text) {
    if (!text || !*text) return E_INVALIDARG;
    WCHAR* copy = CQorStringHelper::Duplicate(text);
    if (!copy) return E_OUTOFMEMORY;
    CQorStringHelper::Free(&m_caption);
    m_caption = copy;
    return S_OK;
}

int CQorButton::Render() {
    int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    // The old faces go before any check, so a failed render leaves none, and Paint then draws only
    // the caption.
    m_faces.Destroy();
    if (w <= 0 || h <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HDC screen = GetDC(nullptr);
    // The surface is twice the button's width: the normal face on the left and the pressed face on
    // the right.
    HRESULT hr = m_faces.CreateSize(screen, 2 * w, h, FALSE, TRUE, TRUE, -1);
    ReleaseDC(nullptr, screen);
    if (FAILED(hr)) return 0;
    // Styles 6 and 7 need two colours apart: equal ones move the first 75 % toward white for good.
    if ((m_style == kButtonBandsLight || m_style == kButtonBandsPlain) && m_c1 == m_c2) m_c1 = Lighten(m_c2, 0.75);
    // The icon sizes are read at each render, so a button rendered again picks up the current
    // system sizes.
    Faces f{m_faces, 2 * w, h, m_c1, m_c2, m_c3, m_c4, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CXICON)};
    switch (m_style) {
        case kButtonDiagonal:
            DrawDiagonal(f);
            break;
        case kButtonGradient:
            DrawGradient(f);
            break;
        case kButtonRounded:
            DrawRounded(f);
            break;
        case kButtonPill:
            DrawPill(f);
            break;
        case kButtonLayered:
            DrawLayered(f);
            break;
        case kButtonBandsLight:
        case kButtonBandsPlain:
            // Styles 6 and 7 first fill the whole surface with c4. Style 7 lightens by 0, so its
            // light colour is c2 itself.
            f.s.FillRect(RECT{0, 0, f.W, f.H}, f.c4);
            DrawBands(f, m_style == kButtonBandsLight ? 0.2 : 0.0, 2, f.H - 2);
            break;
        case kButtonGlossy:
            DrawGlossy(f);
            break;
        case kButtonBands:
            // Style 9 does no background fill and uses an inset of 1, so c4 plays no part in it.
            DrawBands(f, 0.15, 1, f.H - 1);
            break;
        case kButtonRounded4:
            DrawRounded4(f);
            break;
        case kButtonRingedGradient:
            DrawRingedGradient(f);
            break;
        default:
            // Style 1, and any number outside the twelve, draws the flat frames.
            DrawFlat(f);
            break;
    }
    return 1;
}

HRESULT CQorButton::Paint(HFONT font, HDC target) {
    if (!target) return E_INVALIDARG;
    int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (m_faces.dc)
        TransparentBlt(target, m_rect.left, m_rect.top, w, h, m_faces.dc, m_pressed ? w : 0, 0, w, h, kQorKeyColor);
    DrawCaption(font, target, m_rect);
    return S_OK;
}

int CQorButton::DrawCaption(HFONT font, HDC target, const RECT& rect) {
    // With no caption or no target, nothing is drawn and the result is still 1.
    if (!m_caption || !target) return 1;
    HGDIOBJ oldFont = font ? SelectObject(target, font) : nullptr;
    int length = CQorStringHelper::Length(m_caption);
    SIZE extent{};
    GetTextExtentPoint32W(target, m_caption, length, &extent);
    // The text is centred in the rectangle: 40 pixels of text in a 100-pixel-wide button start 30
    // pixels in.
    int x = rect.left + (rect.right - rect.left - extent.cx) / 2;
    int y = rect.top + (rect.bottom - rect.top - extent.cy) / 2;
    // While pressed, the caption drops one sixteenth of the small icon width, 1 pixel at 16.
    if (m_pressed) y += GetSystemMetrics(SM_CXSMICON) / 16;
    RECT box{x, y, x + extent.cx, y + extent.cy};
    SetTextColor(target, m_textColor);
    // The background mode and the font are restored afterwards; the text colour set above stays on
    // the target.
    int oldMode = SetBkMode(target, TRANSPARENT);
    DrawTextW(target, m_caption, length, &box, DT_SINGLELINE);
    SetBkMode(target, oldMode);
    if (oldFont) SelectObject(target, oldFont);
    return 1;
}

bool CQorButton::Inside(POINT p) const { return PtInRect(&m_rect, p); }

void CQorButton::Redraw() {
    if (m_owner) InvalidateRect(m_owner, &m_rect, FALSE);
}

int CQorButton::OnPenDown(POINT point) {
    // Only a pen-down inside the rectangle presses the button.
    if (!Inside(point)) return 0;
    m_pressed = 1;
    Redraw();
    return 1;
}

int CQorButton::OnPenUp(POINT point) {
    if (!m_pressed) return 0;
    m_pressed = 0;
    if (!Inside(point)) {
        Redraw();
        return 0;
    }
    // The message is posted only for a press that both started and ended inside the rectangle.
    // Posting puts it in the owner's queue instead of calling the owner from within the pen
    // handling.
    PostMessageW(m_owner, m_message, m_wParam, 0);
    Redraw();
    return 1;
}

int CQorButton::OnPenMove(POINT point) {
    // Moving off the button drops the press for good: moving back on does not press it again, so a
    // later pen-up posts nothing.
    if (!m_pressed || Inside(point)) return 0;
    m_pressed = 0;
    Redraw();
    return 1;
}

HRESULT CreateGreyButton(CQorButton& button, const RECT& rect, const WCHAR* caption, HWND owner, UINT message) {
    // Style 9 takes the light grey for the top of its gradient and the pressed face's lower band,
    // the dark grey for the normal lower band, and the near-black for the frames. The fourth grey
    // goes unused.
    button.SetColors(0xC3C3C3, 0x5C5D5C, 0x121312, 0x8A8C8A);
    button.SetTextColors(0xFFFFFF);
    return button.Create(rect.left, rect.top, rect.right, rect.bottom, caption, owner, message, 0, kButtonBands);
}
