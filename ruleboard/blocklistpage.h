// CBlockListPage: "Veduv Block List", the callers the phone server rejects, one row per entry of
// the block list's file, with "+ New" (a number typed on the Add Number dialog), "+ Contact" (a
// contact from the Select Contact page) and "Remove" (the selected entry, without a question).
#pragma once

#include "callrules/blocklist.h"
#include "ruleboard/optionspage.h"
#include "ruleboard/qorbutton.h"

// The messages of the page's three buttons.
inline constexpr UINT kNewNumberMessage = 1224;
inline constexpr UINT kNewContactMessage = 1225;
inline constexpr UINT kRemoveEntryMessage = 1226;

class CBlockListPage : public COptionsPage {
public:
    CBlockListPage();
    ~CBlockListPage() override;

    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;

    // Loads the file and shows its entries sorted by text.
    void Fill();
    void AddNumber();
    void AddContact();
    void AddContactByOid(LONG oid);
    void RemoveSelected();
    // The rows' order: the entries' texts by code units, an empty or absent entry first.
    static int CompareItems(const void* slotA, const void* slotB);

    CQorButton newButton;
    CQorButton contactButton;
    CQorButton removeButton;
    CBlockList blockList;
    HFONT buttonFont = nullptr;

private:
    // Adds an entry made here; on a refusal the beep sounds (or, for a full list, the notice shows)
    // and the entry is deleted.
    bool AddEntry(BlockEntry* entry);
    // False while the file on the phone could not be loaded: nothing may be saved over it.
    bool MaySave();
    // A full list shows its notice: true when it did, and nothing may be added.
    bool NoticeWhenFull();
    void AddRow(BlockEntry* entry);

    int32_t m_fileRefused = 0;
};
