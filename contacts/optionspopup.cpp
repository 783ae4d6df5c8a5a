// The Options page: its rows, their values, the choice menu, the scheme preview and Ok.
#include "contacts/optionspopup.h"

#include <new>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/qortransition.h"
#include "framework/questionbox.h"

namespace {

// Resource ids for the lists' skins. The glyph strip and the menu's selection go through
// RemapThemeResource, so they follow the colour scheme; the list's selection and the menu's frame
// are passed unchanged.
constexpr UINT kGlyphStrip = 176, kListSelection = 162, kMenuSelection = 178, kMenuFrame = 175;
constexpr COLORREF kBlack = 0x000000, kTitleColor = 0x333333, kDimValue = 0xA7A7A7;
// The length handed to QorCrossFadeScreen for the page's first paint.
constexpr double kFirstPaintFade = 900;

// Indexed by OptionKind, so the order must match the enum's values; OptionLabel guards the index.
const WCHAR* const kLabels[kOptionKindCount] = {u"Show slider bar:",
                                                u"Sort contact list by:",
                                                u"Show SMS history:",
                                                u"Show call history:",
                                                u"Color scheme:",
                                                u"Show history:",
                                                u"Replace default contacts app:",
                                                u"Set today screen menu:",
                                                u"Always show name:"};

// The values each row shows, by value.
const WCHAR* const kSortTexts[] = {u"First name", u"Last name", u"Email", u"Company name"};
const WCHAR* const kSmsTexts[] = {u"All", u"Incoming", u"Outgoing", u"Off"};
const WCHAR* const kCallTexts[] = {u"All", u"Incoming", u"Outgoing", u"Missed", u"Off"};
const WCHAR* const kSchemeTexts[] = {u"Green", u"Blue", u"Orange", u"Pink", u"Purple", u"Red"};
const WCHAR* const kRangeTexts[] = {u"All", u"Last month", u"Last 100", u"Last 200"};

// The choice menu's items, in the menu's order.
struct Choice {
    const WCHAR* text;
    int value;
};
const Choice kSortChoices[] = {{u"First name", 0}, {u"Last name", 1}, {u"Email", 2}, {u"Company Name", 3}};
const Choice kSmsChoices[] = {{u"All", 0}, {u"Incoming", 1}, {u"Outgoing", 2}, {u"Off", 3}};
const Choice kCallChoices[] = {{u"All", 0}, {u"Incoming", 1}, {u"Outgoing", 2}, {u"Missed", 3}, {u"Off", 4}};
// The menu lists Blue before Green, but each item keeps its scheme value, and that value still
// indexes kSchemeTexts. Picking the first item stores 1, and the row shows "Blue".
const Choice kSchemeChoices[] = {{u"Blue", 1}, {u"Green", 0},  {u"Orange", 2},
                                 {u"Pink", 3}, {u"Purple", 4}, {u"Red", 5}};
const Choice kRangeChoices[] = {{u"All", 0}, {u"Last month", 1}, {u"Last 100", 2}, {u"Last 200", 3}};
// On comes first only in the menu's order; the stored value is 1 or 0.
const Choice kSwitchChoices[] = {{u"On", 1}, {u"Off", 0}};

template <size_t N>
const WCHAR* Pick(const WCHAR* const (&texts)[N], int value) {
    // Negative or too large values give null instead of reading outside the table. kCallTexts has
    // 5 entries, so a value of 5 gives null and the row draws its label only.
    return value >= 0 && size_t(value) < N ? texts[value] : nullptr;
}

}  // namespace

// item->data is the int32_t kind that BuildList allocated for the row; page is the COptionsPopup
// registered with SetDrawCallback.
void DrawOptionRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected, void* page) {
    if (!surface || !rect || !item || !item->data || !page) return;
    static_cast<COptionsPopup*>(page)->DrawOptionRow(*surface, *rect, *static_cast<int32_t*>(item->data), selected);
}

