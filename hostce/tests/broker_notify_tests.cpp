// The broker's delivery rules: conditions, real changes only, write and registration order,
// asynchronous delivery of a program's own writes, and writes from another program.
#include "broker_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "registry/registrystore.h"

using hostce::test::BrokerTest;
using hostce::test::Note;

namespace {

constexpr char16_t kPhone[] = u"System\\State\\Veduv";
constexpr char16_t kSuite[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

// Fires when any bit inside the mask changes between the old and new value; bits outside the mask
// are ignored.
NOTIFICATIONCONDITION Masked(DWORD mask) {
    NOTIFICATIONCONDITION c{};
    c.ctComparisonType = REG_CT_ANYCHANGE;
    c.dwMask = mask;
    return c;
}

// A failing ASSERT here only returns from this helper; the calling test carries on.
void SetStatus(DWORD value) { ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhone, u"Status", value), S_OK); }

}  // namespace

using Broker = BrokerTest;

TEST_F(Broker, EveryChangeArrivesInWriteOrderWithItsNewValue) {
    // The user data 77 comes back as lParam of every note, and wParam carries the value's new
    // DWORD.
    Watch(HKEY_CURRENT_USER, kSuite, u"Counter", 1600, nullptr, 77);
    // A bit set and cleared again is two changes; deletion and creation are changes too.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSuite, u"Counter", 1), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSuite, u"Counter", 0x11), S_OK);
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSuite, u"Counter", 1), S_OK);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSuite, 0, 0, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(key, u"Counter"), ERROR_SUCCESS);
    RegCloseKey(key);
    // The lowercase name still reaches the watch, so value names match without regard to case.
    // This write counts as the value's creation, giving {1600, 4, 77}.
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSuite, u"counter", 4), S_OK);
    // Deleting the key takes the value with it.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Tovrani"), ERROR_SUCCESS);
    // A deleted value is told as 0. That covers both the RegDeleteValueW and the key deletion,
    // which is the last note.
    EXPECT_EQ(Pump(),
              (std::vector<Note>{
                  {1600, 1, 77}, {1600, 0x11, 77}, {1600, 1, 77}, {1600, 0, 77}, {1600, 4, 77}, {1600, 0, 77}}));
}

TEST_F(Broker, AnUnchangedRewritePostsNothing) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Caller Name", u"Ann"), S_OK);
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Caller Name", 1601);
    // The value as it was at registration counts: rewriting it is no change.
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Caller Name", u"Ann"), S_OK);
    EXPECT_TRUE(Pump().empty());
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Caller Name", u"Bob"), S_OK);
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Caller Name", u"Bob"), S_OK);
    // String values post 0 as wParam. The second "Bob" equals the first, so only one note arrives.
    EXPECT_EQ(Pump(), (std::vector<Note>{{1601, 0, 0}}));
}

TEST_F(Broker, OwnWritesArriveOnlyAfterTheWriteReturned) {
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1602);
    SetStatus(0x10000);
    // Proc is the only thing that fills notes, so an empty list means nothing was dispatched
    // during the write. The post is still waiting in the queue.
    EXPECT_TRUE(notes.empty()) << "nothing may run inside the write";
    MSG msg{};
    // PM_NOREMOVE leaves the message in the queue for Pump to dispatch.
    ASSERT_TRUE(PeekMessageW(&msg, window, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, 1602u);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1602, 0x10000, 0}}));
}

