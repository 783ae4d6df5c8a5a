// The tab bar: layout, pen and keys, the glide and the drag of the highlight, and its drawing.
#include "contacts/tabbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "contacts/paneindex.h"
#include "contacts/panehost.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/qortransition.h"

namespace {

// Set by each constructor and cleared by a destructor only while it still points at that bar, so
// Instance() returns the last bar built that is still alive.
CTabBar* tabBarInstance = nullptr;

constexpr UINT kPortraitHighlight = 130, kPortraitHighlightHigh = 132;
constexpr UINT kLandscapeHighlight = 131, kLandscapeHighlightHigh = 133;
constexpr UINT kTabIcons = 134, kTabIconsHigh = 135;
constexpr UINT kPortraitMark = 255, kLandscapeMark = 256;
constexpr UINT kFirstCaption = 115;
constexpr UINT kCaptionFlags = DT_CENTER | DT_BOTTOM;  // 9

// Copies the region from the background into a temporary surface, blends the sprite at its place
// and puts the region on the DC: one frame of a moving picture drawn straight to the screen.
void DrawSpriteFrame(HDC dc, CQorSurface& background, CQorSurface& sprite, const RECT& region, int x, int y, int width,
                     int height) {
    if (IsRectEmpty(&region)) return;
    CQorSurface frame;
    // The frame is a copy of the background over the region; the sprite is blended onto it at its
    // place relative to the region's corner.
    if (FAILED(frame.Create(background.dc, region, TRUE, TRUE, FALSE, -1))) return;
    frame.Blit(x - region.left, y - region.top, width, height, sprite, 0, 0, 1, 255);
    // The whole region goes to the screen, so a region spanning the old and new places also wipes
    // the sprite's previous image.
    BitBlt(dc, region.left, region.top, region.right - region.left, region.bottom - region.top, frame.dc, 0, 0,
           SRCCOPY);
}

}  // namespace

int SlidePosition(int from, int to, int progress, int steps) {
    // Progress at or past steps, or no steps at all, lands exactly on the end.
    if (steps <= 0 || progress >= steps) return to;
    // Cosine easing, slow at both ends: from 0 to 100 in 4 steps, progress 1 gives (1 - cos 45°) /
    // 2 ≈ 0.146, so 15, and progress 2 gives 50.
    double eased = (1.0 - std::cos(M_PI * progress / steps)) / 2.0;
    return from + int(std::lround((to - from) * eased));
}

HRESULT SlideBitmap(HDC dc, CQorSurface* background, CQorSurface* sprite, int x0, int y0, int x1, int y1, int width,
                    int height, int steps, int duration) {
    // The sprite must be at least as large as the moved area; any failed check returns
    // E_INVALIDARG and draws nothing.
    if (!dc || !background || !background->bitmap || !sprite || !sprite->bitmap || width <= 0 || height <= 0 ||
        steps <= 0 || sprite->Width() < width || sprite->Height() < height)
        return E_INVALIDARG;
    const RECT from{x0, y0, x0 + width, y0 + height}, to{x1, y1, x1 + width, y1 + height};
    RECT area;
    // Both coordinates are eased between their ends, so every frame lies inside the union of the
    // start and end rectangles that the work surface covers.
    UnionRect(&area, &from, &to);
    CQorSurface work;
    if (FAILED(work.Create(background->dc, area, TRUE, TRUE, FALSE, -1))) return E_INVALIDARG;
    DWORD start = GetTickCount();
    int lastX = x0, lastY = y0;
    bool drawn = false;
    for (;;) {
        int progress = QorAnimationProgress(&start, steps, duration);
        int x = SlidePosition(x0, x1, progress, steps), y = SlidePosition(y0, y1, progress, steps);
        // A frame is drawn first at the start, and afterwards only when the eased position
        // changed, so repeated progress values cost no blits.
        if (!drawn || x != lastX || y != lastY) {
            // The background back under the last place, the sprite at the new one, and the part
            // both cover to the screen.
            work.Blit(lastX - area.left, lastY - area.top, width, height, *background, lastX, lastY, 0, 255);
            work.Blit(x - area.left, y - area.top, width, height, *sprite, 0, 0, 1, 255);
            const RECT last{lastX, lastY, lastX + width, lastY + height}, next{x, y, x + width, y + height};
            RECT covered;
            UnionRect(&covered, &last, &next);
            BitBlt(dc, covered.left, covered.top, covered.right - covered.left, covered.bottom - covered.top, work.dc,
                   covered.left - area.left, covered.top - area.top, SRCCOPY);
            lastX = x, lastY = y;
            drawn = true;
        }
        // The loop ends only once QorAnimationProgress reports progress of steps or more; the last
        // frame is then exactly at x1, y1.
        if (progress >= steps) break;
    }
    return S_OK;
}

