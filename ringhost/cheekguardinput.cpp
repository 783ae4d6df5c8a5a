// The in-call window's pen input: ANSWER and IGNORE while a call rings, and the cheek guard's knob
// while a connected call is locked, which unlocks at the end of the track or springs back.
#include <hostce/kernel.h>

#include "ringhost/cheekguardwnd.h"

namespace {

// The window base hands the pen's x over without sign; while the knob holds the capture, a pen
// left of the screen is negative, and must not read as far right (which would unlock the guard).
int PenX(POINT point) { return short(point.x); }

}  // namespace

LRESULT CCheekGuardWnd::OnLButtonDown(HWND, POINT point) {
    if (m_call.state == InCallConnected && m_locked) {
        if (RECT knob = KnobRect(); PtInRect(&knob, point)) {
            m_dragging = 1;
            m_knobOffset = 0;
            m_grabX = point.x;
            // The track of this drag: after a rotation the screen has a track of another width.
            const RECT& t = m_rects.track;
            m_knobMax = (t.right - t.left) - 2 * (t.bottom - t.top);
            if (m_knobMax < 0) m_knobMax = 0;
            // The pen may leave the track, or the screen, while it holds the knob.
            SetCapture(window);
        }
        return 1;
    }
    if (PtInRect(&m_rects.answer, point)) {
        m_call.selection = 0;
        RepaintRect(m_rects.answer);
    } else if (PtInRect(&m_rects.ignore, point)) {
        m_call.selection = 1;
        RepaintRect(m_rects.ignore);
    } else {
        return -1;
    }
    return 1;
}

LRESULT CCheekGuardWnd::OnMouseMove(HWND, POINT point) {
    if (!m_dragging) return -1;
    int offset = PenX(point) - m_grabX;
    m_knobOffset = offset < 0 ? 0 : offset > m_knobMax ? m_knobMax : offset;
    RepaintNow(m_rects.track);
    return 1;
}

LRESULT CCheekGuardWnd::OnLButtonUp(HWND, POINT point) {
    if (m_call.state == InCallConnected && m_locked) {
        if (!m_dragging) return 1;
        m_dragging = 0;
        if (GetCapture() == window) ReleaseCapture();
        const RECT& t = m_rects.track;
        int s = GetSystemMetrics(SM_CXSMICON);
        if (KnobRect().right > t.right - s / 4) {
            // Unlocked: the screen goes, the duration keeps counting.
            m_locked = 0;
            m_knobOffset = 0;
            for (UINT_PTR id : {kTimerGlobe, kTimerPhoneDialog, kTimerPostCall, kTimerDecide}) KillTimer(window, id);
            m_globeTurning = 0;
            Hide();
        } else {
            SpringBack();
        }
        return 1;
    }
    // A button acts only while its call rings; the press is let go on either.
    int acted = 0;
    if (PtInRect(&m_rects.answer, point)) {
        if (m_call.state == InCallRinging) Answer();
        acted = 1;
    } else if (PtInRect(&m_rects.ignore, point)) {
        if (m_call.state == InCallRinging) Reject();
        acted = 1;
    }
    int was = m_call.selection;
    m_call.selection = -1;
    if (was == 0) RepaintRect(m_rects.answer);
    if (was == 1) RepaintRect(m_rects.ignore);
    return acted ? 1 : -1;
}

// The knob glides back to the start over 100 ms plus up to 400 ms for half the track, drawn step by
// step on the window's thread.
void CCheekGuardWnd::SpringBack() {
    const RECT& t = m_rects.track;
    int half = (t.right - t.left) / 2;
    int from = m_knobOffset;
    DWORD duration = DWORD(100 + (half > 0 ? 400 * from / half : 0));
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= duration) break;
        m_knobOffset = int(from - int64_t(from) * elapsed / duration);
        RepaintNow(t);
        Sleep(10);
    }
    m_knobOffset = 0;
    RepaintNow(t);
}
