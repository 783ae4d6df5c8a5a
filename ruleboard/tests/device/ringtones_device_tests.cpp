// The road of a ring-tone rule on the phone: Ruleboard, with the phone server running beside it,
// switches ring-tone handling on when asked, adds a rule for a contact with one of the phone's
// tones, plays it and stops it, and the server rings that contact's next call with the tone and the
// ring type's script and everyone else's with the default rule's; then the General Options page's
// profile and incoming-screen choices as the next calls show them, a call arriving while a chooser
// is open, and a preview in Airplane that leaves the radio off.
#include <devicetest.h>
#include <inputinjector.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <testcontacts.h>
#include <waituntil.h>

#include <hostce/deviceadmin.h>
#include <hostce/deviceprocess.h>
#include <hostce/phonenetwork.h>
#include <hostce/sound.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "callrules/calloption.h"
#include "callrules/ringcategory.h"
#include "callrules/tests/phonesettings.h"
#include "framework/qorhelpers.h"
#include "pimdata/poomsession.h"
#include "ruleboard/addnumberdlg.h"
#include "ruleboard/blocklistpage.h"
#include "ruleboard/callingrulespage.h"
#include "ruleboard/generaloptionspage.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ringtoneruledlg.h"
#include "ruleboard/ringtonespage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"
#include "ruleboard/tests/device/roadsteps.h"

namespace hostce::test {
namespace {

using namespace phonetest;
using namespace road;

const std::string kShots = VESK_SCREENSHOT_DIR;
constexpr int kWidth = 480, kHeight = 640;
constexpr char16_t kRuleFile[] = u"\\windows\\vesk_ringtonerulelist.dat";
constexpr char16_t kAnnNumber[] = u"+12065550188";
const std::string kAnnCall = "+12065550188", kOtherCall = "+14255550111";
constexpr char16_t kChosenTone[] = u"Ring 2";
constexpr char16_t kBlockFile[] = u"\\windows\\vesk_blocklist.dat";
constexpr char16_t kCallOptionFile[] = u"\\windows\\vesk_calloptionlist.dat";
constexpr int kGeneralRow = 0, kBlockListRow = 1, kCallingRulesRow = 2, kRingtonesRow = 3;

// Where the pages put what the test taps, from their own layout at the device's screen, and how
// far down the sound chooser the chosen tone is.
struct Layout {
    RECT mainRows[5]{};
    RECT editButton{}, addButton{}, pageSoftKeys{};
    RECT playButton{}, stopButton{}, dialogSoftKeys{};
    RECT newNumberButton{}, digits[10]{}, callingAddButton{};
    int toneDowns = -1;
    std::u16string tonePath;
};

POINT RightSoftKey(const RECT& bar) { return POINT{bar.right - bar.right / 4, (bar.top + bar.bottom) / 2}; }

// The page made here over the whole device screen with the program's shared skin, handed to read
// once it has laid itself out, and destroyed again.
template <class Page, class Read>
void LayOut(const char16_t* className, Read read) {
    Page page;
    RuleboardShared& shared = Ruleboard();
    ASSERT_EQ(page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE), 1);
    ASSERT_EQ(page.Create(u"Page", nullptr, GetModuleHandleW(nullptr), className, 0, 0, kWidth, kHeight, 0,
                          WS_POPUP | WS_VISIBLE),
              1);
    PumpMessages();
    read(page);
    page.CQorWnd::Destroy();
}

void MakeLayout(Layout& layout) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CMainMenuPage main;
    InitAppGlobals(main, GetDesktopWindow(), instance);
    RuleboardShared& shared = Ruleboard();
    ASSERT_EQ(main.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE), 1);
    ASSERT_EQ(main.Create(u"Call Options", nullptr, instance, u"CallClass", 0, 0, kWidth, kHeight, 0, WS_VISIBLE), 1);
    PumpMessages();
    RECT square = shared.pageList.m_listRect;
    int icon = GetSystemMetrics(SM_CXICON);
    for (int n = 0; n < 5; ++n)
        layout.mainRows[n] = RECT{square.left, square.top + n * icon, square.right, square.top + (n + 1) * icon};
    main.CQorWnd::Destroy();
    LayOut<CRingtonesPage>(u"ClassRingtones", [&](CRingtonesPage& page) {
        ASSERT_GT(page.addButton.m_rect.bottom, 0) << "laid out";
        layout.addButton = page.addButton.m_rect;
        layout.editButton = page.editButton.m_rect;
        layout.pageSoftKeys = page.m_softKeyRect;
    });
    LayOut<CBlockListPage>(u"ClassBlock",
                           [&](CBlockListPage& page) { layout.newNumberButton = page.newButton.m_rect; });
    LayOut<CAddNumberDlg>(u"ClassAdd", [&](CAddNumberDlg& dialog) {
        for (int d = 0; d < 10; ++d) layout.digits[d] = dialog.digitButtons[d].m_rect;
    });
    LayOut<CCallingRulesPage>(u"ClassRules",
                              [&](CCallingRulesPage& page) { layout.callingAddButton = page.addButton.m_rect; });
    LayOut<CRingtoneRuleDlg>(u"ClassRule", [&](CRingtoneRuleDlg& dialog) {
        ASSERT_GT(dialog.playButton.m_rect.bottom, 0) << "laid out";
        layout.playButton = dialog.playButton.m_rect;
        layout.stopButton = dialog.stopButton.m_rect;
        layout.dialogSoftKeys = dialog.m_softKeyRect;
        // The sound chooser opens on its first row, below its header.
        shared.pageList.Select(2, TRUE);
        dialog.OpenChooser();
        PumpMessages();
        CQorPopupMenu& menu = shared.popupMenu;
        for (int n = 0; n < menu.GetCount(); ++n)
            if (menu.GetItem(n)->text && std::u16string(menu.GetItem(n)->text) == kChosenTone)
                layout.toneDowns = n - menu.m_selected;
        for (int n = 0; n < dialog.soundFileCount; ++n)
            if (std::u16string(dialog.soundFiles[n].szDisplayName) == kChosenTone)
                layout.tonePath = dialog.soundFiles[n].szPathName;
        if (menu.window) menu.Close();
    });
    ASSERT_GE(layout.toneDowns, 0) << "the phone offers the tone";
    shared.pageList.Clear();
    QorForgetDisplayBpp();
    // The layout's pages read the rules; the phone starts without a rule file all the same.
    DeleteFileW(kRuleFile);
}