TEST_F(Broker, MaskedWatchesSeeOnlyTheirBitsInRegistrationOrder) {
    // The phone server's three watches on "Status", with a watch on another value between them.
    NOTIFICATIONCONDITION incoming = Masked(0x10000), calling = Masked(0x20000), talking = Masked(0x20000000);
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1524, &incoming);
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Caller OID", 1540);
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1529, &calling);
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1530, &talking);

    // Tracing the writes: 0x10000 sets the incoming bit, giving 1524. 0x10004 changes no watched
    // bit. 0x20000004 clears incoming and sets talking, giving 1524 then 1530. The Caller OID
    // write gives 1540. 0x00020000 sets calling and clears talking, giving 1529 then 1530. Within
    // one write, notes follow registration order.
    SetStatus(0x10000);     // a call comes in
    SetStatus(0x10004);     // roaming: none of the watched bits
    SetStatus(0x20000004);  // answered: incoming clears, talking sets
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhone, u"Caller OID", 12), S_OK);
    SetStatus(0x00020000);  // the call ends while a new one is dialled
    EXPECT_EQ(Pump(), (std::vector<Note>{{1524, 0x10000, 0},
                                         {1524, 0x20000004, 0},
                                         {1530, 0x20000004, 0},
                                         {1540, 12, 0},
                                         {1529, 0x20000, 0},
                                         {1530, 0x20000, 0}}));
}

// The mask is applied before comparing with the target, but the posted wParam is the full value.
// Traced: EQUAL with mask 0xF passes 3, 0x13 (0x13 & 0xF = 3) and the final 3, but not 4. GREATER
// with mask 0xFF skips 0x105, since 0x105 & 0xFF = 5.
TEST_F(Broker, ComparisonsDecideOnTheNewValue) {
    struct Case {
        REG_COMPARISONTYPE kind;
        DWORD mask;
        DWORD target;
        std::vector<DWORD> writes;
        std::vector<WPARAM> posted;
    } cases[] = {
        {REG_CT_EQUAL, 0xF, 3, {3, 0x13, 4, 3}, {3, 0x13, 3}},
        {REG_CT_NOT_EQUAL, 0xFFFFFFFF, 0, {0, 5, 0, 6}, {5, 6}},
        {REG_CT_GREATER, 0xFF, 10, {10, 11, 0x105, 12}, {11, 12}},
        {REG_CT_LESS_OR_EQUAL, 0xFFFFFFFF, 2, {2, 3, 1}, {2, 1}},
    };
    UINT message = 1700;
    for (const Case& c : cases) {
        SCOPED_TRACE(message);
        // Each case gets its own value and message: 1700 is ValueA, 1701 ValueB, and so on.
        // Earlier watches therefore never see later cases' writes.
        std::u16string name = u"Value" + std::u16string(1, char16_t(u'A' + message - 1700));
        NOTIFICATIONCONDITION condition{};
        condition.ctComparisonType = c.kind;
        condition.dwMask = c.mask;
        condition.TargetValue.dw = c.target;
        Watch(HKEY_CURRENT_USER, kSuite, name.c_str(), message, &condition);
        for (DWORD v : c.writes) ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSuite, name.c_str(), v), S_OK);
        std::vector<WPARAM> posted;
        for (const Note& n : Pump()) posted.push_back(n.wParam);
        EXPECT_EQ(posted, c.posted);
        ++message;
    }
}

TEST_F(Broker, AStringNotEqualToEmptyNotifiesEveryNewName) {
    NOTIFICATIONCONDITION named{};
    named.ctComparisonType = REG_CT_NOT_EQUAL;
    named.TargetValue.psz = u"";
    {
        // The condition's text is copied: the caller's buffer may go.
        Watch(HKEY_LOCAL_MACHINE, kPhone, u"Incoming Caller Name", 1525, &named);
    }
    // The empty name equals the target, so it posts nothing. Ann, Bob and Carl each post once,
    // which gives three notes.
    for (const char16_t* name : {u"Ann", u"", u"Bob", u"Carl"})
        ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kPhone, u"Incoming Caller Name", name), S_OK);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}}));
}

TEST_F(Broker, AClosedRegistrationPostsNothingAndClosesOnce) {
    HREGNOTIFY h = Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1602);
    // Forgets the handle so TearDown doesn't close it a second time.
    handles.clear();
    ASSERT_EQ(RegistryCloseNotification(h), S_OK);
    SetStatus(7);
    EXPECT_TRUE(Pump().empty());
    EXPECT_EQ(RegistryCloseNotification(h), E_INVALIDARG);
}

