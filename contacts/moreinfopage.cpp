// CMoreInfoPage: the More Info page: its rows sized to their wrapped text, the header, and the copy
// of a field to the clipboard.
#include "contacts/moreinfopage.h"

#include <hostce/kernel.h>

#include <algorithm>
#include <new>

#include "framework/qordraw.h"
#include "framework/qorskinpainter.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"

namespace {

int IconWidth() { return GetSystemMetrics(SM_CXICON); }
// Example: with a 32-pixel icon the pad is 32 * 3 / 32 = 3 pixels, used above and below each row's
// text.
int Pad() { return IconWidth() * 3 / 32; }

// One row per field that has a label: the label drawn, the word used in the copy message, and
// whether the value starts under the label.
struct Kind {
    int kind;
    const WCHAR* label;    // on the row
    const WCHAR* copied;   // in the message after a copy
    bool valueBelow;       // the value starts one line below the label
};
// Only a lookup table; the order rows appear in comes from the rows array in FillList.
constexpr Kind kKinds[] = {
    {kFieldBirthday, u"Birthday:", u"Birthday", false},
    {kFieldDepartment, u"Department:", u"Department", false},
    {kFieldCategories, u"Category:", u"Category", false},
    {kFieldWebPage, u"Website:", u"Webpage", true},
    {kFieldHomeAddress, u"Home address:", u"Home address", true},
    {kFieldBusinessAddress, u"Business address:", u"Business address", true},
    {kFieldNotes, u"Notes:", u"Notes", true},
};

// Linear search; null for kinds outside the table, such as the job title, which goes in the header
// instead of a row.
const Kind* KindOf(int kind) {
    for (const Kind& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

void DrawMoreInfoRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL, void* userData) {
    // The selected flag is ignored, so selected and unselected rows draw alike.
    if (userData && item && item->data) static_cast<CMoreInfoPage*>(userData)->DrawRow(surface, rect, item);
}

}  // namespace

CMoreInfoPage::CMoreInfoPage() {
    // The base's title font is deleted before the bold 700-weight Tahoma replaces it; with a
    // 32-pixel icon the new font is 13 pixels.
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_titleFont));
    m_titleFont = QorCreateFont(IconWidth() * 13 / 32, 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

CMoreInfoPage::~CMoreInfoPage() { FreeFields(); }

// Frees all eight field strings, the job title too, so a refill or the destructor leaves none
// behind.
void CMoreInfoPage::FreeFields() {
    for (WCHAR** field : {&m_jobTitle, &m_birthday, &m_department, &m_categories, &m_webPage, &m_homeAddress,
                          &m_businessAddress, &m_notes})
        CQorStringHelper::Free(field);
}

// Returns null for the job title and for unknown kinds, which OnListItem then fails to copy.
const WCHAR* CMoreInfoPage::FieldOfKind(int kind) const {
    switch (kind) {
        case kFieldBirthday:
            return m_birthday;
        case kFieldDepartment:
            return m_department;
        case kFieldCategories:
            return m_categories;
        case kFieldWebPage:
            return m_webPage;
        case kFieldHomeAddress:
            return m_homeAddress;
        case kFieldBusinessAddress:
            return m_businessAddress;
        case kFieldNotes:
            return m_notes;
        default:
            return nullptr;
    }
}

int CMoreInfoPage::TextWidth() const {
    // The list spans the header's width; each row's text is inset 2 pixels at both sides.
    RECT title, softKeys, content;
    CQorPage::PageRects(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), title, softKeys, content);
    int s = GetSystemMetrics(SM_CXSMICON);
    // Example: a 240-pixel content width with a 16-pixel small icon gives 240 - 2 - 4 = 234; never
    // below 1.
    return std::max(1, int(content.right - content.left) - 2 * (s / 16) - 4);
}

int CMoreInfoPage::LineHeight() {
    // Measures on the shared back buffer's DC when there is one, else on a screen DC that is
    // released after.
    HDC dc = listWindowBackBuffer && listWindowBackBuffer->dc ? listWindowBackBuffer->dc : GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_titleFont);
    SIZE size{};
    GetTextExtentPoint32W(dc, u"A", 1, &size);
    SelectObject(dc, old);
    if (!listWindowBackBuffer || dc != listWindowBackBuffer->dc) ReleaseDC(nullptr, dc);
    return std::max(1, int(size.cy));
}

// Counted in the font and at the width the rows are drawn in, so every counted line is shown and
// every shown line counted.
int CMoreInfoPage::CountLines(const WCHAR* text) {
    // Null and empty text still take one line so the row keeps a visible height.
    if (!text || !text[0]) return 1;
    int line = LineHeight();
    HDC dc = listWindowBackBuffer && listWindowBackBuffer->dc ? listWindowBackBuffer->dc : GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_titleFont);
    RECT box{0, 0, TextWidth(), line};
    // DT_CALCRECT only grows the box's bottom to the wrapped height, drawing nothing; the flags
    // match DrawRow's value text.
    DrawTextW(dc, text, -1, &box, DT_RIGHT | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    if (!listWindowBackBuffer || dc != listWindowBackBuffer->dc) ReleaseDC(nullptr, dc);
    int height = box.bottom - box.top;
    // Rounds up: a 40-pixel wrapped height in 13-pixel lines gives 4 lines.
    return std::max(1, (height + line - 1) / line);
}

void CMoreInfoPage::SetLastRowLines(int lines) {
    QorListItem* item = listWindowList.GetItem(listWindowList.GetCount() - 1);
    if (!item) return;
    // Set before the row's separator is added, which has the list find its rows' tops again.
    item->height = item->selectedHeight = 2 * Pad() + lines * LineHeight();
}

