// The touch list's motion and input: dragging and flicks, coasting with friction, catching, taps
// and press-and-hold, the arrow cells, the scrollbar, the animated scroll and the keys. Every tick
// comparison is an unsigned 32-bit difference, so the counter's wrap does no harm.
#include <hostce/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/qortouchlist.h"

namespace {

constexpr UINT kScrollPeriod = 22;
constexpr UINT kHoldDelay = 600;
constexpr DWORD kTapTime = 700;
constexpr DWORD kKeyRepeat = 300;
constexpr int kDragThreshold = 5;

// The animated scroll's step, shared by every list of the program.
double animationStep = 0;


int TapDistance() { return (GetSystemMetrics(SM_CXICON) * 3 / 4) / 3; }

}  // namespace

void CQorTouchList::ResetScrollPhysics() {
    m_friction = 30.0;
    m_offset = 0;
    m_lastStep = 0;
    m_velocity = 0;
    m_state = Idle;
    m_direction = 0;
    m_totalHeight = -1;
}

void CQorTouchList::StopScroll() {
    m_velocity = 0;
    if (m_timerWindow) KillTimer(m_timerWindow, kScrollTimer);
    m_state = Idle;
}

// ---- Pen ----

int CQorTouchList::OnLButtonDown(POINT point) {
    if (!PtInRect(&m_listRect, point)) {
        StopScroll();
        m_zone = ZoneNone;
        return 0;
    }
    m_zone = ZoneNone;
    m_downPoint = point;
    m_downTick = GetTickCount();
    if (PtInRect(&m_itemRect, point)) {
        m_caught = 0;
        if (m_state == Coasting && std::abs(int(m_velocity)) > 3) {
            // A fast list stops under the finger; the row there is selected, not chosen.
            StopScroll();
            int index = ItemAtY(point.y - m_itemRect.top);
            if (IsSelectable(index)) {
                SetSelected(index);
                Refresh();
            }
            m_caught = 1;
        }
        m_zone = ZoneItems;
        m_anchorY = m_lastY = point.y;
        m_velocity = 0;
        m_anchorTick = m_downTick;
        KillTimer(m_timerWindow, kScrollTimer);
        KillTimer(m_timerWindow, kHoldTimer);
        SetTimer(m_timerWindow, kHoldTimer, kHoldDelay, nullptr);
        return 1;
    }
    if (PtInRect(&m_downArrowRect, point)) {
        m_zone = ZoneDownArrow;
    } else if (PtInRect(&m_upArrowRect, point)) {
        m_zone = ZoneUpArrow;
    } else if (RECT thumb = ThumbRect(); PtInRect(&thumb, point)) {
        m_zone = ZoneScrollbar;
    } else if (PtInRect(&m_trackRect, point)) {
        int span = m_downArrowRect.top - m_upArrowRect.bottom;
        if (span > 0) ScrollTo(((point.y - m_upArrowRect.bottom) * TotalHeight()) / span, TRUE);
        Refresh();
        m_zone = ZoneScrollbar;
    }
    return 1;
}

void CQorTouchList::DragTo(int y) {
    // Any move beyond the threshold is a drag and no press-and-hold, whatever the state was.
    if (std::abs(y - m_anchorY) > kDragThreshold) {
        m_state = Dragging;
        KillTimer(m_timerWindow, kHoldTimer);
    }
    ScrollBy(y - m_lastY);
    if (y < m_lastY && m_direction != 0) {
        m_anchorTick = GetTickCount();
        m_anchorY = y;
        m_direction = 0;
    } else if (y > m_lastY && m_direction != 1) {
        m_anchorTick = GetTickCount();
        m_anchorY = y;
        m_direction = 1;
    }
    m_lastY = y;
}

int CQorTouchList::ThumbTarget(int y) {
    int span = m_downArrowRect.top - m_upArrowRect.bottom;
    if (y < m_upArrowRect.bottom) return 0;
    if (y > m_downArrowRect.top) return TotalHeight();
    // A track of no length (a list exactly two cells high) has no position in between.
    if (span <= 0) return m_offset;
    return ((y - m_upArrowRect.bottom) * TotalHeight()) / span;
}

int CQorTouchList::OnMouseMove(POINT point) {
    if (m_zone == ZoneNone) return 0;
    if (m_zone == ZoneItems && (point.x != m_downPoint.x || point.y != m_downPoint.y)) {
        DragTo(point.y);
    } else if (m_zone == ZoneScrollbar) {
        ScrollTo(ThumbTarget(point.y), TRUE);
        Refresh();
    }
    return 1;
}

