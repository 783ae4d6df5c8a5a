// The Select Contact page: its program-wide list, filled from the contacts database or taken again,
// the letter jumps, and the choice.
#include "pimdata/selectcontactpage.h"

#include <hostce/crt.h>

#include "framework/qordraw.h"
#include "framework/qortheme.h"
#include "framework/qorwaitcursor.h"
#include "pimdata/poomsession.h"

namespace {

// Lists of this many rows and more get arrows and a scrollbar.
constexpr int kRowsForArrows = 21;
constexpr int kShortListFlags = CQorTouchList::WrapAround | CQorTouchList::ShowSelection;
// ListFlags picks between the two sets: a 20-row list gets kShortListFlags, and a 21-row list gets
// kLongListFlags.
constexpr int kLongListFlags = kShortListFlags | CQorTouchList::Arrows | CQorTouchList::Scrollbar;

// The list's glyph strip and selection skin; both go through the theme remap.
UINT glyphStripId = 176;
// These are globals shared by every page, and only Fill reads them. A reused list keeps the
// pictures it was filled with until the next Fill.
UINT selectionSkinId = 178;

LONG RecordOid(const void* element) { return static_cast<const ContactRecord*>(element)->contactOid; }

int ListFlags(int rows) { return rows < kRowsForArrows ? kShortListFlags : kLongListFlags; }

// Null unless the session exists and is initialised, so OnCreate and Fill never read contacts from
// a session that is not ready.
CPoomSession* ReadySession() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}

}  // namespace

// Allocated once and never deleted, so it outlives every page; a page's destructor only empties it
// with Destroy.
CQorTouchList& sharedContactList = *new CQorTouchList;  // lives to the end of the program
int32_t keepSharedContactList = 0;
int32_t sharedContactCount = 0;
DWORD sharedContactFillTick = 0;
int32_t sharedContactPagesOpen = 0;

CSelectContactPage::CSelectContactPage(const CQorPtrArray* excludeList, QorExcludedOid oidOf)
    : m_excludeList(excludeList), m_oidOf(oidOf ? oidOf : &RecordOid) {
    ++sharedContactPagesOpen;
}

CSelectContactPage::~CSelectContactPage() {
    --sharedContactPagesOpen;
    // While the keep flag is set, the rows survive for the next opening. Otherwise the list is
    // emptied and the count reset to 0, so the next OnCreate rebuilds it with Fill.
    if (keepSharedContactList) return;
    sharedContactList.Destroy();
    sharedContactCount = 0;
}

void CSelectContactPage::SetListPictures(UINT glyphStrip, UINT selectionSkin) {
    glyphStripId = glyphStrip;
    selectionSkinId = selectionSkin;
}

int CSelectContactPage::IsExcluded(LONG oid) const {
    if (!m_excludeList) return 0;
    for (int i = 0; i < m_excludeList->GetCount(); ++i) {
        const void* element = m_excludeList->GetAt(i);
        if (element && m_oidOf(element) == oid) return 1;
    }
    return 0;
}

LRESULT CSelectContactPage::OnCreate(HWND, WPARAM, LPARAM) {
    CQorWaitCursor wait;
    if (CPoomSession* session = ReadySession()) {
        CQorTouchList& list = sharedContactList;
        // The list is reused when the database holds as many contacts as at the last fill and the
        // list has rows. Otherwise Fill rebuilds it, for example on the first opening or after a
        // destroy.
        if (session->Count() == sharedContactCount && list.GetCount() > 0) {
            // Rows are removed from the end backward, so removing a row does not shift the indices
            // still to visit.
            for (int i = list.GetCount() - 1; i >= 0; --i) {
                QorListItem* item = list.GetItem(i);
                if (item && IsExcluded(LONG(item->userValue))) list.RemoveItem(i);
            }
            // Init runs again so the flags match the count left after the exclusions.
            list.Init(window, window, instance, ListFlags(list.GetCount()), TRUE);
            list.Select(0, TRUE);
        } else {
            Fill();
        }
    }
    return 1;
}

void CSelectContactPage::Fill() {
    CQorTouchList& list = sharedContactList;
    list.SetTextColors(0xFFFFFF, 0xFFFFFF, ThemeColor());
    list.SetGlyphStrip(RemapThemeResource(glyphStripId));
    list.SetSelectionSkin(RemapThemeResource(selectionSkinId));
    list.LoadSkins(window, instance);
    list.Clear();
    // The tick is taken before the slow read of the database.
    sharedContactFillTick = GetTickCount();
    CPoomSession* session = ReadySession();
    // With no ready session the count is 0 and the loop does not run, so the null session is never
    // used.
    sharedContactCount = session ? session->Count() : 0;
    // Positions run from 1 to Count inclusive.
    for (int position = 1; position <= sharedContactCount; ++position) {
        IItem* item = session->ItemAt(position);
        if (!item) continue;
        LONG oid = 0;
        item->get_Oid(&oid);
        WCHAR name[kContactNameChars];
        // A row is added only when the contact is not excluded and ShownName succeeds. The OID
        // becomes the row's user value, which OnCreate and StoreSelection read back. If get_Oid
        // fails, the OID stays 0.
        if (!IsExcluded(oid) && session->ShownName(name, item, 1))
            list.AddTextItem(name, kSelectContactCommand, 0, oid);
        item->Release();
    }
    // Init comes after all rows are added so the flags match the final count; the rows are then
    // sorted and the first is selected.
    list.Init(window, window, instance, ListFlags(list.GetCount()), TRUE);
    list.SortByText();
    list.Select(0, TRUE);
}

