// Slides and cross-fades paced by the tick count, and the animation progress helper.
#include "framework/qortransition.h"

#include <hostce/time.h>
#include <hostce/win.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/qorsurfacerows.h"

namespace {

QorFrameWatcher frameWatcher = nullptr;
void* frameWatcherContext = nullptr;

void FrameShown(HDC target, int position) {
    if (frameWatcher) frameWatcher(target, position, frameWatcherContext);
}

bool GoodDuration(double duration) { return duration > 0 && std::isfinite(duration); }

// The pacing of a transition over `total` columns or levels: the position advances by a step that
// follows the time-based target, measured per drawn frame between two changes of the tick count,
// so a faster device draws more frames instead of sleeping.
class Pacer {
public:
    Pacer(int total, double duration) : m_total(total), m_duration(duration), m_start(GetTickCount()) {}

    // The frame to draw now: the position rounded down, never beyond total + 1.
    int Next() {
        m_pos += m_step;
        if (m_pos >= m_total + 1) return m_total + 1;
        return int(std::floor(m_pos));
    }

    void AfterFrame() {
        // Unsigned, so a wrap of the counter between the start and now does no harm.
        DWORD elapsed = GetTickCount() - m_start;
        double target = double(elapsed) / m_duration * m_total;
        m_pos += m_step;
        if (m_first == 0 && target != 0) m_first = target;
        ++m_frames;
        if (m_first != target) {
            m_step = (target - m_first) / m_frames;
            m_frames = 0;
            m_first = target;
        }
    }

private:
    int m_total;
    double m_duration;
    DWORD m_start;
    double m_pos = 0, m_step = 0, m_first = 0;
    int m_frames = 0;
};

HRESULT Slide(HDC target, const CQorSurface& picture, double duration, bool toLeft) {
    if (!picture.dc || !target || !GoodDuration(duration)) return E_INVALIDARG;
    int w = picture.Width(), h = picture.Height();
    CQorSurface old, frame;
    HRESULT hr = old.CreateSize(target, w, h, TRUE, TRUE, FALSE, -1);
    if (SUCCEEDED(hr)) hr = frame.CreateSize(target, w, h, FALSE, TRUE, FALSE, -1);
    if (FAILED(hr)) return hr;
    Pacer pacer(w, duration);
    int k;
    do {
        k = std::min(pacer.Next(), w);
        if (toLeft) {
            if (k < w) BitBlt(frame.dc, 0, 0, w - k, h, old.dc, k, 0, SRCCOPY);
            if (k > 0) BitBlt(frame.dc, w - k, 0, k, h, picture.dc, 0, 0, SRCCOPY);
        } else {
            if (k < w) BitBlt(frame.dc, k, 0, w - k, h, old.dc, 0, 0, SRCCOPY);
            if (k > 0) BitBlt(frame.dc, 0, 0, k, h, picture.dc, w - k, 0, SRCCOPY);
        }
        BitBlt(target, 0, 0, w, h, frame.dc, 0, 0, SRCCOPY);
        FrameShown(target, k);
        pacer.AfterFrame();
    } while (k + 1 < w);
    BitBlt(target, 0, 0, w, h, picture.dc, 0, 0, SRCCOPY);
    return S_OK;
}

bool Inverted(const RECT& r) { return r.right < r.left || r.bottom < r.top; }

// The picture's rectangle lies inside it and holds at least width x height.
bool Covers(const CQorSurface& picture, const RECT& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= picture.Width() && r.bottom <= picture.Height() &&
           r.right - r.left >= width && r.bottom - r.top >= height;
}

// Each field of the mix is (b x k + a x (32 - k)) >> 5. At 16 bits the three fields of RGB565 are
// spread over a 32-bit word with gaps wide enough for the products, and mixed at once.
void MixLevel(CQorSurface& frame, const CQorSurface& a, const RECT& ra, const CQorSurface& b, const RECT& rb, int k) {
    int w = frame.Width(), h = frame.Height();
    unsigned kb = unsigned(k), ka = 32u - unsigned(k);
    for (int y = 0; y < h; ++y) {
        if (frame.Bpp() == 16) {
            uint16_t* out = reinterpret_cast<uint16_t*>(PixelRow(frame, y));
            const uint16_t* pa = reinterpret_cast<const uint16_t*>(PixelRow(a, ra.top + y)) + ra.left;
            const uint16_t* pb = reinterpret_cast<const uint16_t*>(PixelRow(b, rb.top + y)) + rb.left;
            for (int x = 0; x < w; ++x) {
                uint32_t wa = (pa[x] | uint32_t(pa[x]) << 16) & 0x07E0F81Fu;
                uint32_t wb = (pb[x] | uint32_t(pb[x]) << 16) & 0x07E0F81Fu;
                uint32_t mixed = ((wb * kb + wa * ka) >> 5) & 0x07E0F81Fu;
                out[x] = uint16_t(mixed | mixed >> 16);
            }
        } else {
            BYTE* out = PixelRow(frame, y);
            const BYTE* pa = PixelRow(a, ra.top + y) + 3 * ra.left;
            const BYTE* pb = PixelRow(b, rb.top + y) + 3 * rb.left;
            for (int i = 0; i < 3 * w; ++i) out[i] = BYTE((pb[i] * kb + pa[i] * ka) >> 5);
        }
    }
}

}  // namespace