void Key(UINT vk, int times = 1) {
    for (int n = 0; n < times; ++n) Press(vk);
}

// The main page alone, in front.
bool MainInFront() {
    bool front = false;
    for (const auto& w : ShownWindows("Ruleboard")) {
        if (w.className == u"Dialog") return false;
        front = front || (w.className == u"CallClass" && w.foreground);
    }
    return front;
}

// What is up, for a failure's message.
std::string Described() {
    std::string out;
    for (const auto& w : ShownWindows(""))
        out += w.program + ":" + admin::ToUtf8(w.className) + ":" + admin::ToUtf8(w.title) +
               (w.foreground ? " (front)" : "") + "; ";
    return out;
}

bool PageInFront() {
    for (const auto& w : ShownWindows("Ruleboard"))
        if (w.className == u"Dialog" && w.foreground) return true;
    return false;
}

bool GuardInFront() {
    for (const auto& w : ShownWindows(""))
        if (w.title == u"Cheek Guard") return w.foreground;
    return false;
}

// A screen of an incoming call is in front: the phone server's or the phone's own.
bool IncomingInFront() {
    for (const auto& w : ShownWindows(""))
        if (w.foreground) return w.title == u"Cheek Guard" || (w.program == "phone" && w.className == u"Dialog");
    return false;
}

bool RingsWith(const std::u16string& sound, const std::u16string& script) {
    auto playing = SoundPlaying();
    return playing && playing->category == u"RingToneVesk" && playing->sound == sound && playing->script == script;
}

