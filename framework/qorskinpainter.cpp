// The skin painter: building the page background, top band, header and soft-key bar at the
// screen's width, and drawing the part of each that a paint needs.
#include "framework/qorskinpainter.h"

#include <algorithm>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qornineslice.h"

namespace {

// Each part is built at the full screen size from these metrics, whatever width the page being
// painted has.
int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }
int IconWidth() { return GetSystemMetrics(SM_CXICON); }

int Width(const RECT& r) { return r.right - r.left; }

}  // namespace

CQorSkinPainter::CQorSkinPainter(QorSkinPicture skin) : m_skin(skin) {}

CQorSkinPainter::~CQorSkinPainter() { Reset(); }

// Both handles are required because Rebuild and BuildBackground take the reference DC from the
// window and load the backdrop from the module.
HRESULT CQorSkinPainter::Attach(HWND window, HINSTANCE instance) {
    if (!window || !instance) return E_INVALIDARG;
    m_window = window;
    m_instance = instance;
    return S_OK;
}

void CQorSkinPainter::Reset() {
    // Destroying the surfaces is what makes the next draw rebuild a part, because each Ensure
    // check treats a surface with a null DC as missing.
    for (CQorSurface* s : {&m_background, &m_band, &m_header, &m_softKeyBar}) s->Destroy();
    m_headerRect = m_bandRect = m_softKeyRect = RECT{};
    m_backgroundFor = m_headerFor = m_softKeyFor = 0;
}

// The result of each builder is ignored, so S_OK only means that Attach was done. A part that
// failed to build has a null DC and is built again by its next draw.
HRESULT CQorSkinPainter::Rebuild() {
    if (!m_window || !m_instance) return E_INVALIDARG;
    Reset();
    HDC dc = GetDC(m_window);
    BuildBackground(dc);
    BuildHeader(dc);
    BuildSoftKeyBar(dc);
    ReleaseDC(m_window, dc);
    // The recorded width is the screen's width. A later draw whose reference width differs, such
    // as a page narrower than the screen, rebuilds that part once.
    m_backgroundFor = m_headerFor = m_softKeyFor = ScreenWidth();
    return S_OK;
}

int CQorSkinPainter::BandHeight() { return QorIsHiRes() ? 10 : 5; }

HRESULT CQorSkinPainter::BuildBackground(HDC reference) {
    m_background.Destroy();
    m_band.Destroy();
    // The split divides the two gradients at seven tenths of the width; for example, w = 240 gives
    // split = 168 and w = 480 gives split = 336.
    int w = ScreenWidth(), h = ScreenHeight(), split = w * 7 / 10;
    HRESULT hr = m_background.CreateSize(reference, w, h, FALSE, TRUE, FALSE, -1);
    if (SUCCEEDED(hr)) hr = m_background.EnsureAlpha(FALSE);
    // On failure the background is left destroyed and the band is not made, so EnsureBackground
    // reports false.
    if (FAILED(hr)) {
        m_background.Destroy();
        return hr;
    }
    m_background.VerticalGradient(RECT{0, 0, split, h}, kQorBackgroundLeft.top, kQorBackgroundLeft.bottom, FALSE);
    m_background.VerticalGradient(RECT{split, 0, w, h}, kQorBackgroundRight.top, kQorBackgroundRight.bottom, FALSE);

    // The backdrop over the gradients; without it the page keeps its plain gradients and an
    // empty band.
    CQorNineSlice skin;
    UINT id = QorIsHiRes() ? m_skin.high : m_skin.low;
    // Each step runs only when the previous one succeeded, so a missing picture leaves the plain
    // gradients.
    HRESULT skinned = skin.Load(m_window, m_instance, id, FALSE);
    if (SUCCEEDED(skinned)) skinned = skin.EnsureSize(w, h);
    if (SUCCEEDED(skinned)) skin.Draw(m_background, 0, 0, 1);

    int band = BandHeight();
    // The band is created even without a backdrop, so that a draw still finds both surfaces.
    hr = m_band.CreateSize(reference, w, band, FALSE, TRUE, FALSE, -1);
    if (SUCCEEDED(hr)) hr = m_band.EnsureAlpha(TRUE);
    if (FAILED(hr)) {
        m_band.Destroy();
        return hr;
    }
    // The band takes the top rows of the composed backdrop, which are the same pixels that lie at
    // the top of the background.
    if (SUCCEEDED(skinned)) m_band.Blit(0, 0, w, band, skin.m_composed, 0, 0, 2, 255);
    m_bandRect = RECT{0, 0, w, band};
    // A missing backdrop is returned as a failure even though both surfaces exist;
    // EnsureBackground checks the DCs, not this result.
    return skinned;
}

HRESULT CQorSkinPainter::BuildHeader(HDC reference) {
    // With a 32-pixel icon the header is 16 rows high, and its upper gradient covers 16 / 3 = 5
    // rows.
    int w = ScreenWidth(), h = IconWidth() / 2;
    HRESULT hr = m_header.CreateSize(reference, w, h, FALSE, TRUE, FALSE, -1);
    if (FAILED(hr)) return hr;
    m_header.VerticalGradient(RECT{0, 0, w, h / 3}, kQorHeaderUpper.top, kQorHeaderUpper.bottom, FALSE);
    m_header.VerticalGradient(RECT{0, h / 3, w, h}, kQorHeaderLower.top, kQorHeaderLower.bottom, FALSE);
    m_headerRect = RECT{0, 0, w, h};
    return S_OK;
}

