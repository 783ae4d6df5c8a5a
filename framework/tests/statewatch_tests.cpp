// The state-watch table on a temporary device: the contacts program's watches, the full table,
// close-all and reset, and the two helpers on the broker's values.
#include <devicetest.h>
#include <hostce/reg.h>
#include <hostce/win.h>

#include <vector>

#include "framework/statewatch.h"

namespace {

// Registry key used here under both HKEY_CURRENT_USER ("Missed Call Count") and HKEY_LOCAL_MACHINE
// ("Status").
constexpr char16_t kPhone[] = u"System\\State\\Veduv";
// Key whose "Counter" value every watch added with Add observes, so a single write reaches all of
// them.
constexpr char16_t kSuite[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

// One recorded message and its wParam; the defaulted == lets EXPECT_EQ compare whole vectors of
// notes in order.
struct Note {
    UINT message;
    WPARAM wParam;
    bool operator==(const Note&) const = default;
};

std::vector<Note> notes;

// Keeps only messages from WM_USER up, so the system messages that creating and destroying the
// window sends never reach notes.
LRESULT CALLBACK Record(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= WM_USER) notes.push_back(Note{m, w});
    return DefWindowProcW(h, m, w, l);
}

class StateWatchTest : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        notes.clear();
        StateWatch::Reset();
        WNDCLASSW wc{};
        wc.lpfnWndProc = Record;
        wc.lpszClassName = u"ClassContacts";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, u"ClassContacts", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }

    // CloseAll runs before the window goes because Reset alone leaves watches open; without it a
    // test's watches would still post into the next test's Pump.
    void TearDown() override {
        StateWatch::CloseAll();
        DestroyWindow(window);
    }

    // Dispatching the whole queue runs Record for each posted message; swapping then hands back
    // what was recorded and leaves notes empty for the next call.
    std::vector<Note> Pump() {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::vector<Note> taken;
        taken.swap(notes);
        return taken;
    }

    // Each watch on Counter posts its own message with the new value as wParam.
    void SetCounter(DWORD value) { ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSuite, u"Counter", value), S_OK); }

    HWND window = nullptr;
};

}  // namespace

// Status 0x20000000 reaches 1531 and 1530 as their wParam; resetting the missed count from 3 to 0
// gives 1526 a wParam of 0.
TEST_F(StateWatchTest, TheContactsProgramsWatchesPostTheirMessages) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kPhone, u"Missed Call Count", 3), S_OK);
    EXPECT_EQ(StateWatch::Watch(window, 1531), 1);
    EXPECT_EQ(StateWatch::Watch(window, 1526), 1);
    EXPECT_EQ(StateWatch::Watch(window, 1530), 1);
    EXPECT_EQ(StateWatch::Count(), 3);

    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhone, u"Status", 0x20000000), S_OK);
    EXPECT_EQ(ResetMissedCallCount(), 1);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1531, 0x20000000}, {1530, 0x20000000}, {1526, 0}}));
    DWORD missed = 99;
    ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kPhone, u"Missed Call Count", &missed), S_OK);
    EXPECT_EQ(missed, 0u);
}

// Watch answers 1 for these two messages yet fills no slot, so Count stays 0.
TEST_F(StateWatchTest, AMessageWithoutAWatchRegistersNothing) {
    EXPECT_EQ(StateWatch::Watch(window, 1532), 1);
    EXPECT_EQ(StateWatch::Watch(window, 1523), 1);
    EXPECT_EQ(StateWatch::Count(), 0);
}

TEST_F(StateWatchTest, TheTwentyFirstWatchIsRefusedUntilAllAreClosed) {
    for (int i = 0; i < StateWatch::kMaxWatches; i++)
        ASSERT_EQ(StateWatch::Add(window, HKEY_CURRENT_USER, kSuite, u"Counter", 1600 + i), 1);
    // With every slot taken, Add answers 0 and the watch is not made.
    EXPECT_EQ(StateWatch::Add(window, HKEY_CURRENT_USER, kSuite, u"Counter", 1700), 0);
    SetCounter(1);
    std::vector<Note> all = Pump();
    ASSERT_EQ(all.size(), size_t(StateWatch::kMaxWatches));
    EXPECT_EQ(all.back(), (Note{1619, 1}));

    StateWatch::CloseAll();
    for (int i = 0; i < StateWatch::kMaxWatches; i++) EXPECT_EQ(StateWatch::Slot(i), nullptr) << i;
    SetCounter(2);
    EXPECT_TRUE(Pump().empty());
    // Registration starts again at the first slot.
    ASSERT_EQ(StateWatch::Add(window, HKEY_CURRENT_USER, kSuite, u"Counter", 1700), 1);
    EXPECT_NE(StateWatch::Slot(0), nullptr);
    EXPECT_EQ(StateWatch::Slot(1), nullptr);
    SetCounter(3);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1700, 3}}));
}

// Reset sets Count to 0 but closes nothing, so both earlier watches still post for Counter 1.
TEST_F(StateWatchTest, ResetKeepsOldWatchesUntilTheirSlotIsTakenAgain) {
    StateWatch::Add(window, HKEY_CURRENT_USER, kSuite, u"Counter", 1600);
    StateWatch::Add(window, HKEY_CURRENT_USER, kSuite, u"Counter", 1601);
    StateWatch::Reset();
    EXPECT_EQ(StateWatch::Count(), 0);
    SetCounter(1);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1600, 1}, {1601, 1}}));
    // The new watch closes what its slot held; the second slot's watch lives on.
    StateWatch::Add(window, HKEY_CURRENT_USER, kSuite, u"Counter", 1602);
    SetCounter(2);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1601, 2}, {1602, 2}}));
    // Closing all reaches the slot beyond the count too.
    StateWatch::CloseAll();
    SetCounter(3);
    EXPECT_TRUE(Pump().empty());
}

// The count is 4 only for a full REG_DWORD value; a missing value or a two-byte one gives 0.
TEST_F(StateWatchTest, TheUnreadSmsCountIsZeroUnlessItReadsAsANumber) {
    constexpr char16_t kUnread[] = u"System\\State\\Messages\\SMS\\Unread";
    EXPECT_EQ(GetUnreadSmsCount(), 0u) << "a fresh phone has nothing unread";
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kUnread, u"Count", 4), S_OK);
    EXPECT_EQ(GetUnreadSmsCount(), 4u);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kUnread, 0, 0, &key), ERROR_SUCCESS);
    // A REG_DWORD value of only two bytes.
    const BYTE shortValue[] = {7, 0};
    ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, shortValue, sizeof shortValue), ERROR_SUCCESS);
    EXPECT_EQ(GetUnreadSmsCount(), 0u) << "two bytes are no number";
    ASSERT_EQ(RegDeleteValueW(key, u"Count"), ERROR_SUCCESS);
    EXPECT_EQ(GetUnreadSmsCount(), 0u);
    RegCloseKey(key);
}
