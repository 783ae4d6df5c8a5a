// Pictures of the History pane for a person to look at, under build/<kind>/screenshots: empty, with
// calls and messages (read and unread), with a long message selected, with its menu and with the
// Delete menu, at both resolutions in portrait and landscape.
#include <calllogstore.h>
#include <messagestore.h>
#include <pixels.h>

#include <filesystem>
#include <string>

#include "contacts/historypane.h"
#include "contacts/tests/contactsfixture.h"
#include "pimdata/calllogdb.h"
#include "pimdata/smsstore.h"

using namespace hostce::test;

namespace contactstest {
namespace {

// Renders the History pane under the test harness and saves full-screen PNGs for a person to
// inspect, with only light pixel checks. For each of four screen sizes the test saves the pane
// empty, stops it, fills the call log and SMS stores with Fill, and restarts it. It then selects
// an entry, opens the pane's menu and its Delete menu, and saves a picture after each step through
// Save. CountOnScreen counts matching pixels in the list so a blank picture still fails.
const std::string kShots = VESK_SCREENSHOT_DIR;
// One minute in FILETIME's 100-nanosecond ticks: 60 × 10,000,000 = 600,000,000.
constexpr int64_t kMinute = 600000000LL;

class HistoryScreens : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        std::filesystem::create_directories(kShots);
    }
    std::string Size() const { return std::to_string(width) + "x" + std::to_string(height); }
    // Paints the main window, and the menu while it is up, lets pending messages run, then grabs
    // the whole screen so an open menu is in the picture. A file such as
    // contacts_history_menu_480x640.png is written, and a failed write fails the test with the
    // picture's name.
    void Save(const std::string& what) {
        UpdateWindow(main->window);
        if (main->Menu().IsBusy(FALSE)) UpdateWindow(main->Menu().window);
        Run();
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(SavePng(screen, kShots + "/contacts_history_" + what + "_" + Size() + ".png")) << what;
        ReleaseDC(nullptr, screen);
    }
    // Screen pixels of the list's rectangle that match.
    int CountOnScreen(bool (*match)(COLORREF)) {
        // Reads each pixel in the list rectangle, right and bottom edges excluded, so nothing
        // outside the list counts.
        HDC screen = GetDC(nullptr);
        const RECT& r = main->HistoryPane().m_listRect;
        int n = 0;
        for (int y = r.top; y < r.bottom; y += 1)
            for (int x = r.left; x < r.right; x += 1) n += match(GetPixel(screen, x, y)) ? 1 : 0;
        ReleaseDC(nullptr, screen);
        return n;
    }
    // Near-pure yellow: red and green above 0xF0, blue below 0x20, the colour the test looks for
    // on the unread entry.
    static bool Yellow(COLORREF c) { return GetRValue(c) > 0xF0 && GetGValue(c) > 0xF0 && GetBValue(c) < 0x20; }
    static bool White(COLORREF c) { return GetRValue(c) > 0xF0 && GetGValue(c) > 0xF0 && GetBValue(c) > 0xF0; }

    static void Fill() {
        SYSTEMTIME now{};
        GetSystemTime(&now);
        FILETIME f{};
        SystemTimeToFileTime(&now, &f);
        // Now as a signed tick count, moved back 300 minutes so the newest entry, at t + 120
        // minutes, lies 3 hours in the past.
        int64_t t = int64_t((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) - 300 * kMinute;
        // The iom value picks the kind: 0 gives a call that is neither connected nor outgoing, 2
        // an outgoing one, any other a connected one. Each call lasts one minute.
        auto call = [](int64_t start, int iom, const std::u16string& number, const std::u16string& name,
                       const std::u16string& type) {
            LoggedCall c;
            c.start = start;
            c.end = start + kMinute;
            c.iom = iom;
            c.outgoing = iom == 2;
            c.connected = iom != 0;
            c.number = number;
            c.name = name;
            c.nameType = type;
            PutCall(c);
        };
        call(t, 1, u"+14255550123", u"Ann Baker", u"m");
        PutSentSms(kSentItems, {u"+14255550123"}, u"On my way, see you at the station in ten minutes.", t + 20 * kMinute);
        call(t + 40 * kMinute, 0, u"", u"", u"");
        // With true, this is the read long message the test later selects. Carla Dean's message
        // below leaves the argument out and is the unread entry that the yellow count looks for.
        PutReceivedSms(u"+441234567890",
                       u"Lunch at one? The new place on the corner has a table for us if we are there before "
                       u"half past, and they keep it for ten minutes at most, so do not be late this time.",
                       t + 60 * kMinute, true);
        call(t + 80 * kMinute, 2, u"5550100", u"", u"");
        PutReceivedSms(u"Carla Dean", u"Call me when you land", t + 100 * kMinute);
        call(t + 120 * kMinute, 1, u"+14255550199", u"A caller with a very long name indeed", u"w");
    }
};

TEST_F(HistoryScreens, ThePaneEmptyWithEntriesASelectedMessageAndItsMenus) {
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}, std::pair{320, 240}, std::pair{640, 480}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen(w, h);
        QorForgetDisplayBpp();
        Start(kPaneHistory);
        Save("empty");
        EXPECT_GT(CountOnScreen(&White), 10) << "no entries";
        Stop();

        Fill();
        Start(kPaneHistory);
        CHistoryPane& pane = main->HistoryPane();
        // 7 is the four calls and three messages Fill adds; a higher count means the stores kept
        // entries from an earlier round.
        ASSERT_EQ(pane.GetCount(), 7);
        Save("entries");
        EXPECT_GT(CountOnScreen(&Yellow), 10) << "the unread sender";
        // The long message, read, selected: two lines of its text.
        ASSERT_EQ(pane.Select(3, TRUE), S_OK);
        // Newest first, the times t+120, t+100, t+80 and t+60 put the long message at index 3.
        pane.EnsureVisible(FALSE);
        main->HistoryPane().m_clip = main->HistoryPane().m_rect;
        InvalidateRect(main->window, nullptr, FALSE);
        Save("selectedsms");
        // A key-up of VK_F1 sent straight to the main window; the assertion below needs it to
        // leave the pane's menu open.
        SendMessageW(main->window, WM_KEYUP, VK_F1, 0);
        Run();
        ASSERT_TRUE(main->Menu().IsBusy(FALSE));
        Save("menu");
        main->Menu().Close();
        Run(1000);
        pane.Command(kHistoryDeleteMenuCommand, 0);
        Run();
        ASSERT_TRUE(main->Menu().IsBusy(FALSE));
        Save("deletemenu");
        main->Menu().Close();
        Stop();
        // The stores are emptied after Stop so the next size's empty picture and its count of 7
        // hold.
        CSmsStore::Instance()->DeleteAll();
        CCallLogDb::DeleteAll();
    }
}

}  // namespace
}  // namespace contactstest
