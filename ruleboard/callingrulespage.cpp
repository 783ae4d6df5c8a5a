// The calling-rules page, the rule chooser and the time-slot dialog: rows from the rule file,
// rules added and removed through the calling-rules writer, which rewrites the file and tells the
// phone server.
#include "ruleboard/callingrulespage.h"

#include <new>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/categorypicker.h"
#include "ruleboard/ruleboardshared.h"

namespace {

constexpr int kRowCommand = 5000;
constexpr int kHourCommand = 5001;
constexpr COLORREF kBlack = 0x000000;

struct KindRow {
    int type;
    const WCHAR* text;
};
constexpr KindRow kKindRows[] = {
    {CO_RingerOffTime, u"Turn ringer off during time..."},
    {CO_VeduvOffBusy, u"Ignore calls during appointments with busy status"},
    {CO_AllowContactAlways, u"Always allow calls from contact..."},
    {CO_AllowCategoryAlways, u"Always allow calls from category..."},
    {CO_AllowContactNever, u"Never allow calls from contact..."},
    {CO_AllowCategoryNever, u"Never allow calls from category..."},
};

int ItemType(const QorListItem* item) { return item && item->data ? *static_cast<const int32_t*>(item->data) : -1; }

int SlotType(const void* slot) {
    const QorListItem* item = slot ? *static_cast<const QorListItem* const*>(slot) : nullptr;
    return ItemType(item);
}

// Owner-drawn rows carry one integer each, freed through the list's delete callback.
void AddIntRow(CQorTouchList& list, int32_t value) {
    auto* data = new (std::nothrow) int32_t(value);
    if (!data || FAILED(list.AddCustomItem(data, kRowCommand, 0, 0))) delete data;
}

void ErrorBeep() { MessageBeep(MB_ICONHAND); }

constexpr WCHAR kListFullNotice[] = u"The list of calling rules is full. Remove a rule to add a new one.";

}  // namespace

void FormatHour(WCHAR* buffer, int hour) {
    int shown = hour % 12;
    CQorStringHelper::Format(buffer, 8, u"%i %s", shown == 0 ? 12 : shown, hour < 12 ? u"am" : u"pm");
}

bool RuleRowText(const CallOption* rule, WCHAR* buffer) {
    if (!rule) return false;
    WCHAR name[256];
    CQorStringHelper::Copy(name, 256, rule->name);
    switch (rule->type) {
        case CO_RingerOffTime: {
            // Hours that are no hours of the day make a rule the phone server never applies.
            if (!HasHoursOfTheDay(rule)) {
                CQorStringHelper::Copy(buffer, kRuleRowChars, u"Ringer off: not in force");
                return true;
            }
            WCHAR start[16], end[16];
            FormatHour(start, int(rule->startHour));
            FormatHour(end, int(rule->endHour));
            CQorStringHelper::Format(buffer, kRuleRowChars, u"Ringer off: %s - %s", start, end);
            return true;
        }
        case CO_VeduvOffBusy:
            CQorStringHelper::Copy(buffer, kRuleRowChars, u"Ignore during busy appointments");
            return true;
        case CO_AllowContactNever:
        case CO_AllowCategoryNever:
            CQorStringHelper::Format(buffer, kRuleRowChars, u"Never: %s", name);
            return true;
        case CO_AllowContactAlways:
        case CO_AllowCategoryAlways:
            CQorStringHelper::Format(buffer, kRuleRowChars, u"Always: %s", name);
            return true;
        default:
            return false;
    }
}

// ---- CCallingRulesPage ----

CCallingRulesPage::CCallingRulesPage() {
    SetButtonRow({{&addButton, u"Add", kAddRuleMessage}, {&removeButton, u"Remove", kRemoveRuleMessage}});
    buttonFont = QorCreateFont(GetSystemMetrics(SM_CXSMICON) * 14 / 16, 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

CCallingRulesPage::~CCallingRulesPage() {
    addButton.Reset();
    removeButton.Reset();
    // The shared list's rows point into the rules, which go with the page.
    Ruleboard().pageList.Clear();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&buttonFont));
}

LRESULT CCallingRulesPage::OnCreate(HWND, WPARAM, LPARAM) {
    Fill(0);
    return Handled();
}

void CCallingRulesPage::Fill(int row) {
    CQorTouchList& list = Ruleboard().pageList;
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    rules.Load();
    WCHAR text[kRuleRowChars];
    for (int n = 0; n < rules.GetCount(); ++n) {
        CallOption* rule = rules.GetAt(n);
        if (RuleRowText(rule, text)) list.AddTextItem(text, kRowCommand, 0, reinterpret_cast<LONG_PTR>(rule));
    }
    list.Select(row, TRUE);
    list.EnsureVisible(FALSE);
}