CTabBar::CTabBar() { tabBarInstance = this; }

CTabBar::~CTabBar() {
    if (tabBarInstance == this) tabBarInstance = nullptr;
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_captionFont));
}

CTabBar* CTabBar::Instance() { return tabBarInstance; }

int CTabBar::ActivePane() { return m_host ? m_host->ActivePaneIndex() : 0; }

int CTabBar::Attach(HWND window, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
                    CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) {
    CPaneBase::Attach(window, instance, backBuffer, secondSurface, skinPainter, options, host);
    bool hi = QorIsHiRes();
    QorLoadGif(&m_icons, hi ? kTabIconsHigh : kTabIcons, window, instance, TRUE);
    LoadThemeImages(window, instance);
    // Any font from an earlier Attach is released before a new one is made.
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_captionFont));
    m_captionFont = QorCreateFont(hi ? 28 : 14, 400, TRUE, u"Tahoma", 0, 0, FALSE);
    for (int i = 0; i < kTabs; ++i) {
        // Emptied first, so a caption string that fails to load leaves an empty caption; tab i
        // reads string kFirstCaption + i.
        m_captions[i][0] = 0;
        LoadStringW(instance, kFirstCaption + i, m_captions[i], kCaptionChars);
    }
    // The bar starts on the host's active pane, or on tab 0 without a host.
    m_currentTab = ActivePane();
    return 1;
}

void CTabBar::LoadThemeImages(HWND window, HINSTANCE instance) {
    // The marks go onto freshly loaded highlights, so a new scheme's marks never lie over the
    // old scheme's.
    bool hi = QorIsHiRes();
    QorLoadGif(&m_portraitHighlight, hi ? kPortraitHighlightHigh : kPortraitHighlight, window, instance, TRUE);
    QorLoadGif(&m_landscapeHighlight, hi ? kLandscapeHighlightHigh : kLandscapeHighlight, window, instance, TRUE);
    // One surface takes both marks in turn; a mark goes on only when its highlight loaded.
    CQorSurface mark;
    // The portrait mark sits in the highlight's top-right corner.
    if (m_portraitHighlight.dc &&
        SUCCEEDED(QorLoadGif(&mark, RemapThemeResource(kPortraitMark), window, instance, TRUE)))
        m_portraitHighlight.Blit(m_portraitHighlight.Width() - mark.Width(), 0, mark.Width(), mark.Height(), mark, 0, 0,
                                 1, 255);
    // The landscape mark sits in the highlight's bottom-right corner.
    if (m_landscapeHighlight.dc &&
        SUCCEEDED(QorLoadGif(&mark, RemapThemeResource(kLandscapeMark), window, instance, TRUE)))
        m_landscapeHighlight.Blit(m_landscapeHighlight.Width() - mark.Width(),
                                  m_landscapeHighlight.Height() - mark.Height(), mark.Width(), mark.Height(), mark, 0,
                                  0, 1, 255);
    // The drag image is a copy of the old highlight, so it is dropped, and the whole bar is marked
    // for repainting.
    m_dragImage.Destroy();
    m_clip = m_rect;
}

// ---- Layout ----------------------------------------------------------------------------------

int CTabBar::BarLength() const { return Horizontal() ? m_rect.right - m_rect.left : m_rect.bottom - m_rect.top; }
// Whole pixels: with 4 tabs on a 242-pixel bar each is 60 long and the last two pixels belong to
// no tab, where TabAt gives -1.
int CTabBar::TabLength() const { return BarLength() / kTabs; }
int CTabBar::Protrusion() { return QorIsHiRes() ? 18 : 11; }

int CTabBar::TabEdge(int tab) const {
    // Out-of-range tabs are clamped, e.g. -1 to tab 0.
    tab = std::clamp(tab, 0, kTabs - 1);
    return Horizontal() ? m_tabs[tab].left : m_tabs[tab].top;
}

