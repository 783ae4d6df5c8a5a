// The Ringtones page: the rules from the file in step with the contacts' ring tones, the question
// that switches ring-tone handling on, and the rules removed through the rule list, which rewrites
// the file and tells the phone server.
#include "ruleboard/ringtonespage.h"

#include <new>

#include "framework/qordraw.h"
#include "framework/qorrecordfile.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"
#include "ruleboard/generaloptionspage.h"
#include "ruleboard/ringtoneruledlg.h"
#include "ruleboard/ringtypetext.h"
#include "ruleboard/ruleboardshared.h"

namespace {

// kRowCommand is the command given to each rule row.
constexpr int kRowCommand = 5000;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0xA7A7A7;
// kRingHandlingBit is the GeneralOptions bit that EnsureRingHandling checks and sets.
constexpr DWORD kRingHandlingBit = 8;
constexpr WCHAR kRuleFile[] = u"\\windows\\vesk_ringtonerulelist.dat";
constexpr WCHAR kRingHandlingQuestion[] =
    u"Veduv Zelkin is not currently set to handle ringtone playback.  Would you like to set Veduv Zelkin to "
    u"handle ringtones right now?";

// A sort slot points at a list item whose userValue is the rule pointer set in Fill. A null slot
// or item gives null.
const RingtoneRule* RuleOfSlot(const void* slot) {
    const QorListItem* item = slot ? *static_cast<const QorListItem* const*>(slot) : nullptr;
    return item ? reinterpret_cast<const RingtoneRule*>(item->userValue) : nullptr;
}

// The place of a kind in the page's order; kinds outside the table come last.
int KindRank(const RingtoneRule* rule) {
    // Order is default, category, contact, then any other kind, with a null rule last. For
    // example, a default rule sorts before a category rule.
    if (!rule) return 4;
    switch (rule->kind) {
        case RingtoneRuleDefault:
            return 0;
        case RingtoneRuleCategory:
            return 1;
        case RingtoneRuleContact:
            return 2;
        default:
            return 3;
    }
}

// The file is opened only to learn whether it is refused, and it is closed at once.
bool FileRefused() {
    FILE* file = nullptr;
    int count = 0;
    QorRecordFileLoad load = QorOpenRecordFileForLoad(kRuleFile, sizeof(RingtoneRule), &file, &count);
    if (file) fclose(file);
    return load == QorRecordFileRefused;
}

void ErrorBeep() { MessageBeep(MB_ICONHAND); }

constexpr WCHAR kListFullNotice[] = u"The list of ringtone rules is full. Remove a rule to add a new one.";

}  // namespace

CRingtonesPage::CRingtonesPage() {
    // Each button posts its message, which OnUserMessage turns into AddRule, EditRule or
    // RemoveRule.
    SetButtonRow({{&addButton, u"Add", kAddRingtoneRuleMessage},
                  {&editButton, u"Edit", kEditRingtoneRuleMessage},
                  {&removeButton, u"Remove", kRemoveRingtoneRuleMessage}});
    buttonFont = QorCreateFont(GetSystemMetrics(SM_CXSMICON) * 14 / 16, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    detailFont = QorCreateFont(GetSystemMetrics(SM_CXICON) * 3 / 7, 400, TRUE, u"Tahoma", 0, 0, FALSE);
}

CRingtonesPage::~CRingtonesPage() {
    addButton.Reset();
    editButton.Reset();
    removeButton.Reset();
    // The shared list's rows point into the rules, which go with the rule list.
    Ruleboard().pageList.Clear();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&buttonFont));
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&detailFont));
}

int CRingtonesPage::CompareItems(const void* slotA, const void* slotB) {
    const RingtoneRule* a = RuleOfSlot(slotA);
    const RingtoneRule* b = RuleOfSlot(slotB);
    int ra = KindRank(a), rb = KindRank(b);
    // Different ranks, or a null rule, decide by rank alone. Otherwise the names are compared.
    if (ra != rb || !a || !b) return ra - rb;
    return CQorStringHelper::Compare(a->name, b->name);
}

LRESULT CRingtonesPage::OnCreate(HWND, WPARAM, LPARAM) {
    Fill();
    return Handled();
}

