// CQorPage: the full-screen modal page every screen but the main windows is built on: a title bar,
// a content area and a bar of two drawn soft keys, painted through the back buffer the program's
// main window shares, run as a dialog from the program's one empty template, and sliding in from
// the right and back out when accepted.
#pragma once

#include <hostce/win.h>

#include "framework/qorskinpainter.h"
#include "framework/qorsurface.h"
#include "framework/qorwnd.h"

// Each program's empty dialog template.
inline constexpr int kQorContactsPageTemplate = 183;
inline constexpr int kQorRinghostPageTemplate = 130;
inline constexpr int kQorRuleboardPageTemplate = 134;
inline constexpr int kQorCodeatlasPageTemplate = 130;

// What a program does when one of its pages is activated or deactivated (WM_ACTIVATE's window,
// wParam and lParam), beside the page's own handling.
typedef void (*QorActivationHook)(HWND window, WPARAM wParam, LPARAM lParam);

class CQorPage : public CQorWnd {
public:
    CQorPage();
    ~CQorPage() override;

    // The template every page of the program runs from; the contacts program's until set.
    static void SetTemplateId(int id);
    static int TemplateId();
    // The program's activation hook; null (the default) for none.
    static void SetActivationHook(QorActivationHook hook);
    static QorActivationHook ActivationHook();
    // The title band, the soft-key bar and the content between them on a client area of w x h.
    static void PageRects(int w, int h, RECT& title, RECT& softKeys, RECT& content);

    // 1, or 0 without a back buffer or painter (nothing is stored then).
    int SetSkin(CQorSurface* backBuffer, CQorSkinPainter* skinPainter, BOOL hasTitle, BOOL hasSoftKeys);
    // The result the page ended with; 0 without its skin or the instance, and 0 while the page
    // already runs.
    virtual INT_PTR DoModal(HWND parent, HINSTANCE instance, BOOL animate);

    LRESULT OnDraw(HDC dc, RECT* clientRect) override;
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnEraseBkgnd(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) override;

    // What derived pages draw and do. DrawContent returning 0 ends the paint with nothing copied to
    // the screen.
    virtual void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip);
    virtual void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip);
    virtual int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip);
    virtual void OnLeftSoftKey();
    virtual void OnRightSoftKey();

    CQorSkinPainter* m_skinPainter = nullptr;
    CQorSurface* m_backBuffer = nullptr;
    HFONT m_titleFont = nullptr;
    RECT m_contentRect{};
    RECT m_titleRect{};
    RECT m_softKeyRect{};
    int32_t m_hasTitle = 1;
    int32_t m_hasSoftKeys = 1;
    int32_t m_animateFirstPaint = 0;
};