template <class T>
std::vector<T> Records(const char16_t* file) {
    std::string bytes = PhoneFileBytes(file);
    std::vector<T> records;
    if (bytes == "<none>") return records;
    for (size_t at = 0; at + sizeof(T) <= bytes.size(); at += sizeof(T)) {
        T record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        records.push_back(record);
    }
    return records;
}

std::vector<RingtoneRule> FileRules() {
    std::vector<RingtoneRule> rules = Records<RingtoneRule>(kRuleFile);
    for (RingtoneRule& rule : rules) {
        rule.name[255] = 0;
        rule.sound.path[MAX_PATH - 1] = 0;
    }
    return rules;
}

std::u16string Script(int ringType) { return std::u16string(u"f15") + RingScript(ringType, 0); }

class RingtonesRoad : public DeviceTest {
protected:
    void SetUp() override {
        MakeLayout(layout);
        ASSERT_FALSE(HasFatalFailure());
        ann = SaveMobileContact(u"Ann", u"Smith", kAnnNumber);
        ASSERT_NE(ann, 0);
    }
    // The device process, the phone server and Ruleboard, ended in the reverse order.
    struct Phone {
        RunningDevice running{kTool};
        std::unique_ptr<ChildProcess> ringhost;
        EndAtLast ruleboard;
    };
    // The phone server, then Ruleboard with its main page in front.
    void Start(Phone& phone) {
        ASSERT_TRUE(phone.running.Up());
        // This program's writes reach the others once it waits.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
        phone.ringhost = std::make_unique<ChildProcess>(kRinghost, std::vector<std::string>{});
        ASSERT_TRUE(phone.running.WaitForWindow(u"ClassRinghost"));
        LaunchRuleboard(phone.ruleboard);
    }
    void OpenPage(int row) {
        Tap(Centre(layout.mainRows[row]));
        ASSERT_TRUE(WaitUntil([] { return InFront(1); })) << "page " << row << " is up";
    }
    // Back to the main page; a tap swallowed while a chooser has just closed is tapped again.
    void Back() {
        ASSERT_TRUE(WaitUntil([&] {
            if (InFront(1)) Tap(LeftSoftKey(layout.pageSoftKeys));
            return MainInFront();
        }));
    }
    // Opens the chooser of the selected row, again when it refused to open so soon after the last.
    void OpenChooser() {
        ASSERT_TRUE(WaitUntil([] {
            if (!MenuShown()) Key(VK_RETURN);
            return MenuShown();
        })) << "the chooser opens";
    }
    // The chooser's row that many below the one it opened on.
    void Choose(int downs) {
        OpenChooser();
        Key(VK_DOWN, downs);
        Key(VK_RETURN);
        // Keys go to the page again once it is back in front.
        ASSERT_TRUE(WaitUntil([] { return !MenuShown() && PageInFront(); })) << Described();
    }
    void TapUntil(const RECT& button, const std::function<bool()>& done) {
        ASSERT_TRUE(WaitUntil([&] {
            if (!done()) Tap(Centre(button));
            return done();
        }));
    }
    void Call(const std::string& number) { ASSERT_TRUE(NetworkCall(number)); }
    void HangUp() {
        ASSERT_TRUE(NetworkHangUp(true));
        ASSERT_TRUE(WaitUntil(NoCalls));
        ASSERT_TRUE(WaitUntil([] { return !SoundPlaying(); }));
        ASSERT_TRUE(SyncDevice(kSyncMs));
    }
    // The same over a page: hung up once a screen of the call is in front and the programs are idle,
    // and the page is in front again before the next key.
    void HangUpOnThePage() {
        ASSERT_TRUE(WaitUntil(IncomingInFront)) << Described();
        ASSERT_TRUE(SyncDevice(kSyncMs));
        HangUp();
        ASSERT_TRUE(WaitUntil([] { return InFront(1) && !MenuShown(); })) << "the page is back in front";
    }
    // On the rule dialog: the contact that many rows down Select Contact, the ring type and the
    // chosen tone.
    void FillRuleDialog(int contactDowns, int ringType) {
        Choose(1);
        ASSERT_TRUE(WaitUntil([] { return InFront(3); })) << "Select Contact is up";
        Key(VK_DOWN, contactDowns);
        Tap(LeftSoftKey(layout.dialogSoftKeys));
        ASSERT_TRUE(WaitUntil([] { return InFront(2); }));
        Key(VK_DOWN);
        Choose(ringType);
        Key(VK_DOWN);
        Choose(layout.toneDowns);
    }
    // Ok on the dialog in front, again while a chooser that has just closed takes the tap.
    void Ok(int depth) {
        ASSERT_TRUE(WaitUntil([&] {
            if (InFront(depth)) Tap(LeftSoftKey(layout.dialogSoftKeys));
            return InFront(depth - 1);
        }));
    }
    void Shot(const std::string& what) {
        std::filesystem::create_directories(kShots);
        ASSERT_TRUE(SyncDevice(kSyncMs));
        ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/ruleboard_device_" + what + "_480x640.png"));
    }

