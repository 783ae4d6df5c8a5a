// CContactCard: the contact card page.
#include "contacts/contactcard.h"

CContactCard::CContactCard() = default;
CContactCard::~CContactCard() = default;

void CContactCard::LoadResources(HWND, HINSTANCE, CQorSurface* backBuffer, CQorPopupMenu* popupMenu) {
    m_sharedBackBuffer = backBuffer;
    m_popupMenu = popupMenu;
}

void CContactCard::ReloadResources() {}

void CContactCard::SetContact(int index) { m_contactIndex = index; }