int CTabBar::TabAt(int x, int y) const {
    for (int i = 0; i < kTabs; ++i)
        if (PtInRect(&m_tabs[i], POINT{x, y})) return i;
    return -1;
}

int CTabBar::SetRect(int left, int top, int right, int bottom) {
    // An unchanged rectangle keeps the layout, the highlight position and the drag image.
    if (m_rect.left == left && m_rect.top == top && m_rect.right == right && m_rect.bottom == bottom) return 1;
    m_rect = RECT{left, top, right, bottom};
    int w = right - left, h = bottom - top;
    for (int i = 0; i < kTabs; ++i) {
        m_tabs[i] = m_rect;
        if (Horizontal()) {
            // Tab i runs from i * (w / kTabs) to (i + 1) * (w / kTabs) along the bar; across the
            // bar it keeps the bar's full thickness.
            m_tabs[i].left = i * (w / kTabs);
            m_tabs[i].right = (i + 1) * (w / kTabs);
        } else {
            m_tabs[i].top = i * (h / kTabs);
            m_tabs[i].bottom = (i + 1) * (h / kTabs);
        }
    }
    // A new layout moves the highlight to the current tab's edge and discards the drag image,
    // whose size follows the bar.
    m_highlightPos = TabEdge(m_currentTab);
    m_clip = m_rect;
    m_drawnExtent = m_rect;
    m_dragImage.Destroy();
    return 1;
}

int CTabBar::HighlightDepth() {
    return Horizontal() ? m_rect.bottom - m_rect.top + Protrusion() : m_rect.right - m_rect.left + Protrusion();
}

POINT CTabBar::SpriteAt(int position) const {
    int L = TabLength();
    // Centres the picture on the tab: with an 80-pixel picture and 60-pixel tabs the sprite starts
    // 10 before the tab edge, and Protrusion() above the bar.
    if (Horizontal()) return POINT{position - (m_portraitHighlight.Width() - L) / 2, m_rect.top - Protrusion()};
    return POINT{m_rect.left, position - (m_landscapeHighlight.Height() - L) / 2};
}

RECT CTabBar::CaptionRect(int tab, bool shifted) const {
    const RECT& t = m_tabs[std::clamp(tab, 0, kTabs - 1)];
    RECT r;
    if (Horizontal()) {
        // Portrait captions end 4 pixels above the tab's bottom; landscape captions lose an eighth
        // of the tab at the top and a sixth at the bottom.
        r = RECT{t.left, t.top, t.right, t.bottom - 4};
    } else {
        int h = t.bottom - t.top;
        r = RECT{t.left, t.top + h / 8, t.right, t.bottom - h / 6};
    }
    if (shifted) {
        // A pressed tab's caption is drawn one pixel right and down while the pen is down.
        r.left += 1, r.right += 1;
        r.top += 1, r.bottom += 1;
    }
    return r;
}

void CTabBar::ExtendClipTabs(int a, int b) {
    ExtendClip(m_tabs[std::clamp(a, 0, kTabs - 1)]);
    ExtendClip(m_tabs[std::clamp(b, 0, kTabs - 1)]);
}

// The rectangle with the highlight's protrusion added (upward in portrait, to the right in
// landscape), invalidated in the owner window.
void CTabBar::InvalidateGrown(RECT rect) {
    if (Horizontal())
        rect.top -= Protrusion();
    else
        rect.right += Protrusion();
    if (m_window) InvalidateRect(m_window, &rect, FALSE);
}

// ---- Pen -------------------------------------------------------------------------------------

int CTabBar::PenDown(int x, int y) {
    // Presses outside the bar return 0 and change nothing.
    if (!PtInRect(&m_rect, POINT{x, y})) return 0;
    m_penDown = 1;
    m_dragging = 0;
    m_downPen = POINT{x, y};
    int tab = TabAt(x, y);
    if (tab >= 0) {
        m_pressedTab = tab;
        // The previous current tab joins the dirty area before the pressed tab replaces it.
        ExtendClip(m_tabs[m_currentTab]);
        m_currentTab = tab;
    } else {
        m_pressedTab = -1;
    }
    // The pen's distance from the pressed tab's leading edge: pen x 75 on a tab starting at 60
    // gives 15, and a drag keeps the highlight 15 behind the pen. Off a tab the edge counts as 0.
    m_grabOffset = (Horizontal() ? x : y) - (tab >= 0 ? TabEdge(tab) : 0);
    int active = ActivePane();
    ExtendClipTabs(m_currentTab, active);
    RECT tabs;
    // Pressed and active tabs are repainted together, with the protrusion the highlight needs.
    UnionRect(&tabs, &m_tabs[m_currentTab], &m_tabs[std::clamp(active, 0, kTabs - 1)]);
    InvalidateGrown(tabs);
    m_lastPen = POINT{x, y};
    return 1;
}

