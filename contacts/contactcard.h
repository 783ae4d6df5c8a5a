// CContactCard: the full-screen page of one contact: its picture in a frame with a reflection, its
// name in the title bar and a row for each number, the SMS row, each e-mail address and More Info.
// One card lives in the main window and runs again, modally, for every contact opened from a pane
// or a list window.
#pragma once

#include <hostce/win.h>

#include "framework/qornineslice.h"
#include "framework/qorpage.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorsurface.h"
#include "framework/qortouchlist.h"
#include "pimdata/contactrecord.h"

// The row kinds beside the field codes: More Info has none of its own.
inline constexpr int kCardMoreInfoRow = 27;
// The commands the rows post: a number, SMS or e-mail row, and More Info.
inline constexpr int kCardActionCommand = 5000;
inline constexpr int kCardMoreInfoCommand = 5001;
// The menu's commands.
inline constexpr int kCardPictureCommand = 32771;
inline constexpr int kCardCameraCommand = 32773;
inline constexpr int kCardRingtoneCommand = 32775;
inline constexpr int kCardConversationCommand = 32777;
inline constexpr int kCardHelpCommand = 32779;
inline constexpr int kCardEditCommand = 32780;

class CContactCard : public CQorPage {
public:
    // Runs the conversation history of the card's contact over the card, modally; its end code, 2
    // when a call or a reply was started from it (the card then ends with 2 as well).
    typedef INT_PTR (*ConversationWindow)(CQorPage& card, const ContactRecord& contact);

    CContactCard();
    ~CContactCard() override;

    // Takes the main window's back buffer and popup menu (not owned) and loads the card's pictures.
    void LoadResources(HWND window, HINSTANCE instance, CQorSurface* backBuffer, CQorPopupMenu* popupMenu);
    // Loads the pictures of the colour scheme again, after the scheme changed.
    void ReloadResources();
    // The contact the next run shows: its 1-based position in the contacts folder. 1.
    int SetContact(int index);

    // Reads the contact (at the position when the card opens, by its OID afterwards) and composes
    // its picture; 0 without a session or a contact.
    int LoadContact();
    void FillList();
    void DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected);
    void DrawPicture(CQorSurface& surface, const RECT& clip);
    void RunAction();
    void ShowMenu();
    void EditContact();
    void PickPicture();
    void TakePicture();
    void ShowRingtonePage();
    void ShowMoreInfo();
    void ShowConversation();
    void ShowHelp();
    void Close(INT_PTR result);
    // The row's value: the contact's field the row kind shows; null for none.
    const WCHAR* RowValue(int kind) const;
    // The contact's position in the folder now, or -1 when it is gone.
    int CurrentIndex() const;
    // The window the menu's conversation entry runs, set by the card's owner; none opens without.
    void SetConversationWindow(ConversationWindow run) { m_conversationWindow = run; }

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    CQorSurface* m_sharedBackBuffer = nullptr;
    CQorPopupMenu* m_popupMenu = nullptr;
    CQorSurface m_picture;
    CQorNineSlice m_rowSkin;
    CQorNineSlice m_selectedRowSkin;
    CQorNineSlice m_pictureMask;
    CQorNineSlice m_pictureFrame;
    CQorSurface m_backArrow;
    CQorSurface m_reflection;
    CQorSurface m_defaultPicture;
    CQorTouchList m_list;
    HFONT m_valueFont = nullptr;
    RECT m_pictureRect{};
    RECT m_backKeyRect{};
    RECT m_menuKeyRect{};
    // 1: the menu offers the conversation history; set to 1 again by every close.
    int m_allowConversation = 1;
    ContactRecord m_contact;
    int m_contactIndex = 0;

private:
    ConversationWindow m_conversationWindow = nullptr;

    int MenuBusy();
    // Hides the card and its opener while the phone's own screen runs, and shows them again.
    void HideWithParent(BOOL hide);
    // The action was started: the card closes with 2 after a short wait.
    void ActionDone();
};