TEST_F(Broker, RefusesWhatItCannotWatch) {
    HREGNOTIFY h = nullptr;
    // The three refusals are: a root other than the ones allowed, a null place for the handle, and
    // a handle that is not a window.
    EXPECT_EQ(RegistryNotifyWindow(HKEY_CLASSES_ROOT, kPhone, u"Status", window, 1, 0, nullptr, &h), E_INVALIDARG);
    EXPECT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPhone, u"Status", window, 1, 0, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(
        RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPhone, u"Status", reinterpret_cast<HWND>(0x1234), 1, 0, nullptr, &h),
        HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Broker, AWriteInAnotherProgramReachesThisWindow) {
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1531);
    // The 0 is the child's exit code. The note itself reaches this process later, so it is waited
    // for below.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"setdword", "HKLM", "System\\State\\Veduv", "Status", "0x10000"}),
              0);
    // The bell wakes the wait; the deadline only keeps a broken build from hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<Note> got;
    while (got.empty() && std::chrono::steady_clock::now() < deadline) {
        // With no handles, this waits up to a second for any input to arrive in this thread's
        // queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        got = Pump();
    }
    EXPECT_EQ(got, (std::vector<Note>{{1531, 0x10000, 0}}));
}

TEST_F(Broker, ARegistrationSeesOnlyTheChangesMadeAfterIt) {
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1602);
    SetStatus(1);
    SetStatus(2);
    // Made while the first registration's changes still wait to be read.
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1603);
    SetStatus(3);
    EXPECT_EQ(Pump(), (std::vector<Note>{{1602, 1, 0}, {1602, 2, 0}, {1602, 3, 0}, {1603, 3, 0}}));
}

TEST_F(Broker, AWindowOfAnotherThreadGetsTheChangesWhileThatThreadWaits) {
    std::vector<WPARAM> got;
    std::atomic<bool> registered{false};
    // got is written only by the owner thread and read here only after join. The owner takes only
    // message 1610 for its own window.
    std::thread owner([&] {
        HWND other =
            CreateWindowExW(0, u"BrokerTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        HREGNOTIFY h = nullptr;
        EXPECT_EQ(RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPhone, u"Status", other, 1610, 0, nullptr, &h), S_OK);
        registered = true;
        registered.notify_one();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        MSG msg{};
        while (got.size() < 3 && std::chrono::steady_clock::now() < deadline) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
            while (PeekMessageW(&msg, other, 1610, 1610, PM_REMOVE)) got.push_back(msg.wParam);
        }
        RegistryCloseNotification(h);
        DestroyWindow(other);
    });
    // The writes must start after the registration, or they would come before its starting point
    // and never be told.
    registered.wait(false);
    // This thread writes and never looks at a queue: the waiting thread reads the journal.
    for (DWORD v : {1u, 2u, 3u}) SetStatus(v);
    owner.join();
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 2, 3}));
}

TEST_F(Broker, ABurstOfWritesGivesEveryWatchEachChangeInWriteOrder) {
    Watch(HKEY_CURRENT_USER, kSuite, u"Counter", 1610);
    Watch(HKEY_LOCAL_MACHINE, kPhone, u"Status", 1611);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSuite, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    // More writes than one burst holds, through one handle and through others, with no wait between.
    std::vector<Note> expected;
    // Every third write goes to Status through RegistrySetDWORD, and the rest go to Counter
    // through the open handle. For example, i = 1 and 2 go to Counter and i = 3 to Status. The
    // expected list interleaves both watches in write order.
    for (DWORD i = 1; i <= 2 * hostce::RegistryStore::kBurstWrites + 50; ++i) {
        if (i % 3 == 0) {
            SetStatus(i);
            expected.push_back({1611, i, 0});
        } else {
            // Writes the four bytes of i straight from the loop variable.
            ASSERT_EQ(RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
                      ERROR_SUCCESS);
            expected.push_back({1610, i, 0});
        }
    }
    RegCloseKey(key);
    EXPECT_EQ(Pump(), expected);
}
