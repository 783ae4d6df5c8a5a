// The contact list window: its shared pictures and list, the header with the framed picture and
// the name, the soft keys, taps, commands, and nested runs that give the list back to the window.
#include "pimdata/contactlistwnd.h"

#include <algorithm>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "pimdata/poomsession.h"

namespace {

// Every size in this window is taken from the system icon widths rather than fixed pixels.
int IconWidth() { return GetSystemMetrics(SM_CXICON); }
int SmallIconWidth() { return GetSystemMetrics(SM_CXSMICON); }
// The side of the framed picture.
int PictureSide() { return IconWidth() * 3 / 2; }

// The resources InitSharedImages and ReloadHeaderImage load. SetPictures changes them, but an
// image already loaded is kept until freed.
ContactListPictures pictures = kContactsListPictures;

// The pictures every list window of the program shares; they live to the end of the program.
struct SharedImages {
    CQorNineSlice frameMask;
    CQorNineSlice frameOverlay;
    CQorNineSlice headerSkin;
    CQorSurface defaultPicture;
    CQorSurface backArrow;
};
// Allocated once and never deleted, so the images survive to the end of the program.
// FreeSharedImages empties the members but keeps the struct.
SharedImages& Shared() {
    static SharedImages* images = new SharedImages;
    return *images;
}

// The window whose rows the shared list holds; only that window's end empties it.
const CContactListWnd* listHolder = nullptr;

// Null both when no session exists and when it is not initialised, so callers handle the two cases
// alike.
CPoomSession* ReadySession() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}

// The picture made square at the side: black, the source's centre copied in, masked by the frame
// mask and with the frame drawn over it.
void FramePicture(CQorSurface& framed, CQorSurface& source, int side) {
    SharedImages& s = Shared();
    // If the square surface cannot be made, framed is left as it was.
    if (FAILED(framed.CreateSize(source.dc, side, side, FALSE, TRUE, FALSE, source.Bpp()))) return;
    framed.FillRect(RECT{0, 0, side, side}, 0x000000);
    // A source wider or taller than the side is cropped to its centre: 100 wide at a side of 96
    // starts reading at x 2.
    int x = source.Width() > side ? (source.Width() - side) / 2 : 0;
    int y = source.Height() > side ? (source.Height() - side) / 2 : 0;
    // A smaller source is centred and the black fill shows around it: 80 wide at a side of 96
    // lands at x 8.
    framed.Blit((side - std::min(side, source.Width())) / 2, (side - std::min(side, source.Height())) / 2,
                std::min(side, source.Width()), std::min(side, source.Height()), source, x, y, 0, 255);
    framed.EnsureAlpha(FALSE);
    // The alpha channel comes from the frame mask's grey levels, scaled to the side. If the mask
    // cannot be sized, the picture keeps its alpha unmasked, and the overlay is drawn over it
    // last.
    if (SUCCEEDED(s.frameMask.EnsureSize(side, side))) framed.AlphaFromGrey(s.frameMask.m_composed);
    if (SUCCEEDED(s.frameOverlay.EnsureSize(side, side))) s.frameOverlay.Draw(framed, 0, 0, 3);
}

bool Overlaps(const RECT& clip, const RECT& r) { return QorRectsIntersect(clip, r) != 0; }

}  // namespace

// One list for all contact list windows, allocated and never freed. listHolder records whose rows
// it currently holds.
CQorTouchList& listWindowList = *new CQorTouchList;  // lives to the end of the program
CQorPopupMenu* listWindowMenu = nullptr;
CQorSurface* listWindowBackBuffer = nullptr;

CContactListWnd::CContactListWnd() {
    // The font height is 13/32 of the icon width (26 for a 64-pixel icon), at weight 700. The
    // destructor deletes it.
    m_nameFont = QorCreateFont(IconWidth() * 13 / 32, 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

CContactListWnd::~CContactListWnd() {
    // Only the window that holds the shared list clears it at its end. A nested window's end
    // leaves the rows of the window underneath alone.
    if (listHolder == this) {
        listWindowList.Clear();
        listHolder = nullptr;
    }
    m_picture.Destroy();
    CQorStringHelper::Free(&m_displayName);
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_nameFont));
    m_contact.Free();
}

void CContactListWnd::SetPictures(const ContactListPictures& chosen) { pictures = chosen; }

