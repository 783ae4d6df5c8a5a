// CCallDetailsWnd: "Call Details", one call of the history: the caller's picture and name with the
// number and the start in the header, rows for the type of call, the kind of number, the length,
// the status and roaming, and a menu that adds the caller, calls back or opens the caller's card.
#pragma once

#include <hostce/time.h>

#include "pimdata/contactlistwnd.h"

class CCallHistoryItem;
class CContactCard;
class CHistoryItem;

// The rows of the list, in order; the kind of number only when the call has one.
enum CallDetailsRow : int {
    CallDetailsRowType = 0,
    CallDetailsRowNumberType = 1,
    CallDetailsRowDuration = 2,
    CallDetailsRowStatus = 3,
    CallDetailsRowRoaming = 4,
};

class CCallDetailsWnd : public CContactListWnd {
public:
    CCallDetailsWnd(int allowDetails, CContactCard* card);
    ~CCallDetailsWnd() override;

    // Copies the call's texts, flags and times (none for a null item). A call listed without a
    // number keeps no number.
    void SetCall(const CCallHistoryItem* item);

    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void FillList() override;
    void OnMenuCommand(int index, QorListItem* item) override;
    void ShowMenu() override;
    void DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) override;

    // A row's label and its value (value holds 64 characters).
    static const WCHAR* RowLabel(int row);
    void RowValue(int row, WCHAR* value) const;
    // The header's second line: the start in local time, "h:mm AM - MM/DD/YYYY"; 64 characters.
    void StartText(WCHAR* text) const;

    int32_t m_duration = 0;
    int32_t m_allowDetails;
    CContactCard* m_card;
    WCHAR* m_name = nullptr;
    WCHAR* m_number = nullptr;
    WCHAR* m_nameType = nullptr;
    FILETIME m_startTime{};
    FILETIME m_endTime{};
    int32_t m_roaming = 0;
    int32_t m_missed = 0;
    int32_t m_connected = 0;
    int32_t m_ended = 0;
    int32_t m_incoming = 0;
    int32_t m_unknownNumber = 0;

private:
    void DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item);
    static void DrawCallDetailsRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                           void* userData);
};
