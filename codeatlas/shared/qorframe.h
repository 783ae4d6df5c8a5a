// CQorFrame: a rectangular panel with a bevel or two nested outlines, rendered once into its own
// picture on the key colour and then copied onto a device context with that colour transparent.
// The lookup window draws its entry box with it, the settings program its number box.
#pragma once

#include <hostce/types.h>

#include "framework/qorsurface.h"

// The border of a frame; any value other than 1 and 2 draws the bevel.
enum FrameStyle : int32_t {
    kFrameBevel = 0,
    kFrameOutlines = 1,
    kFrameOutlinesGradient = 2,
};

// The colour the picture is rendered on and that its copy leaves out.
inline constexpr COLORREF kFrameKeyColor = 0xFF00FF;

class CQorFrame {
public:
    CQorFrame() = default;
    virtual ~CQorFrame();
    CQorFrame(const CQorFrame&) = delete;
    CQorFrame& operator=(const CQorFrame&) = delete;

    // Stores the rectangle, colours, style and the frame to share, and renders. 0, or E_ABORT when
    // the picture cannot be made (no memory, an empty rectangle).
    //   bevel:     fill is the face, outer the bottom and right edge, inner the top and left edge;
    //   outlines:  fill is both outlines and the gradient's top, gradient its bottom (style 2).
    HRESULT Set(const RECT& rect, COLORREF fill, COLORREF gradient, COLORREF outer, COLORREF inner, FrameStyle style,
                CQorFrame* shareFrom);
    HRESULT Render();
    // Copies the shared frame's picture, else this one's, to this frame's rectangle. 0, or E_ABORT
    // for a null device context.
    HRESULT Paint(HDC destination);
    // Copies the source's picture from its top-left to the rectangle, cut to the size of both, with
    // the key colour left out. 1, or 0 for a null device context.
    static int DrawTo(const CQorFrame* source, HDC destination, const RECT& rect);
    // Drops the picture; the owner sets the frame again before its next paint.
    HRESULT Reset();

    const CQorSurface& Picture() const { return m_picture; }
    const RECT& Rect() const { return m_rect; }

private:
    void DrawBevel(int width, int height);
    void DrawOutlines(int width, int height);
    void DrawOutlinesGradient(int width, int height);

    CQorSurface m_picture;
    FrameStyle m_style = kFrameBevel;
    COLORREF m_fillColour = 0;
    COLORREF m_gradientColour = 0;
    COLORREF m_outerColour = 0;
    COLORREF m_innerColour = 0;
    RECT m_rect{};
    CQorFrame* m_shareFrom = nullptr;  // not owned
};