// The menu and back buffer pointers are replaced on every call, but each image loads only while
// its surface has no DC. Many windows can call this; the first call loads the images. The hi-res
// check picks the high variant of each picture.
void CContactListWnd::InitSharedImages(HWND window, HINSTANCE instance, CQorSurface* backBuffer, CQorPopupMenu* menu) {
    listWindowBackBuffer = backBuffer;
    listWindowMenu = menu;
    SharedImages& s = Shared();
    bool hi = QorIsHiRes();
    if (!s.frameMask.m_centre.dc)
        s.frameMask.Load(window, instance, hi ? pictures.frameMaskHigh : pictures.frameMask, FALSE);
    if (!s.frameOverlay.m_centre.dc)
        s.frameOverlay.Load(window, instance, hi ? pictures.frameOverlayHigh : pictures.frameOverlay, FALSE);
    if (!s.headerSkin.m_centre.dc)
        s.headerSkin.Load(window, instance, hi ? pictures.headerSkinHigh : pictures.headerSkin, FALSE);
    if (!s.defaultPicture.dc) {
        CQorSurface loaded;
        int side = PictureSide();
        // The default picture is loaded, scaled in place to the picture side, then framed. If any
        // step fails it stays empty, and drawing then shows no picture.
        if (SUCCEEDED(QorLoadGif(&loaded, hi ? pictures.defaultPictureHigh : pictures.defaultPicture, window, instance,
                                 TRUE)) &&
            SUCCEEDED(QorScaleSurface(&loaded, &loaded, side, side, FALSE, kQorKeyColor)))
            FramePicture(s.defaultPicture, loaded, side);
    }
    ReloadHeaderImage(window, instance);
}

void CContactListWnd::FreeSharedImages() {
    SharedImages& s = Shared();
    s.frameMask.Free();
    s.frameOverlay.Free();
    s.headerSkin.Free();
    s.defaultPicture.Destroy();
    s.backArrow.Destroy();
}

void CContactListWnd::ReloadHeaderImage(HWND window, HINSTANCE instance) {
    // Unlike the other images, the back arrow is loaded on every call, not only when missing.
    QorLoadGif(&Shared().backArrow, RemapThemeResource(pictures.backArrow), window, instance, TRUE);
}

// A busy menu makes taps on the window's own list and picture be ignored.
int CContactListWnd::MenuBusy() { return listWindowMenu && listWindowMenu->IsBusy(TRUE) ? 1 : 0; }

void CContactListWnd::SetDisplayName(const WCHAR* text) {
    CQorStringHelper::Free(&m_displayName);
    // A null or empty text just clears the name, so HeaderName falls back to the contact.
    if (text && text[0]) m_displayName = CQorStringHelper::Duplicate(text);
}

void CContactListWnd::LoadContactPicture() {
    // The old record and picture are dropped first. An index of -1 or a missing item therefore
    // leaves no picture, and the shared default is drawn.
    m_contact.Free();
    m_picture.Destroy();
    if (m_contactIndex == -1) return;
    CPoomSession* session = ReadySession();
    IItem* item = session ? session->ItemAt(m_contactIndex) : nullptr;
    if (!item) return;
    int side = PictureSide();
    session->FillRecord(item, &m_contact, FALSE, side, side, 0xFFFFFF);
    // The returned surface belongs to this method: it is framed into m_picture, then deleted. The
    // item is released before that.
    CQorSurface* own = session->PictureOfItem(item, side, side, 0xFFFFFF, 1);
    item->Release();
    if (!own) return;
    FramePicture(m_picture, *own, side);
    delete own;
}

// A name that was set wins. A contact with neither first nor last name is "Unknown". Otherwise the
// session composes the name into the caller's buffer, and "Unknown" is used again if it cannot.
const WCHAR* CContactListWnd::HeaderName(WCHAR* buffer) {
    if (m_displayName) return m_displayName;
    if (!m_contact.firstName && !m_contact.lastName) return u"Unknown";
    CPoomSession* session = ReadySession();
    if (session && session->DisplayNameByOid(buffer, m_contact.contactOid, 1)) return buffer;
    return u"Unknown";
}

void CContactListWnd::OpenContact() {
    CPoomSession* session = ReadySession();
    IItem* item = session && IsContactOid(m_contact.contactOid) ? session->ItemFromOid(m_contact.contactOid) : nullptr;
    if (!item) return;
    // This window and its parent are hidden while the item displays itself. They are shown again
    // in reverse order, parent first, once Display returns.
    HWND parent = GetParent(window);
    ShowWindow(window, SW_HIDE);
    if (parent) ShowWindow(parent, SW_HIDE);
    item->Display(window);
    item->Release();
    if (parent) ShowWindow(parent, SW_SHOW);
    ShowWindow(window, SW_SHOW);
}

