// The road of calling rules on the phone: Ruleboard adds rules on its calling-rules page, the
// rule file is rewritten and its counter moves, and the phone server running beside it treats the
// next calls by them: a contact never allowed is turned away with a missed-call screen, a busy
// calendar ignores everybody but a contact always allowed, and a ringer-off slot around the
// present hour lets a call ring silently.
#include <devicetest.h>
#include <inputinjector.h>
#include <phonefiles.h>
#include <testcontacts.h>

#include <hostce/snapi.h>
#include <hostce/time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "callrules/calloption.h"
#include "framework/qorhelpers.h"
#include "gdi/png.h"
#include "pimdata/poomsession.h"
#include "ringhost/postcallwnd.h"
#include "ringhost/ringhostwnd.h"
#include "ringhost/tests/device/postcalltextprobe.h"
#include "roadsteps.h"
#include "ruleboard/callingrulespage.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"
#include "ruleboard/selectruledlg.h"
#include "ruleboard/timeslotdlg.h"

namespace hostce::test {
namespace {

using namespace road;

const std::string kShots = VESK_SCREENSHOT_DIR;
constexpr int kWidth = 480, kHeight = 640;
constexpr char16_t kFile[] = u"\\windows\\vesk_calloptionlist.dat";
constexpr WCHAR kAppointment[] = u"System\\State\\Appointments\\Current";
constexpr char kAnn[] = "+14255550111", kBert[] = "+14255550122";

// The chooser's rows from the top, sorted by their texts.
enum ChooserRow { AlwaysCategory, AlwaysContact, Busy, NeverCategory, NeverContact, RingerOff };

// Where the pages put what the test taps, from their own layout at the device's screen.
struct Layout {
    RECT rulesRow{}, addButton{}, removeButton{}, softKeys{};
    RECT chooserRows[6]{}, slotRows[2]{};
    PostCallLayout postCall{};
};

// The rows of the shared list as the page laid it out.
void ListRows(RECT* rows, int count) {
    CQorTouchList& list = Ruleboard().pageList;
    RECT r = list.m_listRect;
    int h = list.ItemHeight(0);
    for (int n = 0; n < count; ++n) rows[n] = RECT{r.left, r.top + n * h, r.right, r.top + (n + 1) * h};
}

template <class Page>
void LayOut(Page& page, const WCHAR* className) {
    RuleboardShared& shared = Ruleboard();
    ASSERT_EQ(page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE), 1);
    ASSERT_EQ(page.Create(u"Page", nullptr, GetModuleHandleW(nullptr), className, 0, 0, kWidth, kHeight, 0,
                          WS_POPUP | WS_VISIBLE),
              1);
    PumpMessages();
}

void MakeLayout(Layout& layout) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CMainMenuPage main;
    InitAppGlobals(main, GetDesktopWindow(), GetModuleHandleW(nullptr));
    int icon = GetSystemMetrics(SM_CXICON), left = (kWidth - 5 * icon) / 2;
    layout.rulesRow = RECT{left, 3 * icon, left + 5 * icon, 4 * icon};
    {
        CCallingRulesPage page;
        LayOut(page, u"ClassRules");
        ASSERT_GT(page.addButton.m_rect.bottom, 0) << "laid out";
        layout.addButton = page.addButton.m_rect;
        layout.removeButton = page.removeButton.m_rect;
        layout.softKeys = page.m_softKeyRect;
        page.CQorWnd::Destroy();
    }
    {
        CSelectRuleDlg chooser;
        LayOut(chooser, u"ClassChooser");
        ListRows(layout.chooserRows, 6);
        chooser.CQorWnd::Destroy();
    }
    {
        CTimeSlotDlg slot;
        LayOut(slot, u"ClassSlot");
        ListRows(layout.slotRows, 2);
        slot.CQorWnd::Destroy();
    }
    Ruleboard().pageList.Clear();
    layout.postCall = CPostCallWnd::Layout(kWidth, kHeight);
    QorForgetDisplayBpp();
}

