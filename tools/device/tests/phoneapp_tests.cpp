// The phone application hosted by the device process: its windows follow the calls, and its Talk
// and End keys and the command line's call steps act on the phone it holds.
#include <calllogstore.h>
#include <devicetest.h>
#include <runningdevice.h>
#include <statevalues.h>
#include <unistd.h>

#include <hostce/phone.h>
#include <hostce/phonenetwork.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/wire.h"
#include "device/device.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::u16string kDialogTitle = u"Veduv - Incoming";
constexpr char16_t kPhoneKey[] = u"System\\State\\Veduv";

// The phone application's window of the title, as the device lists it.
std::optional<DeviceWindow> PhoneWindow(const std::u16string& title) {
    std::vector<DeviceWindow> windows;
    std::vector<DeviceProgram> programs;
    if (!ListDeviceWindows(windows, programs)) return std::nullopt;
    for (const auto& w : windows)
        if (w.title == title && w.program == "phone") return w;
    return std::nullopt;
}

bool Shown(const std::u16string& title) {
    auto w = PhoneWindow(title);
    return w && w->visible;
}

bool InFront(const std::u16string& title) {
    auto w = PhoneWindow(title);
    return w && w->visible && w->foreground;
}

bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class PhoneApp : public DeviceTest {};

TEST_F(PhoneApp, TheIncomingDialogShowsWhileACallRingsAndTalkAndEndAnswerAndHangUp) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    // Both windows are there from the start, hidden, of the classes programs look for.
    auto main = PhoneWindow(u"Veduv");
    auto dialog = PhoneWindow(kDialogTitle);
    ASSERT_TRUE(main && dialog);
    EXPECT_EQ(dialog->className, u"Dialog");
    EXPECT_FALSE(main->visible || dialog->visible);

    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    EXPECT_TRUE(InFront(kDialogTitle)) << "the ringing call's dialog comes to the front";
    EXPECT_FALSE(Shown(u"Veduv"));

    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, CallState::Connected);
    EXPECT_FALSE(Shown(kDialogTitle));
    EXPECT_TRUE(InFront(u"Veduv")) << "the answered call is on the phone's own window";

    ASSERT_EQ(RunChild(kTool, {"key", "end"}), 0);
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_FALSE(Shown(u"Veduv") || Shown(kDialogTitle));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, u"5550100");
    EXPECT_TRUE(log[0].connected);

    // A program's make-call request shows the dialled call on the phone's window.
    PHONEMAKECALLINFO dial{sizeof dial, PMCF_DEFAULT, u"5550123", nullptr, nullptr, nullptr};
    ASSERT_EQ(PhoneMakeCall(&dial), 0);
    EXPECT_TRUE(InFront(u"Veduv"));
    ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    EXPECT_FALSE(Shown(u"Veduv"));
    ASSERT_EQ(ReadCallLog().size(), 2u);

    // Talk with no call, and End with none, change nothing.
    EXPECT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    EXPECT_EQ(RunChild(kTool, {"key", "end"}), 0);
    EXPECT_TRUE(PhoneNetworkCalls().empty());
    EXPECT_EQ(ReadCallLog().size(), 2u);
}

TEST_F(PhoneApp, EveryEndOfTheRingPutsTheDialogAway) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    struct Case {
        const char* name;
        std::vector<std::string> step;
        size_t callsLeft;
        int iom;  // of the logged call, when the ring ended it
        bool connected;
    };
    const Case cases[] = {
        {"End turns it away", {"key", "end"}, 0, 0, false},
        {"reject", {"reject"}, 0, 0, false},
        {"the far end gives up: missed", {"hangup", "--remote"}, 0, 0, false},
        {"answer", {"answer"}, 1, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t logged = ReadCallLog().size();
        ASSERT_EQ(RunChild(kTool, {"call", "+14255550123", "--name", "Ann Lee"}), 0);
        ASSERT_TRUE(Shown(kDialogTitle));
        ASSERT_EQ(RunChild(kTool, c.step), 0);
        EXPECT_FALSE(Shown(kDialogTitle));
        EXPECT_EQ(PhoneNetworkCalls().size(), c.callsLeft);
        if (c.iom >= 0) {
            auto log = ReadCallLog();
            ASSERT_EQ(log.size(), logged + 1);
            EXPECT_EQ(log[0].iom, c.iom);
            EXPECT_EQ(log[0].connected, c.connected);
        }
        if (c.callsLeft) ASSERT_EQ(RunChild(kTool, {"hangup"}), 0);
    }
    // A call waiting while one is up shows the dialog again; it goes when the second is answered.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100"}), 0);
    ASSERT_EQ(RunChild(kTool, {"answer"}), 0);
    ASSERT_EQ(RunChild(kTool, {"call", "5550199"}), 0);
    EXPECT_TRUE(InFront(kDialogTitle));
    EXPECT_TRUE(Shown(u"Veduv"));
    ASSERT_EQ(RunChild(kTool, {"key", "talk"}), 0);
    EXPECT_FALSE(Shown(kDialogTitle));
    EXPECT_EQ(PhoneNetworkCalls().size(), 2u);
}

TEST_F(PhoneApp, TheLateContactIsWrittenByTheDevicesTimerWhileTheCommandReturnsAtOnce) {
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ASSERT_EQ(RunChild(kTool, {"contacts", "add", "first=Ann", "last=Lee", "mobile=5550100"}), 0);
    // Long enough that the command would still wait if it held the timer itself.
    auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(RunChild(kTool, {"call", "5550100", "--late-oid", "60000"}), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller OID"), 0xFFFFFFFFu);
    ASSERT_EQ(RunChild(kTool, {"reject"}), 0);
    // A short wait: the device writes the contact while the call still rings.
    ASSERT_EQ(RunChild(kTool, {"call", "5550100", "--late-oid", "200"}), 0);
    EXPECT_TRUE(WaitUntil([] {
        auto oid = ReadDword(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller OID");
        return oid && *oid != 0xFFFFFFFFu && *oid != 0;
    }));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller Name"), u"Lee, Ann");
    // A wait the device refuses, and steps it does not know.
    EXPECT_EQ(RunChild(kTool, {"call", "5550101", "--late-oid", "60001"}), 2);
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    ASSERT_GE(fd, 0);
    wire::Writer unknown(wire::Kind::Phone, 7);
    unknown.U32(99).Text(u"5550100").Text(u"").U32(0);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(wire::SendFrame(fd, unknown) && wire::ReceiveFrame(fd, reply));
    wire::Reader in(reply.data(), reply.size());
    EXPECT_EQ(in.U32(), uint32_t(PhoneResult::Failed));
    wire::Writer late(wire::Kind::Phone, 8);
    late.U32(1).Text(u"5550102").Text(u"").U32(0xFFFFFFF0u);
    ASSERT_TRUE(wire::SendFrame(fd, late) && wire::ReceiveFrame(fd, reply));
    EXPECT_EQ(wire::Reader(reply.data(), reply.size()).U32(), uint32_t(PhoneResult::Failed));
    // A frame cut short ends the connection unanswered.
    wire::Writer cut(wire::Kind::Phone, 9);
    cut.U32(0);
    ASSERT_TRUE(wire::SendFrame(fd, cut));
    EXPECT_FALSE(wire::ReceiveFrame(fd, reply));
    close(fd);
    EXPECT_EQ(PhoneNetworkCalls().size(), 1u) << "only the one ringing call";
}

}  // namespace
}  // namespace hostce::test