LRESULT CContactListWnd::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    // The page's own layout always runs. The header, picture and list are laid out again only when
    // the size equals the whole screen; otherwise the old rects stay and 0 is returned.
    if (LOWORD(lParam) != GetSystemMetrics(SM_CXSCREEN) || HIWORD(lParam) != GetSystemMetrics(SM_CYSCREEN)) return 0;
    int i = IconWidth(), s = SmallIconWidth();
    const RECT& content = m_contentRect;
    m_headerRect = RECT{content.left + s / 16, content.top + s / 16, content.right - s / 16, 0};
    // Icons of 64 and 32 give an inset of 2 and a height of 3 * 8 + 96 = 120. With a 96-pixel
    // picture the margin m is (120 - 96) / 2 = 12.
    m_headerRect.bottom = m_headerRect.top + 3 * (s / 4) + i * 3 / 2;
    const CQorSurface& fallback = Shared().defaultPicture;
    int pictureHeight = fallback.dc ? fallback.Height() : PictureSide();
    int m = (m_headerRect.bottom - m_headerRect.top - pictureHeight) / 2;
    m_pictureRect = RECT{m_headerRect.left + m, m_headerRect.top + m, m_headerRect.left + m + PictureSide(),
                         m_headerRect.top + m + PictureSide()};
    // The list starts a quarter small icon below the header and stops two quarters above the
    // content's bottom.
    listWindowList.SetRect(m_headerRect.left, m_headerRect.bottom + s / 4, m_headerRect.right - m_headerRect.left,
                           content.bottom - s / 4 - s / 4 - m_headerRect.bottom);
    return 1;
}

LRESULT CContactListWnd::OnCreate(HWND, WPARAM, LPARAM) {
    LoadContactPicture();
    // The holder is set before FillList, so the rows a derived window adds count as this window's.
    listHolder = this;
    FillList();
    return 1;
}

LRESULT CContactListWnd::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    return listWindowList.OnKeyDown(UINT(wParam), int(LOWORD(lParam)));
}

LRESULT CContactListWnd::OnLButtonDown(HWND, POINT point) {
    if (!MenuBusy()) listWindowList.OnLButtonDown(point);
    return 1;
}

LRESULT CContactListWnd::OnMouseMove(HWND, POINT point) {
    listWindowList.OnMouseMove(point);
    return 1;
}

LRESULT CContactListWnd::OnTimer(HWND, WPARAM timerId, LPARAM) { return listWindowList.OnTimer(timerId); }

// A busy menu takes the tap first, then the list. A tap left over opens the contact when it lands
// on the picture; otherwise it goes to the page.
LRESULT CContactListWnd::OnLButtonUp(HWND w, POINT point) {
    if (MenuBusy()) return 1;
    if (listWindowList.OnLButtonUp(point)) return 1;
    if (PtInRect(&m_pictureRect, point))
        OpenContact();
    else
        CQorPage::OnLButtonUp(w, point);
    return 1;
}

LRESULT CContactListWnd::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        // Command 1 acts like pressing Return on the list. The row and menu commands act on the
        // current selection of the list or the menu. Any other command returns -1.
        case 1:
            listWindowList.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kListWindowRowCommand: {
            int index = listWindowList.m_selected;
            if (QorListItem* item = listWindowList.GetItem(index)) OnListItem(index, item);
            return 1;
        }
        case kListWindowMenuCommand:
            if (listWindowMenu) {
                int index = listWindowMenu->m_selected;
                if (QorListItem* item = listWindowMenu->GetItem(index)) OnMenuCommand(index, item);
            }
            return 1;
        default:
            return -1;
    }
}

// No title is drawn for this window.
void CContactListWnd::DrawTitle(CQorSurface&, const RECT&, const RECT&) {}

