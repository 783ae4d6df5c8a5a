// The nine-slice skin: cutting a picture with or without marker pixels, and composing the pieces
// at a size.
#include "framework/qornineslice.h"

#include <algorithm>

#include "framework/qorpicture.h"

namespace {

bool IsBlack(const CQorSurface& s, int x, int y) { return s.GetPixel(x, y) == 0; }

// Copies the piece one after another along the bottom or right side of the picture, from 0, the
// last copy cut at the end; colours and mask. The piece is drawn once; then what is done is copied
// after itself, a whole number of pieces each time (an edge piece is often one pixel thick, and a
// blit per pixel along the side was most of the cost).
HRESULT StepAlong(CQorSurface& picture, const CQorSurface& piece, bool horizontal) {
    int length = horizontal ? picture.Width() : picture.Height();
    int step = horizontal ? piece.Width() : piece.Height();
    if (step <= 0) return E_INVALIDARG;
    int x = horizontal ? 0 : picture.Width() - piece.Width();
    int y = horizontal ? picture.Height() - piece.Height() : 0;
    int done = std::min(step, length);
    HRESULT result = horizontal ? picture.Blit(0, y, done, piece.Height(), piece, 0, 0, 2, 255)
                                : picture.Blit(x, 0, piece.Width(), done, piece, 0, 0, 2, 255);
    // Only a piece with a mask sets the mask along the side; without one the mask stays as it is.
    int mode = piece.alpha ? 2 : 0;
    while (done < length) {
        int more = std::min(done, length - done);
        HRESULT hr = horizontal ? picture.Blit(done, y, more, piece.Height(), picture, 0, y, mode, 255)
                                : picture.Blit(x, done, piece.Width(), more, picture, x, 0, mode, 255);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
        done += more;
    }
    return result;
}

}  // namespace

CQorNineSlice::CQorNineSlice() = default;

CQorNineSlice::~CQorNineSlice() { Free(); }

void CQorNineSlice::Free() {
    for (CQorSurface* s : {&m_composed, &m_topLeft, &m_top, &m_topRight, &m_right, &m_bottomRight, &m_bottom,
                           &m_bottomLeft, &m_left, &m_centre})
        s->Destroy();
}

HRESULT CQorNineSlice::Load(HWND window, HINSTANCE instance, UINT id, BOOL markers) {
    Free();
    CQorSurface picture;
    HRESULT hr = QorLoadGif(&picture, id, window, instance, TRUE);
    if (FAILED(hr)) return hr;
    return Cut(picture, markers);
}

HRESULT CQorNineSlice::ScanMarkers(const CQorSurface& source, int* left, int* right, int* top, int* bottom) {
    if (!left || !right || !top || !bottom) return E_INVALIDARG;
    int w = source.Width(), h = source.Height();
    if (!source.dc || w <= 0 || h <= 0) return E_INVALIDARG;
    // Every run stays inside the picture, so a row or column without black ends at its far side
    // and is then refused below for leaving no middle.
    int l = 0, r = 0, t = 0, b = 0;
    while (1 + l < w && !IsBlack(source, 1 + l, 0)) ++l;
    while (w - 1 - r >= 1 && !IsBlack(source, w - 1 - r, 0)) ++r;
    while (1 + t < h && !IsBlack(source, 0, 1 + t)) ++t;
    while (h - 1 - b >= 1 && !IsBlack(source, 0, h - 1 - b)) ++b;
    *left = l, *right = r, *top = t, *bottom = b;
    // The middle (top edge and left edge) must keep at least one column and one row.
    if (!l || !r || !t || !b || l + r > w - 3 || t + b > h - 3) return E_INVALIDARG;
    return S_OK;
}