    Layout layout;
    LONG ann = 0;
};

TEST_F(RingtonesRoad, ARuleAddedForAContactRingsItsToneAndTypeAndEveryoneElseRingsTheDefault) {
    SetNumber(kSuite, u"GeneralOptions", 7);
    Phone phone;
    Start(phone);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(KeyExists(kCategory)) << "ring-tone handling is off";

    OpenPage(kRingtonesRow);
    Tap(Centre(layout.addButton));
    ASSERT_TRUE(WaitUntil([] { return InFront(2); })) << "the question is up";
    Shot("ringtones_question");
    Tap(LeftSoftKey(layout.dialogSoftKeys));
    EXPECT_TRUE(WaitUntil([] { return Number(kSuite, u"GeneralOptions") == 15; })) << "Yes switched handling on";
    EXPECT_TRUE(WaitUntil([] { return Text(kCategory, u"Category") == u"Ring"; })) << "the server made its category";
    ASSERT_TRUE(WaitUntil([] { return InFront(2); })) << "the rule dialog is up";

    // Ann, the only contact, with Vibrate and ring and the tone.
    FillRuleDialog(0, RingTypeVibrateAndRing);
    Shot("ringtone_add_chosen");

    // "> Play" sounds the choice; "Stop" ends it.
    const std::u16string script = Script(RingTypeVibrateAndRing);
    TapUntil(layout.playButton, [&] { return RingsWith(layout.tonePath, script); });
    TapUntil(layout.stopButton, [] { return !SoundPlaying(); });
    ASSERT_TRUE(WaitUntil([&] {
        if (InFront(2)) Tap(LeftSoftKey(layout.dialogSoftKeys));
        return InFront(1);
    })) << "Ok kept the rule";
    std::vector<RingtoneRule> rules;
    ASSERT_TRUE(WaitUntil([&] {
        rules = FileRules();
        return rules.size() == 2;
    }));
    ASSERT_EQ(rules[0].kind, DWORD(RingtoneRuleDefault));
    EXPECT_EQ(rules[1].kind, DWORD(RingtoneRuleContact));
    EXPECT_EQ(rules[1].contactOid, ann);
    EXPECT_EQ(rules[1].ringType, DWORD(RingTypeVibrateAndRing));
    EXPECT_EQ(std::u16string(rules[1].sound.path), layout.tonePath);
    Shot("ringtones_rule");

    Call(kAnnCall);
    EXPECT_TRUE(WaitUntil([&] { return RingsWith(layout.tonePath, script); })) << "Ann rings with her tone";
    HangUp();
    Call(kOtherCall);
    const std::u16string fallback = rules[0].sound.path;
    EXPECT_TRUE(WaitUntil([&] { return RingsWith(fallback, Script(int(rules[0].ringType))); }))
        << "anyone else rings with the default rule's tone";
    HangUp();
}

