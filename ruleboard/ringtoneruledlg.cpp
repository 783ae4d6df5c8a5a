// The ring-tone rule dialog: three rows, each with its drop-down chooser, and the checks before Ok.
#include "ruleboard/ringtoneruledlg.h"

#include <hostce/kernel.h>

#include <new>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "framework/qorwaitcursor.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/categorypicker.h"
#include "ruleboard/ringtypetext.h"
#include "ruleboard/ruleboardshared.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0xA7A7A7;
// kChosenFlag is the AddTextItem flag that marks the choice the rule already holds.
constexpr int kChosenFlag = 2;
constexpr int kRowCount = 3;

// kRowLabels is indexed by row number: 0 is whom, 1 is ring type and 2 is the sound.
const WCHAR* const kRowLabels[kRowCount] = {u"Rule:", u"Ring type:", u"Ringtone:"};

void ErrorBeep() { MessageBeep(MB_ICONHAND); }

// A file is offered only when it is of file or none sound type and has both a display name and a
// path. OpenChooser uses this test both to count the offered files and to list them.
bool Offered(const SNDFILEINFO& file) {
    return (file.sstType == SND_SOUNDTYPE_FILE || file.sstType == SND_SOUNDTYPE_NONE) && file.szDisplayName[0] &&
           file.szPathName[0];
}

}  // namespace

// Kind and ring type start unset, so Accept refuses the rule until both are chosen. The fonts are
// scaled from the icon metrics and deleted in the destructor.
CRingtoneRuleDlg::CRingtoneRuleDlg() {
    rule.kind = kRuleKindUnset;
    rule.ringType = kRingTypeUnset;
    buttonFont = QorCreateFont(GetSystemMetrics(SM_CXSMICON), 400, TRUE, u"Tahoma", 0, 0, FALSE);
    valueFont = QorCreateFont(GetSystemMetrics(SM_CXICON) * 3 / 7, 400, TRUE, u"Tahoma", 0, 0, FALSE);
}

CRingtoneRuleDlg::~CRingtoneRuleDlg() {
    // However the dialog ended, a preview does not outlive it.
    StopPreview();
    playButton.Reset();
    stopButton.Reset();
    // The shared list's rows were set up to draw through this dialog, so they are cleared along
    // with it.
    Ruleboard().pageList.Clear();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&buttonFont));
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&valueFont));
    if (soundFiles) LocalFree(soundFiles);
}

const WCHAR* CRingtoneRuleDlg::RowLabel(int row) { return row >= 0 && row < kRowCount ? kRowLabels[row] : nullptr; }

// editing locks row 0. Its chooser never opens, its arrow is not drawn, ApplyChoice ignores it,
// and the title reads "Edit Ringtone". Call this before the dialog runs.
void CRingtoneRuleDlg::SetRule(const RingtoneRule& existing) {
    rule = existing;
    editing = 1;
}

LRESULT CRingtoneRuleDlg::OnCreate(HWND, WPARAM, LPARAM) {
    OnInit();
    return Handled();
}

void CRingtoneRuleDlg::OnInit() {
    CQorWaitCursor wait;
    // A list from an earlier OnInit is freed first. If the call fails or returns no list, the
    // count stays 0 and row 2 then offers no chooser.
    if (soundFiles) LocalFree(soundFiles);
    soundFiles = nullptr;
    soundFileCount = 0;
    if (FAILED(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, &soundFiles, &soundFileCount)) ||
        !soundFiles) {
        if (soundFiles) LocalFree(soundFiles);
        soundFiles = nullptr;
        soundFileCount = 0;
    }
    Fill();
}