LRESULT CTabBar::OnMouseMove(POINT point) {
    if (!m_penDown) return -1;
    int threshold = QorIsHiRes() ? 32 : 16;
    // Until a drag begins, moves closer than 16 pixels (32 at high resolution) to the press point
    // on both axes are ignored.
    if (!m_dragging && std::abs(point.x - m_lastPen.x) < threshold && std::abs(point.y - m_lastPen.y) < threshold)
        return -1;
    int active = ActivePane();
    // A drag starts only when the press was on the active tab and no other tab was reached first;
    // otherwise moving only changes the current tab.
    if (!m_dragging && m_currentTab == active && m_currentTab == m_pressedTab) m_dragging = 1;
    if (m_host) m_host->ForwardToPane(1);
    m_hasFocus = 1;
    int previous = m_highlightPos;
    bool horizontal = Horizontal();
    m_highlightPos = (horizontal ? point.x : point.y) - m_grabOffset;
    POINT test = point;
    if (m_dragging) {
        // While dragging, the tab is chosen by the highlight's centre, not the pen.
        int centre = m_highlightPos + TabLength() / 2;
        (horizontal ? test.x : test.y) = centre;
    }
    int tab = TabAt(test.x, test.y);
    if (tab >= 0 && tab != m_currentTab) {
        int old = m_currentTab;
        m_currentTab = tab;
        if (m_dragging) {
            // The drag image is rebuilt to show the new tab's caption and icon.
            BuildDragImage();
        } else {
            ExtendClipTabs(old, tab);
            if (m_window) InvalidateRect(m_window, &m_clip, FALSE);
        }
    }
    if (m_dragging && m_secondSurface && m_secondSurface->dc) {
        if (!m_dragImage.dc) BuildDragImage();
        CQorSurface& picture = Highlight();
        int length = horizontal ? picture.Width() : picture.Height();
        int widen = (length - TabLength()) / 2;
        // The region spans the sprite's old and new places: picture 80 and tabs 60 give widen 10,
        // so moving from 60 to 70 covers 50 to 150.
        int from = std::min(previous, m_highlightPos) - widen, to = std::max(previous, m_highlightPos) + length - widen;
        // Across the bar the region takes in the protrusion, above in portrait and to the right in
        // landscape.
        RECT region = horizontal ? RECT{from, m_rect.top - Protrusion(), to, m_rect.bottom}
                                 : RECT{m_rect.left, from, m_rect.right + Protrusion(), to};
        POINT at = SpriteAt(m_highlightPos);
        HDC dc = GetDC(m_window);
        DrawSpriteFrame(dc, *m_secondSurface, m_dragImage, region, at.x, at.y, m_dragImage.Width(),
                        m_dragImage.Height());
        ReleaseDC(m_window, dc);
        // Only a drag moves the threshold's reference point; before that it stays at the press.
        m_lastPen = point;
    }
    return -1;
}

