// What Ruleboard's device tests share: a page laid out here at the device's screen to learn where
// it puts what the tests tap, the taps and keys on the device, which of the program's pages is in
// front, and the program launched with its main page in front and ended at the test's end.
#pragma once

#include <calllogstore.h>
#include <devicetest.h>
#include <inputinjector.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <hostce/deviceadmin.h>
#include <hostce/deviceprocess.h>
#include <hostce/phonenetwork.h>

#include <signal.h>

#include <string>
#include <vector>

#include "framework/qorhelpers.h"
#include "ruleboard/ruleboardshared.h"

namespace ruleboarddevice {

using namespace hostce;
using namespace hostce::test;

inline const std::string kTool = VESK_DEVICE_TOOL;
inline constexpr int kWidth = 480, kHeight = 640;
inline constexpr int kSyncMs = 10000;

inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
inline POINT LeftSoftKey(const RECT& bar) { return POINT{bar.right / 4, (bar.top + bar.bottom) / 2}; }
inline POINT RightSoftKey(const RECT& bar) { return POINT{bar.right - bar.right / 4, (bar.top + bar.bottom) / 2}; }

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

inline void Tap(POINT p) {
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, p.x, p.y)) << p.x << "," << p.y;
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, p.x, p.y));
    ASSERT_TRUE(SyncDevice(kSyncMs));
}

inline void Key(UINT vk, int times = 1) {
    for (int n = 0; n < times; ++n) {
        ASSERT_TRUE(SendDeviceKey(vk, false));
        ASSERT_TRUE(SendDeviceKey(vk, true));
        ASSERT_TRUE(SyncDevice(kSyncMs));
    }
}

// The device's shown windows, of one program or of all.
inline std::vector<DeviceWindow> Shown(const std::string& program = "") {
    std::vector<DeviceWindow> windows, found;
    std::vector<DeviceProgram> programs;
    if (!ListDeviceWindows(windows, programs)) return found;
    for (const auto& w : windows)
        if ((program.empty() || w.program == program) && w.visible) found.push_back(w);
    return found;
}

// How many pages are up over the main page, the last one in front: 0 the main page alone, 1 a
// page, 2 a dialog or a question over it, 3 a picker over the dialog.
inline bool InFront(int depth) {
    int pages = 0;
    bool front = false;
    for (const auto& w : Shown("Ruleboard")) {
        if (w.className == u"Dialog") ++pages;
        if (w.className == (depth ? u"Dialog" : u"CallClass")) front = front || w.foreground;
    }
    return pages == depth && front;
}

inline bool NoCalls() { return PhoneNetworkCalls().empty(); }

// The call from the number is turned away at once: ended, not connected, nothing rang, and no
// screen of the phone server came up, unless the call may get its post-call screen afterwards (a
// caller whose contact was found only after the call was first let ring).
enum class AfterTheCall { NoScreen, PostCallMayShow };
inline void ExpectTurnedAway(const std::string& number, AfterTheCall after = AfterTheCall::NoScreen) {
    SCOPED_TRACE(number);
    size_t before = ReadCallLog().size();
    ASSERT_EQ(RunChild(kTool, {"call", number}), 0);
    EXPECT_TRUE(WaitUntil(NoCalls)) << "the server ended the call with End";
    ASSERT_TRUE(SyncDevice(kSyncMs));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log[0].number, std::u16string(number.begin(), number.end()));
    EXPECT_FALSE(log[0].connected);
    EXPECT_FALSE(SoundPlaying()) << "nothing rang";
    for (const auto& w : Shown("Ringhost"))
        if (after == AfterTheCall::NoScreen || w.title != u"PostCall")
            ADD_FAILURE() << "a screen of the phone server is up: " << admin::ToUtf8(w.title);
}

// Ends the launched program, by its id, if the test left it running.
struct EndAtLast {
    int pid = 0;
    ~EndAtLast() {
        if (pid > 0 && kill(pid, 0) == 0) kill(pid, SIGKILL);
    }
};

// Ruleboard launched on the device, once its main page is in front; guard ends it at the last.
inline void LaunchRuleboard(EndAtLast& guard) {
    ASSERT_EQ(RunChild(kTool, {"launch", "Ruleboard"}), 0);
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& w : Shown("Ruleboard"))
            if (w.className == u"CallClass" && w.foreground) guard.pid = w.processId;
        return guard.pid != 0;
    })) << "the main page in front";
    ASSERT_TRUE(SyncDevice(kSyncMs));
}

}  // namespace ruleboarddevice