COptionsPopup::COptionsPopup() {
    // The value font is 3/7 of the icon width high: with a 32-pixel icon, 96 / 7 gives 13.
    m_valueFont = QorCreateFont(GetSystemMetrics(SM_CXICON) * 3 / 7, 400, TRUE, u"Tahoma", 0, 0, FALSE);
}

COptionsPopup::~COptionsPopup() {
    // The menu is closed before both lists are cleared and the value font is released.
    m_menu.Close();
    m_menu.Clear();
    m_list.Clear();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_valueFont));
}

void COptionsPopup::OptionLabel(int kind, WCHAR (&buffer)[64]) {
    // An out-of-range kind copies an empty text, so callers always get a terminated label.
    CQorStringHelper::Copy(buffer, 64, kind >= 0 && kind < kOptionKindCount ? kLabels[kind] : u"");
}

const WCHAR* COptionsPopup::OptionValueText(int kind, int value) {
    switch (kind) {
        case kOptionSort:
            return Pick(kSortTexts, value);
        case kOptionSmsHistory:
            return Pick(kSmsTexts, value);
        case kOptionCallHistory:
            return Pick(kCallTexts, value);
        case kOptionScheme:
            return Pick(kSchemeTexts, value);
        case kOptionHistoryRange:
            return Pick(kRangeTexts, value);
        case kOptionSlider:
        case kOptionReplaceContacts:
        case kOptionTodayMenu:
        case kOptionAlwaysShowName:
            // Switch rows show On for any non-zero value, which matches how ShowChoices marks the
            // current switch item.
            return value ? u"On" : u"Off";
        default:
            return nullptr;
    }
}

// Most fields live in m_options. The scheme and the two registrations are the page's own m_scheme,
// m_replace and m_today, which OnCreate reads from the current theme and registrations.
int32_t* COptionsPopup::OptionField(int kind) {
    switch (kind) {
        case kOptionSlider:
            return &m_options.showSlider;
        case kOptionSort:
            return &m_options.sortBy;
        case kOptionSmsHistory:
            return &m_options.smsHistory;
        case kOptionCallHistory:
            return &m_options.callHistory;
        case kOptionScheme:
            return &m_scheme;
        case kOptionHistoryRange:
            return &m_options.historyRange;
        case kOptionReplaceContacts:
            return &m_replace;
        case kOptionTodayMenu:
            return &m_today;
        case kOptionAlwaysShowName:
            return &m_options.alwaysShowName;
        default:
            return nullptr;
    }
}

// ---- Creation and layout ---------------------------------------------------------------------

void COptionsPopup::StyleLists() {
    // ThemeColor and RemapThemeResource follow the current theme index, and ApplyChoice relies on
    // that to restyle the lists for a previewed scheme.
    m_list.SetTextColors(kWhite, kWhite, ThemeColor());
    m_list.SetGlyphStrip(RemapThemeResource(kGlyphStrip));
    m_list.SetSelectionSkin(kListSelection);
    m_list.LoadSkins(window, instance);
    m_menu.SetTextColors(kWhite, kWhite, ThemeColor());
    m_menu.SetGlyphStrip(RemapThemeResource(kGlyphStrip));
    m_menu.SetSelectionSkin(RemapThemeResource(kMenuSelection));
    m_menu.SetFrameSkin(kMenuFrame);
    m_menu.LoadSkins(window, instance);
}

LRESULT COptionsPopup::OnCreate(HWND, WPARAM, LPARAM) {
    m_list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    // The draw callback gets this page back as its last argument and casts it to COptionsPopup.
    m_list.SetDrawCallback(&DrawOptionRowCallback, this);
    m_list.SetDeleteCallback(DeleteItemData);
    StyleLists();
    // These three rows open showing the scheme and registration states in effect now.
    m_scheme = QorThemeIndex();
    m_replace = m_registration.ShellHandlerRegistered();
    m_today = m_registration.TodayItemRegistered();
    BuildList();
    // Makes the next DrawContent that runs inside OnDraw cross-fade the screen in.
    m_firstPaintPending = 1;
    return Handled();
}

