// The General Options page: four Yes/No rows for the phone server's features and the profile row,
// each choice written at once where the phone server watches it.
#include "ruleboard/generaloptionspage.h"

#include <hostce/locale.h>

#include <new>

#include "callrules/ringcategory.h"
#include "framework/qordraw.h"
#include "framework/qorregistry.h"
#include "ruleboard/ruleboardshared.h"

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0xA7A7A7;
// The menu flag that marks a choice as the current one.
constexpr int kChosenFlag = 2;
// The registry value under kQorSuiteKey that holds the four feature bits.
constexpr WCHAR kGeneralOptionsValue[] = u"GeneralOptions";

// The table index is the row number. kRowBits[n] and the int32_t stored in row n use the same n,
// and row 4 is kGeneralProfileRow.
const WCHAR* const kRowLabels[kGeneralRowCount] = {u"Show incoming call screen:", u"Show cheek guard:",
                                                   u"Show post call screen:", u"Enable ringtone handling:",
                                                   u"Veduv profile:"};
// The bits are not in row order: the cheek guard (row 1) is 4 and the post-call screen (row 2) is
// 2. With the default of 15 every row reads Yes. With 5, rows 0 and 1 read Yes and rows 2 and 3
// read No.
const DWORD kRowBits[kGeneralRowCount] = {1, 4, 2, 8, 0};

// The table is indexed by profile value; ProfileText turns any value outside it into null.
const WCHAR* const kProfileTexts[] = {u"Normal", u"Loud",          u"Airplane",       u"Vibrate",
                                      u"Silent", u"Silent 1 hour", u"Silent 2 hours", u"Silent 3 hours"};

// The profiles the chooser offers, in its order; the one- and two-hour silences are only shown.
const int kOfferedProfiles[] = {VeduvProfileLoud,    VeduvProfileNormal, VeduvProfileAirplane,
                                VeduvProfileVibrate, VeduvProfileSilent, VeduvProfileSilent3Hours};

// True for values from Silent1Hour to Silent3Hours inclusive; only these profiles get the "End
// time" line.
bool IsTimedSilence(int type) { return type >= VeduvProfileSilent1Hour && type <= VeduvProfileSilent3Hours; }

}  // namespace

const WCHAR* ProfileText(int profile) {
    return profile >= 0 && profile < int(sizeof kProfileTexts / sizeof *kProfileTexts) ? kProfileTexts[profile]
                                                                                       : nullptr;
}

const WCHAR* CGeneralOptionsPage::RowLabel(int row) {
    return row >= 0 && row < kGeneralRowCount ? kRowLabels[row] : nullptr;
}

DWORD CGeneralOptionsPage::RowBit(int row) { return row >= 0 && row < kGeneralRowCount ? kRowBits[row] : 0; }

CGeneralOptionsPage::CGeneralOptionsPage() {
    // The value font's height is 3/7 of the icon width, at normal weight 400.
    valueFont = QorCreateFont(GetSystemMetrics(SM_CXICON) * 3 / 7, 400, TRUE, u"Tahoma", 0, 0, FALSE);
}

CGeneralOptionsPage::~CGeneralOptionsPage() {
    // The rows' data goes with the list, whose draw callback points at this page.
    Ruleboard().pageList.Clear();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&valueFont));
}

LRESULT CGeneralOptionsPage::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    // Unlike the category picker, both width and height must match the screen before the list
    // rectangle is moved.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN)) {
        const RECT& c = m_contentRect;
        KeepListRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    }
    return 1;
}

LRESULT CGeneralOptionsPage::OnCreate(HWND, WPARAM, LPARAM) {
    Fill();
    return Handled();
}

LRESULT CGeneralOptionsPage::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case IDOK:
            Ruleboard().pageList.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kGeneralRowCommand:
            OpenChooser();
            return 1;
        case kGeneralChoiceCommand:
            Apply();
            return 1;
        default:
            return -1;
    }
}

