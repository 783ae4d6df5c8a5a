// CHistoryPane: the pane of the merged call and message history: the phone's call log and the SMS
// folders in one finger-scrolled list, newest first, filtered and capped by the options, kept
// current by the phone's state messages, and the commands that call back, reply and delete.
#pragma once

#include "contacts/historyitem.h"
#include "contacts/panebase.h"
#include "framework/qortouchlist.h"

class CContactCard;

class CHistoryPane : public CPaneBase, public CQorTouchList {
public:
    CHistoryPane();
    ~CHistoryPane() override;

    int Paint(HDC dc, RECT paneRect, RECT clipBox) override;

    CContactCard* m_card = nullptr;
};

// The list of the one History pane, or null while there is none. The conversation window walks its
// items (CHistoryItem in each owner-drawn item's data).
CQorTouchList* HistoryItems();