void QorWatchTransitionFrames(QorFrameWatcher watcher, void* context) {
    frameWatcher = watcher;
    frameWatcherContext = context;
}

HRESULT QorSlideLeft(HDC target, const CQorSurface& picture, double duration) {
    return Slide(target, picture, duration, true);
}

HRESULT QorSlideRight(HDC target, const CQorSurface& picture, double duration) {
    return Slide(target, picture, duration, false);
}

HRESULT QorCrossFade(HDC target, const RECT& destination, const CQorSurface& oldPicture, const RECT& oldRect,
                     CQorSurface& newPicture, const RECT& newRect, double duration, QorFadeFrameProc frameProc,
                     void* context) {
    if (!target || !oldPicture.dc || !oldPicture.pixels || !newPicture.dc || !newPicture.pixels ||
        !GoodDuration(duration) || Inverted(destination) || Inverted(oldRect) || Inverted(newRect))
        return E_INVALIDARG;
    int w = destination.right - destination.left, h = destination.bottom - destination.top;
    // The mix reads both pictures inside their rectangles, at the depth of the frame it writes.
    if (!Covers(oldPicture, oldRect, w, h) || !Covers(newPicture, newRect, w, h)) return E_INVALIDARG;
    CQorSurface frame;
    HRESULT hr = frame.CreateSize(target, w, h, FALSE, TRUE, FALSE, -1);
    if (FAILED(hr)) return hr;
    if (oldPicture.Bpp() != frame.Bpp() || newPicture.Bpp() != frame.Bpp() || (frame.Bpp() != 16 && frame.Bpp() != 24))
        return E_INVALIDARG;
    Pacer pacer(32, duration);
    int k;
    do {
        k = pacer.Next();
        if (k > 32) break;
        if (frameProc) {
            frameProc(&newPicture, &newRect, context, k, 32);
            // The callback may have made the picture anew: it must still hold what the mix reads.
            if (!newPicture.pixels || newPicture.Bpp() != frame.Bpp() || !Covers(newPicture, newRect, w, h))
                return E_INVALIDARG;
        }
        MixLevel(frame, oldPicture, oldRect, newPicture, newRect, k);
        BitBlt(target, destination.left, destination.top, w, h, frame.dc, 0, 0, SRCCOPY);
        FrameShown(target, k);
        pacer.AfterFrame();
    } while (k + 1 < 32);
    BitBlt(target, destination.left, destination.top, w, h, newPicture.dc, newRect.left, newRect.top, SRCCOPY);
    return S_OK;
}

HRESULT QorCrossFadeScreen(HDC target, CQorSurface& newPicture, double duration, QorFadeFrameProc frameProc,
                           void* context) {
    if (!target || !newPicture.dc) return E_INVALIDARG;
    // A picture smaller than the screen fades only the part it covers, so nothing is read outside it.
    int w = std::min(GetSystemMetrics(SM_CXSCREEN), newPicture.Width());
    int h = std::min(GetSystemMetrics(SM_CYSCREEN), newPicture.Height());
    CQorSurface old;
    HRESULT hr = old.CreateSize(target, w, h, TRUE, TRUE, FALSE, -1);
    if (FAILED(hr)) return hr;
    RECT rect{0, 0, w, h};
    return QorCrossFade(target, rect, old, rect, newPicture, rect, duration, frameProc, context);
}

int QorAnimationProgress(const DWORD* start, int total, double duration) {
    if (!start || total <= 0 || !(duration > 0)) return total;
    DWORD elapsed = GetTickCount() - *start;
    double done = double(elapsed) / duration * total;
    return done >= total ? total : int(done);
}