TEST_F(RingtonesRoad, GeneralOptionsProfilesAndScreensShowInTheNextCallsAndAPreviewInAirplaneLeavesTheRadioOff) {
    // The post-call screen off: the page's keys are not to go to it between the calls.
    SetNumber(kSuite, u"GeneralOptions", 13);
    RingtoneRule fallback;
    fallback.kind = RingtoneRuleDefault;
    fallback.ringType = RingTypeRing;
    CQorStringHelper::Copy(fallback.name, 256, u"Default ringtone");
    CQorStringHelper::Copy(fallback.sound.path, MAX_PATH, kRing1);
    CQorStringHelper::Copy(fallback.sound.displayName, MAX_PATH, u"Ring 1");
    RingtoneRule forAnn = fallback;
    forAnn.kind = RingtoneRuleContact;
    forAnn.contactOid = ann;
    CQorStringHelper::Copy(forAnn.name, 256, u"Smith, Ann");
    CQorStringHelper::Copy(forAnn.sound.path, MAX_PATH, layout.tonePath.c_str());
    ASSERT_TRUE(WriteRecords(kRuleFile, std::vector<RingtoneRule>{fallback, forAnn}));
    Phone phone;
    Start(phone);
    ASSERT_FALSE(HasFatalFailure());
    const std::u16string ring = Script(RingTypeRing);

    // A call while the profile chooser is open: the server's screen comes in front and stays.
    OpenPage(kGeneralRow);
    Key(VK_DOWN, kGeneralProfileRow);
    OpenChooser();
    Shot("general_chooser");
    const DWORD profileBefore = Number(kSuite, u"VeduvProfile");
    Call(kAnnCall);
    EXPECT_TRUE(WaitUntil(GuardInFront)) << "the incoming screen in front";
    EXPECT_TRUE(WaitUntil([&] { return RingsWith(layout.tonePath, ring); }));
    ASSERT_TRUE(SyncDevice(kSyncMs));
    EXPECT_TRUE(GuardInFront()) << "and it stays there";
    HangUp();
    EXPECT_TRUE(WaitUntil([] { return InFront(1) && !MenuShown(); })) << "the page is back in front";
    EXPECT_EQ(Number(kSuite, u"GeneralOptions"), 13u);
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), profileBefore) << "nothing was chosen by the call";

    // Silent: Ann's call rings without sound. The profile chooser opens on Loud, then Normal,
    // Airplane, Vibrate, Silent.
    Choose(4);
    EXPECT_TRUE(WaitUntil([] { return Number(kSuite, u"VeduvProfile") == DWORD(VeduvProfileSilent); }));
    Call(kAnnCall);
    EXPECT_TRUE(WaitUntil([] { return RingsWith(kNoneMarker, Script(RingTypeNone)); })) << "rings without sound";
    ASSERT_NO_FATAL_FAILURE(HangUpOnThePage());
    Choose(1);
    EXPECT_TRUE(WaitUntil([] { return Number(kSuite, u"VeduvProfile") == DWORD(VeduvProfileNormal); }));

    // No incoming-call screen: the call rings and no screen of the server comes up.
    Key(VK_UP, kGeneralProfileRow);
    Choose(1);
    EXPECT_TRUE(WaitUntil([] { return Number(kSuite, u"GeneralOptions") == 12; }));
    Call(kAnnCall);
    EXPECT_TRUE(WaitUntil([&] { return RingsWith(layout.tonePath, ring); }));
    ASSERT_TRUE(SyncDevice(kSyncMs));
    EXPECT_FALSE(GuardInFront()) << "no incoming-call screen";
    for (const auto& w : ShownWindows("Ringhost"))
        if (w.title == u"Cheek Guard") ADD_FAILURE() << "the incoming-call screen is up";
    ASSERT_NO_FATAL_FAILURE(HangUpOnThePage());

    // Airplane: the radio goes off, and a preview plays without switching it on.
    Key(VK_DOWN, kGeneralProfileRow);
    Choose(2);
    EXPECT_TRUE(WaitUntil([] { return !RadioOn(); })) << "Airplane";
    Back();
    OpenPage(kRingtonesRow);
    Key(VK_DOWN);  // Ann's rule, below the default
    TapUntil(layout.editButton, [] { return InFront(2); });
    TapUntil(layout.playButton, [&] { return RingsWith(layout.tonePath, ring); });
    ASSERT_TRUE(SyncDevice(kSyncMs));
    EXPECT_FALSE(RadioOn());
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(VeduvProfileAirplane));
    TapUntil(layout.stopButton, [] { return !SoundPlaying(); });
    EXPECT_FALSE(RadioOn()) << "Stop leaves the radio off";
    ASSERT_TRUE(WaitUntil([&] {
        if (InFront(2)) Tap(RightSoftKey(layout.dialogSoftKeys));
        return InFront(1);
    })) << "Cancel";
    EXPECT_FALSE(RadioOn());
    EXPECT_EQ(Number(kSuite, u"VeduvProfile"), DWORD(VeduvProfileAirplane));
}

