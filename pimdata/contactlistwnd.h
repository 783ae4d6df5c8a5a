// CContactListWnd: the base of the pages that show one contact above a list: a header with the
// contact's framed picture and name, the program's shared list below it, and the soft keys "Back"
// and "Menu". Derived pages fill the list, act on a chosen row or menu item and draw more header
// lines; a tap on the picture shows the contact in the phone's own contact view.
#pragma once

#include <hostce/win.h>

#include "framework/qornineslice.h"
#include "framework/qorpage.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorsurface.h"
#include "framework/qortouchlist.h"
#include "pimdata/contactrecord.h"

// The commands the rows of the list and the items of the menu post.
inline constexpr int kListWindowRowCommand = 5001;
inline constexpr int kListWindowMenuCommand = 5002;

// The program's list under the header, its popup menu and its main window's back buffer.
extern CQorTouchList& listWindowList;
extern CQorPopupMenu* listWindowMenu;
extern CQorSurface* listWindowBackBuffer;

// The pictures of a program's list windows: each a low- and a high-resolution id; the back arrow
// goes through the theme remap.
struct ContactListPictures {
    UINT frameMask, frameMaskHigh;
    UINT frameOverlay, frameOverlayHigh;
    UINT headerSkin, headerSkinHigh;
    UINT defaultPicture, defaultPictureHigh;
    UINT backArrow;
};
inline constexpr ContactListPictures kContactsListPictures{142, 308, 143, 144, 275, 276, 158, 159, 155};
inline constexpr ContactListPictures kRinghostListPictures{149, 150, 147, 148, 136, 137, 145, 146, 155};

class CContactListWnd : public CQorPage {
public:
    CContactListWnd();
    ~CContactListWnd() override;

    // The program's pictures; the contacts program's until set. Takes effect at the next load.
    static void SetPictures(const ContactListPictures& pictures);
    // Records the back buffer and the menu and loads the shared pictures not yet loaded.
    static void InitSharedImages(HWND window, HINSTANCE instance, CQorSurface* backBuffer, CQorPopupMenu* menu);
    // Frees the shared pictures, at the program's end or before they are loaded for another screen.
    static void FreeSharedImages();
    // Loads the back arrow again for the current colour scheme.
    static void ReloadHeaderImage(HWND window, HINSTANCE instance);

    // An empty text leaves no display name.
    void SetDisplayName(const WCHAR* text);
    // Reads the contact at m_contactIndex and frames its picture.
    void LoadContactPicture();
    // Shows the contact in the phone's contact view with this window and its parent hidden.
    void OpenContact();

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

    // Empties the menu's list and the shared list and ends the window with the result.
    virtual void Close(INT_PTR result);
    // What derived pages do; nothing in the base.
    virtual void FillList();
    virtual void OnMenuCommand(int index, QorListItem* item);
    virtual void OnListItem(int index, QorListItem* item);
    virtual void ShowMenu();
    virtual void DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom);
    // The row to select once the list was filled again after a nested page: the row selected
    // before it in the base; a window that keeps its rows by what they are chooses its own.
    virtual int RowAfterRefill(int selected);

    // The name the header shows: the display name when set, "Unknown" for a contact with neither
    // a first nor a last name, else the contact's name last name first (composed into buffer, which
    // holds kContactNameChars characters).
    const WCHAR* HeaderName(WCHAR* buffer);

    // 1 while the menu is open or closed less than 1000 ms ago; no menu is never busy.
    static int MenuBusy();

    CQorSurface m_picture;
    HFONT m_nameFont = nullptr;
    WCHAR* m_displayName = nullptr;
    RECT m_pictureRect{};
    RECT m_headerRect{};
    ContactRecord m_contact;
    int32_t m_contactIndex = -1;

    // Runs a page over this window. A list window closing over it empties the shared list, so the
    // list is filled again for this window afterwards, with the selected row kept.
    INT_PTR RunNested(CQorPage& page, BOOL animate);

protected:
    // "Back" with the back arrow in the soft-key bar's left half, when the clip reaches it.
    void DrawBackKey(CQorSurface& backBuffer, const RECT& client, const RECT& clip);
    // Fills the shared list for this window again and selects the row, or the last one.
    void RefillList(int selected);
};