void CGeneralOptionsPage::Fill() {
    CQorTouchList& list = Ruleboard().pageList;
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    // The draw callback gets this page as its user data. The delete callback frees each row's
    // int32_t when the list is cleared.
    list.SetDrawCallback(&CGeneralOptionsPage::DrawItem, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    DWORD stored = 0;
    // On a failed read, options keeps its current value: the default 15 on the first Fill,
    // otherwise the last value.
    if (SUCCEEDED(QorRegReadDword(kQorSuiteKey, kGeneralOptionsValue, &stored))) options = stored;
    profile.ActiveProfile(0);
    for (int n = 0; n < kGeneralRowCount; ++n) {
        // Each row carries its own row number on the heap, freed here if it can't be added.
        // DrawItem reads the row from this data and not from the list index.
        auto* data = new (std::nothrow) int32_t(n);
        if (!data || FAILED(list.AddCustomItem(data, kGeneralRowCommand, 0, 0))) delete data;
    }
    int last = list.GetCount() - 1;
    // The last row (the profile row when all five were added) is made 1.5 times taller, so a
    // height of 40 becomes 60. The extra space holds the end-time line.
    if (QorListItem* item = last >= 0 ? list.GetItem(last) : nullptr) {
        item->height = item->height * 3 / 2;
        item->selectedHeight = item->selectedHeight * 3 / 2;
    }
    list.Select(0, TRUE);
}

void CGeneralOptionsPage::DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                   void* userData) {
    auto* page = static_cast<CGeneralOptionsPage*>(userData);
    if (!surface || !rect || !item || !item->data || !page) return;
    int row = *static_cast<int32_t*>(item->data);
    const RECT& r = *rect;
    RECT area = r;
    // The profile row uses its upper half for the label and value. Example: a rect from 100 to 160
    // ends the area at 130, leaving 130 to 160 for the end time.
    if (row == kGeneralProfileRow) area.bottom = r.top + (r.bottom - r.top) / 2;
    CQorTouchList& list = Ruleboard().pageList;
    CQorSurface& strip = list.m_glyphStrip;
    // c is the glyph's square size: the strip's height, or a quarter icon when there is no strip.
    // In that case no glyph is drawn, but the value still stops c short of the right edge.
    int c = strip.dc ? strip.Height() : GetSystemMetrics(SM_CXICON) / 4;
    int s = GetSystemMetrics(SM_CXSMICON);
    // The source x of (selected ? 2 : 3) * c takes the third or the fourth square of the strip.
    if (strip.dc)
        surface->Blit(r.right - c, area.top + (area.bottom - area.top - c) / 2, c, c, strip, (selected ? 2 : 3) * c, 0,
                      1, 255);
    if (const WCHAR* label = RowLabel(row)) {
        RECT box = area;
        box.left += s / 4;
        QorDrawTextShadow(surface->dc, label, box, DT_LEFT | DT_VCENTER | DT_SINGLELINE, page->m_titleFont, kWhite,
                          kBlack, TRANSPARENT);
    }
    COLORREF colour = selected ? kWhite : kGrey;
    RECT valueBox = area;
    valueBox.right = r.right - c;
    if (const WCHAR* value = page->ValueText(row))
        QorDrawText(surface->dc, value, valueBox, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, page->valueFont, colour,
                    TRANSPARENT);
    WCHAR line[96];
    // The second line is drawn only on the profile row and only while a timed silence is active,
    // in the lower half under the value.
    if (row == kGeneralProfileRow && page->EndTimeLine(line, 96)) {
        RECT lower = valueBox;
        lower.top = area.bottom;
        lower.bottom = r.bottom;
        QorDrawText(surface->dc, line, lower, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, page->valueFont, colour,
                    TRANSPARENT);
    }
}

const WCHAR* CGeneralOptionsPage::ValueText(int row) {
    if (row == kGeneralProfileRow) return ProfileText(profile.ActiveProfile(0));
    if (row < 0 || row >= kGeneralRowCount) return nullptr;
    // Example: with options 11 (bits 1, 2 and 8), row 1 tests bit 4 and shows "No".
    return (options & RowBit(row)) ? u"Yes" : u"No";
}

bool CGeneralOptionsPage::EndTimeLine(WCHAR* line, size_t capacity) {
    if (!line || !capacity) return false;
    // The line is cleared first, so every false return leaves an empty line.
    line[0] = 0;
    if (!IsTimedSilence(profile.ActiveProfile(0))) return false;
    WCHAR time[64] = {};
    const SYSTEMTIME& end = profile.GetEndSilent();
    // GetTimeFormatW returns 0 on failure. TIME_NOSECONDS leaves the seconds out of the end time.
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &end, nullptr, time, 64) <= 0) return false;
    return SUCCEEDED(CQorStringHelper::Format(line, capacity, u"End time: %s", time));
}

void CGeneralOptionsPage::OpenChooser() {
    CQorPopupMenu& menu = Ruleboard().popupMenu;
    menu.Clear();
    int row = SelectedRowNumber();
    if (row < 0 || row >= kGeneralRowCount) return;
    menu.AddHeader(RowLabel(row));
    if (row == kGeneralProfileRow) {
        int active = profile.ActiveProfile(0);
        // The six profiles are offered in kOfferedProfiles order, each carrying its profile value
        // as userValue. An active one- or two-hour silence is never offered, so no choice is
        // marked for it.
        for (int type : kOfferedProfiles)
            menu.AddTextItem(ProfileText(type), kGeneralChoiceCommand, type == active ? kChosenFlag : 0, type);
    } else {
        bool on = (options & RowBit(row)) != 0;
        // Yes carries 1 and No carries 0; Apply sets or clears the row's bit from that value.
        menu.AddTextItem(u"Yes", kGeneralChoiceCommand, on ? kChosenFlag : 0, 1);
        menu.AddTextItem(u"No", kGeneralChoiceCommand, on ? 0 : kChosenFlag, 0);
    }
    menu.Select(0, TRUE);
    ShowChooser(12);
}

void CGeneralOptionsPage::Apply() {
    int row = SelectedRowNumber();
    QorListItem* choice = ChosenItem();
    // The row is read again from the current selection, so it must still be the one OpenChooser
    // built the menu for.
    if (row < 0 || row >= kGeneralRowCount || !choice) return;
    LONG_PTR v = choice->userValue;
    if (row == kGeneralProfileRow) {
        profile.SetProfile(int(v));
    } else if (v) {
        options |= RowBit(row);
    } else {
        options &= ~RowBit(row);
    }
    // Save runs for a profile choice too, so "GeneralOptions" and the ring-tone step are written
    // again each time.
    Save();
    // The whole window is repainted without erasing, so the row shows its new value.
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CGeneralOptionsPage::Save() {
    QorRegWriteDword(kQorSuiteKey, kGeneralOptionsValue, options);
    CRingCategory category;
    // 8 is row 3's bit, ring-tone handling. When it is on, the system ring is backed up before the
    // category is created; when it is off, the ring is restored before the category is removed.
    if (options & 8) {
        category.BackupSystemRing();
        category.Create();
    } else {
        category.RestoreSystemRing();
        category.Remove();
    }
}

void CGeneralOptionsPage::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"General Options");
}

void CGeneralOptionsPage::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, BackKeys);
}

int CGeneralOptionsPage::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    Ruleboard().pageList.Draw(backBuffer, client, clip);
    return 1;
}

// Nothing is left to save here, because Apply writes each choice as it is made.
void CGeneralOptionsPage::OnLeftSoftKey() { EndModal(1); }
