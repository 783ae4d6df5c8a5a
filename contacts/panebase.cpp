// The pane base: the operations' defaults, the shared fields and the clip, and the routines the
// list panes share.
#include "contacts/panebase.h"

#include <algorithm>

#include "contacts/panehost.h"
#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/qortouchlist.h"

// m_strings is bound once, to the shared string helper instance.
CPaneBase::CPaneBase() : m_strings(CQorStringHelper::Instance()) {}
CPaneBase::~CPaneBase() = default;

int CPaneBase::Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
                      CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) {
    // Attach only records the pointers it is given and always returns 1.
    m_window = owner;
    m_instance = instance;
    m_backBuffer = backBuffer;
    m_secondSurface = secondSurface;
    m_skinPainter = skinPainter;
    m_options = options;
    m_host = host;
    return 1;
}

int CPaneBase::SetRect(int left, int top, int right, int bottom) {
    // Stores the rectangle as given, without checking its order, and always returns 1.
    m_rect = RECT{left, top, right, bottom};
    return 1;
}

// By default each event is reported as not taken, and every message returns 0.
int CPaneBase::Paint(HDC, RECT, RECT) { return 0; }
int CPaneBase::PenDown(int, int) { return 0; }
int CPaneBase::PenUp(int, int) { return 0; }
int CPaneBase::PenMove(int, int) { return 0; }
LRESULT CPaneBase::Timer(UINT_PTR, LPARAM) { return 0; }
LRESULT CPaneBase::Char(WPARAM, LPARAM) { return 0; }
int CPaneBase::KeyDown(HWND, WPARAM, LPARAM) { return 0; }
int CPaneBase::KeyUp(HWND, WPARAM, LPARAM) { return 0; }
LRESULT CPaneBase::Activate(HWND, WPARAM, LPARAM) { return 0; }
LRESULT CPaneBase::UserMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT CPaneBase::Command(WPARAM, LPARAM) { return 0; }
void CPaneBase::AddMenuItems() {}

// Codes 0 and 4 both give VK_UP, and 1 and 5 both give VK_DOWN; any code not listed gives 0.
UINT CPaneBase::ArrowKeyFor(int direction) {
    switch (direction) {
        case 0:
        case 4:
            return VK_UP;
        case 1:
        case 5:
            return VK_DOWN;
        case 2:
            return VK_LEFT;
        case 3:
            return VK_RIGHT;
        default:
            return 0;
    }
}

// A square screen counts as portrait.
int CPaneBase::IsLandscape() { return GetSystemMetrics(SM_CXSCREEN) > GetSystemMetrics(SM_CYSCREEN) ? 1 : 0; }
LRESULT CPaneBase::PimNotify(UINT, WPARAM, LPARAM) { return 0; }
// The whole pane becomes the area left to draw.
void CPaneBase::ResetClip() { m_clip = m_rect; }
void CPaneBase::Shown() {}
int CPaneBase::HasFocus() { return 0; }
void CPaneBase::DropFocus() {}

void CPaneBase::ExtendClip(const RECT& rect) {
    // An empty clip is replaced by the rectangle rather than merged, so an empty {0,0,0,0} never
    // stretches the union toward the origin.
    if (m_clip.left >= m_clip.right || m_clip.top >= m_clip.bottom) {
        m_clip = rect;
    } else {
        m_clip.left = std::min(m_clip.left, rect.left);
        m_clip.top = std::min(m_clip.top, rect.top);
        m_clip.right = std::max(m_clip.right, rect.right);
        m_clip.bottom = std::max(m_clip.bottom, rect.bottom);
    }
    // The result is cut to the pane. With m_rect {0,0,240,300}, an empty clip and rect
    // {-10,50,100,400}, the clip becomes {0,50,100,300}.
    m_clip.left = std::max(m_clip.left, m_rect.left);
    m_clip.top = std::max(m_clip.top, m_rect.top);
    m_clip.right = std::min(m_clip.right, m_rect.right);
    m_clip.bottom = std::min(m_clip.bottom, m_rect.bottom);
}

// Without a host the pane never has the focus.
int CPaneBase::PaneHasFocus() const { return m_host && !m_host->TabBarHasFocus() ? 1 : 0; }

int CPaneBase::PaneKeyDown(CQorTouchList* list, WPARAM wParam, LPARAM lParam) const {
    // Only the low word of lParam reaches the list. Without a list or the focus, the key is not
    // taken.
    return list && PaneHasFocus() ? list->OnKeyDown(UINT(wParam), int(LOWORD(lParam))) : 0;
}

int PaintPaneBackground(CPaneBase& pane, const RECT& paneRect, const RECT& clipBox) {
    RECT r;
    // Nothing is drawn when the pane and the clip box do not meet, or when a surface or the
    // painter is missing.
    if (!IntersectRect(&r, &paneRect, &clipBox) || !pane.m_backBuffer || !pane.m_skinPainter) return 0;
    // The second surface is used only when it has a dc. Otherwise the background goes straight
    // into the back buffer and no copy follows.
    CQorSurface* work = pane.m_secondSurface && pane.m_secondSurface->dc ? pane.m_secondSurface : pane.m_backBuffer;
    RECT screen{0, 0, pane.m_backBuffer->Width(), pane.m_backBuffer->Height()};
    pane.m_skinPainter->DrawBackground(*work, r, screen, 0);
    if (work != pane.m_backBuffer)
        pane.m_backBuffer->Blit(r.left, r.top, r.right - r.left, r.bottom - r.top, *work, r.left, r.top, 0, 255);
    // The clip is emptied, so nothing is left to draw until ExtendClip or ResetClip adds to it.
    pane.m_clip = RECT{};
    return 1;
}

void ApplyPaneListTheme(CQorTouchList* list, HWND window, HINSTANCE instance) {
    // A null list is ignored.
    if (!list) return;
    list->SetTextColors(kWhite, kWhite, ThemeColor());
    list->SetGlyphStrip(RemapThemeResource(kPaneListGlyphs));
    list->LoadSkins(window, instance);
}