void CRingtoneRuleDlg::Fill() {
    CQorTouchList& list = Ruleboard().pageList;
    // The list is shared with other pages, such as the category picker and Select Contact, so it
    // is set up again on every Fill, including after those pages return.
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    list.SetDrawCallback(&CRingtoneRuleDlg::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    for (int n = 0; n < kRowCount; ++n) {
        // Each row's data is a heap int32_t holding its row number, freed through DeleteItemData.
        // It is deleted here when the list does not take it.
        auto* data = new (std::nothrow) int32_t(n);
        if (!data || FAILED(list.AddCustomItem(data, kRuleRowCommand, 0, 0))) delete data;
    }
    PlaceRows();
    list.Select(0, TRUE);
}

// The three rows at the top of the content area; the list keeps the last page's rectangle
// otherwise (after the category picker or Select Contact).
void CRingtoneRuleDlg::PlaceRows() {
    CQorTouchList& list = Ruleboard().pageList;
    const RECT& c = m_contentRect;
    // The list falls back to PlaceSharedList while it has no rows or the content rectangle is
    // still empty.
    if (list.GetCount() > 0 && c.right > c.left)
        KeepListRect(c.left, c.top, c.right - c.left, 3 * list.ItemHeight(0));
    else
        PlaceSharedList();
}

LRESULT CRingtoneRuleDlg::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    CQorTouchList& list = Ruleboard().pageList;
    // The layout is redone only at full-screen size with rows present. The buttons go one pixel
    // below the three rows.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN) &&
        list.GetCount() > 0) {
        PlaceRows();
        LayoutButtons(m_contentRect.top + 3 * list.ItemHeight(0) + 1);
    }
    return 1;
}

void CRingtoneRuleDlg::LayoutButtons(int y0) {
    // For example, with i = 32, SM_CXSMICON = 16 (so g = 2) and r = 240, Play spans x 110 to 174
    // and Stop spans x 176 to 240.
    int i = GetSystemMetrics(SM_CXICON), r = m_contentRect.right, g = (GetSystemMetrics(SM_CXSMICON) / 4) / 2;
    CreateGreyButton(playButton, RECT{r - 4 * i - g, y0, r - 2 * i - g, y0 + i}, u"> Play", window,
                     kPlayPreviewMessage);
    // The stop sign is character 31 of the button font, before the word.
    const WCHAR sign[] = {WCHAR(31), 0};
    WCHAR caption[16];
    // The caption is the sign, a space and "Stop" plus the terminator: 7 of the 16 characters.
    CQorStringHelper::Format(caption, 16, u"%s %s", sign, u"Stop");
    CreateGreyButton(stopButton, RECT{r - 2 * i, y0, r, y0 + i}, caption, window, kStopPreviewMessage);
}

LRESULT CRingtoneRuleDlg::OnUserMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message == kPlayPreviewMessage) {
        Play();
        return 1;
    }
    if (message == kStopPreviewMessage) {
        StopPreview();
        return 1;
    }
    return -1;
}

LRESULT CRingtoneRuleDlg::OnLButtonDown(HWND w, POINT point) {
    if (COptionsPage::OnLButtonDown(w, point)) return 1;
    // The pen goes to Play first and reaches Stop only when Play does not take it.
    if (!playButton.OnPenDown(point)) stopButton.OnPenDown(point);
    return 1;
}

LRESULT CRingtoneRuleDlg::OnLButtonUp(HWND w, POINT point) {
    if (COptionsPage::OnLButtonUp(w, point)) return 1;
    if (!playButton.OnPenUp(point)) stopButton.OnPenUp(point);
    return 1;
}

LRESULT CRingtoneRuleDlg::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // Ok is passed to the list as a Return key press.
            Ruleboard().pageList.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kRuleRowCommand:
            OpenChooser();
            return 1;
        case kRuleChoiceCommand:
            ApplyChoice();
            return 1;
        default:
            return -1;
    }
}

void CRingtoneRuleDlg::ValueText(int row, WCHAR* text) {
    // The text starts empty, so an unknown kind or a ring type without text leaves the value
    // blank.
    text[0] = 0;
    switch (row) {
        case 0:
            switch (rule.kind) {
                case RingtoneRuleCategory:
                    CQorStringHelper::Format(text, 256, u"Category: %s", rule.name);
                    break;
                case RingtoneRuleContact:
                    CQorStringHelper::Format(text, 256, u"Contact: %s", rule.name);
                    break;
                case RingtoneRuleDefault:
                    CQorStringHelper::Copy(text, 256, u"Default ring");
                    break;
                case kRuleKindUnset:
                    CQorStringHelper::Copy(text, 256, u"Select rule...");
                    break;
                default:
                    break;
            }
            break;
        case 1:
            if (const WCHAR* type = RingTypeText(int(rule.ringType))) CQorStringHelper::Copy(text, 256, type);
            break;
        case 2:
            CQorStringHelper::Copy(text, 256,
                                   rule.sound.displayName[0] ? rule.sound.displayName : u"Select ringtone...");
            break;
        default:
            break;
    }
}

