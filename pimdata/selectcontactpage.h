// CSelectContactPage: the suite's contact picker, a full-screen page titled "Select Contact" that
// lists every contact by name, last name first, and gives back the OID of the one chosen. Reading
// the contacts is slow, so the list is one touch list per program that outlives the page: the next
// opening takes it again as long as the number of contacts has not changed.
#pragma once

#include <hostce/win.h>

#include "framework/qorpage.h"
#include "framework/qorptrarray.h"
#include "framework/qortouchlist.h"

// The command every row of the list posts when chosen.
inline constexpr int kSelectContactCommand = 5000;

// The program's list of contacts: one text row per contact, the OID as the row's user value.
extern CQorTouchList& sharedContactList;
// While set, a page that goes keeps the list for the next opening.
extern int32_t keepSharedContactList;
// The number of contacts at the last fill; 0 means the list must be built.
extern int32_t sharedContactCount;
// The tick count of the last fill.
extern DWORD sharedContactFillTick;
// The Select Contact pages that exist now (one shows the list while it is above 0), so nothing
// drops the list under an open page.
extern int32_t sharedContactPagesOpen;

// The OID an element of an exclusion list stands for.
typedef LONG (*QorExcludedOid)(const void* element);

class CSelectContactPage : public CQorPage {
public:
    // The contacts not to offer: the elements of the list (not owned; may be null), each read by
    // oidOf; without oidOf each element is a ContactRecord.
    explicit CSelectContactPage(const CQorPtrArray* excludeList = nullptr, QorExcludedOid oidOf = nullptr);
    ~CSelectContactPage() override;

    // The list's glyph strip and selection skin, each through the program's theme remap: the
    // contacts program's (176 and 178) until a program sets its own.
    static void SetListPictures(UINT glyphStrip, UINT selectionSkin);

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) override;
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

    // Builds the list again from the contacts database.
    void Fill();
    // 1 when the exclusion list holds the OID.
    int IsExcluded(LONG oid) const;
    // Selects the contact the letter (upper case) leads to: the first row whose upper-cased first
    // character is the letter, else the last row that sorts before it. Typed again while the
    // selected row and the next both start with it, the letter steps to the next row.
    void JumpToLetter(WCHAR letter);
    void StoreSelection();

    // The chosen contact's OID; -1 until a choice is stored.
    LONG m_resultOid = -1;

private:
    const CQorPtrArray* m_excludeList;
    QorExcludedOid m_oidOf;
};
