// The framed panel: its three borders drawn once into a picture, and the transparent copy.
#include "codeatlas/shared/qorframe.h"

#include <hostce/win.h>

#include "framework/qordraw.h"

#include <algorithm>

CQorFrame::~CQorFrame() { m_picture.Destroy(); }

// Set throws away the old picture, stores every setting including the frame to share from, and
// draws the picture again; its result is that of Render.
HRESULT CQorFrame::Set(const RECT& rect, COLORREF fill, COLORREF gradient, COLORREF outer, COLORREF inner,
                       FrameStyle style, CQorFrame* shareFrom) {
    m_picture.Destroy();
    m_rect = rect;
    m_fillColour = fill;
    m_gradientColour = gradient;
    m_outerColour = outer;
    m_innerColour = inner;
    m_style = style;
    m_shareFrom = shareFrom;
    return Render();
}

// The picture is made as large as the rectangle; when it cannot be made, E_ABORT is returned and
// nothing is drawn.
HRESULT CQorFrame::Render() {
    int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    HDC screen = GetDC(nullptr);
    HRESULT hr = m_picture.CreateSize(screen, width, height, FALSE, TRUE, FALSE, -1);
    ReleaseDC(nullptr, screen);
    if (FAILED(hr)) return E_ABORT;
    // Whatever the chosen style leaves unpainted keeps the key colour, which DrawTo's transparent
    // copy skips.
    m_picture.FillRect(RECT{0, 0, width, height}, kFrameKeyColor);
    // Any style other than the two outline styles gets the bevel.
    switch (m_style) {
        case kFrameOutlines:
            DrawOutlines(width, height);
            break;
        case kFrameOutlinesGradient:
            DrawOutlinesGradient(width, height);
            break;
        default:
            DrawBevel(width, height);
            break;
    }
    return S_OK;
}

void CQorFrame::DrawBevel(int width, int height) {
    // The edges are as wide as a small icon is sixteenths: 1 on a small screen, 2 on a large one.
    int t = std::max(1, GetSystemMetrics(SM_CXSMICON) / 16);
    QorFillRectColor(m_picture.dc, RECT{0, 0, width, height}, m_fillColour);
    HPEN outerPen = CreatePen(PS_SOLID, t, m_outerColour);
    HPEN innerPen = CreatePen(PS_SOLID, t, m_innerColour);
    HGDIOBJ previous = SelectObject(m_picture.dc, outerPen);
    // The outer colour runs along the bottom and up the right edge; the inner colour is drawn
    // second along the left and top, so it lies on top where the two meet at the bottom-left
    // corner.
    const POINT bottomRight[] = {{t - 1, height - 1}, {width - 1, height - 1}, {width - 1, t - 2}};
    Polyline(m_picture.dc, bottomRight, 3);
    SelectObject(m_picture.dc, innerPen);
    const POINT topLeft[] = {{t - 1, height - 1}, {t - 1, t - 1}, {width - 1, t - 1}};
    Polyline(m_picture.dc, topLeft, 3);
    // The old pen goes back into the picture before the two pens are deleted, so neither is still
    // selected when it is deleted.
    SelectObject(m_picture.dc, previous);
    DeleteObject(outerPen);
    DeleteObject(innerPen);
}

void CQorFrame::DrawOutlines(int width, int height) {
    // Two nested one-pixel rings: the inner colour at the very edge, the outer colour one pixel
    // inside it.
    QorDrawFrame(m_picture.dc, RECT{0, 0, width, height}, m_innerColour, m_fillColour);
    QorDrawFrame(m_picture.dc, RECT{1, 1, width - 1, height - 1}, m_outerColour, m_fillColour);
}

void CQorFrame::DrawOutlinesGradient(int width, int height) {
    DrawOutlines(width, height);
    // The gradient starts two pixels in, so it leaves both rings visible.
    m_picture.VerticalGradient(RECT{2, 2, width - 2, height - 2}, m_fillColour, m_gradientColour, FALSE);
}

HRESULT CQorFrame::Paint(HDC destination) {
    if (!destination) return E_ABORT;
    // A frame that shares another frame's picture draws that picture at its own rectangle, so it
    // needs no picture of its own.
    DrawTo(m_shareFrom ? m_shareFrom : this, destination, m_rect);
    return S_OK;
}

int CQorFrame::DrawTo(const CQorFrame* source, HDC destination, const RECT& rect) {
    if (!destination) return 0;
    // Only a null destination gives 0; a source without a picture draws nothing but still gives 1.
    if (!source || !source->m_picture.dc) return 1;
    // A shared picture smaller than the rectangle is copied whole, never read past its edges.
    int width = std::min<int>(rect.right - rect.left, source->m_picture.Width());
    int height = std::min<int>(rect.bottom - rect.top, source->m_picture.Height());
    if (width > 0 && height > 0)
        TransparentImage(destination, rect.left, rect.top, width, height, source->m_picture.dc, 0, 0, width, height,
                         kFrameKeyColor);
    return 1;
}

HRESULT CQorFrame::Reset() {
    // Only the picture goes; the rectangle, colours, style and shared frame stay as Set left them.
    m_picture.Destroy();
    return S_OK;
}