void CRingtonesPage::Fill() {
    CQorTouchList& list = Ruleboard().pageList;
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetDrawCallback(&CRingtonesPage::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    ruleList.Load();
    // m_fileRefused is set only when no rules loaded and the file was refused.
    m_fileRefused = ruleList.GetCount() == 0 && FileRefused() ? 1 : 0;
    CPoomSession* session = CPoomSession::Instance();
    bool changed = false;
    for (int n = 0; n < ruleList.GetCount(); ++n) {
        RingtoneRule* rule = ruleList.GetAt(n);
        if (!rule) continue;
        if (rule->kind == RingtoneRuleContact && session) {
            // A contact deleted since has no item: its rule stays as it is.
            if (IItem* item = session->ItemFromOid(rule->contactOid)) {
                SoundFileInfo own{};
                // A contact rule takes the contact's own ring tone when the display names differ.
                // The file is saved once afterwards if any rule changed and saving is allowed.
                if (session->GetRingtone(item, &own) &&
                    CQorStringHelper::Compare(own.displayName, rule->sound.displayName) != 0) {
                    rule->sound = own;
                    changed = true;
                }
                item->Release();
            }
        }
        // Each row's data is a one-byte marker freed through DeleteItemData. The rule pointer
        // rides in userValue, so the rows borrow rules that ruleList owns.
        auto* marker = new (std::nothrow) BYTE(1);
        if (!marker || FAILED(list.AddCustomItem(marker, kRowCommand, 0, reinterpret_cast<LONG_PTR>(rule))))
            delete marker;
    }
    if (changed && MaySave()) ruleList.Save(1);
    if (list.GetCount() > 0) {
        // Every row is made one and a half times the first row's height, for the two lines
        // DrawItem draws.
        int h = list.GetItem(0)->height * 3 / 2;
        list.SetItemHeights(h, h);
    }
    list.SortItems(&CRingtonesPage::CompareItems);
    list.Select(0, TRUE);
}

void CRingtonesPage::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                              void* userData) {
    auto* page = static_cast<CRingtonesPage*>(userData);
    const auto* rule = item ? reinterpret_cast<const RingtoneRule*>(item->userValue) : nullptr;
    if (!surface || !rect || !rule || !page) return;
    int s = GetSystemMetrics(SM_CXSMICON);
    RECT upper = *rect;
    upper.left += s / 4;
    upper.right -= s / 4;
    // The name goes in the upper half; the ring type (left) and the sound (right) share the lower
    // half.
    upper.bottom = rect->top + (rect->bottom - rect->top) / 2;
    RECT lower = upper;
    lower.top = upper.bottom;
    lower.bottom = rect->bottom;
    WCHAR name[256];
    CQorStringHelper::Copy(name, 256, rule->name);
    QorDrawTextShadow(surface->dc, name, upper, DT_LEFT | DT_VCENTER | DT_SINGLELINE | kQorEndEllipsis,
                      page->m_titleFont, kWhite, kBlack, TRANSPARENT);
    COLORREF colour = selected ? kWhite : kGrey;
    // 7 is kRingTypeUnset, which is passed on as -1; when no text comes back, the sound takes the
    // whole lower line.
    const WCHAR* type = RingTypeText(int(rule->ringType) == 7 ? -1 : int(rule->ringType));
    if (type) {
        QorDrawText(surface->dc, type, lower, DT_LEFT | DT_VCENTER | DT_SINGLELINE, page->detailFont, colour,
                    TRANSPARENT);
        // The ring-type text is measured in the detail font, so the sound's box starts where the
        // type ends.
        HGDIOBJ old = SelectObject(surface->dc, page->detailFont);
        SIZE extent{};
        GetTextExtentPoint32W(surface->dc, type, CQorStringHelper::Length(type), &extent);
        SelectObject(surface->dc, old);
        lower.left += extent.cx;
    }
    WCHAR sound[MAX_PATH];
    CQorStringHelper::Copy(sound, MAX_PATH, rule->sound.displayName);
    QorDrawText(surface->dc, sound, lower, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | kQorEndEllipsis, page->detailFont,
                colour, TRANSPARENT);
}

