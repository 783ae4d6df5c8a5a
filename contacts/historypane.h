// CHistoryPane: the pane of the merged call and message history: the phone's call log and the SMS
// folders in one finger-scrolled list, newest first, filtered and capped by the options, kept
// current by the phone's state messages, and the commands that call back, reply and delete.
#pragma once

#include <hostce/file.h>
#include <hostce/windbase.h>

#include "contacts/historyitem.h"
#include "contacts/panebase.h"
#include "framework/qortouchlist.h"

class CContactCard;
class CQorPopupMenu;

// The list items' commands.
inline constexpr UINT kHistorySmsItemCommand = 5000;
inline constexpr UINT kHistoryCallItemCommand = 5001;
// The pane's menu commands.
inline constexpr UINT kHistoryCallCommand = 6000;
inline constexpr UINT kHistorySmsReplyCommand = 6001;
inline constexpr UINT kHistoryComposeSmsCommand = 6003;
inline constexpr UINT kHistoryAddToContactsCommand = 6004;
inline constexpr UINT kHistoryConversationCommand = 32777;
inline constexpr UINT kHistoryMarkAllReadCommand = 32783;
inline constexpr UINT kHistoryDeleteMenuCommand = 32784;
inline constexpr UINT kHistoryDeleteEntryCommand = 32785;
inline constexpr UINT kHistoryDeleteAllSmsCommand = 32786;
inline constexpr UINT kHistoryDeleteAllCallsCommand = 32787;
inline constexpr UINT kHistoryDeleteAllCommand = 32788;

class CHistoryPane : public CPaneBase, public CQorTouchList {
public:
    // Runs the window a chosen item opens, modally, on a copy of the item the window may keep
    // until it returns; its end code.
    typedef INT_PTR (*ItemWindow)(CHistoryPane* pane, const CHistoryItem* item);

    CHistoryPane();
    ~CHistoryPane() override;

    // The base attach, the card and the popup menu of the host, and a first load.
    int Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
               CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) override;
    int SetRect(int left, int top, int right, int bottom) override;
    int Paint(HDC dc, RECT paneRect, RECT clipBox) override;
    int PenDown(int x, int y) override;
    int PenUp(int x, int y) override;
    int PenMove(int x, int y) override;
    LRESULT Timer(UINT_PTR timerId, LPARAM lParam) override;
    LRESULT Char(WPARAM wParam, LPARAM lParam) override;
    int KeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT UserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Command(WPARAM wParam, LPARAM lParam) override;
    void AddMenuItems() override;
    void Shown() override;
    int HasFocus() override;
    void DropFocus() override;

    void DrawSelection(CQorSurface& surface, const RECT& rect) override;
    void DrawItem(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected);

    // Loading (full and incremental) and what the stores hold now.
    void Reload(BOOL calls, BOOL received, BOOL sent);
    void RefreshNew(BOOL calls, BOOL received, BOOL sent);
    void ReloadAll();
    FILETIME LatestCallTime();
    ULONG CallLogCount();
    ULONG ReceivedSmsCount();
    ULONG SentSmsCount();
    FILETIME NewestInboxTime();
    FILETIME NewestSentTime();
    // Whether the call log holds records logged after those the last load read.
    bool CallsLogged();
    // Brings the read flags of the listed received messages in step with the store, when the
    // store's counts show that more changed than the loads since the last time listed.
    void SyncReadState();
    void LoadCalls();
    void LoadAllSms(BOOL received, BOOL sent);
    void LoadNewCalls();
    void LoadNewSms(BOOL received, BOOL sent);
    void RemoveCalls();
    void RemoveSms(BOOL received, BOOL sent);
    // Moves the last item before the first listed item that is not newer than it.
    void SortLast();
    // A listed item of the same kind and time (incremental loads' duplicate test).
    BOOL Contains(const CHistoryItem* item);

    // The most items a load leaves: 100 or 200 for Last 100 and Last 200, else 500.
    int Limit() const;
    // The Last month cut-off (local time), or zero when the range is not Last month.
    FILETIME CutOff() const;
    CHistoryItem* ItemAt(int index) const;
    CHistoryItem* SelectedItem() const;
    // The listed item that is the same entry as the given one (CHistoryItem::SameEntry), or -1.
    int IndexOf(const CHistoryItem* entry) const;
    // The listed item of the kind, time and address, or -1.
    int Find(int kind, const FILETIME& time, const WCHAR* number) const;

    // Deleting: the selected entry, every SMS, every call; each reports whether the stores did
    // all that was asked.
    bool DeleteSelected();
    bool DeleteAllSms();
    bool DeleteAllCalls();

    // The SMS, call details and conversation windows until set; null puts a window back.
    static void SetItemWindows(ItemWindow sms, ItemWindow call, ItemWindow conversation);

    CContactCard* m_card = nullptr;
    CQorPopupMenu* m_menu = nullptr;
    int32_t m_rowBase = 0;
    ULONG m_callCount = 0;
    ULONG m_sentCount = 0;
    ULONG m_receivedCount = 0;
    FILETIME m_newestCall{};
    FILETIME m_newestReceived{};
    FILETIME m_newestSent{};
    POINT m_lastPen{};
    RECT m_paneRect{};
    // The call log's last record when calls were last read: what is logged after it is new.
    CEOID m_lastCallRecord = 0;
    // The received folder's unread and message counts when the listed read flags were last in step
    // with the store, and the unread and all received messages that loads listed since.
    ULONG m_unreadSeen = 0, m_receivedSeen = 0, m_unreadListed = 0, m_receivedListed = 0;
    // The entry the menu was made for, a copy found again by its identity when a command of the
    // menu (or of the Delete menu it opens) comes; null when the menu was made without an entry.
    CHistoryItem* m_menuEntry = nullptr;
    bool m_menuMade = false;

    // What the pane read from the stores, source by source (full loads, incremental loads), and how
    // often the listed read flags were looked up.
    struct Reads {
        int fullCalls = 0, fullReceived = 0, fullSent = 0;
        int newCalls = 0, newReceived = 0, newSent = 0;
        int readFlags = 0;
    } m_reads;

private:
    // Heights, style and selection after a load: the entry that was selected (the copy, which it
    // deletes) stays selected where it is still listed, else the first row is.
    void ApplyListStyle(CHistoryItem* selected);
    CHistoryItem* CopyOfSelected() const;
    // The counts the read flags are in step with, taken after a full load of received messages.
    void TakeReadBaseline();
    void ForgetMenuEntry();
    void CutToLimit();
    // Removes the item without moving the view (bulk removals).
    void DropItem(int index);
    // Lists the item (or deletes it, a duplicate in an incremental load); whether it was listed.
    bool AddItem(CHistoryItem* item, bool incremental);
    void ShowDeleteMenu();
    bool Ask(const WCHAR* question);
    void OpenItem(UINT command);
};
