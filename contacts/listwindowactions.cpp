// The list windows' shared menu actions and the card they open.
#include "contacts/listwindowactions.h"

#include "contacts/contactcard.h"
#include "framework/qordraw.h"
#include "pimdata/contactlistwnd.h"
#include "pimdata/phoneactions.h"
#include "pimdata/poomsession.h"

void ShowListWindowMenu(CQorPage& page) {
    // Without a shared menu the call does nothing, so callers may call it before the menu exists.
    if (!listWindowMenu) return;
    CQorPopupMenu& menu = *listWindowMenu;
    menu.Select(0, TRUE);
    // Example: on a 240 by 320 screen with a 26-pixel soft-key band, Show gets 60, 0, 180 and 294.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    int bar = page.m_softKeyRect.bottom - page.m_softKeyRect.top;
    menu.Show(page.window, page.instance, CQorTouchList::WrapAround | CQorTouchList::ShowSelection, w / 4, 0, w * 3 / 4,
              h - bar, CQorPopupMenu::KeepBottom);
}

void DrawListWindowTitle(CQorPage& page, CQorSurface& back, const WCHAR* title) {
    RECT r = page.m_titleRect;
    r.left += GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawText(back.dc, title, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE, page.m_titleFont, 0x333333, TRANSPARENT);
}

bool CanOpenCard(int allowDetails, const CContactCard* card, LONG contactOid) {
    // All three conditions must hold; a null card or an oid that IsContactOid rejects blocks the
    // details item even when details are allowed.
    return allowDetails && card && IsContactOid(contactOid);
}

bool PrepareCard(int allowDetails, CContactCard* card, LONG contactOid, CQorPage& opener) {
    if (!CanOpenCard(allowDetails, card, contactOid)) return false;
    CPoomSession* session = CPoomSession::Instance();
    // A missing or uninitialised session gives -1, which the next check refuses along with any
    // index below 1.
    int index = session && session->IsInitialised() ? session->IndexOfOid(contactOid) : -1;
    if (index < 1) return false;
    card->SetContact(index);
    // The card is reused across windows, so its skin is set again each time: the shared list back
    // buffer is preferred over the opener's, and only a SetSkin result of 1 counts as ready.
    card->m_allowConversation = 0;
    return card->SetSkin(listWindowBackBuffer ? listWindowBackBuffer : opener.m_backBuffer, opener.m_skinPainter, TRUE,
                        TRUE) == 1;
}

bool RunListWindowAction(CContactListWnd& window, LONG_PTR action, const WCHAR* number, int allowDetails,
                         CContactCard* card, LONG contactOid) {
    // A null or empty number both count as no number.
    bool hasNumber = number && number[0];
    switch (action) {
        case kListWindowCallAction: {
            PhoneActionNotice notice = NoticeOver(window);
            if (listWindowBackBuffer) notice.backBuffer = listWindowBackBuffer;
            // The window closes with 2 only when PlaceCall reports the call started; a refused or
            // failed call leaves it open but still counts as handled.
            if (hasNumber && PlaceCall(number, &notice) == PhoneActionStarted) window.Close(2);
            return true;
        }
        case kListWindowSmsReplyAction:
            if (hasNumber && StartSms(number, nullptr) == PhoneActionStarted) window.Close(2);
            return true;
        case kListWindowDetailsAction:
            // A card that could not be prepared leaves the window open; a nested run ending with 1
            // also keeps it.
            if (PrepareCard(allowDetails, card, contactOid, window) && window.RunNested(*card, TRUE) != 1)
                window.Close(2);
            return true;
        default:
            // kListWindowAddContactAction also lands here, as does any value other than the three
            // handled.
            return false;
    }
}
