// Call Details: the call's values, its rows, its header lines and its menu.
#include "contacts/calldetailswnd.h"

#include <new>

#include "contacts/contactcard.h"
#include "contacts/historyitem.h"
#include "contacts/listwindowactions.h"
#include "framework/qorstringhelper.h"
#include "pimdata/calldetailsrows.h"
#include "pimdata/calltexts.h"
#include "pimdata/poomsession.h"

namespace {

using Strings = CQorStringHelper;

constexpr int kRowCommand = 5000;  // the rows only inform: nothing acts on it

// Gives the window its own heap copy, freed in the destructor or by the next SetCall; a null text
// stays null rather than becoming an empty string.
WCHAR* CopyOrNull(const WCHAR* text) { return text ? Strings::Duplicate(text) : nullptr; }

}  // namespace

CCallDetailsWnd::CCallDetailsWnd(int allowDetails, CContactCard* card) : m_allowDetails(allowDetails), m_card(card) {}

CCallDetailsWnd::~CCallDetailsWnd() {
    Strings::Free(&m_name);
    Strings::Free(&m_number);
    Strings::Free(&m_nameType);
}

// Frees the previous call's texts first, so calling this again does not leak. The flags are
// cleared before the null check, so a null item leaves no stale flags behind.
void CCallDetailsWnd::SetCall(const CCallHistoryItem* item) {
    Strings::Free(&m_name);
    Strings::Free(&m_number);
    Strings::Free(&m_nameType);
    m_roaming = m_missed = m_connected = m_ended = m_incoming = m_unknownNumber = 0;
    if (!item) return;
    m_name = CopyOrNull(item->Name());
    // "# unavailable" stands in the list for a call that came without a number: it has none to call.
    if (item->m_hasNumber) m_number = CopyOrNull(item->Number());
    // An empty kind of number is stored as null. FillList then leaves out the number-type row.
    if (!Strings::IsEmpty(item->m_nameType)) m_nameType = Strings::Duplicate(item->m_nameType);
    m_roaming = item->m_roaming;
    m_missed = item->m_missed;
    m_connected = item->m_connected;
    m_ended = item->m_ended;
    m_incoming = item->m_incoming;
    // The item's addable flag decides whether ShowMenu offers "Add to contacts" and whether that
    // command runs.
    m_unknownNumber = item->m_addable;
    m_startTime = item->m_start;
    m_endTime = item->m_end;
}

void CCallDetailsWnd::FillList() {
    CQorTouchList& list = listWindowList;
    // The list is set up and cleared on every fill, so filling again rebuilds the rows instead of
    // adding to them.
    list.Init(window, window, instance, 0, FALSE);
    list.SetDrawCallback(DrawCallDetailsRowCallback, this);
    list.SetDeleteCallback(DeleteItemData);
    list.SetSelectionSkin(0);
    list.SetGlyphStrip(0);
    list.Clear();
    // The contact is found by the call's number; the name of a call may be anyone's ("Unknown").
    if (m_contactIndex == -1 && !Strings::IsEmpty(m_number)) {
        CPoomSession* session = CPoomSession::Instance();
        int found = session && session->IsInitialised() ? session->FindByNumber(m_number) : -1;
        if (found > 0) {
            m_contactIndex = found;
            LoadContactPicture();
        }
    }
    // The length from the two UTC times, so a change of daylight time between them does not count.
    m_duration = CallSeconds(m_startTime, m_endTime);
    // Each row's item data is a heap int that holds its row number; DrawRow reads it back, and the
    // list's delete callback, DeleteItemData, gets it when the list lets go of the item.
    for (int row = CallDetailsRowType; row <= CallDetailsRowRoaming; row++) {
        // Without a kind of number the list holds four rows instead of five.
        if (row == CallDetailsRowNumberType && Strings::IsEmpty(m_nameType)) continue;
        int* data = static_cast<int*>(::operator new(sizeof(int), std::nothrow));
        // A failed allocation drops only that row, not the whole list.
        if (!data) continue;
        *data = row;
        // When the list refuses the item it never takes the int, so the int is released here. The
        // separator follows only a row that was added.
        if (FAILED(list.AddCustomItem(data, kRowCommand, 0, 0))) {
            ::operator delete(data);
            continue;
        }
        list.AddSeparator();
    }
    // Row height is five sevenths of the icon width, so 32-pixel icons give 160/7, which is 22
    // pixels after the integer division.
    int height = GetSystemMetrics(SM_CXICON) * 5 / 7;
    list.SetItemHeights(height, height);
    list.Select(0, TRUE);
}

