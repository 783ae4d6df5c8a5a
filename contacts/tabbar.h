// CTabBar: the strip of four tabs (Favorites, Contacts, History, Exit) below the panes in portrait
// and beside them in landscape. A tap switches the pane with a gliding highlight, the highlight can
// be dragged with the finger, and the arrow keys and Enter work it while it holds the focus.
#pragma once

#include <hostce/win.h>

#include "contacts/panebase.h"

// Glides the sprite from (x0, y0) to (x1, y1) over the background straight into the DC, eased in
// and out, in steps frames over the duration (ms). 0, or E_INVALIDARG for a missing DC, background
// or sprite bitmap, a width, height or step count not above 0, or a sprite smaller than the size.
HRESULT SlideBitmap(HDC dc, CQorSurface* background, CQorSurface* sprite, int x0, int y0, int x1, int y1, int width,
                    int height, int steps, int duration);

// Where an eased glide from one position to another stands after progress of steps: slow at both
// ends, (1 - cos(pi * progress / steps)) / 2 of the way.
int SlidePosition(int from, int to, int progress, int steps);

class CTabBar : public CPaneBase {
public:
    static constexpr int kTabs = 4;
    static constexpr int kCaptionChars = 32;
    static constexpr DWORD kGuardMs = 300;
    static constexpr int kGlideMs = 700;

    CTabBar();
    ~CTabBar() override;

    using CPaneBase::Paint;
    // The base attach, the pictures and captions, and the current tab on the host's pane.
    int Attach(HWND window, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
               CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) override;
    // Fresh highlights with the scheme's tab marks on them.
    void LoadThemeImages(HWND window, HINSTANCE instance);

    int SetRect(int left, int top, int right, int bottom) override;
    int PenDown(int x, int y) override;
    // Ends a press begun on the bar wherever the pen comes up; 0 when no press was begun.
    int PenUp(int x, int y) override;
    LRESULT OnMouseMove(POINT point);
    int KeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    int HasFocus() override { return m_hasFocus; }
    void DropFocus() override;
    void SetFocus(int value);
    // Posts the pane switch and glides the highlight to the tab.
    void SwitchTo(int tab);
    // Puts the current tab and the highlight on the host's pane (after a switch not made here).
    void FollowActivePane();

    int Paint(HDC dc, int left, int top, int right, int bottom, const RECT& clipBox);
    void RedrawDirty();
    void PaintBackground(CQorSurface& surface);
    HRESULT PaintTabs(CQorSurface& surface);
    void DrawTabIcon(CQorSurface& surface, const RECT& rect, int tab, int noGlow);
    void PaintHighlight(CQorSurface& surface, const RECT& client, const RECT& clipBox, int flag);
    void BuildDragImage();
    void ExtendClipTabs(int a, int b);
    int HighlightDepth();

    static CTabBar* Instance();
    int ActivePane();

    // Layout: the bar's orientation, tab length, protrusion and the tab under a point (-1 none).
    bool Horizontal() const { return m_rect.right - m_rect.left > m_rect.bottom - m_rect.top; }
    int TabLength() const;
    int BarLength() const;
    static int Protrusion();
    int TabAt(int x, int y) const;
    // The caption rectangle of a tab, shifted as a pressed tab is when asked.
    RECT CaptionRect(int tab, bool shifted) const;
    // The highlight picture of the orientation.
    CQorSurface& Highlight() { return Horizontal() ? m_portraitHighlight : m_landscapeHighlight; }

    int32_t m_currentTab = 0;
    int32_t m_pressedTab = 0;
    DWORD m_guardTime = 0;
    int32_t m_hasFocus = 1;
    int32_t m_penDown = 0;
    int32_t m_dragging = 0;
    int32_t m_highlightPos = 0;
    POINT m_lastPen{};
    POINT m_downPen{};
    int32_t m_grabOffset = 0;
    CQorSurface m_dragImage;
    CQorSurface m_portraitHighlight;
    CQorSurface m_landscapeHighlight;
    CQorSurface m_icons;
    HFONT m_captionFont = nullptr;
    RECT m_tabs[kTabs]{};
    RECT m_drawnExtent{};
    WCHAR m_captions[kTabs][kCaptionChars]{};

private:
    // The active tab's edge on the bar's axis.
    int TabEdge(int tab) const;
    // The highlight's sprite (the drag image) at a highlight position: its top-left corner.
    POINT SpriteAt(int position) const;
    void InvalidateGrown(RECT rect);
    void DrawIconAt(CQorSurface& surface, int x, int y, int tab);
};
