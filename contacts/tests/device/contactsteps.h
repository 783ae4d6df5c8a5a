// What every device test of the contacts program shares: the programs it starts, which of the
// program's windows stands in front, its menu, taps and keys through the test kit's client, a later
// start of the program, the messaging program's log, and a launched program ended however the test
// ends.
#pragma once

#include <devicesteps.h>
#include <devicetest.h>
#include <endatlast.h>
#include <networkcalls.h>
#include <waituntil.h>

#include <signal.h>

#include <hostce/deviceadmin.h>
#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>
#include <hostce/phonenetwork.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "contacts/paneindex.h"

namespace hostce::test::ondevice {

inline const std::string kTool = VESK_DEVICE_TOOL;
inline const std::string kContacts = VESK_CONTACTS;
inline const std::string kRinghost = VESK_RINGHOST;
inline const std::string kShots = VESK_SCREENSHOT_DIR;
inline constexpr int kWidth = 480, kHeight = 640;
inline constexpr int kSyncMs = 10000;

// The program's main window, on whichever pane.
inline bool MainInFront() { return WindowInFront("veskcontacts", kContactsClass); }

// The program's page in front (not its main window, not its menu), if any.
inline std::optional<DeviceWindow> FrontPage() {
    for (const auto& w : ShownWindows("veskcontacts"))
        if (w.className != kContactsClass && w.className != u"ClassMenu" && w.foreground) return w;
    return std::nullopt;
}
inline bool PageInFront() { return FrontPage().has_value(); }

inline bool MenuShown() { return !ShownWindows("veskcontacts", u"ClassMenu").empty(); }

inline bool Sync() { return SyncDevice(kSyncMs); }
inline bool Tap(POINT p) {
    return SendDevicePen(WM_LBUTTONDOWN, p.x, p.y) && SendDevicePen(WM_LBUTTONUP, p.x, p.y) && Sync();
}
// A key pressed and released, by its virtual-key code.
inline bool Key(UINT vk) { return SendDeviceKey(vk, false) && SendDeviceKey(vk, true) && Sync(); }
inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The key opens a menu; right after a menu closed the program takes none for a moment, so the key
// is given again until one shows.
inline bool OpenMenuWith(UINT vk) {
    return WaitUntil([vk] { return Key(vk) && MenuShown(); });
}

// An SMS arrives from the number, as the device CLI's sms plays it.
inline bool ReceiveSms(const std::u16string& from, const std::u16string& text) {
    return PhoneNetworkReceiveSms(from, text) != 0;
}

// A later start of the program: it hands its line over and ends at once with 0.
inline int StartAgain(const std::vector<std::string>& args) {
    ChildProcess second(kContacts, args);
    int code = -1;
    if (!second.WaitFor(10000, code)) return -2;
    return code;
}

// Ends the program a test started with "-q", as a later start hands it over, and waits for it.
inline void QuitContacts(const std::unique_ptr<ChildProcess>& contacts) {
    if (!contacts) return;
    EXPECT_EQ(StartAgain({"-q"}), 0);
    int code = -1;
    EXPECT_TRUE(contacts->WaitFor(10000, code));
}

// What the messaging program wrote to its log on the device.
inline std::string TmailLog(const std::string& root = admin::DeviceRoot()) {
    std::ifstream in(root + "/log/tmail.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace hostce::test::ondevice