LRESULT CCallingRulesPage::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    LRESULT result = COptionsPage::OnSize(w, wParam, lParam);
    addRect = addButton.m_rect;
    removeRect = removeButton.m_rect;
    return result;
}

LRESULT CCallingRulesPage::OnUserMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message == kAddRuleMessage) AddRule();
    if (message == kRemoveRuleMessage) RemoveRule();
    return -1;
}

LRESULT CCallingRulesPage::OnCommand(HWND, WPARAM wParam, LPARAM) { return LOWORD(wParam) == IDOK ? 1 : -1; }

void CCallingRulesPage::AddRule() {
    // A full list says so before a rule is chosen for it.
    if (rules.IsFull()) {
        ShowNotice(kListFullNotice);
        return;
    }
    int row = Ruleboard().pageList.m_selected;
    bool chosen = false;
    {
        CSelectRuleDlg chooser;
        if (chooser.RunModal(window, instance, FALSE) == 1) {
            // A refused duplicate is not reported: the reloaded list shows what is there.
            rules.Add(&chooser.rule);
            chosen = true;
        }
    }
    // The chooser and its follow-ups filled the shared list and placed it for themselves.
    Fill(row < 0 ? 0 : row);
    // The last row, wherever the rule went (rules of unknown types have no row).
    CQorTouchList& list = Ruleboard().pageList;
    if (chosen && list.GetCount() > 0) {
        list.Select(list.GetCount() - 1, TRUE);
        list.EnsureVisible(FALSE);
    }
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CCallingRulesPage::RemoveRule() {
    int index = Ruleboard().pageList.m_selected;
    QorListItem* item = SelectedListRow();
    CallOption* rule = item ? reinterpret_cast<CallOption*>(item->userValue) : nullptr;
    if (!rule) return;
    // A row stays while its rule is still in the file the phone server reads.
    if (!rules.Remove(rule)) {
        ErrorBeep();
        return;
    }
    RemoveListRow(index);
}

void CCallingRulesPage::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Calling Rules");
}

void CCallingRulesPage::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, BackKeys);
}

int CCallingRulesPage::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    return DrawListOrEmpty(backBuffer, client, clip, buttonFont);
}

void CCallingRulesPage::OnLeftSoftKey() { EndModal(1); }

// ---- CSelectRuleDlg ----

const WCHAR* CSelectRuleDlg::KindText(int type) {
    for (const KindRow& row : kKindRows)
        if (row.type == type) return row.text;
    return nullptr;
}

int CSelectRuleDlg::CompareKinds(const void* slotA, const void* slotB) {
    const WCHAR* a = KindText(SlotType(slotA));
    const WCHAR* b = KindText(SlotType(slotB));
    if (!a || !b) return int(a != nullptr) - int(b != nullptr);
    return CQorStringHelper::Compare(a, b);
}

LRESULT CSelectRuleDlg::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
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
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetDrawCallback(&CSelectRuleDlg::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(0);
    list.Clear();
    for (int type = int(CO_RingerOffTime); type <= int(CO_AllowCategoryAlways); ++type) AddIntRow(list, type);
    list.SortItems(&CSelectRuleDlg::CompareKinds);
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
            if (!Accept()) Fill();
            if (window) InvalidateRect(window, nullptr, FALSE);
            return 1;
        default:
            return -1;
    }
}

int CSelectRuleDlg::Accept() {
    int type = ItemType(SelectedListRow());
    if (type < int(CO_RingerOffTime) || type > int(CO_AllowCategoryAlways)) return 0;
    rule.type = DWORD(type);
    if (!FollowUp(type)) return 0;
    EndModal(1);
    return 1;
}

int CSelectRuleDlg::FollowUp(int type) {
    switch (type) {
        case CO_RingerOffTime: {
            CTimeSlotDlg slot;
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
            if (picker.DoModal(window, instance, FALSE) != 1 || picker.m_resultOid == -1) return 0;
            rule.contactOid = picker.m_resultOid;
            rule.name[0] = 0;
            CPoomSession* session = CPoomSession::Instance();
            // Last name first, as the Select Contact page showed it; a failed lookup leaves it empty.
            if (!session || !session->DisplayNameByOid(rule.name, picker.m_resultOid, 1)) rule.name[0] = 0;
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
            return 0;
    }
}

void CSelectRuleDlg::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                              void* userData) {
    if (!surface || !rect || !item) return;
    auto* dialog = static_cast<CSelectRuleDlg*>(userData);
    COptionsPage::DrawRowBackground(selected, *surface, *rect);
    const WCHAR* text = KindText(ItemType(item));
    if (!text) return;
    int q = GetSystemMetrics(SM_CXSMICON) / 4;
    RECT box{rect->left + q * 2, rect->top + q, rect->right - q * 2, rect->bottom - q};
    HFONT font = dialog ? dialog->m_titleFont : nullptr;
    HGDIOBJ old = font ? SelectObject(surface->dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32W(surface->dc, text, int(CQorStringHelper::Length(text)), &size);
    if (old) SelectObject(surface->dc, old);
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

// ---- CTimeSlotDlg ----

LRESULT CTimeSlotDlg::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN)) {
        const RECT& c = m_contentRect;
        KeepListRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    }
    return 1;
}