void CMoreInfoPage::FillList() {
    CQorTouchList& list = listWindowList;
    // The list is set up and cleared on each fill, and old strings freed, so a second fill starts
    // empty; with no ready session it stays empty.
    list.Init(window, window, instance, 0, FALSE);
    list.SetSelectionSkin(162);
    list.SetDrawCallback(DrawMoreInfoRowCallback, this);
    list.SetDeleteCallback(DeleteItemData);
    list.LoadSkins(window, instance);
    list.Clear();
    FreeFields();
    CPoomSession* session = CPoomSession::Instance();
    if (!session || !session->IsInitialised()) return;
    LONG oid = m_contact.contactOid;
    // Fetched for the header only; it never becomes a row.
    m_jobTitle = session->FieldTextByOid(kFieldJobTitle, oid);
    struct Row {
        WCHAR** field;
        int kind;
    };
    const Row rows[] = {{&m_categories, kFieldCategories}, {&m_birthday, kFieldBirthday},
                        {&m_homeAddress, kFieldHomeAddress}, {&m_department, kFieldDepartment},
                        {&m_businessAddress, kFieldBusinessAddress}, {&m_webPage, kFieldWebPage},
                        {&m_notes, kFieldNotes}};
    for (const Row& row : rows) {
        *row.field = session->FieldTextByOid(row.kind, oid);
        // A field the contact lacks gets no row.
        if (!*row.field) continue;
        // The row's data is a heap int32_t holding the kind, which DrawRow and OnListItem read
        // back.
        list.AddCustomItem(new int32_t(row.kind), kListWindowRowCommand, 0, 0);
        // Every kind in rows is in kKinds, so KindOf is not null here; a label above its value
        // adds one line.
        int lines = CountLines(*row.field) + (KindOf(row.kind)->valueBelow ? 1 : 0);
        SetLastRowLines(lines);
        list.AddSeparator();
    }
}

void CMoreInfoPage::DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item) {
    int kind = *static_cast<int32_t*>(item->data);
    const Kind* k = KindOf(kind);
    const WCHAR* value = FieldOfKind(kind);
    // Rows of a kind outside the table draw nothing; a missing value still draws the label.
    if (!k) return;
    int pad = Pad();
    RECT r{rect->left + 2, rect->top + pad, rect->right - 2, rect->bottom - pad};
    QorDrawTextShadow(surface->dc, k->label, r, 0, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
    // Matches the extra line FillList counted for these kinds, so the value fits below the label.
    if (k->valueBelow) r.top += LineHeight();
    if (value)
        QorDrawTextShadow(surface->dc, value, r, DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX, m_titleFont, 0xFFFFFF, 0,
                          TRANSPARENT);
}

void CMoreInfoPage::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    RECT r = m_titleRect;
    r.left += GetSystemMetrics(SM_CXSMICON) / 4;
    // The title is always the fixed text, never the contact's name.
    QorDrawText(back.dc, u"More Info", r, DT_NOPREFIX | DT_VCENTER, m_titleFont, 0x333333, TRANSPARENT);
}

void CMoreInfoPage::DrawSoftKeys(CQorSurface& back, const RECT& client, const RECT& clip) {
    DrawBackKey(back, client, clip);  // and no right caption
}

void CMoreInfoPage::DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) {
    // Example: a header from 20 to 60 splits at 40, company above and job title below, each cut
    // with an ellipsis.
    int middle = top + (bottom - top) / 2;
    RECT upper{left, top, right, middle}, lower{left, middle, right, bottom};
    UINT flags = DT_VCENTER | kQorEndEllipsis;
    if (m_contact.company && m_contact.company[0])
        QorDrawTextShadow(surface.dc, m_contact.company, upper, flags, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
    if (m_jobTitle && m_jobTitle[0])
        QorDrawTextShadow(surface.dc, m_jobTitle, lower, flags, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
}

int CMoreInfoPage::CopyToClipboard(const WCHAR* text, HWND owner) {
    // Null text or a clipboard that will not open returns 0 with the clipboard left untouched.
    if (!text || !OpenClipboard(owner)) return 0;
    // Emptied before allocating, so a failed allocation leaves the clipboard empty rather than
    // holding old data.
    EmptyClipboard();
    size_t length = CQorStringHelper::Length(text);
    // The extra zeroed character is the terminator CF_UNICODETEXT needs, since the loop copies
    // only the text.
    HLOCAL memory = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (length + 1) * sizeof(WCHAR));
    int copied = 0;
    if (memory) {
        WCHAR* chars = static_cast<WCHAR*>(LocalLock(memory));
        for (size_t i = 0; i < length; ++i) chars[i] = text[i];
        LocalUnlock(memory);
        // The clipboard owns the block once it took it; a block it refused is still ours to free.
        if (SetClipboardData(CF_UNICODETEXT, memory))
            copied = 1;
        else
            LocalFree(memory);
    }
    CloseClipboard();
    return copied;
}

void CMoreInfoPage::OnListItem(int, QorListItem* item) {
    // Rows without data, such as separators, are ignored.
    if (!item || !item->data) return;
    int kind = *static_cast<int32_t*>(item->data);
    const Kind* k = KindOf(kind);
    if (!k) return;
    // The message says "copied" only after a copy that took place.
    if (!CopyToClipboard(FieldOfKind(kind), window)) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    // Example: "Business address text copied to the clipboard" is 46 characters, well within the
    // 128-character buffer.
    WCHAR message[128] = {};
    CQorStringHelper::Copy(message, 128, k->copied);
    CQorStringHelper::Append(message, 128, u" text copied to the clipboard");
    CQuestionBox box;
    box.SetSkin(listWindowBackBuffer ? listWindowBackBuffer : m_backBuffer, m_skinPainter, TRUE, TRUE);
    box.Ask(message, window, instance, 0);
}