int CTabBar::PenUp(int x, int y) {
    // Only a press begun on the bar ends here; wherever the pen comes up, it ends it.
    if (!m_penDown) return 0;
    m_penDown = 0;
    int active = ActivePane();
    bool horizontal = Horizontal();
    // A release off the bar cancels: the highlight goes back to the active pane and no pane is
    // switched.
    if (!PtInRect(&m_rect, POINT{x, y})) {
        m_dragging = 0;
        m_currentTab = active;
        m_highlightPos = TabEdge(active);
        m_clip = m_rect;
        InvalidateGrown(m_rect);
        return 1;
    }
    if (TabAt(x, y) != active) {
        if (m_host) m_host->ForwardToPane(1);
        m_hasFocus = 1;
    }
    // After a drag the highlight ends where the pen put it; otherwise it sits on the active tab.
    m_highlightPos = m_dragging ? (horizontal ? x : y) - m_grabOffset : TabEdge(active);
    POINT test{x, y};
    if (m_dragging) (horizontal ? test.x : test.y) = m_highlightPos + TabLength() / 2;
    int held = TabAt(test.x, test.y);
    // Off every tab the target falls back to tab 0.
    int target = held >= 0 ? held : 0;
    if (held >= 0) m_currentTab = held;
    // SwitchTo sets the guard to its finish time plus kGuardMs; the signed difference stays
    // correct across GetTickCount wrapping, e.g. a guard 500 ticks ahead gives -500.
    if (int32_t(GetTickCount() - m_guardTime) < 0) {
        // Too soon after a glide: the bar is only repainted, as it was.
        m_dragging = 0;
        m_currentTab = active;
        m_highlightPos = TabEdge(active);
        m_clip = m_rect;
        InvalidateGrown(m_rect);
        return 1;
    }
    if (m_dragging) {
        // The drag ends on the tab under the highlight, or on Favorites past the bar's end.
        m_currentTab = target;
        ExtendClipTabs(target, active);
        m_dragging = 0;
        SwitchTo(m_currentTab);
        m_clip = m_rect;
        InvalidateGrown(m_rect);
    } else if (target != active) {
        m_currentTab = target;
        SwitchTo(target);
        DropFocus();
    } else if (target == m_pressedTab) {
        if (m_host) m_host->ShowMainMenu();
        m_clip = m_rect;
        if (m_window) InvalidateRect(m_window, &m_rect, FALSE);
    } else {
        m_clip = m_rect;
        InvalidateGrown(m_rect);
    }
    m_dragging = 0;
    return 1;
}

void CTabBar::SwitchTo(int tab) {
    tab = std::clamp(tab, 0, kTabs - 1);
    // The switch is posted, so the pane changes after the glide below; the exit tab is posted even
    // when it is already active.
    if (tab != ActivePane() || tab == kPaneExit) PostMessageW(m_window, kPaneSwitchMessage, WPARAM(tab), 0);
    bool horizontal = Horizontal();
    int L = TabLength();
    int length = horizontal ? m_portraitHighlight.Width() : m_landscapeHighlight.Height();
    // Start and end are sprite edges, shifted by the same centring as SpriteAt; the end is
    // measured from tab * L.
    int start = m_highlightPos - (length - L) / 2, end = tab * L - (length - L) / 2;
    int across = horizontal ? m_rect.top - Protrusion() : m_rect.left;
    // Builds the image from m_currentTab, which callers set to the target before calling.
    BuildDragImage();
    int steps = std::abs(end - start);
    int span = BarLength() - L;
    // One step per pixel, with time in proportion: crossing the whole span, the bar less one tab,
    // takes kGlideMs; with a span of 180, a 60-pixel glide takes a third of it.
    int duration = span > 0 ? steps * kGlideMs / span : 0;
    if (m_window && steps > 0) {
        HDC dc = GetDC(m_window);
        if (horizontal)
            SlideBitmap(dc, m_secondSurface, &m_dragImage, start, across, end, across, m_dragImage.Width(),
                        m_dragImage.Height(), steps, duration);
        else
            SlideBitmap(dc, m_secondSurface, &m_dragImage, across, start, across, end, m_dragImage.Width(),
                        m_dragImage.Height(), steps, duration);
        ReleaseDC(m_window, dc);
    }
    // For kGuardMs after the glide ends, PenUp only repaints the bar.
    m_guardTime = GetTickCount() + kGuardMs;
    // The highlight then snaps to the current tab's edge.
    m_highlightPos = TabEdge(m_currentTab);
}

void CTabBar::FollowActivePane() {
    int active = ActivePane();
    if (m_currentTab != active) ExtendClipTabs(m_currentTab, active);
    m_currentTab = active;
    m_highlightPos = TabEdge(active);
    m_dragImage.Destroy();
}

// ---- Keys and focus --------------------------------------------------------------------------