HRESULT CQorSkinPainter::BuildSoftKeyBar(HDC reference) {
    // With a 32-pixel icon the bar is 24 rows high and its upper gradient covers 8 rows. The inset
    // is 3, so the divider runs from y = 3 to y = 21.
    int w = ScreenWidth(), icon = IconWidth(), h = icon * 3 / 4;
    HRESULT hr = m_softKeyBar.CreateSize(reference, w, h, FALSE, TRUE, FALSE, -1);
    if (FAILED(hr)) return hr;
    m_softKeyBar.VerticalGradient(RECT{0, 0, w, icon * 3 / 12}, kQorSoftKeyUpper.top, kQorSoftKeyUpper.bottom, FALSE);
    m_softKeyBar.VerticalGradient(RECT{0, icon * 3 / 12, w, h}, kQorSoftKeyLower.top, kQorSoftKeyLower.bottom, FALSE);
    int inset = icon * 3 / 32;
    // The divider is two pixels wide and centred: on a 240-wide screen the dark line is at x = 119
    // and the light line at x = 120.
    QorDrawLine(m_softKeyBar.dc, w / 2 - 1, inset, w / 2 - 1, h - inset, kQorSoftKeyDividerDark, 1);
    QorDrawLine(m_softKeyBar.dc, w / 2, inset, w / 2, h - inset, kQorSoftKeyDividerLight, 1);
    int screenHeight = ScreenHeight();
    // The bar is placed against the bottom of the screen, not the bottom of the page.
    m_softKeyRect = RECT{0, screenHeight - h, w, screenHeight};
    return S_OK;
}

bool CQorSkinPainter::EnsureBackground(HDC dc, const RECT& reference) {
    // The background and the band are checked together because BuildBackground always makes both
    // of them.
    if (!m_background.dc || !m_band.dc || m_backgroundFor != Width(reference)) {
        BuildBackground(dc);
        // The page's width is recorded here, not the screen's, so the next draw with the same
        // reference width does not rebuild.
        m_backgroundFor = Width(reference);
    }
    return m_background.dc && m_band.dc;
}

bool CQorSkinPainter::EnsurePart(CQorSurface& part, int& builtFor, HRESULT (CQorSkinPainter::*build)(HDC), HDC dc,
                                 const RECT& reference) {
    // Builds a part through the member-function pointer, so the header and the soft-key bar share
    // one cache check.
    if (!part.dc || builtFor != Width(reference)) {
        (this->*build)(dc);
        builtFor = Width(reference);
    }
    return part.dc != nullptr;
}

BOOL CQorSkinPainter::DrawBackground(CQorSurface& destination, const RECT& rect, const RECT& reference, int offset) {
    EnsureBackground(destination.dc, reference);
    // Source rows are shifted by the offset; for example, top = 50 with offset = 20 copies the
    // background's rows from y = 30.
    return BitBlt(destination.dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_background.dc,
                  rect.left, rect.top - offset, SRCCOPY);
}

HRESULT CQorSkinPainter::DrawBand(CQorSurface& destination, const RECT& clip, const RECT& reference) {
    if (!EnsureBackground(destination.dc, reference)) return E_FAIL;
    // A clip that misses the band is not an error; nothing is drawn.
    if (!QorRectsIntersect(clip, m_bandRect)) return S_OK;
    // Source and destination both start at the intersection's top-left corner.
    RECT part{std::max(clip.left, m_bandRect.left), std::max(clip.top, m_bandRect.top),
              std::min(clip.right, m_bandRect.right), std::min(clip.bottom, m_bandRect.bottom)};
    return destination.Blit(part.left, part.top, part.right - part.left, part.bottom - part.top, m_band, part.left,
                            part.top, 1, 255);
}

HRESULT CQorSkinPainter::DrawHeader(CQorSurface& destination, const RECT& clip, const RECT& reference) {
    if (!EnsurePart(m_header, m_headerFor, &CQorSkinPainter::BuildHeader, destination.dc, reference)) return E_FAIL;
    if (!QorRectsIntersect(clip, m_headerRect)) return S_OK;
    // The whole header is copied even when the clip overlaps only part of it.
    return destination.BlitRect(m_headerRect, m_header, 0, 0, 0, 255);
}

HRESULT CQorSkinPainter::DrawSoftKeyBar(CQorSurface& destination, const RECT& clip, const RECT& reference) {
    if (!EnsurePart(m_softKeyBar, m_softKeyFor, &CQorSkinPainter::BuildSoftKeyBar, destination.dc, reference))
        return E_FAIL;
    if (!QorRectsIntersect(clip, m_softKeyRect)) return S_OK;
    return destination.BlitRect(m_softKeyRect, m_softKeyBar, 0, 0, 0, 255);
}
