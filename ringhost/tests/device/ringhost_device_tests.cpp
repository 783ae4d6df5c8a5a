// The phone server as it runs on the phone: the real Ringhost program on the device process, the
// calls played as the device's command line plays them, its block list changed by this test as the
// settings program would change it, and the front it leaves to the program there when it starts.
#include <calllogstore.h>
#include <devicesteps.h>
#include <devicetest.h>
#include <drawnmessagebox.h>
#include <networkcalls.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <hostce/deviceadmin.h>
#include <hostce/deviceprocess.h>
#include <hostce/phonenetwork.h>
#include <hostce/sound.h>
#include <hostce/win.h>

#include <chrono>
#include <functional>
#include <thread>

#include "callrules/blocklist.h"
#include "ringhost/ringhostwnd.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kRinghost = VESK_RINGHOST;
const std::string kTestShell = VESK_TEST_SHELL;
const std::u16string kDialogTitle = u"Veduv - Incoming";
constexpr int kProgramTimeoutMs = 30000;

bool NoCalls() { return PhoneNetworkCalls().empty(); }

bool RingToneSounds() {
    auto playing = SoundPlaying();
    return playing && playing->category == u"RingToneVesk";
}

std::optional<DeviceWindow> PhoneDialog() { return FindTitledWindow("phone", kDialogTitle); }

void Block(const std::u16string& number) {
    CBlockList list;
    list.Load();
    auto* entry = new BlockEntry;
    entry->kind = BlockEntryFullNumber;
    number.copy(entry->text, 255);
    if (list.Add(entry) != 1) delete entry;
}

class RinghostOnTheDevice : public DeviceTest {};

// The server starts hidden beside a program in front: none of its hidden windows takes the front,
// also when another program asks for one of them, and the keys go on to the program in front.
TEST_F(RinghostOnTheDevice, StartedBesideAProgramInFrontItsHiddenWindowsLeaveThatProgramTheFront) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess page(kTestShell, {"fullscreen", "FullClass"});
    ASSERT_TRUE(WaitUntil([] { return FrontIs(u"FullClass"); })) << DescribeWindow(FrontWindow());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(u"ClassPostCall"));
    ASSERT_TRUE(SyncDevice(10000));
    EXPECT_TRUE(FrontIs(u"FullClass")) << "after the start: " << DescribeWindow(FrontWindow());

    auto guard = running.WaitForWindow(u"ClassCheekGuard");
    ASSERT_TRUE(guard);
    ASSERT_FALSE(guard->visible);
    for (uint64_t asked : {guard->handle, guard->handle | 1}) {
        SetForegroundWindow(reinterpret_cast<HWND>(asked));
        ASSERT_TRUE(SyncDevice(10000));
        EXPECT_TRUE(FrontIs(u"FullClass")) << "asked for the hidden guard: " << DescribeWindow(FrontWindow());
    }
    ASSERT_TRUE(SendDeviceKey(VK_ESCAPE, false));
    ASSERT_TRUE(SendDeviceKey(VK_ESCAPE, true));
    EXPECT_TRUE(running.WaitForNoWindow(u"FullClass")) << "Escape reached the program in front";
}

TEST_F(RinghostOnTheDevice, ABlockedCallerIsTurnedAwayAndAnotherRingsWithItsToneUntilHungUp) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    // The user's ring tone.
    ASSERT_TRUE(WritePhoneFile(u"\\Windows\\Chosen Tone.wav", std::string("RIFF")));
    SNDFILEINFO tone{};
    std::u16string(u"\\Windows\\Chosen Tone.wav").copy(tone.szPathName, MAX_PATH - 1);
    tone.sstType = SND_SOUNDTYPE_FILE;
    ASSERT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &tone, TRUE), S_OK);
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(kRinghostClass));
    ASSERT_TRUE(SyncDevice(10000));
    // Another program blocks the number while the server runs.
    Block(u"5550100");

    ASSERT_TRUE(NetworkCall("5550100"));
    EXPECT_TRUE(WaitUntil(NoCalls)) << "the server ended the blocked call with End";
    ASSERT_TRUE(SyncDevice(10000));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, u"5550100");
    EXPECT_FALSE(log[0].connected);
    EXPECT_FALSE(SoundPlaying()) << "nothing rang";
    EXPECT_FALSE(PhoneDialog()->visible);

    // Another caller rings with the ring tone the user chose, and the phone's dialog is put away.
    ASSERT_TRUE(NetworkCall("5550177"));
    ASSERT_TRUE(WaitUntil(RingToneSounds));
    EXPECT_EQ(SoundPlaying()->sound, std::u16string(tone.szPathName));
    EXPECT_TRUE(WaitUntil([] { return PhoneDialog() && !PhoneDialog()->visible; }));
    EXPECT_EQ(PhoneNetworkCalls().size(), 1u);

    ASSERT_EQ(PhoneNetworkAction(PhoneAction::Answer), PhoneResult::Ok);
    EXPECT_TRUE(WaitUntil([] { return !RingToneSounds(); })) << "the ring stops once answered";
    ASSERT_TRUE(NetworkHangUp());
    EXPECT_TRUE(NoCalls());
    log = ReadCallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].number, u"5550177");
    EXPECT_TRUE(log[0].connected);
    ASSERT_TRUE(SyncDevice(10000));
}

TEST_F(RinghostOnTheDevice, ASecondStartAnsweredYesStopsTheFirst) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess first(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(kRinghostClass));
    // The second start asks on the phone's screen; the user taps Yes.
    ChildProcess second(kRinghost, {});
    auto question = WaitForMessageBox(u"Call Zelkin");
    ASSERT_TRUE(question);
    ASSERT_TRUE(SyncDevice(10000));
    ASSERT_TRUE(TapMessageBoxButton(*question, MB_YESNO, IDYES));
    int exitCode = -1;
    ASSERT_TRUE(second.WaitFor(kProgramTimeoutMs, exitCode));
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(first.WaitFor(kProgramTimeoutMs, exitCode)) << "the first server ended";
    EXPECT_TRUE(running.WaitForNoWindow(kRinghostClass));
}

}  // namespace
}  // namespace hostce::test