void CRingtonesPage::EnsureRingHandling() {
    // An absent value means every feature on, as the phone server reads it.
    DWORD options = kGeneralOptionsDefault;
    // The default stays in place when the value cannot be read.
    QorRegReadDword(kQorSuiteKey, u"GeneralOptions", &options);
    if (options & kRingHandlingBit) return;
    ErrorBeep();
    RuleboardShared& shared = Ruleboard();
    CQuestionBox box;
    box.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    // Only a Yes sets the bit; the rest of the value is written back unchanged.
    if (box.Ask(kRingHandlingQuestion, window, instance, 1) == CQuestionBox::kYes)
        QorRegWriteDword(kQorSuiteKey, u"GeneralOptions", options | kRingHandlingBit);
    // The phone server's watch on the value installs its ring category; the list comes back here.
    PlaceSharedList();
}

RingtoneRule* CRingtonesPage::SelectedRule() const {
    QorListItem* item = SelectedListRow();
    return item ? reinterpret_cast<RingtoneRule*>(item->userValue) : nullptr;
}

void CRingtonesPage::AddRule() {
    EnsureRingHandling();
    // A full list says so before a rule is made for it.
    if (ruleList.IsFull()) {
        ShowNotice(kListFullNotice);
        return;
    }
    {
        // The dialog lives in this block, so its destructor clears the shared list and stops any
        // preview before Fill rebuilds the rows.
        CRingtoneRuleDlg dialog;
        if (dialog.RunModal(window, instance, FALSE) == 1) {
            // A failed allocation adds nothing and gives no beep.
            RingtoneRule* rule = new (std::nothrow) RingtoneRule(dialog.rule);
            // The list leaves a rule it refused or could not save with its caller.
            if (rule && (!MaySave() || !ruleList.Add(rule, 1))) {
                ErrorBeep();
                delete rule;
            }
        }
    }
    Fill();
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CRingtonesPage::EditRule() {
    EnsureRingHandling();
    RingtoneRule* rule = SelectedRule();
    if (!rule) return;
    {
        CRingtoneRuleDlg dialog;
        dialog.SetRule(*rule);
        // The rule changes in place only when the dialog returns 1 and saving is allowed.
        if (dialog.RunModal(window, instance, FALSE) == 1 && MaySave()) {
            *rule = dialog.rule;
            ruleList.Save(1);
            CPoomSession* session = CPoomSession::Instance();
            LONG oid = rule->contactOid;
            // Only a contact rule pushes its sound to the contact, and oids -1, 0 and 1 are
            // skipped.
            if (rule->kind == RingtoneRuleContact && oid != -1 && oid != 0 && oid != 1 && session) {
                if (IItem* item = session->ItemFromOid(oid)) {
                    session->SetRingtone(item, &rule->sound);
                    item->Release();
                }
            }
        }
    }
    Fill();
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CRingtonesPage::RemoveRule() {
    EnsureRingHandling();
    RingtoneRule* rule = SelectedRule();
    if (!rule) return;
    // A beep is the only sign when saving is not allowed or the removal fails.
    if (!MaySave() || !ruleList.Remove(rule)) ErrorBeep();
    // The rows are the list's again: a removed default rule comes back with the next load.
    Fill();
    if (window) InvalidateRect(window, nullptr, FALSE);
}

LRESULT CRingtonesPage::OnUserMessage(HWND, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case kAddRingtoneRuleMessage:
            AddRule();
            break;
        case kEditRingtoneRuleMessage:
            EditRule();
            break;
        case kRemoveRingtoneRuleMessage:
            RemoveRule();
            break;
        default:
            break;
    }
    // -1 is returned even after one of the three messages was handled.
    return -1;
}

// Ok does nothing on this page beyond returning 1.
LRESULT CRingtonesPage::OnCommand(HWND, WPARAM wParam, LPARAM) { return LOWORD(wParam) == IDOK ? 1 : -1; }

void CRingtonesPage::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Ringtones");
}

void CRingtonesPage::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, BackKeys);
}

int CRingtonesPage::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    return DrawListOrEmpty(backBuffer, client, clip, buttonFont);
}

// The left soft key ends the page with 1.
void CRingtonesPage::OnLeftSoftKey() { EndModal(1); }