std::vector<CallOption> FileRules() {
    std::string bytes = PhoneFileBytes(kFile);
    std::vector<CallOption> rules;
    if (bytes == "<none>") return rules;
    for (size_t at = 0; at + sizeof(CallOption) <= bytes.size(); at += sizeof(CallOption)) {
        CallOption rule;
        std::memcpy(&rule, bytes.data() + at, sizeof rule);
        rule.name[255] = 0;
        rules.push_back(rule);
    }
    return rules;
}

std::vector<DWORD> FileTypes() {
    std::vector<DWORD> types;
    for (const CallOption& rule : FileRules()) types.push_back(rule.type);
    return types;
}

bool PostCallInFront() {
    for (const auto& w : Shown("Ringhost"))
        if (w.className == u"ClassPostCall" && w.foreground) return true;
    return false;
}

class CallingRulesRoad : public DeviceTest {
protected:
    // Ann and Bert on the phone, the phone server, and Ruleboard on its calling-rules page.
    void SetUp() override {
        MakeLayout(layout);
        ASSERT_FALSE(HasFatalFailure());
        running = std::make_unique<RunningDevice>(kTool);
        ASSERT_TRUE(running->Up());
        ann = SaveMobileContact(u"Ann", u"Adams", u"+14255550111");
        ASSERT_NE(ann, 0);
        ASSERT_NE(SaveMobileContact(u"Bert", u"Jones", u"+14255550122"), 0);
        ringhost = std::make_unique<ChildProcess>(kRinghost, std::vector<std::string>{});
        ASSERT_TRUE(running->WaitForWindow(kRinghostClass));
        LaunchRuleboard(guard);
        ASSERT_FALSE(HasFatalFailure());
        Tap(Centre(layout.rulesRow));
        ASSERT_TRUE(WaitUntil([] { return InFront(kPage); })) << "the calling-rules page is up";
    }
    // Add on the page and the chooser's row; the rule needs nothing more.
    void AddPlainRule(const Layout& layout, ChooserRow row) {
        Tap(Centre(layout.addButton));
        ASSERT_TRUE(WaitUntil([] { return InFront(kOverPage); })) << "the chooser is up";
        Tap(Centre(layout.chooserRows[row]));
    }
    // Add, the chooser's contact row, and Ok on the Select Contact page with its first contact.
    void AddContactRule(const Layout& layout, ChooserRow row) {
        AddPlainRule(layout, row);
        ASSERT_TRUE(WaitUntil([] { return InFront(kFollowUp); })) << "the Select Contact page is up";
        Tap(LeftSoftKey(layout.softKeys));
        ASSERT_TRUE(WaitUntil([] { return InFront(kPage); })) << "back on the page";
    }
    // The hour menu of the time-slot dialog's selected row is open: the hour chosen with the keys.
    void ChooseHour(int from, int hour) {
        for (int n = from; n != hour; n = (n + 1) % 24) Press(VK_DOWN);
        Press(VK_RETURN);
        ASSERT_TRUE(WaitUntil([] { return !MenuShown() && InFront(kFollowUp); })) << "the menu closed";
    }
    // Ignored by the calling rules: turned away at once, and its screen tells of a missed call.
    void ExpectIgnored(const Layout& layout, const std::string& number) {
        TurnedAway(number);
        ExpectMissedCallScreen(layout);
    }
    void ExpectMissedCallScreen(const Layout& layout) {
        ringhosttest::PostCallTextProbe missed(layout.postCall.header, u"Missed Call");
        std::shared_ptr<Surface> shot;
        EXPECT_TRUE(WaitUntil([&] {
            shot = PostCallInFront() ? Shot("postcall") : nullptr;
            return shot && missed.Mismatch([&](int x, int y) { return shot->Read(x, y); }) < 0.1;
        })) << "the post-call screen says Missed Call";
        // Quit, the left soft key's key, once the screen is in front.
        ASSERT_TRUE(PostCallInFront());
        ASSERT_TRUE(SendDeviceKey(VK_F1, false) && SendDeviceKey(VK_F1, true));
        ASSERT_TRUE(WaitUntil([] { return InFront(kPage); }))
            << "the calling-rules page in front again";
    }
    std::shared_ptr<Surface> Shot(const std::string& what) {
        std::filesystem::create_directories(kShots);
        if (!SyncDevice(kSyncMs)) return nullptr;
        std::string path = kShots + "/ruleboard_device_" + what + "_480x640.png";
        if (!SaveDeviceScreenshot(path)) return nullptr;
        return LoadPng(path);
    }

