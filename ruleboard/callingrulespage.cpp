// The calling-rules page: rows from the rule file, rules added and removed through the
// calling-rules writer, which rewrites the file and tells the phone server.
#include "ruleboard/callingrulespage.h"

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "ruleboard/ruleboardshared.h"
#include "ruleboard/selectruledlg.h"
#include "ruleboard/timeslotdlg.h"

namespace {

constexpr int kRowCommand = 5000;

void ErrorBeep() { MessageBeep(MB_ICONHAND); }

constexpr WCHAR kListFullNotice[] = u"The list of calling rules is full. Remove a rule to add a new one.";

}  // namespace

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
