// CPaneBase: what the main window hands each pane and the tab bar: painting, touch, keys, timers,
// messages, commands and the contacts database's notifications, through 21 operations, the fields
// every pane shares (window, surfaces, options, its host, its rectangle and what is left to draw),
// and the routines the list panes share.
#pragma once

#include <hostce/win.h>

#include "contacts/contactoptions.h"
#include "framework/qorskinpainter.h"
#include "framework/qorsurface.h"

class CPaneHost;
class CQorStringHelper;
class CQorTouchList;

// The glyph strip of the panes' lists, before the colour scheme's remapping.
inline constexpr UINT kPaneListGlyphs = 176;

class CPaneBase {
public:
    CPaneBase();
    virtual ~CPaneBase();
    CPaneBase(const CPaneBase&) = delete;
    CPaneBase& operator=(const CPaneBase&) = delete;

    // The operations, in table order. "Taken" results are non-zero when the pane used the event.
    virtual int Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
                       CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host);  // 0
    virtual int SetRect(int left, int top, int right, int bottom);                         // 1
    virtual int Paint(HDC dc, RECT paneRect, RECT clipBox);                                // 2
    virtual int PenDown(int x, int y);                                                     // 3
    virtual int PenUp(int x, int y);                                                       // 4
    virtual int PenMove(int x, int y);                                                     // 5
    virtual LRESULT Timer(UINT_PTR timerId, LPARAM lParam);                                // 6
    virtual LRESULT Char(WPARAM wParam, LPARAM lParam);                                    // 7
    virtual int KeyDown(HWND window, WPARAM wParam, LPARAM lParam);                        // 8
    virtual int KeyUp(HWND window, WPARAM wParam, LPARAM lParam);                          // 9
    virtual LRESULT Activate(HWND window, WPARAM wParam, LPARAM lParam);                   // 10
    virtual LRESULT UserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // 11
    virtual LRESULT Command(WPARAM wParam, LPARAM lParam);                                 // 12
    virtual void AddMenuItems();                                                           // 13
    virtual UINT ArrowKeyFor(int direction);                                               // 14
    virtual int IsLandscape();                                                             // 15
    virtual LRESULT PimNotify(UINT message, WPARAM oid, LPARAM lParam);                    // 16
    virtual void ResetClip();                                                              // 17
    virtual void Shown();                                                                  // 18
    virtual int HasFocus();                                                                // 19
    virtual void DropFocus();                                                              // 20

    // Adds the rectangle to what is left to draw, cut to the pane.
    void ExtendClip(const RECT& rect);
    // The list panes' focus: the pane has it exactly when its host's tab bar does not.
    int PaneHasFocus() const;
    // The list panes' keys: the list takes the key while the pane has the focus.
    int PaneKeyDown(CQorTouchList* list, WPARAM wParam, LPARAM lParam) const;

    CQorStringHelper* m_strings;
    CQorSkinPainter* m_skinPainter = nullptr;
    CQorSurface* m_backBuffer = nullptr;
    CQorSurface* m_secondSurface = nullptr;
    CQorSurface* m_glow = nullptr;
    ContactOptions* m_options = nullptr;
    CPaneHost* m_host = nullptr;
    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    RECT m_rect{};
    RECT m_clip{};
};

// A pane's rectangle filled with the program's page background: composed in the second surface
// (what lies under the moving pictures) and copied to the back buffer, inside the clip box. The
// panes that have nothing of their own to show yet paint this.
int PaintPaneBackground(CPaneBase& pane, const RECT& paneRect, const RECT& clipBox);
// The list colours, glyph strip and skins of a pane's list after a colour-scheme change.
void ApplyPaneListTheme(CQorTouchList* list, HWND window, HINSTANCE instance);