    Layout layout;
    LONG ann = 0;
    // Ended in the reverse order: Ruleboard, the phone server, the device process.
    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> ringhost;
    EndAtLast guard;
};

// Each road starts on the page with no rule, and ends with its rules removed or in force.
TEST_F(CallingRulesRoad, ANeverAllowedContactIsTurnedAwayWhileAnotherCallerRings) {
    AddContactRule(layout, NeverContact);
    ASSERT_TRUE(WaitUntil([] { return FileRules().size() == 1; }));
    CallOption never = FileRules()[0];
    EXPECT_EQ(never.type, DWORD(CO_AllowContactNever));
    EXPECT_EQ(never.contactOid, ann);
    EXPECT_EQ(std::u16string(never.name), u"Adams, Ann") << "the row reads Never: Adams, Ann";
    Shot("callingrules_never");
    ExpectIgnored(layout, kAnn);
    auto rang = Rings(kBert);
    ASSERT_TRUE(rang);
    EXPECT_NE(rang->sound, u"*none*") << "with the ringer on";
    ExpectMissedCallScreen(layout);

    Tap(Centre(layout.removeButton));
    EXPECT_TRUE(WaitUntil([] { return FileRules().empty(); })) << "removed";
}

TEST_F(CallingRulesRoad, BusyInTheCalendarIgnoresEverybodyButAContactAlwaysAllowed) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kAppointment, u"Busy Status", 1), S_OK);
    AddPlainRule(layout, Busy);
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage); }));
    ASSERT_TRUE(WaitUntil([] { return FileTypes() == std::vector<DWORD>{CO_VeduvOffBusy}; }));
    ExpectIgnored(layout, kBert);
    AddContactRule(layout, AlwaysContact);
    ASSERT_TRUE(WaitUntil([] { return FileTypes() == std::vector<DWORD>{CO_VeduvOffBusy, CO_AllowContactAlways}; }));
    Shot("callingrules_busy_always");
    EXPECT_TRUE(Rings(kAnn)) << "Ann rings while busy";
    ExpectMissedCallScreen(layout);
    ExpectIgnored(layout, kBert);

    // Both removed, the last row first.
    for (size_t left : {1u, 0u}) {
        Tap(Centre(layout.removeButton));
        EXPECT_TRUE(WaitUntil([&] { return FileRules().size() == left; })) << left;
    }
}

TEST_F(CallingRulesRoad, ARingerOffSlotFromThisHourLetsTheNextCallRingSilently) {
    // From this hour to two hours on.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int start = now.wHour, end = (now.wHour + 2) % 24;
    AddPlainRule(layout, RingerOff);
    ASSERT_TRUE(WaitUntil([] { return InFront(kFollowUp); })) << "the time-slot dialog is up";
    Tap(Centre(layout.slotRows[0]));
    ASSERT_TRUE(WaitUntil(MenuShown)) << "the start hours";
    ChooseHour(0, start);
    // The page takes taps again only a moment after the menu closed: the end row until it opens.
    ASSERT_TRUE(WaitUntil(
        [&] {
            Tap(Centre(layout.slotRows[1]));
            return MenuShown();
        },
        20000, std::chrono::milliseconds(100)))
        << "the end hours";
    ChooseHour(0, end);
    Shot("callingrules_timeslot");
    Press(VK_F1);  // Ok
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage); }));
    ASSERT_TRUE(WaitUntil([] { return FileRules().size() == 1; }));
    CallOption slot = FileRules()[0];
    EXPECT_EQ(slot.type, DWORD(CO_RingerOffTime));
    EXPECT_EQ(slot.startHour, DWORD(start));
    EXPECT_EQ(slot.endHour, DWORD(end));
    auto rang = Rings(kBert);
    ASSERT_TRUE(rang);
    EXPECT_EQ(rang->sound, u"*none*") << "the ringer off";
}

}  // namespace
}  // namespace hostce::test
