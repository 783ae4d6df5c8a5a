// The cellular line wrapper on a temporary device: its initialisation road and failures, the
// radio switch reaching the state value, the own-number query, and line events through the loop.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/kernel.h>
#include <hostce/win.h>
#include <phoneline.h>

#include <functional>
#include <string>
#include <vector>

#include "callrules/qortapi.h"
#include "callrules/veduvprofile.h"
#include "phonesettings.h"

using hostce::test::DeviceTest;

namespace {

// Drains the thread's queue without blocking, so line replies and events posted to the wrapper
// reach its handlers only when a test calls this.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

using QorTapi = DeviceTest;

TEST_F(QorTapi, InitializeOpensTheCellularLine) {
    CQorTapi tapi;
    ASSERT_EQ(tapi.Initialize(nullptr, 0), 0);
    ASSERT_NE(tapi.GetLine(), nullptr);
    EXPECT_EQ(tapi.GetLine()->deviceIndex, 1u);  // after the infrared line of a fresh phone
    EXPECT_EQ(tapi.GetLine()->apiVersion, 0x20000u);
    LINEDEVCAPS* caps = tapi.GetDevCaps();
    ASSERT_NE(caps, nullptr);
    // dwTotalSize, dwNeededSize and dwUsedSize are the standard LINEDEVCAPS size fields; equal
    // used and needed sizes mean the capabilities were read in full.
    EXPECT_GT(caps->dwTotalSize, 292u);  // grown to the size the line asked for
    EXPECT_EQ(caps->dwUsedSize, caps->dwNeededSize);
    // LocalFree returns null on success, which shows GetDevCaps hands the caller a LocalAlloc
    // block that the caller must free.
    EXPECT_EQ(LocalFree(caps), nullptr);
    EXPECT_EQ(tapi.Shutdown(), 0);
    // After Shutdown no line is held, so GetLine returns null again.
    EXPECT_EQ(tapi.GetLine(), nullptr);
}

TEST_F(QorTapi, AFailedInitializationLeavesNothingOpenAndTheRadioAlone) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"no cellular line",
         [] {
             hostce::test::SetLineNames({u"Infrared Line", u"Bluetooth Line"});
         }},
        {"api version refused", [] { hostce::test::SetApiVersion(0x10004); }},
        {"extension refused", [] { hostce::test::SetExtVersion(0x20000); }},
    };
    for (const Case& c : cases) {
        // Each case gets its own TempDevice inside the loop, so one case's line names or versions
        // do not carry into the next.
        hostce::test::TempDevice device;
        c.arrange();
        CQorTapi tapi;
        // All three failures report the same E_INVALIDARG.
        EXPECT_EQ(tapi.Initialize(nullptr, 0), E_INVALIDARG) << c.what;
        EXPECT_EQ(tapi.GetLine(), nullptr) << c.what;
        // Without an open line SetEquipmentState returns 0, and the radio stays on.
        EXPECT_EQ(tapi.SetEquipmentState(1), 0) << c.what;
        EXPECT_TRUE(hostce::test::RadioOn()) << c.what;
    }
}

TEST_F(QorTapi, TwoCellularLinesOpenTheLastOne) {
    hostce::test::SetLineNames({u"Cellular Line", u"Infrared Line", u"Cellular Line"});
    CQorTapi tapi;
    ASSERT_EQ(tapi.Initialize(nullptr, 0), 0);
    // Of the three lines, indices 0 and 2 are cellular; index 2 is opened, so the last match wins.
    EXPECT_EQ(tapi.GetLine()->deviceIndex, 2u);
}

TEST_F(QorTapi, RadioOffAndOnReachTheStateValue) {
    {
        CQorTapi tapi;
        ASSERT_EQ(tapi.Initialize(nullptr, 0), 0);
        EXPECT_EQ(tapi.SetEquipmentState(1), 1);
    }  // destroyed at once, as the profile does
    // The state bit, IsRadioOff and the registration are all checked after the wrapper is gone, so
    // the effect outlives the object.
    EXPECT_TRUE(phonetest::RadioOffInState());
    EXPECT_EQ(IsRadioOff(), 1);
    EXPECT_FALSE(hostce::test::Registered());
    {
        CQorTapi tapi;
        ASSERT_EQ(tapi.Initialize(nullptr, 0), 0);
        EXPECT_EQ(tapi.SetEquipmentState(0), 1);
    }
    EXPECT_FALSE(phonetest::RadioOffInState());
    EXPECT_EQ(IsRadioOff(), 0);
    EXPECT_TRUE(hostce::test::Registered());
}

