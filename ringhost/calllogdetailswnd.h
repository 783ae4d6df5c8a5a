// CCallLogDetailsWnd: the phone server's page of the call just finished, opened by "More Info" on
// the post-call screen: the caller's picture and name with the number and the start time above
// five rows (type, kind of number, duration, status, place), with "Back" and no menu.
#pragma once

#include <hostce/time.h>

#include "pimdata/contactlistwnd.h"

// The rows of the details list, in order; the kind of number only when there is one.
enum CallLogDetailsRow : int {
    CallLogRowType = 0,
    CallLogRowNumberType = 1,
    CallLogRowDuration = 2,
    CallLogRowStatus = 3,
    CallLogRowLocation = 4,
};

class CCallLogDetailsWnd : public CContactListWnd {
public:
    CCallLogDetailsWnd();
    ~CCallLogDetailsWnd() override;

    // Takes the call over: every text that is given is copied (the name becomes the header's
    // name), the local start time is kept as UTC, and the contact's picture is loaded.
    void SetCall(const WCHAR* name, const WCHAR* number, const WCHAR* numberType, const WCHAR* location, int missed,
                 int connected, int ended, int incoming, LONG seconds, const SYSTEMTIME& start, LONG contactOid);

    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void FillList() override;
    void ShowMenu() override;
    void OnMenuCommand(int index, QorListItem* item) override;
    void DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) override;

    // A row's label and value as shown; value holds 64 characters.
    const WCHAR* RowLabel(int row) const;
    void RowValue(int row, WCHAR* value) const;
    // The header's second line: the start in local time, "h:mm AM - MM/DD/YYYY"; 64 characters.
    void StartText(WCHAR* text) const;

    LONG m_seconds = 0;
    WCHAR* m_number = nullptr;
    WCHAR* m_numberType = nullptr;
    WCHAR* m_location = nullptr;
    FILETIME m_start{};  // UTC
    int32_t m_missed = 0;
    int32_t m_connected = 0;
    int32_t m_ended = 0;
    int32_t m_incoming = 0;

private:
    void DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected);
    static void DrawRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                void* userData);
};