TEST_F(RingtonesRoad, OnAFreshPhoneABlockedNumberANeverAllowedContactAndARingToneRuleEachTakeTheirCall) {
    // Al, whom a calling rule never lets ring; Ann gets a ring tone of her own.
    LONG al = SaveMobileContact(u"Al", u"Adams", u"+13125550177");
    ASSERT_NE(al, 0);
    Phone phone;
    Start(phone);
    ASSERT_FALSE(HasFatalFailure());

    // A number on the block list.
    OpenPage(kBlockListRow);
    TapUntil(layout.newNumberButton, [] { return InFront(2); });
    for (char c : std::string("14255550123")) Tap(Centre(layout.digits[c - '0']));
    Ok(2);
    EXPECT_TRUE(WaitUntil([] { return Records<BlockEntry>(kBlockFile).size() == 1; }));
    Back();

    // "Never allow calls from contact..." for Al, the fifth of the rule kinds by their texts.
    OpenPage(kCallingRulesRow);
    TapUntil(layout.callingAddButton, [] { return InFront(2); });
    Key(VK_DOWN, 4);
    Key(VK_RETURN);
    ASSERT_TRUE(WaitUntil([] { return InFront(3); })) << "Select Contact is up";
    Tap(LeftSoftKey(layout.dialogSoftKeys));
    ASSERT_TRUE(WaitUntil([] { return InFront(1); }));
    std::vector<CallOption> callRules;
    EXPECT_TRUE(WaitUntil([&] {
        callRules = Records<CallOption>(kCallOptionFile);
        return callRules.size() == 1;
    }));
    ASSERT_EQ(callRules.size(), 1u);
    EXPECT_EQ(callRules[0].type, DWORD(CO_AllowContactNever));
    EXPECT_EQ(callRules[0].contactOid, al);
    Back();

    // A ring-tone rule for Ann, below Al on Select Contact. Handling is on from the start on a
    // fresh phone: nothing is asked.
    OpenPage(kRingtonesRow);
    TapUntil(layout.addButton, [] { return InFront(2); });
    FillRuleDialog(1, RingTypeRing);
    Ok(2);
    std::vector<RingtoneRule> rules;
    EXPECT_TRUE(WaitUntil([&] {
        rules = FileRules();
        return rules.size() == 2;
    }));
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1].contactOid, ann);
    Shot("road_ringtones");

    TurnedAway("+14255550123");
    TurnedAway("+13125550177");
    Call(kAnnCall);
    EXPECT_TRUE(WaitUntil([&] { return RingsWith(layout.tonePath, Script(RingTypeRing)); })) << "Ann's tone";
    HangUp();

    // The device's stop ends every program on it.
    ASSERT_EQ(RunChild(kTool, {"stop"}), 0);
    int exitCode = -1;
    EXPECT_TRUE(phone.ringhost->WaitFor(RunningDevice::kWindowWaitMs, exitCode)) << "the phone server ended";
    EXPECT_TRUE(WaitUntil([&] { return kill(phone.ruleboard.pid, 0) != 0; })) << "Ruleboard ended";
    EXPECT_TRUE(WaitUntil([] { return !DeviceProcessRunning(); })) << "and the device process";
}

}  // namespace
}  // namespace hostce::test