LRESULT CSelectContactPage::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    // The list's rectangle changes only when the new width equals the screen width.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN))
        sharedContactList.SetRect(m_contentRect.left, m_contentRect.top, m_contentRect.right - m_contentRect.left,
                                  m_contentRect.bottom - m_contentRect.top);
    return 1;
}

LRESULT CSelectContactPage::OnChar(HWND, WPARAM wParam, LPARAM) {
    WCHAR c = WCHAR(wParam);
    if (iswupper(c) || iswlower(c) || iswalpha(c)) {
        JumpToLetter(towupper(c));
        if (window) InvalidateRect(window, nullptr, FALSE);
    }
    return -1;
}

void CSelectContactPage::JumpToLetter(WCHAR letter) {
    CQorTouchList& list = sharedContactList;
    const WCHAR key[2] = {letter, 0};
    int count = list.GetCount();
    int target = 0;
    // The rows are sorted case-insensitively, so the walk folds the first characters and compares
    // as the sort did.
    for (int i = 0; i < count; ++i) {
        QorListItem* item = list.GetItem(i);
        if (!item || !item->text || !item->text[0]) return;
        if (towupper(item->text[0]) == letter) {
            target = i;
            break;
        }
        if (_wcsicmp(item->text, key) > 0) break;
        target = i;
    }
    // The same letter again steps through the rows that start with it.
    int selected = list.m_selected;
    auto startsWithLetter = [&](int index) {
        QorListItem* item = list.GetItem(index);
        return item && item->text && towupper(item->text[0]) == letter;
    };
    // For rows Baker, Brown, Davis with Baker selected, B moves to Brown because both rows start
    // with B. Pressed again on Brown, the next row Davis does not match, so the target from the
    // walk, Baker, is selected again.
    if (selected >= 0 && selected + 1 < count && startsWithLetter(selected) && startsWithLetter(selected + 1))
        target = selected + 1;
    // The list is reselected and scrolled only when the target differs from the current row.
    if (target != selected) {
        list.Select(target, TRUE);
        list.EnsureVisible(TRUE);
    }
}

LRESULT CSelectContactPage::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    return sharedContactList.OnKeyDown(UINT(wParam), int(LOWORD(lParam)));
}

LRESULT CSelectContactPage::OnLButtonDown(HWND, POINT point) { return sharedContactList.OnLButtonDown(point); }
LRESULT CSelectContactPage::OnMouseMove(HWND, POINT point) { return sharedContactList.OnMouseMove(point); }
LRESULT CSelectContactPage::OnTimer(HWND, WPARAM timerId, LPARAM) { return sharedContactList.OnTimer(timerId); }

LRESULT CSelectContactPage::OnLButtonUp(HWND, POINT point) {
    // The list sees the release first; when it handles it, the soft-key bar is not checked.
    if (sharedContactList.OnLButtonUp(point)) return 1;
    const RECT& bar = m_softKeyRect;
    if (PtInRect(&bar, point)) {
        // A point whose x is below half the bar's width counts as the left key, Ok. Any other
        // point in the bar counts as the right key, Cancel.
        if (point.x < (bar.right - bar.left) / 2)
            OnLeftSoftKey();
        else
            OnRightSoftKey();
    }
    return 1;
}

LRESULT CSelectContactPage::OnCommand(HWND, WPARAM wParam, LPARAM) {
    // These command IDs end the page as Ok and 0x8006 as Cancel; any other command returns -1.
    switch (LOWORD(wParam)) {
        case 1:
        case kSelectContactCommand:
        case 0x8008:
            OnLeftSoftKey();
            return 1;
        case 0x8006:
            OnRightSoftKey();
            return 1;
        default:
            return -1;
    }
}

void CSelectContactPage::StoreSelection() {
    QorListItem* item = sharedContactList.GetItem(sharedContactList.m_selected);
    // m_resultOid changes only when the list returns an item for the selected index; otherwise it
    // keeps -1 or the value stored earlier.
    if (item) m_resultOid = LONG(item->userValue);
}

void CSelectContactPage::OnLeftSoftKey() {
    StoreSelection();
    EndModal(1);
}

// Cancel ends with 2 without storing a selection, so m_resultOid keeps its previous value.
void CSelectContactPage::OnRightSoftKey() { EndModal(2); }

void CSelectContactPage::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    RECT r = m_titleRect;
    r.left += GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawText(back.dc, u"Select Contact", r, DT_VCENTER, m_titleFont, 0x333333, TRANSPARENT);
}

void CSelectContactPage::DrawSoftKeys(CQorSurface& back, const RECT&, const RECT&) {
    RECT half = m_softKeyRect;
    half.right = (half.left + half.right) / 2;
    QorDrawTextShadow(back.dc, u"Ok", half, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
    half.left = half.right;
    half.right = m_softKeyRect.right;
    QorDrawTextShadow(back.dc, u"Cancel", half, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
}

int CSelectContactPage::DrawContent(CQorSurface& back, const RECT& client, const RECT& clip) {
    // An empty list, whether every contact is excluded or there is no session, shows the text in
    // place of rows.
    if (sharedContactList.GetCount() > 0)
        sharedContactList.Draw(back, client, clip);
    else
        QorDrawTextShadow(back.dc, u"No profiles found", client, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0,
                          TRANSPARENT);
    return 1;
}