int CTabBar::KeyDown(HWND, WPARAM wParam, LPARAM) {
    UINT key = UINT(wParam);
    // Other keys return -1 and leave focus and tabs alone.
    if (key != VK_RETURN && key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN) return -1;
    // A bar that gains focus here is repainted even if nothing else changes.
    bool lacked = !m_hasFocus;
    if (m_host) m_host->ForwardToPane(1);
    m_hasFocus = 1;
    int old = m_currentTab;
    bool gaveUp = false;
    UINT back = Horizontal() ? VK_LEFT : VK_UP, forward = Horizontal() ? VK_RIGHT : VK_DOWN;
    if (key == back) {
        // Moves stop at the first and last tab; there is no wrapping.
        m_currentTab = std::max(0, m_currentTab - 1);
    } else if (key == forward) {
        m_currentTab = std::min(kTabs - 1, m_currentTab + 1);
    } else if (key != VK_RETURN) {
        gaveUp = true;
    } else {
        // Return gives up focus except on tab 0, and switches only when the current tab is not the
        // active pane.
        if (m_currentTab != 0) gaveUp = true;
        if (m_currentTab != ActivePane()) {
            BuildDragImage();
            SwitchTo(m_currentTab);
        }
    }
    if (gaveUp) m_hasFocus = 0;
    if (m_currentTab != old || gaveUp || lacked) {
        ExtendClipTabs(old, m_currentTab);
        RECT r = m_clip;
        // The glow may stand out of the bar into the pane.
        if (Horizontal())
            r.top = std::min(r.top, m_drawnExtent.top);
        else
            r.right = std::max(r.right, m_drawnExtent.right);
        // The host also repaints the part of the pane the glow covers.
        if (m_host) m_host->ExtendPaneClip(r);
        if (m_window) InvalidateRect(m_window, &r, FALSE);
    }
    // Returns 0 for every key it handled.
    return 0;
}

void CTabBar::DropFocus() {
    if (!m_hasFocus) return;
    m_hasFocus = 0;
    // The first and last tabs join the dirty area.
    ExtendClipTabs(0, kTabs - 1);
    RECT r = m_tabs[std::clamp(m_currentTab, 0, kTabs - 1)];
    // The active tab is repainted with its protrusion, since its highlight stands out of the bar.
    if (m_currentTab == ActivePane())
        InvalidateGrown(r);
    else if (m_window)
        InvalidateRect(m_window, &r, FALSE);
}

void CTabBar::SetFocus(int value) {
    if (value && m_host) m_host->ForwardToPane(1);
    // Repainted only when focus actually flips; any nonzero value counts as focused.
    if ((value != 0) != (m_hasFocus != 0)) {
        m_clip = m_rect;
        if (m_window) InvalidateRect(m_window, &m_rect, FALSE);
    }
    m_hasFocus = value;
}

// ---- Drawing ---------------------------------------------------------------------------------

int CTabBar::Paint(HDC dc, int left, int top, int right, int bottom, const RECT& clipBox) {
    // Nothing happens when the bar is outside the clip box or there is no second surface.
    if (!QorRectsIntersect(m_rect, clipBox)) return 1;
    if (!m_secondSurface) return 1;
    if (!m_secondSurface->dc) {
        RECT all{left, top, right, bottom};
        // The second surface is made on first paint to cover the whole given area; a failure skips
        // this paint.
        if (FAILED(m_secondSurface->Create(dc, all, FALSE, TRUE, TRUE, -1))) return 1;
    }
    // Dirty parts are redrawn into the second surface, then the bar is copied from it to the DC.
    RedrawDirty();
    BitBlt(dc, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_secondSurface->dc,
           m_rect.left, m_rect.top, SRCCOPY);
    return 1;
}

void CTabBar::RedrawDirty() {
    // With nothing dirty the cached bar is reused; the dirty area empties once painted.
    if (IsRectEmpty(&m_clip) || !m_secondSurface || !m_secondSurface->dc) return;
    PaintBackground(*m_secondSurface);
    PaintTabs(*m_secondSurface);
    m_clip = RECT{};
}

