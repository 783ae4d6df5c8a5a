// CConversationWnd: "Conversation History", every call and message of the History pane whose name
// or number is one person's, in the pane's order and drawn as its rows. A tap opens the call's
// details or the message; the menu calls, answers with an SMS or opens the person's card.
#pragma once

#include "pimdata/contactlistwnd.h"

class CContactCard;
class CHistoryItem;

// The rows' commands: a message, a call.
inline constexpr int kConversationSmsRowCommand = 5000;
inline constexpr int kConversationCallRowCommand = 5001;
// From this many rows on the list shows arrows and a scrollbar.
inline constexpr int kConversationScrollRows = 21;

class CConversationWnd : public CContactListWnd {
public:
    CConversationWnd(int allowDetails, CContactCard* card);
    ~CConversationWnd() override;

    // The person of a history item: its name and number, copied, and the contact of its number.
    void SetFromItem(const CHistoryItem* item);
    // The person of a contact: its file-as name, and its home, work or mobile number (the first
    // there is). A contact without a file-as name gets the error beep and no name.
    void SetFromContact(const ContactRecord& contact);

    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void FillList() override;
    void OnMenuCommand(int index, QorListItem* item) override;
    void ShowMenu() override;
    void DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) override;
    int RowAfterRefill(int selected) override;

    // The selected row's item, or null.
    CHistoryItem* SelectedItem() const;
    void OpenSms();
    void OpenCallDetails();

    int32_t m_allowDetails;
    CContactCard* m_card;
    WCHAR* m_name = nullptr;    // owned
    WCHAR* m_number = nullptr;  // owned; the number calls and replies go to
    int32_t m_selectedRow = -1;
    // The entry of the row tapped or the menu was opened on (an owned copy): the rows are cloned
    // again from the History pane after each window this one opens, and this entry is selected
    // again wherever it now stands, or the first row when it went.
    CHistoryItem* m_selectedEntry = nullptr;

private:
    // Remembers the selected row's entry for the next filling.
    void KeepSelectedEntry();
    void SetHeaderName();
    void FindContact(const WCHAR* number);
    void DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected);
    static void DrawConversationRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                            void* userData);
};

// The card's conversation for its contact: no details and no card, run over the card; its end
// code, 2 when a call or a reply was started from it (the card then ends with 2 as well).
INT_PTR RunConversationForContact(CQorPage& card, const ContactRecord& contact);