void CContactListWnd::DrawSoftKeys(CQorSurface& back, const RECT& client, const RECT& clip) {
    DrawBackKey(back, client, clip);
    const RECT& bar = m_softKeyRect;
    // "Menu" is centred in the right half, from the middle of the client to the bar's right edge,
    // and is drawn without checking the clip.
    RECT right{(client.right - client.left) / 2, bar.top, bar.right, bar.bottom};
    QorDrawTextShadow(back.dc, u"Menu", right, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
}

void CContactListWnd::DrawBackKey(CQorSurface& back, const RECT& client, const RECT& clip) {
    const RECT& bar = m_softKeyRect;
    RECT left{bar.left, bar.top, (client.right - client.left) / 2, bar.bottom};
    if (Overlaps(clip, left)) {
        QorDrawTextShadow(back.dc, u"Back", left, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
        const CQorSurface& arrow = Shared().backArrow;
        if (arrow.dc) {
            // The arrow's right edge sits an eighth of the bar width in, and it is centred
            // vertically: a 480-wide bar and a 20-wide arrow put it at x 40.
            int x = (bar.right - bar.left) / 8 - arrow.Width();
            int y = bar.top + (bar.bottom - bar.top - arrow.Height()) / 2;
            back.AlphaBlend(x, y, arrow.Width(), arrow.Height(), arrow, 0, 0, 255);
        }
    }
}

int CContactListWnd::DrawContent(CQorSurface& back, const RECT& client, const RECT& clip) {
    SharedImages& s = Shared();
    const RECT& h = m_headerRect;
    int hw = h.right - h.left, hh = h.bottom - h.top;
    // The header skin is stretched to the header rect and skipped when that rect is empty or
    // outside the clip.
    if (Overlaps(clip, h) && hw > 0 && hh > 0 && SUCCEEDED(s.headerSkin.EnsureSize(hw, hh)))
        s.headerSkin.Draw(back, h.left, h.top, 1);
    const CQorSurface& shown = m_picture.dc ? m_picture : s.defaultPicture;
    // The margin OnSize left before the picture is reused as the gap after it.
    int m = m_pictureRect.left - h.left;
    if (Overlaps(clip, m_pictureRect) && shown.dc) {
        int x = m_pictureRect.left + (m_pictureRect.right - m_pictureRect.left - shown.Width()) / 2;
        int y = m_pictureRect.top + (m_pictureRect.bottom - m_pictureRect.top - shown.Height()) / 2;
        back.AlphaBlend(x, y, shown.Width(), shown.Height(), shown, 0, 0, 255);
    }
    if (Overlaps(clip, h)) {
        // The name takes the top third of the header (40 pixels of 120) to the right of the
        // picture. DrawHeader gets the part of the header below it.
        RECT name{m_pictureRect.right + m, h.top, h.right - SmallIconWidth() / 4, h.top + hh / 3};
        WCHAR composed[kContactNameChars] = {};
        const WCHAR* text = HeaderName(composed);
        QorDrawTextShadow(back.dc, text, name, DT_NOPREFIX | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
        DrawHeader(back, name.left, name.bottom, name.right, h.bottom);
    }
    if (listWindowList.GetCount() > 0) {
        listWindowList.Draw(back, client, clip);
    } else {
        // With no rows, the message sits a quarter small icon below the header, across the content
        // width.
        RECT empty{m_contentRect.left, h.bottom + SmallIconWidth() / 4, m_contentRect.right, m_contentRect.bottom};
        QorDrawTextShadow(back.dc, u"No entries found", empty, DT_CENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
    }
    return 1;
}

void CContactListWnd::OnLeftSoftKey() { Close(1); }
void CContactListWnd::OnRightSoftKey() { ShowMenu(); }

// Unlike the destructor, this clears the shared list and the menu whatever window holds them, then
// ends the modal run with the result.
void CContactListWnd::Close(INT_PTR result) {
    if (listWindowMenu) listWindowMenu->Clear();
    listWindowList.Clear();
    if (listHolder == this) listHolder = nullptr;
    m_picture.Destroy();
    CQorStringHelper::Free(&m_displayName);
    EndModal(result);
}

// Hooks for derived windows. The base fills nothing, does nothing on a command, and keeps the
// selection unchanged.
void CContactListWnd::FillList() {}
void CContactListWnd::OnMenuCommand(int, QorListItem*) {}
void CContactListWnd::OnListItem(int, QorListItem*) {}
void CContactListWnd::ShowMenu() {}
void CContactListWnd::DrawHeader(CQorSurface&, int, int, int, int) {}
int CContactListWnd::RowAfterRefill(int selected) { return selected; }

INT_PTR CContactListWnd::RunNested(CQorPage& page, BOOL animate) {
    int selected = listWindowList.m_selected;
    // The selection is read before the nested page runs, since that page can refill the shared
    // list with its own rows.
    INT_PTR result = page.DoModal(window, instance, animate);
    RefillList(selected);
    return result;
}

void CContactListWnd::RefillList(int selected) {
    // The window takes the shared list back and refills it. An empty list leaves nothing selected
    // and skips the repaint.
    listHolder = this;
    FillList();
    int count = listWindowList.GetCount();
    if (count <= 0) return;
    selected = RowAfterRefill(selected);
    // A selection past the end is moved to the last row: row 7 with 5 rows selects 4.
    listWindowList.Select(selected < count ? selected : count - 1, TRUE);
    listWindowList.EnsureVisible(FALSE);
    if (window) InvalidateRect(window, nullptr, FALSE);
}
