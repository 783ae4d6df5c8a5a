// CHistoryItem: the data of one row of the History pane and of the conversation window, one call of
// the phone's call log (CCallHistoryItem) or one SMS message (CSmsHistoryItem). The list that shows
// an item owns it and deletes it through the virtual destructor (DeleteHistoryItem).
#pragma once

#include <hostce/phone.h>
#include <hostce/win.h>

#include <string>

#include "framework/qorsurface.h"
#include "pimdata/smsrecord.h"

class CQorTouchList;

class CHistoryItem {
public:
    enum Kind { kCall = 0, kSms = 1 };
    // The cells of the icon strip, side by side, each a fifth of its width.
    enum Icon { kIconReceivedSms = 0, kIconSentSms = 1, kIconIncomingCall = 2, kIconOutgoingCall = 3, kIconMissedCall = 4 };

    explicit CHistoryItem(int kind);
    virtual ~CHistoryItem();
    CHistoryItem(const CHistoryItem&) = delete;
    CHistoryItem& operator=(const CHistoryItem&) = delete;

    // Draws the row into the rectangle; 0, or a negative failure code.
    virtual HRESULT Draw(CQorSurface* surface, CQorSurface* iconStrip, const RECT& row, BOOL selected,
                         COLORREF textColor, BOOL showName) = 0;
    virtual int IconIndex() const = 0;
    // The item's time (UTC), in out when given and as the result.
    virtual FILETIME Time(FILETIME* out) const = 0;
    virtual const WCHAR* Name() const = 0;
    virtual const WCHAR* Number() const = 0;
    // A new item of the same kind with its own copies of every string and record; null when
    // memory runs out.
    virtual CHistoryItem* Clone() const = 0;

    // Whether the other item stands for the same entry of the stores: a message by its entry
    // identifier (by its time and address when either has none), a call by its start time, its kind
    // and its number, the key of its record.
    bool SameEntry(const CHistoryItem& other) const;

    // The icon cell at the row's top-left corner and the separator along its bottom.
    HRESULT DrawIcon(CQorSurface* surface, CQorSurface* iconStrip, const RECT& row) const;

    // The row's first text line: right of the icon, one row height high; the second line lies below.
    RECT FirstLine(const CQorSurface* iconStrip, const RECT& row) const;
    // The first line without the time column at its right.
    RECT NameArea(const CQorSurface* iconStrip, const RECT& row) const;
    // The time right-aligned in the first line, in the normal font.
    void DrawTime(CQorSurface* surface, const CQorSurface* iconStrip, const RECT& row, COLORREF textColor) const;

    // "%d:%02d%s %02d/%02d" of the time in local time: 12-hour clock, "a" or "p", month and day.
    static void FormatTime(const FILETIME& utc, WCHAR* buffer, size_t capacity);
    // The width every row keeps for the time: "00:00p 00//00" in the main window's normal font,
    // measured once for that font.
    static int TimeColumnWidth(HDC dc);

    int32_t m_rowHeight;  // SM_CXSMICON at construction
    int32_t m_kind;
};

// The list's delete callback for history items.
void DeleteHistoryItem(void* data, int index, void* sameData);

// The list of the one History pane, or null while there is none. The conversation window walks its
// items (CHistoryItem in each owner-drawn item's data). The pane sets itself as it is built, and
// null as it goes.
CQorTouchList* HistoryItems();
void SetHistoryItems(CQorTouchList* list);
// The history item of a row of such a list: an owner-drawn row's data, else null.
CHistoryItem* HistoryItemAt(const CQorTouchList& list, int index);
// The row whose item is of the kind, time and address, or -1.
int FindHistoryItem(const CQorTouchList& list, int kind, const FILETIME& time, const WCHAR* number);

class CCallHistoryItem : public CHistoryItem {
public:
    // An item for one entry of the call log; the entry's strings stay the caller's.
    explicit CCallHistoryItem(const CALLLOGENTRY& entry);
    ~CCallHistoryItem() override;

    HRESULT Draw(CQorSurface* surface, CQorSurface* iconStrip, const RECT& row, BOOL selected, COLORREF textColor,
                 BOOL showName) override;
    int IconIndex() const override;
    FILETIME Time(FILETIME* out) const override;
    const WCHAR* Name() const override { return m_name; }
    const WCHAR* Number() const override { return m_number; }
    CHistoryItem* Clone() const override;
    // True when every string the item needs was allocated.
    bool IsComplete() const { return m_name && m_number; }

    int32_t m_incoming = 0;
    int32_t m_missed = 0;
    int32_t m_roaming = 0;
    int32_t m_connected = 0;
    int32_t m_ended = 0;
    int32_t m_addable = 0;  // no name but a number: offers "Add to Contacts"
    FILETIME m_start{};
    FILETIME m_end{};
    WCHAR* m_name = nullptr;      // "Unknown" when the entry had none
    WCHAR* m_number = nullptr;    // "# unavailable" when the entry had none
    WCHAR* m_nameType = nullptr;  // the kind of the matched number, or null
    int32_t m_hasNumber = 0;      // the entry came with a number

private:
    CCallHistoryItem();
};

class CSmsHistoryItem : public CHistoryItem {
public:
    // Takes over the record (which may be null): the item frees and deletes it.
    explicit CSmsHistoryItem(SmsRecord* record);
    ~CSmsHistoryItem() override;

    HRESULT Draw(CQorSurface* surface, CQorSurface* iconStrip, const RECT& row, BOOL selected, COLORREF textColor,
                 BOOL showName) override;
    int IconIndex() const override;
    FILETIME Time(FILETIME* out) const override;
    const WCHAR* Name() const override { return m_message ? m_message->address : nullptr; }
    const WCHAR* Number() const override { return Name(); }
    CHistoryItem* Clone() const override;

    // The selected row's text: at most 80 characters (a longer one is cut to 77 and "..."), then
    // 8 characters fewer before the "..." at a time until the word-wrapped text fits the area's
    // height or it is shorter than 16 characters. A cut never splits a surrogate pair: it keeps one
    // unit fewer instead.
    static std::u16string FitSelectedText(HDC dc, const WCHAR* text, const RECT& area);

    SmsRecord* m_message;
};
