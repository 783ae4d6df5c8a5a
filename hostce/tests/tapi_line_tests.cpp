// The telephony API on a temporary device: the line devices and their growing records, versions,
// the own number, the radio reaching the state values, event delivery and an offered call.
#include <devicetest.h>
#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <hostce/tapi.h>
#include <hostce/win.h>
#include <phoneline.h>

#include <cstring>
#include <string>
#include <vector>

using hostce::test::DeviceTest;

namespace {

// One callback invocation, holding the six arguments the line callback receives in their original
// order, so tests can compare the message kind, handle, instance and parameters.
struct Event {
    DWORD_PTR device;
    DWORD message;
    DWORD_PTR instance, p1, p2, p3;
};
// Points at the running fixture's seen vector only between SetUp and TearDown. Outside that window
// it is null, so Record drops anything delivered then.
std::vector<Event>* events = nullptr;

// Passed to lineInitializeEx as the line callback. In hidden-window mode it only runs when Pump
// dispatches, so an empty seen after an API call shows that nothing was delivered synchronously.
void CALLBACK Record(DWORD_PTR device, DWORD message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2, DWORD_PTR p3) {
    if (events) events->push_back({device, message, instance, p1, p2, p3});
}

// Drains every queued thread message without blocking and dispatches each one. This is how
// hidden-window events reach Record, so tests call it after an action and inspect seen afterwards.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Returns 0xDEAD untouched when the state key cannot be opened. Tests only mask bit 0x10 of the
// result.
DWORD PhoneStatus() {
    HKEY key = nullptr;
    DWORD status = 0xDEAD, size = 4;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", 0, 0, &key) != ERROR_SUCCESS) return status;
    RegQueryValueExW(key, u"Status", nullptr, nullptr, reinterpret_cast<BYTE*>(&status), &size);
    RegCloseKey(key);
    return status;
}

// The zeroed 64-unit buffer keeps the text terminated when the stored value is shorter. An
// unopenable key yields "?", which is distinct from the empty name expected after radio off.
std::u16string OperatorShown() {
    HKEY key = nullptr;
    char16_t text[64] = {};
    DWORD size = sizeof text;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", 0, 0, &key) != ERROR_SUCCESS) return u"?";
    RegQueryValueExW(key, u"Current Operator Name", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return text;
}

// The byte size includes the terminator, so size/2 units are copied, and rebuilding from c_str
// cuts at the first NUL. For example, "Cellular Line" is 28 bytes, which is 14 units copied and 13
// kept. A zero size returns empty without reading at offset.
std::u16string TextAt(const void* record, DWORD offset, DWORD size) {
    if (!size) return {};
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), static_cast<const BYTE*>(record) + offset, size);
    return std::u16string(text.c_str());
}

// TearDown shuts down any session still held, then pumps so this test's queued messages are
// consumed now and cannot reach the next test's seen vector.
class Tapi : public DeviceTest {
protected:
    void SetUp() override { events = &seen; }
    void TearDown() override {
        // Tests that shut the session down themselves set app to null so it is not shut down
        // twice.
        if (app) lineShutdown(app);
        Pump();
        events = nullptr;
    }

    // A hidden-window session with the cellular line (device 1 of a fresh phone) open as owner.
    void OpenCellular() {
        // The hidden-window option makes events arrive as window messages dispatched by Pump,
        // rather than through an event handle.
        LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEHIDDENWINDOW, {}, 0};
        ASSERT_EQ(lineInitializeEx(&app, nullptr, Record, u"QorTapi", &devices, &version, &params), 0);
        DWORD api = 0;
        LINEEXTENSIONID ext{};
        // Low and high are both 0x20000, so only that version is accepted; lineOpen below asks for
        // the same version.
        ASSERT_EQ(lineNegotiateAPIVersion(app, 1, 0x20000, 0x20000, &api, &ext), 0);
        // The callback instance 77 comes back in each event's instance field. Owner privilege
        // needs a supported media mode, hence voice and data modem.
        ASSERT_EQ(lineOpen(app, 1, &line, 0x20000, 0, 77, LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER,
                           LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM, nullptr),
                  0);
    }

    std::vector<Event> seen;
    HLINEAPP app = nullptr;
    HLINE line = nullptr;
    DWORD devices = 0, version = 0;
};

