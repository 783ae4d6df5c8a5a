// What the roads of Ruleboard beside the phone server share: taps and keys on the device, the
// program's windows on its screen, how deep its pages stand, its menus, calls that ring or are
// turned away, and the launched program ended however the test ends.
#pragma once

#include <calllogstore.h>
#include <devicesteps.h>
#include <devicetest.h>
#include <endatlast.h>
#include <networkcalls.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <testcontacts.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>
#include <hostce/phonenetwork.h>
#include <hostce/win.h>

#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pimdata/poomsession.h"

namespace hostce::test::road {

inline const std::string kTool = VESK_DEVICE_TOOL;
inline const std::string kRinghost = VESK_RINGHOST;
inline constexpr int kSyncMs = 10000;

// How many pages are up over the main page: 1 a list page, 2 a dialog or picker over it, 3 a
// follow-up screen over that.
inline constexpr int kPage = 1, kOverPage = 2, kFollowUp = 3;

inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
inline POINT LeftSoftKey(const RECT& bar) { return POINT{bar.right / 4, (bar.top + bar.bottom) / 2}; }

inline void Tap(POINT p) {
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, p.x, p.y)) << p.x << "," << p.y;
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, p.x, p.y));
    ASSERT_TRUE(SyncDevice(kSyncMs));
}

// A key pressed and released, by its virtual-key code.
inline void Press(uint32_t virtualKey) {
    ASSERT_TRUE(SendDeviceKey(virtualKey, false)) << virtualKey;
    ASSERT_TRUE(SendDeviceKey(virtualKey, true)) << virtualKey;
    ASSERT_TRUE(SyncDevice(kSyncMs));
}

// The program's pages are up to that depth, the last one in front.
inline bool InFront(int depth) {
    int pages = 0;
    bool front = false;
    for (const auto& w : ShownWindows("Ruleboard"))
        if (w.className == u"Dialog") {
            ++pages;
            front = front || w.foreground;
        }
    return pages == depth && front;
}

// One of the program's menus is up.
inline bool MenuShown() { return !ShownWindows("Ruleboard", u"ClassMenu").empty(); }

inline bool NoCalls() { return PhoneNetworkCalls().empty(); }

// A contact with a mobile number saved on the phone through a session of its own; its OID, 0 when
// it could not be saved.
inline LONG SaveMobileContact(const char16_t* first, const char16_t* last, const char16_t* mobile) {
    CPoomSession* session = CPoomSession::Instance();
    LONG oid = session && session->Application()
                   ? SaveContact(session->Application(), {{&IContact::put_FirstName, first},
                                                          {&IContact::put_LastName, last},
                                                          {&IContact::put_MobileTelephoneNumber, mobile}})
                   : 0;
    CPoomSession::Shutdown();
    return oid;
}

// Launches Ruleboard and waits for its main page in front; its process id goes to guard. The
// programs already running finish their start first: the phone server's windows made after
// Ruleboard's page would take the front from it.
inline void LaunchRuleboard(EndAtLast& guard) {
    ASSERT_TRUE(SyncDevice(kSyncMs));
    ASSERT_NE(LaunchProgram("Ruleboard"), 0);
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& w : ShownWindows("Ruleboard"))
            if (w.className == u"CallClass" && w.foreground) guard.pid = w.processId;
        return guard.pid != 0;
    })) << "the main page in front";
    ASSERT_TRUE(SyncDevice(kSyncMs));
}

// The call from the number rings until the caller gives up; what rang.
inline std::optional<SoundPlayed> Rings(const std::string& number) {
    SCOPED_TRACE(number);
    std::optional<SoundPlayed> rang;
    EXPECT_TRUE(NetworkCall(number));
    EXPECT_TRUE(WaitUntil([&] { return (rang = SoundPlaying()).has_value(); })) << "it rings";
    EXPECT_FALSE(NoCalls());
    EXPECT_TRUE(NetworkHangUp(true));
    EXPECT_TRUE(WaitUntil(NoCalls));
    EXPECT_TRUE(SyncDevice(kSyncMs));
    return rang;
}

// The call from the number is turned away at once by the phone server: ended with End, not
// connected, nothing rang.
inline void TurnedAway(const std::string& number) {
    SCOPED_TRACE(number);
    size_t before = ReadCallLog().size();
    ASSERT_TRUE(NetworkCall(number));
    EXPECT_TRUE(WaitUntil(NoCalls)) << "the server ended the call with End";
    ASSERT_TRUE(SyncDevice(kSyncMs));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log[0].number, std::u16string(number.begin(), number.end()));
    EXPECT_FALSE(log[0].connected);
    EXPECT_FALSE(SoundPlaying()) << "nothing rang";
}

}  // namespace hostce::test::road