void CRingtoneRuleDlg::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                void* userData) {
    auto* dlg = static_cast<CRingtoneRuleDlg*>(userData);
    // userData is the dialog given in Fill, and item->data is the row number stored there.
    if (!surface || !rect || !item || !item->data || !dlg) return;
    int row = *static_cast<int32_t*>(item->data);
    const RECT& r = *rect;
    CQorSurface& strip = Ruleboard().pageList.m_glyphStrip;
    // c is the glyph size: the glyph strip's height, or a quarter of the icon width when there is
    // no strip. The text keeps clear of that width either way.
    int c = strip.dc ? strip.Height() : GetSystemMetrics(SM_CXICON) / 4;
    // The arrow glyph is centred at the right edge, cell 2 when selected and cell 3 otherwise. It
    // is left out on row 0 while editing, since that row's chooser cannot open.
    if (strip.dc && !(row == 0 && dlg->editing))
        surface->Blit(r.right - c, r.top + (r.bottom - r.top - c) / 2, c, c, strip, (selected ? 2 : 3) * c, 0, 1, 255);
    RECT box = r;
    box.right -= c;
    box.left += GetSystemMetrics(SM_CXSMICON) / 4;
    if (const WCHAR* label = RowLabel(row))
        QorDrawTextShadow(surface->dc, label, box, DT_LEFT | DT_VCENTER | DT_SINGLELINE, dlg->m_titleFont, kWhite,
                          kBlack, TRANSPARENT);
    WCHAR value[256];
    dlg->ValueText(row, value);
    // The label and the value share one box: the label is left-aligned and the value
    // right-aligned, cut with an ellipsis.
    QorDrawText(surface->dc, value, box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | kQorEndEllipsis, dlg->valueFont,
                selected ? kWhite : kGrey, TRANSPARENT);
}

void CRingtoneRuleDlg::OpenChooser() {
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    menu.Clear();
    // A running preview stops as soon as any chooser is asked for.
    StopPreview();
    int row = SelectedRowNumber();
    if (row < 0 || row >= kRowCount) return;
    // Rows with nothing to choose show no chooser at all.
    if (row == 0 && (rule.kind == RingtoneRuleDefault || editing)) return;
    int offered = 0;
    for (int n = 0; row == 2 && n < soundFileCount; ++n) offered += Offered(soundFiles[n]) ? 1 : 0;
    if (row == 2 && !offered) return;
    menu.AddHeader(RowLabel(row));
    if (row == 0) {
        menu.AddTextItem(u"Categories...", kRuleChoiceCommand, rule.kind == RingtoneRuleCategory ? kChosenFlag : 0, 0);
        menu.AddTextItem(u"Contacts...", kRuleChoiceCommand, rule.kind == RingtoneRuleContact ? kChosenFlag : 0, 1);
    } else if (row == 1) {
        // The ring types offered run from 0 up to, but not including, kRingTypeUnset. The menu
        // value is the type itself.
        for (int type = 0; type < int(kRingTypeUnset); ++type)
            menu.AddTextItem(RingTypeText(type), kRuleChoiceCommand, DWORD(type) == rule.ringType ? kChosenFlag : 0,
                             type);
    } else {
        for (int n = 0; n < soundFileCount; ++n) {
            const SNDFILEINFO& file = soundFiles[n];
            if (!Offered(file)) continue;
            bool chosen = CQorStringHelper::Compare(file.szPathName, rule.sound.path) == 0;
            // The menu value is the file's index in soundFiles, not its place among the offered
            // files, so ApplyChoice can index the array directly.
            menu.AddTextItem(file.szDisplayName, kRuleChoiceCommand, chosen ? kChosenFlag : 0, n);
        }
    }
    menu.Select(0, TRUE);
    ShowChooser(13);
}