TEST_F(Tapi, DevCapsGrowToTheNeededSizeAndThenNameTheLine) {
    OpenCellular();
    ASSERT_GE(devices, 2u);
    // 292 bytes holds the fixed part, since dwUsedSize is expected to equal sizeof(LINEDEVCAPS),
    // but not the trailing strings. The call therefore succeeds, omits the line name and reports
    // the full size in dwNeededSize.
    std::vector<BYTE> small(292);
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(small.data());
    caps->dwTotalSize = 292;
    ASSERT_EQ(lineGetDevCaps(app, 1, 0x20000, 0, caps), 0);
    DWORD needed = caps->dwNeededSize;
    EXPECT_GT(needed, 292u);
    EXPECT_EQ(caps->dwUsedSize, sizeof(LINEDEVCAPS));
    EXPECT_EQ(caps->dwLineNameSize, 0u);

    // A buffer of exactly dwNeededSize fits everything, so dwUsedSize then equals needed.
    std::vector<BYTE> big(needed);
    caps = reinterpret_cast<LINEDEVCAPS*>(big.data());
    caps->dwTotalSize = needed;
    ASSERT_EQ(lineGetDevCaps(app, 1, 0x20000, 0, caps), 0);
    EXPECT_EQ(caps->dwUsedSize, needed);
    EXPECT_EQ(TextAt(caps, caps->dwLineNameOffset, caps->dwLineNameSize), u"Cellular Line");
    EXPECT_NE(caps->dwLineStates, 0u);

    // 12 bytes is below even the fixed part, so the call fails. The buffer is still the large one,
    // and dwNeededSize then reports only the fixed size.
    caps->dwTotalSize = 12;
    EXPECT_EQ(lineGetDevCaps(app, 1, 0x20000, 0, caps), LINEERR_STRUCTURETOOSMALL);
    EXPECT_EQ(caps->dwNeededSize, sizeof(LINEDEVCAPS));
    // Device IDs run from 0 to devices - 1, so devices is the first invalid ID.
    EXPECT_EQ(lineGetDevCaps(app, devices, 0x20000, 0, caps), LINEERR_BADDEVICEID);
}

TEST_F(Tapi, VersionsOutsideWhatThePhoneSpeaksAreRefused) {
    OpenCellular();
    DWORD got = 0;
    LINEEXTENSIONID ext{};
    // This range excludes 0x20000, the version OpenCellular negotiated on this device, and is
    // refused.
    EXPECT_EQ(lineNegotiateAPIVersion(app, 1, 0x10003, 0x10004, &got, &ext), LINEERR_INCOMPATIBLEAPIVERSION);
    EXPECT_EQ(lineNegotiateExtVersion(app, 1, 0x20000, 0x10000, 0x10000, &got), 0);
    EXPECT_EQ(got, 0x10000u);
    // Only the cellular line has the extension.
    EXPECT_EQ(lineNegotiateExtVersion(app, 0, 0x20000, 0x10000, 0x10000, &got), LINEERR_INCOMPATIBLEEXTVERSION);
    // After the version is set to 0x10004, the exact 0x20000 request that succeeded in
    // OpenCellular is refused.
    hostce::test::SetApiVersion(0x10004);
    EXPECT_EQ(lineNegotiateAPIVersion(app, 1, 0x20000, 0x20000, &got, &ext), LINEERR_INCOMPATIBLEAPIVERSION);
}

TEST_F(Tapi, OpenChecksPrivilegesAndMediaModes) {
    OpenCellular();
    // Monitor alone needs no media mode. Owner fails with no mode or with automated voice. NONE
    // combined with OWNER, and no privilege at all, are invalid selections.
    struct Case {
        DWORD privileges, media;
        LONG result;
    } cases[] = {
        {LINECALLPRIVILEGE_MONITOR, 0, 0},
        {LINECALLPRIVILEGE_OWNER, 0, LINEERR_INVALMEDIAMODE},
        {LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_AUTOMATEDVOICE, LINEERR_INVALMEDIAMODE},
        {LINECALLPRIVILEGE_NONE | LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE, LINEERR_INVALPRIVSELECT},
        {0, 0, LINEERR_INVALPRIVSELECT},
    };
    for (const Case& c : cases) {
        HLINE other = nullptr;
        EXPECT_EQ(lineOpen(app, 1, &other, 0x20000, 0, 0, c.privileges, c.media, nullptr), c.result) << c.privileges;
        // Successful opens give a second handle on the same device, closed so it does not outlive
        // the loop; failed opens leave other null.
        if (other) {
            EXPECT_EQ(lineClose(other), 0);
        }
    }
    // Once closed, the fixture's handle is invalid, so closing it again is rejected.
    EXPECT_EQ(lineClose(line), 0);
    EXPECT_EQ(lineClose(line), LINEERR_INVALLINEHANDLE);
}