void CTabBar::PaintBackground(CQorSurface& surface) {
    const RECT& c = m_clip;
    int L = TabLength();
    if (Horizontal()) {
        int T = m_rect.bottom - m_rect.top;
        // Bands across the bar's thickness: 5% black, 70% dark gradient, the rest light; 40 pixels
        // give 2, 28 and 10.
        int black = int(T * 0.05), dark = int(T * 0.7);
        int bottom = m_rect.bottom;
        surface.FillRect(RECT{c.left, bottom - black, c.right, bottom}, 0x000000);
        surface.VerticalGradient(RECT{c.left, bottom - black - dark, c.right, bottom - black}, 0x646464, 0x2B2B2B,
                                 FALSE);
        surface.VerticalGradient(RECT{c.left, m_rect.top, c.right, bottom - black - dark}, 0x989898, 0x787878, FALSE);
        for (int i = 1; i < kTabs; ++i) {
            // Each boundary between tabs gets a dark line on the earlier tab's last pixel and a
            // light one on the next tab's first, tinted at 150, only inside the dirty area,
            // starting 4 pixels below its top.
            for (auto [x, colour] : {std::pair{i * L - 1, COLORREF(0x373737)}, std::pair{i * L, COLORREF(0x808080)}}) {
                if (x < c.left || x >= c.right) continue;
                RECT line{x, c.top + 4, x + 1, c.bottom};
                surface.Tint(&line, colour, 150);
            }
        }
    } else {
        int T = m_rect.right - m_rect.left;
        int black = int(T * 0.05), dark = int(T * 0.7);
        int left = m_rect.left;
        // Landscape mirrors it: the black band is at the left edge and the lines end 4 pixels
        // before the dirty area's right.
        surface.FillRect(RECT{left, c.top, left + black, c.bottom}, 0x000000);
        surface.HorizontalGradient(RECT{left + black, c.top, left + black + dark, c.bottom}, 0x2B2B2B, 0x646464, FALSE);
        surface.HorizontalGradient(RECT{left + black + dark, c.top, m_rect.right, c.bottom}, 0x787878, 0x989898, FALSE);
        for (int i = 0; i < kTabs - 1; ++i) {
            for (auto [y, colour] :
                 {std::pair{i * L, COLORREF(0x808080)}, std::pair{(i + 1) * L - 1, COLORREF(0x373737)}}) {
                if (y < c.top || y >= c.bottom) continue;
                RECT line{c.left, y, c.right - 4, y + 1};
                surface.Tint(&line, colour, 150);
            }
        }
    }
}

HRESULT CTabBar::PaintTabs(CQorSurface& surface) {
    // Without a host nothing is painted and E_INVALIDARG is returned.
    if (!m_host) return E_INVALIDARG;
    for (int i = 0; i < kTabs; ++i) {
        if (!QorRectsIntersect(m_tabs[i], m_clip)) continue;
        RECT caption = CaptionRect(i, m_penDown && m_pressedTab == i);
        QorDrawText(surface.dc, m_captions[i], caption, kCaptionFlags, m_captionFont, kWhite, TRANSPARENT);
        // The glow is suppressed on every tab while a drag is running.
        DrawTabIcon(surface, caption, i, m_dragging);
    }
    return S_OK;
}

void CTabBar::DrawIconAt(CQorSurface& surface, int x, int y, int tab) {
    if (!m_icons.dc) return;
    // Icons are square, with side S equal to the strip height, laid side by side: tab i's icon
    // starts at x = i * S.
    int S = m_icons.Height();
    surface.Blit(x, y, S, S, m_icons, tab * S, 0, 1, 255);
}

void CTabBar::DrawTabIcon(CQorSurface& surface, const RECT& rect, int tab, int noGlow) {
    int S = m_icons.Height();
    int x = (rect.left + rect.right) / 2 - S / 2, y = rect.top + (rect.bottom - rect.top) / 12;
    // The glow shows only on the current tab while the bar has focus and no drag is running;
    // m_drawnExtent grows to cover it so KeyDown can repaint it later.
    if (m_glow && m_glow->dc && !noGlow && m_hasFocus && tab == m_currentTab) {
        int gw = m_glow->Width(), gh = m_glow->Height();
        RECT glow{x + S / 2 - gw / 2, y + S / 2 - gh / 2, 0, 0};
        glow.right = glow.left + gw;
        glow.bottom = glow.top + gh;
        surface.Blit(glow.left, glow.top, gw, gh, *m_glow, 0, 0, 1, 255);
        UnionRect(&m_drawnExtent, &m_drawnExtent, &glow);
    }
    DrawIconAt(surface, x, y, tab);
}