void COptionsPopup::BuildList() {
    m_list.Clear();
    // Rows are 3/4 of the icon width high, for example 24 pixels for a 32-pixel icon.
    int rowHeight = GetSystemMetrics(SM_CXICON) * 3 / 4;
    auto row = [&](int kind) {
        // Each row holds a heap int32_t with its kind, which SelectedKind and the draw callback
        // read. If the allocation or AddCustomItem fails, the row is left out and the int is
        // freed.
        auto* data = new (std::nothrow) int32_t(kind);
        if (!data || FAILED(m_list.AddCustomItem(data, kOptionRowCommand, 0, 0))) {
            delete data;
            return;
        }
        // The row just added is the last item, so its heights are set there, and the same height
        // is used whether or not it is selected.
        QorListItem* item = m_list.GetItem(m_list.GetCount() - 1);
        item->height = item->selectedHeight = rowHeight;
    };
    m_list.AddHeader(u"General");
    row(kOptionScheme);
    row(kOptionReplaceContacts);
    row(kOptionTodayMenu);
    m_list.AddHeader(u"Favorites");
    row(kOptionAlwaysShowName);
    m_list.AddHeader(u"Contacts");
    row(kOptionSort);
    m_list.AddHeader(u"History");
    row(kOptionHistoryRange);
    row(kOptionCallHistory);
    row(kOptionSmsHistory);
    m_list.Select(0, TRUE);
}

LRESULT COptionsPopup::OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(window, wParam, lParam);
    RECT client{};
    GetClientRect(window, &client);
    // Only a client area the size of the screen lays the list out; any other size returns 1 before
    // the list is touched.
    if (client.right - client.left != GetSystemMetrics(SM_CXSCREEN) ||
        client.bottom - client.top != GetSystemMetrics(SM_CYSCREEN))
        return 1;
    const RECT& c = m_contentRect;
    m_list.SetRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    return -1;
}

// ---- Input -------------------------------------------------------------------------------------

LRESULT COptionsPopup::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    return m_list.OnKeyDown(UINT(wParam), int(lParam));
}

LRESULT COptionsPopup::OnLButtonDown(HWND, POINT point) {
    // While the choice menu is up, pen input is consumed here and never reaches the list.
    if (m_menu.IsBusy(TRUE)) return 1;
    return m_list.OnLButtonDown(point) ? 1 : 0;
}

LRESULT COptionsPopup::OnMouseMove(HWND, POINT point) {
    if (m_menu.IsBusy(TRUE)) return 1;
    return m_list.OnMouseMove(point) ? 1 : 0;
}

LRESULT COptionsPopup::OnLButtonUp(HWND window, POINT point) {
    // The tap that closed the choice menu does not act on the page beneath.
    if (m_menu.IsBusy(TRUE)) return 1;
    if (m_list.OnLButtonUp(point)) return 1;
    return CQorPage::OnLButtonUp(window, point);
}

LRESULT COptionsPopup::OnTimer(HWND, WPARAM timerId, LPARAM) { return m_list.OnTimer(timerId); }

// kOptionRowCommand comes from a row, kOptionChoiceCommand from each menu item, and IDOK is turned
// into a Return key for the list. Any other command returns -1.
LRESULT COptionsPopup::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case kOptionRowCommand:
            ShowChoices();
            return 1;
        case kOptionChoiceCommand:
            ApplyChoice();
            return 1;
        case IDOK:
            m_list.OnKeyDown(VK_RETURN, 0);
            return 1;
        default:
            return -1;
    }
}

int COptionsPopup::SelectedKind() {
    // m_selected may be out of range or point at a header; only an owner-drawn item with data
    // yields a kind.
    int index = m_list.m_selected;
    QorListItem* item = index >= 0 && index < m_list.GetCount() ? m_list.GetItem(index) : nullptr;
    if (!item || item->kind != QorListItem::OwnerDrawn || !item->data) return -1;
    return *static_cast<int32_t*>(item->data);
}

