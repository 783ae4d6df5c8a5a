// The rule chooser: the kinds of rule sorted by their texts, and the follow-up screen of the kind
// chosen.
#include "ruleboard/selectruledlg.h"

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/categorypicker.h"
#include "ruleboard/ruleboardshared.h"
#include "ruleboard/timeslotdlg.h"

namespace {

// The command each kind row carries; OnCommand takes it, from a tap or from the left soft key, as
// choosing the selected row.
constexpr int kRowCommand = 5000;
constexpr COLORREF kBlack = 0x000000;

struct KindRow {
    int type;
    const WCHAR* text;
};
// KindText searches these in turn. A type missing here has no text, so CompareKinds sorts it first
// and DrawItem gives it only its background.
constexpr KindRow kKindRows[] = {
    {CO_RingerOffTime, u"Turn ringer off during time..."},
    {CO_VeduvOffBusy, u"Ignore calls during appointments with busy status"},
    {CO_AllowContactAlways, u"Always allow calls from contact..."},
    {CO_AllowCategoryAlways, u"Always allow calls from category..."},
    {CO_AllowContactNever, u"Never allow calls from contact..."},
    {CO_AllowCategoryNever, u"Never allow calls from category..."},
};

// The sort hands over pointers to the list's slots, each holding an item pointer; a null slot is
// read as a null item.
int SlotType(const void* slot) {
    const QorListItem* item = slot ? *static_cast<const QorListItem* const*>(slot) : nullptr;
    return COptionsPage::RowNumber(item);
}

}  // namespace

const WCHAR* CSelectRuleDlg::KindText(int type) {
    for (const KindRow& row : kKindRows)
        if (row.type == type) return row.text;
    return nullptr;
}

int CSelectRuleDlg::CompareKinds(const void* slotA, const void* slotB) {
    const WCHAR* a = KindText(SlotType(slotA));
    const WCHAR* b = KindText(SlotType(slotB));
    // An absent text sorts first, and two absent texts are equal: with a null and b present, this
    // gives 0 - 1 = -1.
    if (!a || !b) return int(a != nullptr) - int(b != nullptr);
    return CQorStringHelper::Compare(a, b);
}

LRESULT CSelectRuleDlg::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    // The list rectangle is kept only for a size that fills the screen; any other size leaves it
    // as it was.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN)) {
        const RECT& c = m_contentRect;
        KeepListRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    }
    return 1;
}

LRESULT CSelectRuleDlg::OnCreate(HWND, WPARAM, LPARAM) {
    Fill();
    return Handled();
}

void CSelectRuleDlg::Fill() {
    CQorTouchList& list = Ruleboard().pageList;
    // The list is shared by every page, so its mode, place, callbacks and skin are set again on
    // each fill, before the old rows are cleared.
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetDrawCallback(&CSelectRuleDlg::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(0);
    list.Clear();
    // One row per type in the enum's range, in value order; the sort below, not this loop, decides
    // the order shown.
    for (int type = int(CO_RingerOffTime); type <= int(CO_AllowCategoryAlways); ++type) AddNumberRow(list, type, kRowCommand);
    list.SortItems(&CSelectRuleDlg::CompareKinds);
    // Each row is five quarters of a large icon's width: a 32-pixel icon gives 40.
    int height = GetSystemMetrics(SM_CXICON) * 5 / 4;
    list.SetItemHeights(height, height);
    list.Select(0, TRUE);
}

LRESULT CSelectRuleDlg::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case IDOK:
            Ruleboard().pageList.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kRowCommand:
            // When the follow-up was refused or cancelled the dialog stays open, and the kinds are
            // filled in again with row 0 selected.
            if (!Accept()) Fill();
            if (window) InvalidateRect(window, nullptr, FALSE);
            return 1;
        default:
            return -1;
    }
}

