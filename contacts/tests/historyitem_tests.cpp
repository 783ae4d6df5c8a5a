// The history items: their texts, icons and times, the unread address's colour, the selected
// message's shortening and the deep copies the conversation window keeps.
#include <hostce/time.h>

#include <string>

#include "contacts/historyitem.h"
#include "contacts/tests/contactsfixture.h"
#include "framework/qorstringhelper.h"

using namespace hostce::test;

namespace contactstest {
namespace {

// Turns a wall-clock time in the zone SetUp installs into the UTC FILETIME that FormatTime takes,
// so each case can state its expected text in local time.
FILETIME LocalToUtc(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    // The fields run year, month, day of week, day, hour, minute, second, millisecond;
    // SystemTimeToFileTime ignores the day of week, so 0 there does no harm.
    SYSTEMTIME local{year, month, 0, day, hour, minute, 0, 0};
    FILETIME localTime{}, utc{};
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &utc);
    return utc;
}

// Fills the fields the call item reads: fConnected is cleared only for a missed call and every
// entry counts as ended. The three strings are pointed at rather than copied, so they must outlive
// the entry, which the literals used here do.
CALLLOGENTRY Entry(IOM iom, bool outgoing, const WCHAR* number, const WCHAR* name, const WCHAR* nameType = nullptr) {
    CALLLOGENTRY e{};
    e.cbSize = sizeof(e);
    e.iom = iom;
    e.fOutgoing = outgoing;
    e.fConnected = iom != IOM_MISSED;
    e.fEnded = 1;
    e.pszNumber = const_cast<LPWSTR>(number);
    e.pszName = const_cast<LPWSTR>(name);
    e.pszNameType = const_cast<LPWSTR>(nameType);
    return e;
}

// Builds a heap record for an SMS item with its own duplicated address and text. A null argument
// stays null, and the time defaults to zero so cases that don't check it need not pass one.
SmsRecord* Record(const WCHAR* address, const WCHAR* text, bool incoming, bool read, FILETIME time = {}) {
    auto* r = new SmsRecord;
    r->Init();
    r->address = address ? CQorStringHelper::Duplicate(address) : nullptr;
    r->text = text ? CQorStringHelper::Duplicate(text) : nullptr;
    r->incoming = incoming;
    r->read = read;
    r->time = time;
    return r;
}

// Turns a null pointer into the text "<null>" so a comparison reports it instead of reading
// through null; an empty name still compares as empty.
std::u16string Text(const WCHAR* s) { return s ? s : u"<null>"; }

class HistoryItemTest : public ContactsFixture {
protected:
    // Fixes the zone before Start so the time texts and the LocalToUtc results all use the same
    // offsets whatever the host's zone is; the ASSERT stops the test if the zone can't be set.
    void SetUp() override {
        ContactsFixture::SetUp();
        TIME_ZONE_INFORMATION zone = EasternZone();
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
        // Opens the main window on the History pane; DrawRow needs its back buffer's device
        // context.
        Start(kPaneHistory);
    }
    // A black surface of one row's size, the item drawn into it.
    void DrawRow(CHistoryItem& item, BOOL selected, int rows = 2) {
        // The row height follows the small-icon width: with a 16-pixel icon and the default two
        // rows it is 2 × 16 + 8 = 40 pixels, and the row is 24 pixels narrower than the window.
        int small = GetSystemMetrics(SM_CXSMICON);
        row = RECT{0, 0, width - 24, rows * small + 8};
        ASSERT_EQ(surface.CreateSize(main->BackBuffer().dc, row.right, row.bottom, FALSE, TRUE, FALSE, -1), S_OK);
        // Starting from black means any yellow or white pixel counted afterwards was put there by
        // Draw, which is given white as the row's text colour.
        surface.FillRect(row, 0x000000);
        result = item.Draw(&surface, MainIconStrip(), row, selected, 0xFFFFFF, TRUE);
    }
    // Counts the matching pixels over the half-open rectangle: left and top are included, right
    // and bottom are not.
    int CountPixels(const RECT& area, bool (*match)(COLORREF)) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += match(surface.GetPixel(x, y)) ? 1 : 0;
        return n;
    }
    // Yellow needs blue below 0x20 and White needs it above 0xF0, so no pixel counts as both, and
    // the black background matches neither.
    static bool Yellow(COLORREF c) { return GetRValue(c) > 0xF0 && GetGValue(c) > 0xF0 && GetBValue(c) < 0x20; }
    static bool White(COLORREF c) { return GetRValue(c) > 0xF0 && GetGValue(c) > 0xF0 && GetBValue(c) > 0xF0; }