void CRingtoneRuleDlg::ApplyChoice() {
    StopPreview();
    int row = SelectedRowNumber();
    QorListItem* choice = ChosenItem();
    if (row < 0 || !choice) return;
    // The chosen item's value is range-checked for its row before use; a value out of range leaves
    // the rule unchanged.
    LONG_PTR v = choice->userValue;
    if (row == 1) {
        if (v >= 0 && v < LONG_PTR(kRingTypeUnset)) rule.ringType = DWORD(v);
    } else if (row == 2) {
        if (v >= 0 && v < soundFileCount) {
            const SNDFILEINFO& file = soundFiles[v];
            CQorStringHelper::Copy(rule.sound.path, MAX_PATH, file.szPathName);
            CQorStringHelper::Copy(rule.sound.displayName, MAX_PATH, file.szDisplayName);
            rule.sound.soundType = DWORD(file.sstType);
        }
    } else if (row == 0 && !editing && (v == 0 || v == 1)) {
        RuleboardShared& shared = Ruleboard();
        if (v == 0) {
            CCategoryPicker picker;
            if (picker.RunModal(window, instance, FALSE) == 1) ApplyCategory(picker.result);
        } else {
            CSelectContactPage picker;
            picker.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
            if (picker.DoModal(window, instance, FALSE) == 1) ApplyContact(picker.m_resultOid);
        }
        Fill();
    }
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CRingtoneRuleDlg::ApplyCategory(const WCHAR* name) {
    // A missing or empty name leaves the rule unchanged. A category rule carries contactOid 0.
    if (!name || !name[0]) return;
    rule.kind = RingtoneRuleCategory;
    rule.contactOid = 0;
    CQorStringHelper::Copy(rule.name, 256, name);
}

void CRingtoneRuleDlg::ApplyContact(LONG oid) {
    CPoomSession* session = CPoomSession::Instance();
    // An oid of -1, no session, or no item for the oid leaves the rule unchanged.
    IItem* item = session && oid != -1 ? session->ItemFromOid(oid) : nullptr;
    if (!item) return;
    // Composed aside: a failed lookup leaves the rule as it was.
    WCHAR name[kContactNameChars] = {};
    // Last name first, as the Select Contact page showed it.
    int named = session->DisplayName(name, item, 1);
    item->Release();
    if (!named || !name[0]) return;
    rule.kind = RingtoneRuleContact;
    rule.contactOid = oid;
    CQorStringHelper::Copy(rule.name, 256, name);
}

void CRingtoneRuleDlg::Play() {
    StopPreview();
    // A rule read from the file may lack its terminator: the path is taken within its field.
    WCHAR path[MAX_PATH];
    CQorStringHelper::Copy(path, MAX_PATH, rule.sound.path);
    if (!path[0]) {
        ErrorBeep();
        return;
    }
    // An unset ring type is previewed as type 0.
    int type = rule.ringType == kRingTypeUnset ? 0 : int(rule.ringType);
    // previewing holds Preview's result, so StopPreview acts only when this dialog started the
    // preview.
    previewing = category.Preview(&profile, path, type, 1);
}

void CRingtoneRuleDlg::StopPreview() {
    // Only a preview of this dialog's own: the category is the phone server's ring as well.
    if (!previewing) return;
    previewing = 0;
    category.Stop();
}

void CRingtoneRuleDlg::Accept() {
    StopPreview();
    // A contact rule with oid 0, or a category rule without a name, counts as incomplete. A
    // missing sound does not.
    bool incomplete = rule.ringType == kRingTypeUnset || rule.kind == kRuleKindUnset ||
                      (rule.kind == RingtoneRuleContact && rule.contactOid == 0) ||
                      (rule.kind == RingtoneRuleCategory && !rule.name[0]);
    if (incomplete) {
        ErrorBeep();
        return;
    }
    if (!rule.sound.displayName[0] || !rule.sound.path[0]) {
        // No sound: the none sound, which also clears a contact's own ring tone.
        CQorStringHelper::Copy(rule.sound.displayName, MAX_PATH, u"None");
        CQorStringHelper::Copy(rule.sound.path, MAX_PATH, u"*none*");
        rule.sound.soundType = kSoundTypeNone;
    }
    EndModal(1);
}

void CRingtoneRuleDlg::OnRightSoftKey() {
    StopPreview();
    // Cancel ends the dialog with 2, leaving the caller's rule untouched.
    EndModal(2);
}
void CRingtoneRuleDlg::OnLeftSoftKey() { Accept(); }

void CRingtoneRuleDlg::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, editing ? u"Edit Ringtone" : u"Add Ringtone");
}

void CRingtoneRuleDlg::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, OkCancelChooserKeys);
}

int CRingtoneRuleDlg::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    DrawListOrEmpty(backBuffer, client, clip, buttonFont);
    playButton.Paint(buttonFont, backBuffer.dc);
    stopButton.Paint(buttonFont, backBuffer.dc);
    return 1;
}