int CQorTouchList::StartKinetic(POINT point) {
    if (!PtInRect(&m_itemRect, point)) {
        // Released off the rows (over the soft-key bar, say): the drag ends here, without a flick.
        if (m_state != Idle) StopScroll();
        return 0;
    }
    switch (m_state) {
        case Dragging: {
            DWORD elapsed = std::max<DWORD>(GetTickCount() - m_anchorTick, 1);
            m_velocity = (double(point.y - m_anchorY) / double(elapsed)) * 50.0;
            if (std::fabs(m_velocity) > 0.1) {
                m_velocity = std::clamp(m_velocity, -1000.0, 1000.0);
                m_state = Coasting;
                SetTimer(m_timerWindow, kScrollTimer, kScrollPeriod, nullptr);
            } else {
                m_state = Idle;
                m_velocity = 0;
            }
            return 1;
        }
        case Coasting:
            m_state = Idle;
            m_velocity = 0;
            return 1;
        case Animating:
            m_state = Idle;
            return 0;
        default:
            return 1;
    }
}

int CQorTouchList::OnLButtonUp(POINT point) {
    if (m_zone == ZoneNone) return 0;
    KillTimer(m_timerWindow, kHoldTimer);
    int result = 0;
    switch (m_zone) {
        case ZoneItems: {
            result = StartKinetic(point);
            int near = TapDistance();
            if (DWORD(GetTickCount() - m_downTick) < kTapTime && std::abs(m_downPoint.y - point.y) < near &&
                std::abs(m_downPoint.x - point.x) < near && !m_caught) {
                int index = ItemAtY(point.y - m_itemRect.top);
                if (IsSelectable(index)) {
                    SetSelected(index);
                    OnItemTapped(m_downPoint, GetItem(index));
                    Refresh();
                    ActivateItem(index);
                }
            }
            break;
        }
        case ZoneUpArrow:
            if (PtInRect(&m_upArrowRect, point)) {
                if (m_offset != 0) ScrollTo(std::max(0, m_offset - ViewHeight() / 2), FALSE);
                result = 1;
            }
            break;
        case ZoneDownArrow:
            if (PtInRect(&m_downArrowRect, point)) {
                if (m_offset != MaxOffset()) ScrollTo(std::min(TotalHeight(), m_offset + ViewHeight() / 2), FALSE);
                result = 1;
            }
            break;
        default:
            break;
    }
    m_caught = 0;
    m_zone = ZoneNone;  // the touch is over
    return result;
}

// ---- Timers ----

int CQorTouchList::OnTimer(UINT_PTR timerId) {
    if (timerId == kScrollTimer) {
        if (m_state == Animating)
            AnimationTick();
        else
            CoastTick();
        return 0;
    }
    if (timerId == kHoldTimer) PressAndHold();
    return -1;
}

void CQorTouchList::PressAndHold() {
    KillTimer(m_timerWindow, kHoldTimer);
    if (m_zone != ZoneItems) return;
    int index = ItemAtY(m_downPoint.y - m_itemRect.top);
    if (!IsSelectable(index)) return;
    SetSelected(index);
    m_zone = ZoneNone;  // its release does nothing
    OnItemTapped(m_downPoint, GetItem(index));
    Refresh();
}

void CQorTouchList::CoastTick() {
    if (std::fabs(m_velocity) < 0.01) {
        KillTimer(m_timerWindow, kScrollTimer);
        m_state = Idle;
        m_velocity = 0;
        return;
    }
    m_state = Coasting;
    m_velocity = m_velocity - m_velocity / m_friction;
    int step = int(m_velocity);
    // A tick whose whole-pixel step equals the previous one's does not move.
    if (step != m_lastStep) {
        m_lastStep = step;
        ScrollBy(step);
    }
}

void CQorTouchList::AnimationTick() {
    bool down = m_direction == 0;
    if (m_offset == m_animStart) animationStep = down ? 4.0 : -4.0;
    int dist = std::abs(m_animTarget - m_animStart), done = std::abs(m_offset - m_animStart);
    if (done < dist / 3)
        animationStep *= 1.2;
    else if (done > (2 * dist) / 3)
        animationStep *= 0.8333333;
    if (down && animationStep < 1.0) animationStep = 1.0;
    if (!down && animationStep > -1.0) animationStep = -1.0;
    m_offset += int(animationStep);
    if ((down && m_offset >= m_animTarget) || (!down && m_offset <= m_animTarget)) {
        KillTimer(m_timerWindow, kScrollTimer);
        m_state = Idle;
        m_offset = m_animTarget;
    }
    Refresh();
}

// ---- Scrolling ----

void CQorTouchList::ScrollBy(int pixels) {
    int before = m_offset, last = MaxOffset();
    m_offset -= pixels;
    if (m_offset < 0) {
        m_offset = 0;
        m_velocity = 0;
        KillTimer(m_timerWindow, kScrollTimer);
    } else if (m_offset >= last) {
        m_offset = last;
        m_velocity = 0;
    }
    if (m_offset != before) Refresh();
}

void CQorTouchList::ScrollTo(int offset, BOOL immediate) {
    int target = std::clamp(offset, 0, MaxOffset());
    if (immediate) {
        m_state = Idle;
        m_offset = target;
        return;
    }
    m_animStart = m_offset;
    m_animTarget = target;
    m_direction = m_animStart > target ? 1 : 0;
    m_state = Animating;
    SetTimer(m_timerWindow, kScrollTimer, kScrollPeriod, nullptr);
}