    // Each DrawRow call runs CreateSize on it again for that call's row size.
    CQorSurface surface;
    RECT row{};
    // The HRESULT of the latest Draw, which the tests check after DrawRow.
    HRESULT result = S_OK;
};

// The cases show the format: the hour is not padded (3:05p), hours 0 and 12 both read 12 with a or
// p, and the month and day are padded to two digits (01/03).
TEST_F(HistoryItemTest, TimeTextsUseATwelveHourClockInLocalTime) {
    struct Case {
        WORD month, day, hour, minute;
        const char16_t* expected;
    } cases[] = {
        {1, 3, 0, 7, u"12:07a 01/03"},  {1, 3, 12, 30, u"12:30p 01/03"}, {1, 3, 23, 59, u"11:59p 01/03"},
        {12, 24, 15, 5, u"3:05p 12/24"}, {7, 4, 11, 59, u"11:59a 07/04"},  // daylight time
    };
    for (const Case& c : cases) {
        WCHAR text[32];
        // The July case falls in daylight time, and its text must still come back to the same wall
        // time that was converted.
        CHistoryItem::FormatTime(LocalToUtc(2026, c.month, c.day, c.hour, c.minute), text, 32);
        EXPECT_EQ(std::u16string(text), c.expected);
    }
}

// As the cases show, the icon is 2 for incoming, 3 for outgoing and 4 for any missed call whatever
// fOutgoing says. A null or empty name reads "Unknown" and a null number reads "# unavailable".
// m_addable is 1 only when a number comes with no name.
TEST_F(HistoryItemTest, CallItemsTakeTheirIconNamesAndNumbersFromTheEntry) {
    struct Case {
        const char* what;
        CALLLOGENTRY entry;
        int icon;
        const char16_t *name, *number;
        int addable;
    } cases[] = {
        {"incoming, named", Entry(IOM_INCOMING, false, u"+15551234", u"Ann"), 2, u"Ann", u"+15551234", 0},
        {"outgoing, no name", Entry(IOM_OUTGOING, true, u"5551234", nullptr), 3, u"Unknown", u"5551234", 1},
        {"missed, incoming", Entry(IOM_MISSED, false, u"5551234", u""), 4, u"Unknown", u"5551234", 1},
        {"missed though outgoing", Entry(IOM_MISSED, true, u"5551234", u"Bob"), 4, u"Bob", u"5551234", 0},
        {"no number", Entry(IOM_INCOMING, false, nullptr, nullptr), 2, u"Unknown", u"# unavailable", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCallHistoryItem item(c.entry);
        EXPECT_EQ(item.IconIndex(), c.icon);
        EXPECT_EQ(Text(item.Name()), c.name);
        EXPECT_EQ(Text(item.Number()), c.number);
        EXPECT_EQ(item.m_addable, c.addable);
        EXPECT_EQ(item.m_kind, CHistoryItem::kCall);
    }
}

TEST_F(HistoryItemTest, SmsItemsShowTheirDirectionAndAddress) {
    CSmsHistoryItem received(Record(u"+441234", u"hi", true, false, FILETIME{5, 7}));
    CSmsHistoryItem sent(Record(u"+449876", u"yo", false, true));
    CSmsHistoryItem empty(nullptr);
    // An incoming record takes icon 0; a sent record and a null record both take 1.
    EXPECT_EQ(received.IconIndex(), 0);
    EXPECT_EQ(sent.IconIndex(), 1);
    EXPECT_EQ(empty.IconIndex(), 1);
    FILETIME out{};
    // Time fills the out-parameter and returns the same value: the low part 5 is read from one and
    // the high part 7 from the other.
    FILETIME got = received.Time(&out);
    EXPECT_EQ(out.dwLowDateTime, 5u);
    EXPECT_EQ(got.dwHighDateTime, 7u);
    // Name and Number both give the record's address.
    EXPECT_EQ(Text(received.Name()), u"+441234");
    EXPECT_EQ(Text(received.Number()), u"+441234");
    // With a null record, Time accepts a null out-parameter and returns zero.
    EXPECT_EQ(empty.Time(nullptr).dwLowDateTime, 0u);
    // Drawing an item with no record fails with E_INVALIDARG instead of drawing.
    DrawRow(empty, FALSE);
    EXPECT_EQ(result, E_INVALIDARG);
}

// The first line's rectangle from NameArea must hold yellow while the message is unread; the
// threshold of 10 pixels asks for some drawn text, not an exact shape.
TEST_F(HistoryItemTest, AnUnreadAddressIsYellowAndARereadOneIsNot) {
    CSmsHistoryItem item(Record(u"+441234567890", u"Lunch at one?", true, false));
    DrawRow(item, FALSE);
    ASSERT_EQ(result, S_OK);
    RECT name = item.NameArea(MainIconStrip(), row);
    EXPECT_GT(CountPixels(name, &Yellow), 10);
    // The message text and the time stay in the row's colour.
    RECT second{name.left, name.bottom, row.right, row.bottom};
    EXPECT_EQ(CountPixels(second, &Yellow), 0);
    EXPECT_GT(CountPixels(second, &White), 10);
    // Flipping the record's flag and drawing again is enough, because the colour follows the
    // record's read flag at draw time.
    item.m_message->read = 1;
    DrawRow(item, FALSE);
    EXPECT_EQ(CountPixels(name, &Yellow), 0);
    EXPECT_GT(CountPixels(name, &White), 10);
}

// Measures the sample in bold and in the normal font first; the last check, that the two widths
// differ, shows the font choice is visible in the result.
TEST_F(HistoryItemTest, TheTimeColumnIsMeasuredInTheNormalFont) {
    HDC dc = main->BackBuffer().dc;
    HGDIOBJ old = SelectObject(dc, GetBoldFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, u"00:00p 00//00", 13, &size);
    SelectObject(dc, GetNormalFont());
    SIZE normal{};
    GetTextExtentPoint32W(dc, u"00:00p 00//00", 13, &normal);
    SelectObject(dc, old);
    // Whatever font the surface holds.
    SelectObject(dc, GetBoldFont());
    // With bold selected, TimeColumnWidth must still return the width in the normal font.
    EXPECT_EQ(CHistoryItem::TimeColumnWidth(dc), normal.cx);
    SelectObject(dc, old);
    EXPECT_NE(size.cx, normal.cx);
}

// The rules checked: the result is at most 80 units, and a text over 80 is cut to 77 plus "...".
// It then loses 8 more at a time while it still wraps past the area's two lines, each as high as
// the small-icon width. A text that fits comes back unchanged.
TEST_F(HistoryItemTest, TheSelectedMessageIsCutAndShortenedUntilItFitsTwoLines) {
    std::u16string longText;
    // 40 repetitions of "word " give 200 units, well over the 80-unit limit.
    for (int i = 0; i < 40; ++i) longText += u"word ";
    HDC dc = main->BackBuffer().dc;
    HGDIOBJ old = SelectObject(dc, GetNormalFont());
    int line = GetSystemMetrics(SM_CXSMICON);
    struct Case {
        const char* what;
        std::u16string text;
        int areaWidth;
    } cases[] = {
        {"200 characters in a wide area", longText.substr(0, 200), 4000},
        {"200 characters in a row", longText.substr(0, 200), 180},
        {"line breaks", u"Line one\nLine two\nLine three\nLine four\nLine five", 180},
        {"short", u"See you", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RECT area{0, 0, c.areaWidth, 2 * line};
        std::u16string shown = CSmsHistoryItem::FitSelectedText(dc, c.text.c_str(), area);
        EXPECT_LE(shown.size(), 80u);
        // Worked numbers: in the 4000-pixel area the first cut already fits, giving 77 + 3 = 80
        // units; in 180 pixels it wraps, so 69, 61 and so on are tried until two lines hold it.
        if (c.text.size() > 80) {
            // 77 characters and "...", then 8 fewer at a time: the kept text is 77 - 8k long.
            ASSERT_GE(shown.size(), 3u);
            EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
            EXPECT_EQ((77 - int(shown.size() - 3)) % 8, 0);
            EXPECT_EQ(c.text.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
        }
        // DT_CALCRECT with DT_WORDBREAK wraps at the area's width and reports the height the text
        // needs, which must not pass the two-line bottom.
        if (shown.size() >= 16) {
            RECT measured{0, 0, c.areaWidth, 0};
            DrawTextW(dc, shown.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            EXPECT_LE(measured.bottom, area.bottom);
        }
    }
    EXPECT_EQ(CSmsHistoryItem::FitSelectedText(dc, longText.c_str(), RECT{0, 0, 4000, 2 * line}).size(), 80u);
    EXPECT_EQ(CSmsHistoryItem::FitSelectedText(dc, u"See you", RECT{0, 0, 60, 2 * line}), u"See you");
    // A text that wraps to more than two lines loses 8 characters before its "..." at a time.
    std::u16string breaks = CSmsHistoryItem::FitSelectedText(dc, cases[2].text.c_str(), RECT{0, 0, 180, 2 * line});
    EXPECT_EQ(breaks.substr(breaks.size() - 3), u"...");
    EXPECT_EQ((cases[2].text.size() - (breaks.size() - 3)) % 8, 0u);
    SelectObject(dc, old);
}

// Characters beyond the basic plane take two units: no cut, first or shortening, leaves half of
// one before the "...".
TEST_F(HistoryItemTest, TheSelectedMessageIsCutAtWholeCharacters) {
    HDC dc = main->BackBuffer().dc;
    HGDIOBJ old = SelectObject(dc, GetNormalFont());
    int line = GetSystemMetrics(SM_CXSMICON);
    // U+1F600 is one character stored as a high and a low surrogate, two UTF-16 units.
    const std::u16string pair = u"\U0001F600";
    struct Case {
        const char* what;
        std::u16string text;
        int areaWidth;
    } cases[] = {
        // The cut at 77 units falls inside the 39th pair.
        {"the first cut", [&] { std::u16string t; for (int i = 0; i < 60; ++i) t += pair; return t; }(), 4000},
        {"the shortening", [&] { std::u16string t; for (int i = 0; i < 60; ++i) t += pair + u" "; return t; }(), 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case repeats the pair plus a space, 3 units each and 180 in all; in 120
        // pixels it must be shortened, so a later cut can also land between two surrogates.
        std::u16string shown = CSmsHistoryItem::FitSelectedText(dc, c.text.c_str(), RECT{0, 0, c.areaWidth, 2 * line});
        // At least four units means the ellipsis plus one kept unit to inspect.
        ASSERT_GE(shown.size(), 4u);
        ASSERT_EQ(shown.substr(shown.size() - 3), u"...");
        std::u16string kept = shown.substr(0, shown.size() - 3);
        EXPECT_EQ(c.text.substr(0, kept.size()), kept);
        char16_t last = kept.back();
        // A last kept unit in D800–DBFF would be a high surrogate whose low half was cut off.
        EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << "half a pair at " << kept.size();
    }
    SelectObject(dc, old);
}

// Copies are taken, the originals are destroyed, and only then are the copies read and drawn, so a
// pointer shared with an original would show up as wrong text or a failed draw.
TEST_F(HistoryItemTest, ClonesAreDeepCopiesThatOutliveTheirOriginals) {
    auto* call = new CCallHistoryItem(Entry(IOM_MISSED, false, u"5551234", u"Ann", u"m"));
    call->m_start = FILETIME{11, 22};
    auto* sms = new CSmsHistoryItem(Record(u"+441234", u"Lunch?", true, false, FILETIME{33, 44}));
    CHistoryItem* callCopy = call->Clone();
    CHistoryItem* smsCopy = sms->Clone();
    ASSERT_NE(callCopy, nullptr);
    ASSERT_NE(smsCopy, nullptr);
    // Distinct pointers show that the name string and the SMS record were duplicated, not shared.
    EXPECT_NE(callCopy->Name(), call->Name());
    EXPECT_NE(static_cast<CSmsHistoryItem*>(smsCopy)->m_message, sms->m_message);
    delete call;
    DeleteHistoryItem(sms, 0, sms);
    EXPECT_EQ(Text(callCopy->Name()), u"Ann");
    EXPECT_EQ(Text(callCopy->Number()), u"5551234");
    EXPECT_EQ(Text(static_cast<CCallHistoryItem*>(callCopy)->m_nameType), u"m");
    // Icon 4 and the high part 22 of m_start show that the missed flag, and the start time set
    // after construction, both travel with the copy.
    EXPECT_EQ(callCopy->IconIndex(), 4);
    EXPECT_EQ(callCopy->Time(nullptr).dwHighDateTime, 22u);
    EXPECT_EQ(Text(smsCopy->Name()), u"+441234");
    EXPECT_EQ(static_cast<CSmsHistoryItem*>(smsCopy)->m_message->read, 0u);
    EXPECT_EQ(smsCopy->Time(nullptr).dwLowDateTime, 33u);
    DrawRow(*callCopy, TRUE, 3);
    EXPECT_EQ(result, S_OK);
    DrawRow(*smsCopy, TRUE, 3);
    EXPECT_EQ(result, S_OK);
    // The copy's record is still unread, so its address draws yellow in the selected three-row
    // layout.
    EXPECT_GT(CountPixels(row, &Yellow), 10);
    // The copies are freed the same way as the SMS original.
    DeleteHistoryItem(callCopy, 0, callCopy);
    DeleteHistoryItem(smsCopy, 0, smsCopy);
}

}  // namespace
}  // namespace contactstest