TEST_F(Tapi, TheCellularAddressIsTheOwnNumber) {
    // Set before the session opens so that address 0 of device 1 reports it.
    hostce::test::SetOwnNumber(u"+14255550100");
    OpenCellular();
    std::vector<BYTE> buffer(512);
    auto* caps = reinterpret_cast<LINEADDRESSCAPS*>(buffer.data());
    caps->dwTotalSize = 512;
    ASSERT_EQ(lineGetAddressCaps(app, 1, 0, 0x20000, 0, caps), 0);
    EXPECT_EQ(TextAt(caps, caps->dwAddressOffset, caps->dwAddressSize), u"+14255550100");
    // Device 0 carries no address text, and address ID 1 is rejected on device 1.
    ASSERT_EQ(lineGetAddressCaps(app, 0, 0, 0x20000, 0, caps), 0);
    EXPECT_EQ(caps->dwAddressSize, 0u);
    EXPECT_EQ(lineGetAddressCaps(app, 1, 1, 0x20000, 0, caps), LINEERR_INVALADDRESSID);
}

TEST_F(Tapi, RadioOffTakesEffectEvenWhenTheSessionEndsAtOnce) {
    OpenCellular();
    // A positive return is an asynchronous request ID; completion would arrive later as
    // LINE_REPLY.
    EXPECT_GT(lineSetEquipmentState(line, LINEEQUIPSTATE_MINIMUM), 0);
    // Shutting down at once, and nulling app so TearDown skips its own shutdown, tests that the
    // radio still turns off with no session left to hear the reply.
    lineShutdown(app);
    app = nullptr;
    Pump();
    EXPECT_TRUE(seen.empty());  // the session ended before its events were delivered
    EXPECT_FALSE(hostce::test::RadioOn());
    EXPECT_EQ(PhoneStatus() & 0x10, 0x10u);
    EXPECT_EQ(OperatorShown(), u"");

    OpenCellular();
    // Registration fails while the radio is off. After switching to full power, the status bit
    // clears but the phone stays unregistered until lineRegister succeeds, which also makes the
    // operator name appear.
    EXPECT_EQ(lineRegister(line, LINEREGMODE_AUTOMATIC, nullptr, LINEOPFORMAT_NONE), LINEERR_OPERATIONFAILED);
    EXPECT_GT(lineSetEquipmentState(line, LINEEQUIPSTATE_FULL), 0);
    EXPECT_EQ(PhoneStatus() & 0x10, 0u);
    EXPECT_FALSE(hostce::test::Registered());
    EXPECT_GT(lineRegister(line, LINEREGMODE_AUTOMATIC, nullptr, LINEOPFORMAT_NONE), 0);
    EXPECT_TRUE(hostce::test::Registered());
    EXPECT_EQ(OperatorShown(), u"Vesk Net");
}

TEST_F(Tapi, HiddenWindowDeliversEventsThroughTheMessageLoop) {
    OpenCellular();
    // Subscribes to the out-of-service and in-service states. The radio-off state change is then
    // expected before the request's reply.
    ASSERT_EQ(lineSetStatusMessages(line, LINEDEVSTATE_OUTOFSERVICE | LINEDEVSTATE_INSERVICE, 0), 0);
    LONG request = lineSetEquipmentState(line, LINEEQUIPSTATE_MINIMUM);
    ASSERT_GT(request, 0);
    // Nothing is delivered until the message loop runs.
    EXPECT_TRUE(seen.empty());
    Pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, DWORD(LINE_LINEDEVSTATE));
    EXPECT_EQ(seen[0].device, DWORD_PTR(line));
    // The device field carries the line handle and instance carries the 77 given to lineOpen. The
    // reply carries the request ID in p1 and 0 (success) in p2.
    EXPECT_EQ(seen[0].instance, 77u);
    EXPECT_EQ(seen[0].p1, DWORD_PTR(LINEDEVSTATE_OUTOFSERVICE));
    EXPECT_EQ(seen[1].message, DWORD(LINE_REPLY));
    EXPECT_EQ(seen[1].p1, DWORD_PTR(request));
    EXPECT_EQ(seen[1].p2, 0u);
}