void CQorTouchList::EnsureVisible(BOOL animate) {
    if (m_selected < 0 || !m_showSelection || !GetItem(m_selected)) return;
    int top = ItemTop(m_selected), h = ItemHeight(m_selected), v = ViewHeight(), total = TotalHeight();
    int target;
    if (top < m_offset)
        target = std::max(0, top - v / 2);
    else if (top + h <= m_offset + v)
        return;
    else
        target = top > total - v / 2 ? top : top - v / 2;
    ScrollTo(target, !animate);
    if (m_timerWindow) InvalidateRect(m_timerWindow, &m_listRect, FALSE);
}

// ---- Finding items ----

int CQorTouchList::FindSelectable(int index, BOOL backward) {
    int count = GetCount();
    if (count <= 0) return -1;
    bool wrap = (m_flags & WrapAround) != 0;
    // A start outside the list enters it at the end the search comes from: forward from before
    // the first item at the first, backward from past the last at the last. A start beyond the
    // end the search goes to wraps to the other end, or ends the search without wrap-around.
    if (index < 0 || index >= count) {
        bool before = index < 0;
        if (before != (backward != 0))
            index = before ? 0 : count - 1;
        else if (wrap)
            index = before ? count - 1 : 0;
        else
            return -1;
    }
    // Each item is looked at once at most, so a list without a selectable item ends the search.
    for (int seen = 0; seen < count; ++seen) {
        if (IsSelectable(index)) return index;
        index += backward ? -1 : 1;
        if (index < 0 || index >= count) {
            if (!wrap) return -1;
            index = (index + count) % count;
        }
    }
    return -1;
}

int CQorTouchList::ItemAtY(int y) {
    if (y < 0 || y > ViewHeight()) return -1;
    int top = -m_offset;
    for (int n = 0; n < GetCount(); ++n) {
        if (top > y) break;
        int bottom = top + ItemHeight(n);
        if (y <= bottom) return n;
        top = bottom;
    }
    return -1;
}

int CQorTouchList::ItemContaining(int p) {
    int top = 0;
    for (int n = 0; n < GetCount(); ++n) {
        if (top > p) break;
        int bottom = top + ItemHeight(n);
        if (p <= bottom) return n;
        top = bottom;
    }
    return -1;
}

int CQorTouchList::MoveSelection(int index, BOOL up) {
    return up ? FindSelectable(index - 1, TRUE) : FindSelectable(index + 1, FALSE);
}

int CQorTouchList::PageMove(BOOL up) {
    int count = GetCount();
    if (count == 0) return -1;
    int item;
    if (up)
        item = m_offset < 2 ? FindSelectable(0, FALSE) : ItemContaining(m_offset - 1);
    else
        item = m_offset + ViewHeight() >= TotalHeight() ? FindSelectable(count - 1, TRUE)
                                                        : ItemContaining(m_offset + ViewHeight());
    if (item < 0) return -1;
    return FindSelectable(item, up);
}

// ---- Keys ----

int CQorTouchList::OnKeyDown(UINT virtualKey, int) {
    if (m_selected < 0 || !m_showSelection) {
        SetSelected(0);
        if (m_timerWindow) InvalidateRect(m_timerWindow, &m_listRect, FALSE);
        return 1;
    }
    int next;
    switch (virtualKey) {
        case VK_RETURN:
            ActivateItem(m_selected);
            return 1;
        case VK_UP:
            next = MoveSelection(m_selected, TRUE);
            break;
        case VK_DOWN:
            next = MoveSelection(m_selected, FALSE);
            break;
        case VK_LEFT:
            next = PageMove(TRUE);
            break;
        case VK_RIGHT:
            next = PageMove(FALSE);
            break;
        default:
            return 1;
    }
    if (next < 0 || next == m_selected) return 1;
    SetSelected(next);
    DWORD now = GetTickCount();
    // Held or fast-repeated keys jump; a single press glides.
    EnsureVisible(DWORD(now - m_lastKeyTick) > kKeyRepeat);
    m_lastKeyTick = now;
    Refresh();
    return 1;
}

// ---- Removing ----

HRESULT CQorTouchList::RemoveItem(int index) {
    HRESULT hr = DeleteItem(index);
    if (FAILED(hr)) return hr;
    hr = m_items.RemoveAt(index);
    if (FAILED(hr)) return hr;
    int count = GetCount();
    // After the last row went, the search looks back for the new last selectable row.
    int found = index >= count ? FindSelectable(count - 1, TRUE) : FindSelectable(index, FALSE);
    m_selected = found < 0 ? 0 : found;
    RowsChanged();
    // The list may now be shorter than the offset reached.
    ClampOffset();
    EnsureVisible(TRUE);
    return S_OK;
}
