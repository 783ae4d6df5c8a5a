// CCategoryPicker: "Select Category", the categories the phone's contacts use, one row each,
// sorted; a row chosen or "Ok" hands its name back whole.
#pragma once

#include "pimdata/poomsession.h"
#include "ruleboard/optionspage.h"

// Characters of the folder's category text and of a picked name, terminator included: a name is
// never cut, since a cut name is another category.
inline constexpr int kCategoryTextChars = 256;

// Reads the contacts folder's category list (names separated by commas) into buffer, cut to 255
// characters. 1, also when the folder has none or the read failed (buffer then as it was); E_FAIL
// without the process heap.
int ReadFolderCategories(CPoomSession* session, WCHAR* buffer);

class CCategoryPicker : public COptionsPage {
public:
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    // The rows from the folder's category list: split at commas, trimmed, blanks left out, sorted.
    void Fill();
    // Ends with 1 and the selected row's name in result, or with 2 without one.
    void Accept();
    // The rows' order: their texts by code units, an empty text first.
    static int CompareItems(const void* slotA, const void* slotB);

    WCHAR result[kCategoryTextChars] = {};
};