void COptionsPopup::ShowChoices() {
    int kind = SelectedKind();
    // A header or missing selection gives kind -1, for which OptionField returns null and no menu
    // opens.
    int32_t* field = OptionField(kind);
    if (!field) return;
    const Choice* choices = nullptr;
    size_t count = 0;
    // Takes the element count from the array's type, so each table must be passed as the array
    // itself, not as a pointer.
    auto use = [&](const auto& table) {
        choices = table;
        count = sizeof(table) / sizeof(table[0]);
    };
    switch (kind) {
        case kOptionSort:
            use(kSortChoices);
            break;
        case kOptionSmsHistory:
            use(kSmsChoices);
            break;
        case kOptionCallHistory:
            use(kCallChoices);
            break;
        case kOptionScheme:
            use(kSchemeChoices);
            break;
        case kOptionHistoryRange:
            use(kRangeChoices);
            break;
        default:
            // Every kind without its own table (slider, replace, today menu, always show name)
            // gets On/Off.
            use(kSwitchChoices);
            break;
    }
    m_menu.Clear();
    WCHAR label[64];
    OptionLabel(kind, label);
    m_menu.AddHeader(label);
    for (size_t i = 0; i < count; ++i) {
        // A switch is on for any value but 0; other fields mark only their exact value.
        bool current =
            choices == kSwitchChoices ? (*field != 0) == (choices[i].value != 0) : *field == choices[i].value;
        // The item matching the field gets the QorListItem::Unchecked flag, and each item carries
        // its value as userValue for ApplyChoice. For example, an m_replace of 2 matches the On
        // item, whose value is 1.
        m_menu.AddTextItem(choices[i].text, kOptionChoiceCommand, current ? QorListItem::Unchecked : 0,
                           choices[i].value);
    }
    m_menu.Select(0, TRUE);
    RECT client{};
    GetClientRect(window, &client);
    int w = client.right - client.left;
    // The menu opens below the title, using a quarter and three quarters of the client width and
    // the content height. The page is then invalidated so the dimmed list and the hidden Ok are
    // drawn.
    m_menu.Show(window, instance, 12, w / 4, m_titleRect.bottom, 3 * w / 4, m_contentRect.bottom - m_contentRect.top,
                CQorPopupMenu::KeepBottom);
    InvalidateRect(window, nullptr, FALSE);
}

void COptionsPopup::ApplyChoice() {
    // The row comes from the list's current selection, and the value from the selected menu item's
    // userValue.
    int32_t* field = OptionField(SelectedKind());
    int index = m_menu.m_selected;
    QorListItem* item = index >= 0 && index < m_menu.GetCount() ? m_menu.GetItem(index) : nullptr;
    // Only a text item applies, so selecting the menu's header changes nothing.
    if (!field || !item || item->kind != QorListItem::Text) return;
    *field = int32_t(item->userValue);
    if (field == &m_scheme) {
        // The page shows the picked scheme; the rest of the program keeps its own until Ok.
        int previous = QorThemeIndex();
        QorSetThemeIndex(m_scheme);
        StyleLists();
        QorSetThemeIndex(previous);
    }
    InvalidateRect(window, nullptr, FALSE);
}

void COptionsPopup::OnLeftSoftKey() {
    // The shell registration is read before and after, so the notice appears only when that state
    // actually changed.
    int wasRegistered = m_registration.ShellHandlerRegistered();
    if (m_replace)
        m_registration.RegisterShell();
    else
        m_registration.UnregisterShell();
    if (m_today)
        m_registration.RegisterToday();
    else
        m_registration.UnregisterToday();
    if (m_registration.ShellHandlerRegistered() != wasRegistered) {
        CQuestionBox notice;
        // The notice shows only if the box's skin could be set. Either way the page ends with 1,
        // while Cancel ends with 2.
        if (notice.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE)) notice.Ask(kSoftResetNotice, window, instance, 0);
    }
    EndModal(1);
}