HRESULT CQorNineSlice::Cut(const CQorSurface& source, BOOL markers) {
    Free();
    int w = source.Width(), h = source.Height();
    RECT rects[9];
    if (markers) {
        int l, r, t, b;
        HRESULT hr = ScanMarkers(source, &l, &r, &t, &b);
        if (FAILED(hr)) return hr;
        int x1 = l + 1, x2 = w - r - 1, y1 = t + 1, y2 = h - b - 1;
        RECT cut[9] = {{1, 1, x1, y1},      {x1, 1, x2, y1},        {x2, 1, w - 1, y1},
                       {x2, y1, w - 1, y2}, {x2, y2, w - 1, h - 1}, {x1, y2, x2, h - 1},
                       {1, y2, x1, h - 1},  {1, y1, x1, y2},        {x1, y1, x2, y2}};
        std::copy(cut, cut + 9, rects);
    } else {
        int d = (w - 1) / 2, f = (h - 1) / 2;
        RECT cut[9] = {{0, 0, d, f},         {d, 0, d + 1, f},     {w - d, 0, w, f},
                       {w - d, f, w, f + 1}, {w - d, h - f, w, h}, {d, h - f, d + 1, h},
                       {0, h - f, d, h},     {0, f, d, f + 1},     {d, f, d + 1, f + 1}};
        std::copy(cut, cut + 9, rects);
    }
    CQorSurface* pieces[9] = {&m_topLeft, &m_top,        &m_topRight, &m_right, &m_bottomRight,
                              &m_bottom,  &m_bottomLeft, &m_left,     &m_centre};
    for (int i = 0; i < 9; ++i) {
        const RECT& rect = rects[i];
        HRESULT hr = pieces[i]->Create(source.dc, rect, FALSE, TRUE, FALSE, -1);
        if (SUCCEEDED(hr))
            hr = pieces[i]->Blit(0, 0, rect.right - rect.left, rect.bottom - rect.top, source, rect.left, rect.top, 2,
                                 255);
        if (FAILED(hr)) {
            pieces[i]->Destroy();
            return hr;
        }
    }
    return S_OK;
}

HRESULT CQorNineSlice::EnsureSize(int width, int height) {
    if (width == m_composed.Width() && height == m_composed.Height()) return S_OK;
    m_composed.Destroy();
    return Compose(width, height);
}

HRESULT CQorNineSlice::Compose(int width, int height) {
    if (!m_centre.dc) return E_INVALIDARG;
    CQorSurface made;
    HRESULT hr = made.CreateSize(m_centre.dc, width, height, FALSE, TRUE, FALSE, -1);
    if (FAILED(hr)) return hr;
    if (m_centre.alpha) {
        hr = made.EnsureAlpha(TRUE);
        if (FAILED(hr)) return hr;
    }
    RECT whole{0, 0, width, height};
    if (m_centre.Width() == 1 && m_centre.Height() == 1) {
        made.FillRect(whole, m_centre.GetPixel(0, 0));
        if (m_centre.alpha) made.FillAlphaRect(whole, m_centre.GetAlpha(0, 0));
    } else {
        made.TileBlit(whole, m_centre, FALSE);
    }
    made.TileBlit(RECT{0, 0, width, m_top.Height()}, m_top, FALSE);
    StepAlong(made, m_bottom, true);
    made.TileBlit(RECT{0, 0, m_left.Width(), height}, m_left, FALSE);
    StepAlong(made, m_right, false);
    // The corners last, so on a picture smaller than two corners the later ones lie on top.
    made.Blit(0, 0, m_topLeft.Width(), m_topLeft.Height(), m_topLeft, 0, 0, 2, 255);
    made.Blit(width - m_topRight.Width(), 0, m_topRight.Width(), m_topRight.Height(), m_topRight, 0, 0, 2, 255);
    made.Blit(width - m_bottomRight.Width(), height - m_bottomRight.Height(), m_bottomRight.Width(),
              m_bottomRight.Height(), m_bottomRight, 0, 0, 2, 255);
    made.Blit(0, height - m_bottomLeft.Height(), m_bottomLeft.Width(), m_bottomLeft.Height(), m_bottomLeft, 0, 0, 2,
              255);
    return m_composed.TakeOver(made);
}

HRESULT CQorNineSlice::Draw(CQorSurface& destination, int x, int y, int mode) {
    return destination.Blit(x, y, m_composed.Width(), m_composed.Height(), m_composed, 0, 0, mode, 255);
}
