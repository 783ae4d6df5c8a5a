// CSmsMessageWnd: "SMS Message", one text message: the sender's or recipient's picture and name,
// the contact's mobile number and the time in the header, the whole text in one word-wrapped row.
// Opening it marks an unread message read; the menu answers, calls back or opens the card.
#pragma once

#include "pimdata/contactlistwnd.h"
#include "pimdata/smsrecord.h"

class CContactCard;
class CHistoryItem;

class CSmsMessageWnd : public CContactListWnd {
public:
    CSmsMessageWnd(int allowDetails, CContactCard* card);
    ~CSmsMessageWnd() override;

    // Copies the message; an unread one is marked read in the message store.
    void SetMessage(const SmsRecord& record);

    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void FillList() override;
    void OnMenuCommand(int index, QorListItem* item) override;
    void ShowMenu() override;
    void DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) override;

    // "Received: " or "Sent: " and the local time, "H:MM - MM/DD/YY"; 64 characters.
    void TimeText(WCHAR* text) const;
    // The number replies and calls go to: the contact's mobile number, else the message's address.
    const WCHAR* TargetNumber() const;
    // The text row's height: the estimate from the one-line width, or more when the text wrapped
    // at the row's width in the drawing font needs more.
    int RowHeight() const;

    SmsRecord m_message;
    int32_t m_allowDetails;
    CContactCard* m_card;

private:
    void DrawRow(CQorSurface* surface, const RECT* rect);
    static void DrawSmsRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                   void* userData);
};