void COptionsPopup::OnRightSoftKey() { EndModal(2); }

// ---- Drawing -----------------------------------------------------------------------------------

LRESULT COptionsPopup::OnDraw(HDC dc, RECT* clientRect) {
    // m_paintDc is set only for the duration of the base draw, so DrawContent can cross-fade onto
    // a real device context only during a paint from OnDraw.
    m_paintDc = dc;
    LRESULT result = CQorPage::OnDraw(dc, clientRect);
    m_paintDc = nullptr;
    return result;
}

void COptionsPopup::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    RECT r = m_titleRect;
    r.left += GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawText(backBuffer.dc, u"Options", r, DT_VCENTER, m_titleFont, kTitleColor, TRANSPARENT);
}

void COptionsPopup::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT&) {
    RECT left = m_softKeyRect, right = m_softKeyRect;
    // The soft-key bar is split at its midpoint: Ok on the left half, Cancel on the right.
    left.right = right.left = (m_softKeyRect.left + m_softKeyRect.right) / 2;
    // Ok is hidden while the menu is open; Cancel stays.
    if (!m_menu.IsBusy(FALSE))
        QorDrawTextShadow(backBuffer.dc, u"Ok", left, DT_CENTER | DT_VCENTER, m_titleFont, kWhite, kBlack, TRANSPARENT);
    QorDrawTextShadow(backBuffer.dc, u"Cancel", right, DT_CENTER | DT_VCENTER, m_titleFont, kWhite, kBlack,
                      TRANSPARENT);
}

int COptionsPopup::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    m_list.Draw(backBuffer, client, clip);
    if (m_menu.IsBusy(FALSE)) {
        RECT dim = m_contentRect;
        // Dims the content under the open menu.
        backBuffer.Tint(&dim, kBlack, 150);
    }
    // On the first paint after OnCreate, the composed back buffer is faded in on the paint dc and
    // 0 is returned; later paints return 1.
    if (m_firstPaintPending && m_paintDc) {
        m_firstPaintPending = 0;
        QorCrossFadeScreen(m_paintDc, backBuffer, kFirstPaintFade, nullptr, nullptr);
        return 0;
    }
    return 1;
}

void COptionsPopup::DrawOptionRow(CQorSurface& surface, const RECT& rect, int kind, BOOL selected) {
    const CQorSurface& strip = m_list.m_glyphStrip;
    // The strip's height is the side of each square glyph cell. With no strip loaded, g is 0, no
    // glyph is drawn and the value text uses the full width.
    int g = strip.dc ? strip.Height() : 0;
    if (g > 0) {
        int cell = selected ? 2 : 3;
        // A selected row uses cell 2 and any other row cell 3, read from source x cell*g. With g
        // 16, a selected row copies from x 32. The glyph sits at the right edge, centred
        // vertically.
        surface.Blit(rect.right - g, rect.top + (rect.bottom - rect.top - g) / 2, g, g, strip, cell * g, 0, 1, 255);
    }
    WCHAR label[64];
    OptionLabel(kind, label);
    RECT labelRect = rect;
    labelRect.left += GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawTextShadow(surface.dc, label, labelRect, DT_VCENTER, m_titleFont, kWhite, kBlack, TRANSPARENT);
    int32_t* field = OptionField(kind);
    // A field value outside the kind's table gives no value text, so only the label is drawn.
    const WCHAR* value = field ? OptionValueText(kind, *field) : nullptr;
    if (!value) return;
    RECT valueRect = rect;
    // The right-aligned value stops short of the glyph; it is black on a selected row and grey
    // otherwise.
    valueRect.right -= g;
    QorDrawText(surface.dc, value, valueRect, DT_RIGHT | DT_VCENTER, m_valueFont, selected ? kBlack : kDimValue,
                TRANSPARENT);
}
