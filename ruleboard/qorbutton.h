// CQorButton: the drawn push button of the call options program's pages. It is no system control:
// the page lays it out, paints it into its back buffer and hands it pen-down and pen-up events;
// released inside its rectangle it posts the owner's chosen message. Both faces, normal and
// pressed, are rendered once side by side in one of twelve styles from four face colours.
#pragma once

#include <hostce/win.h>

#include "framework/qorsurface.h"

enum ButtonStyle {
    kButtonDiagonal = 0,
    kButtonFlat = 1,
    kButtonGradient = 2,
    kButtonRounded = 3,
    kButtonPill = 4,
    kButtonLayered = 5,
    kButtonBandsLight = 6,
    kButtonBandsPlain = 7,
    kButtonGlossy = 8,
    kButtonBands = 9,
    kButtonRounded4 = 10,
    kButtonRingedGradient = 11,
};

class CQorButton {
public:
    CQorButton();
    virtual ~CQorButton();
    CQorButton(const CQorButton&) = delete;
    CQorButton& operator=(const CQorButton&) = delete;

    virtual int OnPenDown(POINT point);
    virtual int OnPenUp(POINT point);
    virtual int OnPenMove(POINT point);

    HRESULT SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4);
    HRESULT SetTextColors(COLORREF text);
    // 0; E_INVALIDARG without an owner (nothing is rendered); the system's last error as an HRESULT
    // (E_FAIL when it is 0) when the faces cannot be rendered, as for an empty rectangle.
    HRESULT Create(int left, int top, int right, int bottom, const WCHAR* caption, HWND owner, UINT message,
                   WPARAM wParam, int style);
    // Destroys the faces and frees the caption.
    HRESULT Reset();
    // E_INVALIDARG for an empty text (the caption stays).
    HRESULT SetCaption(const WCHAR* text);
    // 1 both faces drawn, 0 failed.
    int Render();
    // The current face at the rectangle, the key colour left transparent, then the caption.
    HRESULT Paint(HFONT font, HDC target);
    int DrawCaption(HFONT font, HDC target, const RECT& rect);

    WCHAR* m_caption = nullptr;
    CQorSurface m_faces;  // normal face left, pressed face right
    int32_t m_style = kButtonFlat;
    int32_t m_pressed = 0;
    COLORREF m_textColor = 0xFFFFFF;
    UINT m_message = 0;
    HWND m_owner = nullptr;
    WPARAM m_wParam = 0;
    RECT m_rect{};
    COLORREF m_c1 = 0, m_c2 = 0, m_c3 = 0, m_c4 = 0;

private:
    void Redraw();
    bool Inside(POINT point) const;
};

// The look of the buttons of the block-list page and the Add Number dialog: style 9 in four greys
// with white text, posting message with wParam 0. Create's result.
HRESULT CreateGreyButton(CQorButton& button, const RECT& rect, const WCHAR* caption, HWND owner, UINT message);
