// CQorSkinPainter: the parts every full-screen page of a program shares (the page background with
// its skin, the shaded band along the top, the header and the soft-key bar), built once as
// bitmaps at the screen's width and then only copied or blended where a paint needs them.
#pragma once

#include <hostce/win.h>

#include "framework/qorsurface.h"

// A program's skin backdrop: its low- and high-resolution picture ids.
struct QorSkinPicture {
    UINT low, high;
};
inline constexpr QorSkinPicture kQorContactsSkin{160, 161};
inline constexpr QorSkinPicture kQorRinghostSkin{131, 132};
inline constexpr QorSkinPicture kQorRuleboardSkin{137, 138};
inline constexpr QorSkinPicture kQorCodeatlasSkin{106, 107};

// The colours the parts are built from, each gradient from its top to its bottom: the background's
// left seven tenths and the rest, the header's upper third and the rest, the soft-key bar's upper
// quarter and the rest, and the bar's divider, a dark line left of a light one.
struct QorGradientColors {
    COLORREF top, bottom;
};
inline constexpr QorGradientColors kQorBackgroundLeft{0x666666, 0x000000};
inline constexpr QorGradientColors kQorBackgroundRight{0x6A6A6A, 0x0C0C0C};
inline constexpr QorGradientColors kQorHeaderUpper{0xF8F5ED, 0xDCDAD4};
inline constexpr QorGradientColors kQorHeaderLower{0xBCBAB6, 0x989896};
inline constexpr QorGradientColors kQorSoftKeyUpper{0x989898, 0x787878};
inline constexpr QorGradientColors kQorSoftKeyLower{0x646464, 0x2B2B2B};
inline constexpr COLORREF kQorSoftKeyDividerDark = 0x414141;
inline constexpr COLORREF kQorSoftKeyDividerLight = 0x979896;

class CQorSkinPainter {
public:
    explicit CQorSkinPainter(QorSkinPicture skin = kQorContactsSkin);
    ~CQorSkinPainter();
    CQorSkinPainter(const CQorSkinPainter&) = delete;
    CQorSkinPainter& operator=(const CQorSkinPainter&) = delete;

    // The window whose DC is the reference for building, and the module holding the backdrop.
    HRESULT Attach(HWND window, HINSTANCE instance);
    // Builds all four parts again with the window's DC; E_INVALIDARG before Attach.
    HRESULT Rebuild();
    // Destroys the four parts and clears the rectangles.
    void Reset();
    // The background with the backdrop blended over it, and the top band cut from the backdrop.
    HRESULT BuildBackground(HDC reference);
    HRESULT BuildHeader(HDC reference);
    HRESULT BuildSoftKeyBar(HDC reference);
    // 10 on a high-resolution screen, else 5.
    static int BandHeight();

    // Each draw first builds its part again, from the destination's DC, when it is missing or the
    // reference width (the page's width) differs from the one it was built for; parts are always
    // built at the screen's width.
    // Copies the rectangle of the background taken from (left, top - offset) to (left, top);
    // the block copy's result (nonzero on success).
    BOOL DrawBackground(CQorSurface& destination, const RECT& rect, const RECT& reference, int offset);
    // Blends the part of the top band inside the clip rectangle.
    HRESULT DrawBand(CQorSurface& destination, const RECT& clip, const RECT& reference);
    // Copy the whole header or soft-key bar to its place when the clip rectangle overlaps it.
    HRESULT DrawHeader(CQorSurface& destination, const RECT& clip, const RECT& reference);
    HRESULT DrawSoftKeyBar(CQorSurface& destination, const RECT& clip, const RECT& reference);

    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    CQorSurface m_background;
    CQorSurface m_band;
    CQorSurface m_header;
    CQorSurface m_softKeyBar;
    RECT m_headerRect{};
    RECT m_bandRect{};
    RECT m_softKeyRect{};

private:
    // Builds a part again when needed; false when it is still missing afterwards.
    bool EnsureBackground(HDC dc, const RECT& reference);
    bool EnsurePart(CQorSurface& part, int& builtFor, HRESULT (CQorSkinPainter::*build)(HDC), HDC dc,
                    const RECT& reference);

    QorSkinPicture m_skin;
    // The reference width each part was last built for.
    int m_backgroundFor = 0;
    int m_headerFor = 0;
    int m_softKeyFor = 0;
};
