// The page base: layout, painting through the shared back buffer, the soft keys, full screen on
// activation, and the modal run with its slides.
#include "framework/qorpage.h"

#include <hostce/shell.h>

#include "framework/qordraw.h"
#include "framework/qortransition.h"

namespace {

int templateId = kQorContactsPageTemplate;
QorActivationHook activationHook = nullptr;

constexpr double kSlideDuration = 900;

int IconWidth() { return GetSystemMetrics(SM_CXICON); }

}  // namespace

void CQorPage::SetTemplateId(int id) { templateId = id; }
int CQorPage::TemplateId() { return templateId; }
void CQorPage::SetActivationHook(QorActivationHook hook) { activationHook = hook; }
QorActivationHook CQorPage::ActivationHook() { return activationHook; }

CQorPage::CQorPage() { m_titleFont = QorCreateFont(IconWidth() * 4 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE); }

CQorPage::~CQorPage() { QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_titleFont)); }

int CQorPage::SetSkin(CQorSurface* backBuffer, CQorSkinPainter* skinPainter, BOOL hasTitle, BOOL hasSoftKeys) {
    if (!backBuffer || !skinPainter) return 0;
    m_backBuffer = backBuffer;
    m_skinPainter = skinPainter;
    m_hasTitle = hasTitle ? 1 : 0;
    m_hasSoftKeys = hasSoftKeys ? 1 : 0;
    return 1;
}

LRESULT CQorPage::OnSize(HWND, WPARAM, LPARAM lParam) {
    int w = LOWORD(lParam), h = HIWORD(lParam);
    // A new screen width (a rotation) needs a back buffer of the new size; the next paint makes it.
    if (m_backBuffer && m_backBuffer->dc && m_backBuffer->Width() != GetSystemMetrics(SM_CXSCREEN))
        m_backBuffer->Destroy();
    if (!m_skinPainter) return 1;
    PageRects(w, h, m_titleRect, m_softKeyRect, m_contentRect);
    return 1;
}

void CQorPage::PageRects(int w, int h, RECT& title, RECT& softKeys, RECT& content) {
    int icon = IconWidth(), band = CQorSkinPainter::BandHeight();
    title = RECT{0, 0, w, icon / 2 + band};
    softKeys = RECT{0, h - icon * 3 / 4, w, h};
    content = RECT{band, title.bottom + 1, w - band, softKeys.top - 1};
}

LRESULT CQorPage::OnDraw(HDC dc, RECT* clientRect) {
    if (!m_backBuffer || !m_skinPainter || !clientRect) return 0;
    const RECT& r = *clientRect;
    CQorSurface& back = *m_backBuffer;
    if (!back.dc || back.Width() != r.right - r.left || back.Height() != r.bottom - r.top) {
        if (FAILED(back.Create(dc, r, FALSE, TRUE, FALSE, -1))) return 0;
    }
    RECT clip{};
    GetClipBox(dc, &clip);
    int band = CQorSkinPainter::BandHeight();
    m_skinPainter->DrawBackground(back, clip, r, m_hasTitle ? (m_titleRect.bottom - m_titleRect.top) - band : 0);
    if (m_hasTitle && QorRectsIntersect(clip, m_titleRect)) {
        m_skinPainter->DrawHeader(back, clip, r);
        DrawTitle(back, r, clip);
    } else if (!m_hasTitle && QorRectsIntersect(clip, m_skinPainter->m_bandRect)) {
        m_skinPainter->DrawBand(back, clip, r);
        DrawTitle(back, r, clip);
    }
    if (m_hasSoftKeys && QorRectsIntersect(clip, m_softKeyRect)) {
        m_skinPainter->DrawSoftKeyBar(back, clip, r);
        DrawSoftKeys(back, r, clip);
    }
    if (QorRectsIntersect(clip, m_contentRect) && !DrawContent(back, r, clip)) return 1;
    if (m_animateFirstPaint) {
        m_animateFirstPaint = 0;
        QorSlideLeft(dc, back, kSlideDuration);
    } else {
        BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, back.dc, clip.left, clip.top,
               SRCCOPY);
    }
    return 1;
}

LRESULT CQorPage::OnKeyUp(HWND, WPARAM wParam, LPARAM) {
    if (wParam == VK_F1) {
        OnLeftSoftKey();
        return 1;
    }
    if (wParam == VK_F2) {
        OnRightSoftKey();
        return 1;
    }
    return -1;
}

LRESULT CQorPage::OnEraseBkgnd(HWND, WPARAM, LPARAM) { return Handled(); }
LRESULT CQorPage::OnCreate(HWND, WPARAM, LPARAM) { return Handled(); }

LRESULT CQorPage::OnLButtonUp(HWND, POINT point) {
    const RECT& bar = m_softKeyRect;
    if (!m_hasSoftKeys || point.x < bar.left || point.x >= bar.right || point.y < bar.top || point.y >= bar.bottom)
        return -1;
    if (point.x < GetSystemMetrics(SM_CXSCREEN) / 2)
        OnLeftSoftKey();
    else
        OnRightSoftKey();
    return 1;
}

LRESULT CQorPage::OnActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    if (activationHook) activationHook(window, wParam, lParam);
    if (LOWORD(wParam) == WA_ACTIVE) {
        SetForegroundWindow(window);
        SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    }
    return -1;
}

void CQorPage::DrawTitle(CQorSurface&, const RECT&, const RECT&) {}
void CQorPage::DrawSoftKeys(CQorSurface&, const RECT&, const RECT&) {}
int CQorPage::DrawContent(CQorSurface&, const RECT&, const RECT&) { return 1; }
void CQorPage::OnLeftSoftKey() {}
void CQorPage::OnRightSoftKey() {}

INT_PTR CQorPage::DoModal(HWND parent, HINSTANCE instance, BOOL animate) {
    // A page that already runs is not run again, and its opener must not read that as accepted.
    if (window) return 0;
    if (!m_backBuffer || !m_skinPainter || !instance) return 0;
    CQorSurface saved;
    if (animate) {
        m_animateFirstPaint = 1;
        // The back buffer still shows the screen that opens the page.
        RECT area{};
        GetClientRect(parent ? parent : GetDesktopWindow(), &area);
        if (m_backBuffer->dc) saved.Create(m_backBuffer->dc, area, TRUE, TRUE, FALSE, -1);
    }
    INT_PTR result = DoDialog(parent, instance, templateId);
    m_animateFirstPaint = 0;
    if (animate && result == 1 && saved.dc) {
        HDC dc = GetDC(parent);
        QorSlideRight(dc, saved, kSlideDuration);
        ReleaseDC(parent, dc);
    }
    // The shared back buffer holds this page's last picture, and what the opener showed (the saved
    // picture slid back, or its surface from before the page) may be out of date by now: the opener
    // paints afresh from its own state once its loop runs again, which ends the slide.
    if (parent) InvalidateRect(parent, nullptr, FALSE);
    return result;
}