const WCHAR* CCallDetailsWnd::RowLabel(int row) {
    switch (row) {
        case CallDetailsRowType:
            return u"Type:";
        case CallDetailsRowNumberType:
            return u"Veduv:";
        case CallDetailsRowDuration:
            return u"Duration:";
        case CallDetailsRowStatus:
            return u"Call status:";
        case CallDetailsRowRoaming:
            return u"In-call roaming:";
        default:
            return u"";
    }
}

// value must hold at least 64 characters. The duration row formats straight into value and returns
// early, so the final Copy does not overwrite it with an empty string.
void CCallDetailsWnd::RowValue(int row, WCHAR* value) const {
    const WCHAR* text = u"";
    switch (row) {
        case CallDetailsRowType:
            text = CallTypeText(m_missed, m_incoming);
            break;
        case CallDetailsRowNumberType:
            text = CallNumberTypeName(m_nameType);
            break;
        case CallDetailsRowDuration:
            FormatCallDuration(m_duration, value, 64);
            return;
        case CallDetailsRowStatus:
            text = CallStatusText(m_missed, m_connected, m_ended);
            break;
        case CallDetailsRowRoaming:
            text = m_roaming ? u"Yes" : u"No";
            break;
        default:
            break;
    }
    Strings::Copy(value, 64, text);
}

void CCallDetailsWnd::StartText(WCHAR* text) const { FormatCallStart(m_startTime, text, 64); }

// Static entry point for the list. userData is the window that FillList registered, and rows
// without data are skipped.
void CCallDetailsWnd::DrawCallDetailsRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL,
                                                 void* userData) {
    if (userData && item && item->data) static_cast<CCallDetailsWnd*>(userData)->DrawRow(surface, rect, item);
}

void CCallDetailsWnd::DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item) {
    if (!surface || !rect) return;
    // Row numbers come from the ints that FillList stored as item data.
    int row = *static_cast<int*>(item->data);
    WCHAR value[64] = {};
    RowValue(row, value);
    DrawCallDetailsRow(surface->dc, *rect, RowLabel(row), value, m_titleFont);
}

void CCallDetailsWnd::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    DrawListWindowTitle(*this, back, u"Call Details");
}

void CCallDetailsWnd::DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) {
    WCHAR start[64];
    StartText(start);
    // The header is drawn from the number and the formatted start only; the name is not passed.
    DrawCallDetailsHeader(surface.dc, RECT{left, top, right, bottom}, m_number, start, m_titleFont);
}

void CCallDetailsWnd::ShowMenu() {
    if (!listWindowMenu) return;
    CQorPopupMenu& menu = *listWindowMenu;
    menu.Clear();
    // Only a call whose number is not in contacts gets this entry.
    if (m_unknownNumber)
        menu.AddTextItem(u"Add to contacts", kListWindowMenuCommand, 0, kListWindowAddContactAction);
    // The entry is greyed when there is no number, as for a call listed as unavailable, since
    // SetCall stored no number for it.
    menu.AddTextItem(u"Call", kListWindowMenuCommand, Strings::IsEmpty(m_number) ? QorListItem::Disabled : 0,
                     kListWindowCallAction);
    menu.AddSeparator();
    menu.AddTextItem(u"Contact details", kListWindowMenuCommand,
                     CanOpenCard(m_allowDetails, m_card, m_contact.contactOid) ? 0 : QorListItem::Disabled,
                     kListWindowDetailsAction);
    ShowListWindowMenu(*this);
}

void CCallDetailsWnd::OnMenuCommand(int, QorListItem* item) {
    if (!item) return;
    switch (item->userValue) {
        case kListWindowAddContactAction: {
            CPoomSession* session = CPoomSession::Instance();
            // The conditions are checked again when the command runs, not only when the menu was
            // built, so the new-contact form never opens without a number.
            if (!m_unknownNumber || !session || Strings::IsEmpty(m_number)) return;
            HWND parent = GetParent(window);
            // Hides this window and its parent while the new-contact form is up, then shows them
            // again in reverse order, parent first.
            ShowWindow(window, SW_HIDE);
            if (parent) ShowWindow(parent, SW_HIDE);
            session->NewContact(window, m_number);
            if (parent) ShowWindow(parent, SW_SHOW);
            ShowWindow(window, SW_SHOW);
            // Closes with 2 after the form returns, whatever the user did there.
            Close(2);
            return;
        }
        case kListWindowCallAction:
        case kListWindowDetailsAction:
            // Calling back and opening the card both go to the shared list-window action, given
            // the number and the contact's OID.
            RunListWindowAction(*this, item->userValue, m_number, m_allowDetails, m_card, m_contact.contactOid);
            return;
        default:
            return;
    }
}
