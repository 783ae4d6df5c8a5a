// CQorNineSlice: a skin picture cut once into four corners, four edges and a centre, composed into
// a cached picture of any size and drawn with the surface's blit.
#pragma once

#include <hostce/win.h>

#include "framework/qorsurface.h"

class CQorNineSlice {
public:
    CQorNineSlice();
    virtual ~CQorNineSlice();
    CQorNineSlice(const CQorNineSlice&) = delete;
    CQorNineSlice& operator=(const CQorNineSlice&) = delete;

    // Frees the old pieces, loads picture id of the module as a DIB and cuts it.
    HRESULT Load(HWND window, HINSTANCE instance, UINT id, BOOL markers);
    // With markers the runs of row 0 and column 0 give the corners; without, the middle column and
    // row are the stretchable part. 0, E_INVALIDARG for unusable markers (no pieces then), or the
    // first failure to make a piece (the pieces made so far stay).
    HRESULT Cut(const CQorSurface& source, BOOL markers);
    // The four marker runs: non-black pixels from x = 1 rightwards (left), from x = W - 1 leftwards
    // (right), from y = 1 downwards (top) and from y = H - 1 upwards (bottom). E_INVALIDARG for an
    // empty source, a run of 0, or runs that leave no middle column or row.
    static HRESULT ScanMarkers(const CQorSurface& source, int* left, int* right, int* top, int* bottom);
    // Composes again only when the size differs from the composed picture's.
    HRESULT EnsureSize(int width, int height);
    // Builds the picture of width x height: the centre filled or tiled, the top and left edges
    // tiled, the bottom and right edges stepped along their side, the corners last.
    HRESULT Compose(int width, int height);
    // Blits the whole composed picture to (x, y) with the mode at global alpha 255.
    HRESULT Draw(CQorSurface& destination, int x, int y, int mode);
    void Free();

    CQorSurface m_composed;
    CQorSurface m_topLeft;
    CQorSurface m_top;
    CQorSurface m_topRight;
    CQorSurface m_right;
    CQorSurface m_bottomRight;
    CQorSurface m_bottom;
    CQorSurface m_bottomLeft;
    CQorSurface m_left;
    CQorSurface m_centre;
};