int CSelectRuleDlg::Accept() {
    int type = RowNumber(SelectedListRow());
    if (type < int(CO_RingerOffTime) || type > int(CO_AllowCategoryAlways)) return 0;
    // The type is stored before the follow-up runs, so a cancelled follow-up still leaves it in
    // rule.
    rule.type = DWORD(type);
    if (!FollowUp(type)) return 0;
    // 1 tells the caller the rule is complete; the right soft key ends with 2.
    EndModal(1);
    return 1;
}

int CSelectRuleDlg::FollowUp(int type) {
    switch (type) {
        case CO_RingerOffTime: {
            CTimeSlotDlg slot;
            // A cancelled slot dialog, or any hour outside 0 to 23, keeps the rule incomplete.
            if (slot.RunModal(window, instance, FALSE) != 1 || slot.startHour < 0 || slot.endHour < 0 ||
                slot.startHour > 23 || slot.endHour > 23)
                return 0;
            rule.startHour = DWORD(slot.startHour);
            rule.endHour = DWORD(slot.endHour);
            return 1;
        }
        case CO_VeduvOffBusy:
            return 1;
        case CO_AllowContactNever:
        case CO_AllowContactAlways: {
            RuleboardShared& shared = Ruleboard();
            CSelectContactPage picker;
            picker.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
            // -1 means no contact was chosen, even when the picker ended with Ok.
            if (picker.DoModal(window, instance, FALSE) != 1 || picker.m_resultOid == -1) return 0;
            rule.contactOid = picker.m_resultOid;
            rule.name[0] = 0;
            CPoomSession* session = CPoomSession::Instance();
            // Last name first, as the Select Contact page showed it; a failed lookup leaves it empty.
            if (!session || !session->DisplayNameByOid(rule.name, picker.m_resultOid, 1)) rule.name[0] = 0;
            // Terminates the 256-character name whatever the lookup wrote.
            rule.name[255] = 0;
            return 1;
        }
        case CO_AllowCategoryNever:
        case CO_AllowCategoryAlways: {
            CCategoryPicker picker;
            if (picker.RunModal(window, instance, FALSE) != 1) return 0;
            CQorStringHelper::Copy(rule.name, 256, picker.result);
            return 1;
        }
        default:
            // Types outside the chooser have no follow-up and never complete the rule.
            return 0;
    }
}

void CSelectRuleDlg::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                              void* userData) {
    if (!surface || !rect || !item) return;
    auto* dialog = static_cast<CSelectRuleDlg*>(userData);
    COptionsPage::DrawRowBackground(selected, *surface, *rect);
    const WCHAR* text = KindText(RowNumber(item));
    if (!text) return;
    // A quarter of a small icon: with 16, q = 4, so the text box is inset 8 at the sides and 4 at
    // top and bottom.
    int q = GetSystemMetrics(SM_CXSMICON) / 4;
    RECT box{rect->left + q * 2, rect->top + q, rect->right - q * 2, rect->bottom - q};
    HFONT font = dialog ? dialog->m_titleFont : nullptr;
    // The title font is selected only while the text is measured; the previous font is then
    // restored.
    HGDIOBJ old = font ? SelectObject(surface->dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(surface->dc, text, int(CQorStringHelper::Length(text)), &size);
    if (old) SelectObject(surface->dc, old);
    // Text narrower than the box is centred vertically; wider text wraps from the top of the box.
    UINT flags = size.cx < box.right - box.left ? DT_WORDBREAK | DT_VCENTER : DT_WORDBREAK;
    QorDrawTextShadow(surface->dc, text, box, flags, font, kWhite, kBlack, TRANSPARENT);
}

void CSelectRuleDlg::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Select Calling Rule");
}

void CSelectRuleDlg::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, OkCancelKeys);
}

int CSelectRuleDlg::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    Ruleboard().pageList.Draw(backBuffer, client, clip);
    return 1;
}

void CSelectRuleDlg::OnLeftSoftKey() { OnCommand(window, kRowCommand, 0); }
void CSelectRuleDlg::OnRightSoftKey() { EndModal(2); }
