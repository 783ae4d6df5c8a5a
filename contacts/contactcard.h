// CContactCard: the full-screen page of one contact: its picture in a frame with a reflection, its
// name in the title bar and a row for each number, the SMS row, each e-mail address and More Info.
// One card lives in the main window and runs again, modally, for every contact opened from a pane
// or a list window.
#pragma once

#include <hostce/win.h>

#include "framework/qorpage.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorsurface.h"

class CContactCard : public CQorPage {
public:
    CContactCard();
    ~CContactCard() override;

    // Takes the main window's back buffer and popup menu (not owned) and loads the card's pictures.
    void LoadResources(HWND window, HINSTANCE instance, CQorSurface* backBuffer, CQorPopupMenu* popupMenu);
    // Loads the pictures of the colour scheme again, after the scheme changed.
    void ReloadResources();
    // The contact the next run shows: its 1-based position in the contacts folder.
    void SetContact(int index);

    CQorSurface* m_sharedBackBuffer = nullptr;
    CQorPopupMenu* m_popupMenu = nullptr;
    // 1: the menu offers the conversation history; set to 1 again by every close.
    int m_allowConversation = 1;
    int m_contactIndex = 0;
};
