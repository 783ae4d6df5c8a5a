// The post-call screen as it runs on the phone: the real Ringhost program on the device process, a
// call from a stranger that the far end gives up, the screen read back from the device's
// screenshot, its block slider dragged with the pen, and the next call from that number.
#include <calllogstore.h>
#include <devicesteps.h>
#include <devicetest.h>
#include <networkcalls.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <screenink.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>
#include <hostce/phonenetwork.h>
#include <hostce/snapi.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "callrules/blocklist.h"
#include "framework/qorregistry.h"
#include "postcalltextprobe.h"
#include "ringhost/postcallwnd.h"
#include "ringhost/ringhostwnd.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kRinghost = VESK_RINGHOST;
constexpr char kStranger[] = "+14255550100";
constexpr WCHAR kBlockFile[] = u"\\windows\\vesk_blocklist.dat";

std::vector<BlockEntry> BlockFileRecords() {
    std::string bytes = PhoneFileBytes(kBlockFile);
    std::vector<BlockEntry> records;
    if (bytes == "<none>" || bytes.size() < sizeof(BlockEntry)) return records;
    records.resize(bytes.size() / sizeof(BlockEntry));
    memcpy(records.data(), bytes.data(), records.size() * sizeof(BlockEntry));
    return records;
}

DWORD MissedCallCount() {
    DWORD count = 0;
    RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Veduv", u"Missed Call Count", &count);
    return count;
}

class PostCallOnTheDevice : public DeviceTest {
protected:
    // The composed screen, once every program has handled what it was sent and painted; kept
    // under the build's screenshots to be looked at.
    std::shared_ptr<Surface> Screenshot(const std::string& name) {
        EXPECT_TRUE(SyncDevice(10000));
        std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
        std::string path = std::string(VESK_SCREENSHOT_DIR) + "/postcall_device_" + name + ".png";
        if (!SaveDeviceScreenshot(path)) return nullptr;
        return PictureFromPng(path);
    }
};

TEST_F(PostCallOnTheDevice, AMissedStrangerIsBlockedFromTheScreenAndTurnedAwayWhenCallingAgain) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(kRinghostClass));
    ASSERT_TRUE(SyncDevice(10000));
    int width = 0, height = 0;
    DeviceScreen(width, height);
    // The screen's parts where the program lays them out on this phone's screen.
    const PostCallLayout layout = CPostCallWnd::Layout(width, height);

    // The stranger rings and gives up.
    ASSERT_TRUE(NetworkCall(kStranger));
    ASSERT_TRUE(running.WaitForShownWindow(u"ClassCheekGuard"));
    ASSERT_TRUE(NetworkHangUp(true));
    auto post = running.WaitForShownWindow(u"ClassPostCall");
    ASSERT_TRUE(post) << "the post-call screen comes up";
    EXPECT_FALSE(WindowShown("", u"ClassCheekGuard"));
    auto shot = Screenshot("missed");
    ASSERT_TRUE(shot);
    auto pixel = [&](int x, int y) { return shot->Read(x, y); };
    double missed = ringhosttest::PostCallTextProbe(layout.header, u"Missed Call").Mismatch(pixel);
    EXPECT_LT(missed, 0.1) << "the header reads Missed Call";
    for (const WCHAR* other : {u"Call Ended", u"Call Incomplete"})
        EXPECT_GT(ringhosttest::PostCallTextProbe(layout.header, other).Mismatch(pixel), 3 * missed + 0.2)
            << "the probe tells headers apart";
    EXPECT_LT(ringhosttest::PostCallTextProbe(layout.name, u"Unknown").Mismatch(pixel), 0.1)
        << "a caller without a name shows as Unknown";
    EXPECT_LT(ringhosttest::PostCallTextProbe(layout.number, u"+1 (425) 555-0100").Mismatch(pixel), 0.1)
        << "the number as the incoming-call screen showed it";

    // The knob dragged from its rest place at the left to the right end of the track.
    DWORD counter = 0;
    QorRegReadDword(kQorSuiteKey, u"Blocklistchanged", &counter);
    const RECT& t = layout.track;
    int knob = 2 * (t.bottom - t.top), y = (t.top + t.bottom) / 2;
    int from = t.left + knob / 2, to = t.right - knob / 2;
    ASSERT_TRUE(hostce::test::PenDrag(from, y, to, y, 300));
    // The file is written first, then its counter moves on.
    auto counterMoved = [&] {
        DWORD now = 0;
        QorRegReadDword(kQorSuiteKey, u"Blocklistchanged", &now);
        return now == ((counter + 1) & 15);
    };
    ASSERT_TRUE(WaitUntil([&] { return BlockFileRecords().size() == 1 && counterMoved(); }))
        << "the block list is written and its counter moved on";
    auto records = BlockFileRecords();
    EXPECT_EQ(records[0].kind, DWORD(BlockEntryFullNumber));
    EXPECT_EQ(std::u16string(records[0].text), u"+14255550100");
    EXPECT_TRUE(WindowShown("", u"ClassPostCall")) << "the screen stays up, its slider at the end";
    EXPECT_TRUE(Screenshot("blocked"));

    // The same number again: Ringhost turns it away with End before it can ring, and shows nothing.
    ASSERT_TRUE(NetworkCall(kStranger));
    EXPECT_TRUE(WaitUntil([] { return PhoneNetworkCalls().empty(); })) << "the call was ended by the server";
    ASSERT_TRUE(SyncDevice(10000));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].number, u"+14255550100");
    EXPECT_FALSE(log[0].connected);
    EXPECT_EQ(MissedCallCount(), 1u) << "turned away, the second call is not one the caller gave up";
    EXPECT_FALSE(SoundPlaying()) << "nothing rang";
    EXPECT_FALSE(WindowShown("", u"ClassCheekGuard"));
    EXPECT_FALSE(WindowShown("", u"ClassPostCall")) << "the last screen was put away and none came";
}

}  // namespace
}  // namespace hostce::test