TEST_F(Tapi, EventHandleDeliveryWaitsForGetMessage) {
    // The event option with no callback queues messages for lineGetMessage, so Pump delivers
    // nothing to Record.
    LINEINITIALIZEEXPARAMS params{sizeof params, 0, 0, LINEINITIALIZEEXOPTION_USEEVENT, {}, 0};
    ASSERT_EQ(lineInitializeEx(&app, nullptr, nullptr, u"ExTapi_Lib", &devices, &version, &params), 0);
    EXPECT_NE(params.Handles.hEvent, nullptr);
    DWORD api = 0;
    LINEEXTENSIONID ext{};
    ASSERT_EQ(lineNegotiateAPIVersion(app, 1, 0x20000, 0x20000, &api, &ext), 0);
    ASSERT_EQ(lineOpen(app, 1, &line, 0x20000, 0, 0, LINECALLPRIVILEGE_MONITOR, 0, nullptr), 0);
    LONG request = lineSetEquipmentState(line, LINEEQUIPSTATE_FULL);
    Pump();
    EXPECT_TRUE(seen.empty());
    LINEMESSAGE msg{};
    // A zero timeout returns the queued reply at once. The following call, with the queue empty,
    // fails after waiting up to 1000 ms.
    ASSERT_EQ(lineGetMessage(app, &msg, 0), 0);
    EXPECT_EQ(msg.dwMessageID, DWORD(LINE_REPLY));
    EXPECT_EQ(msg.dwParam1, DWORD_PTR(request));
    EXPECT_EQ(lineGetMessage(app, &msg, 1000), LINEERR_OPERATIONFAILED);
}

TEST_F(Tapi, AnOfferedCallIsAcceptedDroppedAndFreed) {
    OpenCellular();
    // Pumping delivers the new-call notice, whose p2 is the call handle, followed by the OFFERING
    // state.
    ASSERT_EQ(hostce::test::OfferCall(u"+14255550123", u"Ada"), 1);
    Pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, DWORD(LINE_APPNEWCALL));
    auto call = reinterpret_cast<HCALL>(seen[0].p2);
    EXPECT_EQ(seen[1].message, DWORD(LINE_CALLSTATE));
    EXPECT_EQ(seen[1].p1, DWORD_PTR(LINECALLSTATE_OFFERING));

    // The first call is sized to the fixed struct only and succeeds, reporting a larger
    // dwNeededSize. The second call uses the whole buffer, 64 bytes larger, which fits both caller
    // ID texts.
    std::vector<BYTE> buffer(sizeof(LINECALLINFO) + 64);
    auto* info = reinterpret_cast<LINECALLINFO*>(buffer.data());
    info->dwTotalSize = sizeof(LINECALLINFO);
    ASSERT_EQ(lineGetCallInfo(call, info), 0);
    EXPECT_GT(info->dwNeededSize, info->dwTotalSize);
    info->dwTotalSize = DWORD(buffer.size());
    ASSERT_EQ(lineGetCallInfo(call, info), 0);
    EXPECT_EQ(info->dwCallerIDFlags, DWORD(LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME));
    EXPECT_EQ(TextAt(info, info->dwCallerIDOffset, info->dwCallerIDSize), u"+14255550123");
    EXPECT_EQ(TextAt(info, info->dwCallerIDNameOffset, info->dwCallerIDNameSize), u"Ada");

    LINECALLSTATUS status{};
    status.dwTotalSize = sizeof status;
    // The state reads ACCEPTED right after the asynchronous accept. A second accept, or a
    // deallocation, is refused until lineDrop leaves the call IDLE; after deallocation the handle
    // is invalid.
    EXPECT_GT(lineAccept(call, nullptr, 0), 0);
    ASSERT_EQ(lineGetCallStatus(call, &status), 0);
    EXPECT_EQ(status.dwCallState, DWORD(LINECALLSTATE_ACCEPTED));
    EXPECT_EQ(lineAccept(call, nullptr, 0), LINEERR_INVALCALLSTATE);
    EXPECT_EQ(lineDeallocateCall(call), LINEERR_INVALCALLSTATE);
    EXPECT_GT(lineDrop(call, nullptr, 0), 0);
    ASSERT_EQ(lineGetCallStatus(call, &status), 0);
    EXPECT_EQ(status.dwCallState, DWORD(LINECALLSTATE_IDLE));
    EXPECT_EQ(lineDeallocateCall(call), 0);
    EXPECT_EQ(lineGetCallStatus(call, &status), LINEERR_INVALCALLHANDLE);
}

}  // namespace