TEST_F(QorTapi, GetLineAddressReadsTheOwnNumber) {
    hostce::test::SetOwnNumber(u"+14255550100");
    WCHAR number[256] = u"old";
    // The last argument is the address index on the line; 1 is the only one that succeeds here.
    EXPECT_EQ(CQorTapi::GetLineAddress(number, 256, 1), 0);
    EXPECT_EQ(std::u16string(number), u"+14255550100");
    WCHAR cut[5];
    EXPECT_EQ(CQorTapi::GetLineAddress(cut, 5, 1), 0);
    // A 5-character buffer keeps 4 characters and the terminator, so the number comes back cut,
    // yet the call still returns 0.
    EXPECT_EQ(std::u16string(cut), u"+142");
    // A null buffer with size 0 still succeeds.
    EXPECT_EQ(CQorTapi::GetLineAddress(nullptr, 0, 1), 0);
    EXPECT_EQ(CQorTapi::GetLineAddress(number, 256, 2), E_FAIL);  // the line has one address

    hostce::test::SetOwnNumber(u"");
    EXPECT_EQ(CQorTapi::GetLineAddress(number, 256, 1), E_FAIL);
    // On failure the buffer is left as an empty string, not with its old text.
    EXPECT_EQ(number[0], 0);
    hostce::test::SetLineNames({u"Infrared Line"});
    // Without a cellular line there is no address to read.
    EXPECT_EQ(CQorTapi::GetLineAddress(number, 256, 1), E_FAIL);
}

// A wrapper that notes the replies it receives.
class ReplyWatcher : public CQorTapi {
public:
    // Keeps only the request and result arguments of each reply, in the order of arrival.
    void OnReply(DWORD_PTR, DWORD_PTR request, DWORD_PTR result, DWORD_PTR) override {
        replies.push_back({request, result});
    }
    std::vector<std::pair<DWORD_PTR, DWORD_PTR>> replies;
};

TEST_F(QorTapi, LineEventsArriveThroughTheMessageLoop) {
    ReplyWatcher tapi;
    ASSERT_EQ(tapi.Initialize(nullptr, 0), 0);
    tapi.SetEquipmentState(1);
    // Replies are not delivered during the call; they arrive only when Pump runs the loop.
    EXPECT_TRUE(tapi.replies.empty());
    Pump();
    ASSERT_EQ(tapi.replies.size(), 1u);
    EXPECT_EQ(tapi.replies[0].second, 0u);
    tapi.SetEquipmentState(0);  // full power and the registration: two replies
    Pump();
    ASSERT_EQ(tapi.replies.size(), 3u);
    // The two replies of one switch-on carry different request values.
    EXPECT_NE(tapi.replies[1].first, tapi.replies[2].first);
    // The same requests shut down before the loop runs: their replies never arrive.
    tapi.SetEquipmentState(1);
    tapi.SetEquipmentState(0);
    tapi.Shutdown();
    Pump();
    // The count stays at the 3 replies already received.
    EXPECT_EQ(tapi.replies.size(), 3u);
}

TEST_F(QorTapi, CallerIdAndCallStatusOfAnOfferedCall) {
    HCALL offered = nullptr;
    class NewCallWatcher : public CQorTapi {
    public:
        // The watcher holds a reference to the test's offered variable, so the callback writes the
        // new call's handle straight into it.
        explicit NewCallWatcher(HCALL& call) : call_(call) {}
        void OnAppNewCall(DWORD_PTR, DWORD_PTR, DWORD_PTR call, DWORD_PTR) override {
            call_ = reinterpret_cast<HCALL>(call);
        }
        HCALL& call_;
    } tapi(offered);
    ASSERT_EQ(tapi.Initialize(nullptr, 0), 0);
    ASSERT_EQ(hostce::test::OfferCall(u"+14255550123", u"Ada Lovelace"), 1);
    Pump();
    ASSERT_NE(offered, nullptr);
    // ReadCallerId fills the number and name that GetCaller then returns.
    tapi.ReadCallerId(offered);
    EXPECT_EQ(std::u16string(tapi.GetCaller().number), u"+14255550123");
    EXPECT_EQ(std::u16string(tapi.GetCaller().name), u"Ada Lovelace");
    LINECALLSTATUS* status = tapi.GetCallStatus(offered);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->dwCallState, DWORD(LINECALLSTATE_OFFERING));
    // GetCallStatus returns a block the caller frees with LocalFree, like GetDevCaps.
    LocalFree(status);
    tapi.DropCall(offered);
    tapi.DeallocateCall(offered);
    // After DeallocateCall, GetCallInfo on the old handle gives null.
    EXPECT_EQ(tapi.GetCallInfo(offered), nullptr);  // freed
}

}  // namespace