void CTabBar::PaintHighlight(CQorSurface& surface, const RECT&, const RECT& clipBox, int) {
    // The resting highlight marks the active pane, not the current tab.
    int active = std::clamp(ActivePane(), 0, kTabs - 1);
    int L = TabLength(), P = Protrusion();
    RECT at;
    if (Horizontal()) {
        CQorSurface& picture = m_portraitHighlight;
        if (!picture.dc) return;
        int left = active * L - (picture.Width() - L) / 2, top = m_rect.top - P;
        // The portrait picture is cut at the clip box's bottom.
        int height = std::min(picture.Height(), int(clipBox.bottom) - top);
        at = RECT{left, top, left + picture.Width(), top + height};
        if (height <= 0 || !QorRectsIntersect(at, clipBox)) return;
        surface.Blit(left, top, picture.Width(), height, picture, 0, 0, 1, 255);
    } else {
        CQorSurface& picture = m_landscapeHighlight;
        if (!picture.dc) return;
        int D = m_rect.right - m_rect.left + P;
        int top = active * L - (picture.Height() - L) / 2;
        at = RECT{m_rect.left, top, m_rect.left + D, top + picture.Height()};
        if (!QorRectsIntersect(at, clipBox)) return;
        // In landscape the picture's rightmost D columns are used when it is wider.
        surface.Blit(m_rect.left, top, D, picture.Height(), picture, std::max(0, picture.Width() - D), 0, 1, 255);
    }
    RECT caption = CaptionRect(active, false);
    QorDrawText(surface.dc, m_captions[active], caption, kCaptionFlags, m_captionFont, kWhite, TRANSPARENT);
    // Caption and icon are drawn over the highlight, with the glow allowed.
    DrawTabIcon(surface, caption, active, 0);
}

void CTabBar::BuildDragImage() {
    bool horizontal = Horizontal();
    CQorSurface& picture = Highlight();
    if (!picture.dc) return;
    int P = Protrusion();
    // Portrait: picture width by bar thickness plus protrusion; landscape: bar thickness plus
    // protrusion by picture height.
    int w = horizontal ? picture.Width() : m_rect.right - m_rect.left + P;
    int h = horizontal ? m_rect.bottom - m_rect.top + P : picture.Height();
    if (w <= 0 || h <= 0) return;
    if (FAILED(m_dragImage.CreateSize(picture.dc, w, h, FALSE, TRUE, FALSE, -1))) return;
    // The image may be larger than the picture: what the picture does not cover stays clear.
    m_dragImage.FillRect(RECT{0, 0, w, h}, 0);
    m_dragImage.EnsureAlpha(TRUE);
    m_dragImage.FillAlpha(TRUE);
    // Landscape takes the picture's right part, as PaintHighlight does.
    int sourceX = horizontal ? 0 : std::max(0, picture.Width() - w);
    m_dragImage.Blit(0, 0, std::min(w, picture.Width()), std::min(h, picture.Height()), picture, sourceX, 0, 2, 255);
    // The image shows the current tab, which during a drag or glide may differ from the active
    // pane.
    int tab = std::clamp(m_currentTab, 0, kTabs - 1);
    int S = m_icons.Height();
    if (horizontal) {
        // Same caption box as a portrait tab, 4 pixels above the bottom, with the icon a sixth of
        // the way down.
        RECT caption{0, 0, w, h - 4};
        QorDrawText(m_dragImage.dc, m_captions[tab], caption, kCaptionFlags, m_captionFont, kWhite, TRANSPARENT);
        DrawIconAt(m_dragImage, w / 2 - S / 2, (h - 4) / 6, tab);
    } else {
        bool hi = QorIsHiRes();
        // Landscape keeps the caption clear of the protrusion and 16 or 20 pixels above the
        // bottom, with the icon shifted 12 or 20 pixels down.
        RECT caption{0, 0, w - P - 2, h - (hi ? 20 : 16)};
        QorDrawText(m_dragImage.dc, m_captions[tab], caption, kCaptionFlags, m_captionFont, kWhite, TRANSPARENT);
        RECT icon = caption;
        icon.top += hi ? 20 : 12;
        icon.bottom += hi ? 20 : 12;
        DrawIconAt(m_dragImage, (icon.left + icon.right) / 2 - S / 2, icon.top + (icon.bottom - icon.top) / 12, tab);
    }
}