LRESULT CTimeSlotDlg::OnCreate(HWND, WPARAM, LPARAM) {
    Fill();
    return Handled();
}

void CTimeSlotDlg::Fill() {
    CQorTouchList& list = Ruleboard().pageList;
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetDrawCallback(&CTimeSlotDlg::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    AddIntRow(list, 0);
    AddIntRow(list, 1);
    list.Select(0, TRUE);
}

LRESULT CTimeSlotDlg::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case kRowCommand:
            OpenChooser();
            return 1;
        case kHourCommand:
            ApplyChoice();
            if (window) InvalidateRect(window, nullptr, FALSE);
            return 1;
        default:
            return -1;
    }
}

void CTimeSlotDlg::OpenChooser() {
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    menu.Clear();
    QorListItem* row = SelectedListRow();
    if (!row) return;
    bool end = ItemType(row) == 1;
    int current = end ? endHour : startHour;
    menu.AddHeader(end ? u"End Time:" : u"Start Time:");
    WCHAR text[16];
    for (int hour = 0; hour < 24; ++hour) {
        FormatHour(text, hour);
        menu.AddTextItem(text, kHourCommand, hour == current ? QorListItem::Unchecked : 0, hour);
    }
    menu.Select(current + 1, TRUE);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{client.right / 4, m_titleRect.bottom};
    ClientToScreen(window, &origin);
    menu.Show(window, instance, 13, origin.x, origin.y, client.right * 3 / 4, m_contentRect.bottom - m_contentRect.top,
              CQorPopupMenu::KeepBottom);
}

void CTimeSlotDlg::ApplyChoice() {
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    QorListItem* chosen = SelectedListRow(&menu);
    if (!chosen) return;
    // The hour is taken before the menu's rows go.
    int hour = int(chosen->userValue);
    menu.Clear();
    QorListItem* row = SelectedListRow();
    if (hour < 0 || hour > 23) return;
    if (ItemType(row) == 1) {
        endHour = hour;
    } else {
        startHour = hour;
    }
}

void CTimeSlotDlg::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* userData) {
    if (!surface || !rect || !item) return;
    auto* dialog = static_cast<CTimeSlotDlg*>(userData);
    CQorTouchList& list = Ruleboard().pageList;
    const CQorSurface& strip = list.m_glyphStrip;
    int c = strip.Height();
    int s = GetSystemMetrics(SM_CXSMICON);
    if (strip.dc && c > 0) {
        surface->Blit(rect->right - c, rect->top + (rect->bottom - rect->top - c) / 2, c, c, strip,
                      (selected ? 2 : 3) * c, 0, 1, 255);
    }
    bool end = ItemType(item) == 1;
    RECT box{rect->left + (s / 4) * 2, rect->top + s / 4, rect->right - s / 4 - c, rect->bottom - s / 4};
    HFONT font = dialog ? dialog->m_titleFont : nullptr;
    QorDrawTextShadow(surface->dc, end ? u"End Time:" : u"Start Time:", box, DT_VCENTER, font, kWhite, kBlack,
                      TRANSPARENT);
    WCHAR text[16];
    FormatHour(text, dialog ? (end ? dialog->endHour : dialog->startHour) : 0);
    QorDrawTextShadow(surface->dc, text, box, DT_VCENTER | DT_RIGHT, font, kWhite, kBlack, TRANSPARENT);
}

void CTimeSlotDlg::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Select Time Slot");
}

void CTimeSlotDlg::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, OkCancelChooserKeys);
}

int CTimeSlotDlg::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    Ruleboard().pageList.Draw(backBuffer, client, clip);
    return 1;
}

void CTimeSlotDlg::OnLeftSoftKey() { EndModal(startHour == endHour ? 2 : 1); }
void CTimeSlotDlg::OnRightSoftKey() { EndModal(2); }
