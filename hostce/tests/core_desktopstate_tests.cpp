// The desktop's window order, front, capture, hot keys and full-screen states, which the in-process
// desktop and the device process both keep in one DesktopState.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/desktopstate.h"

using namespace hostce;

namespace {

// Windows 1, 2, ... added in the order given; a T marks a topmost one.
DesktopState Desktop(const std::string& windows) {
    // Handles count up from 1. Each Add places its window on top of its band, so for "nnn" the
    // order is 3, 2, 1.
    DesktopState desktop;
    uint64_t handle = 0;
    for (char c : windows) {
        DesktopState::Window w;
        w.handle = ++handle;
        w.topmost = c == 'T';
        w.className = u"Class" + std::u16string(1, char16_t(u'0' + handle));
        desktop.Add(w);
    }
    return desktop;
}

// Lists the handles in the order Windows() gives them, topmost first.
std::vector<uint64_t> Order(const DesktopState& desktop) {
    std::vector<uint64_t> order;
    for (const auto& w : desktop.Windows()) order.push_back(w.handle);
    return order;
}

struct OrderCase {
    const char* what;
    const char* windows;
    // The change applied to a fresh desktop before its order is compared.
    std::function<void(DesktopState&)> change;
    std::vector<uint64_t> order;  // topmost first
};

}  // namespace

// For example, "nnTn" gives {3, 4, 2, 1]: window 3 leads the topmost band, and window 4, the
// newest of the others, sits above 2 and 1.
TEST(DesktopState, KeepsTheTopmostBandAboveTheOthersWhateverMovesAWindow) {
    const OrderCase cases[] = {
        {"a new window goes on top of its band", "nnTn", [](DesktopState&) {}, {3, 4, 2, 1}},
        {"raise stays below the topmost band", "Tnn", [](DesktopState& d) { d.Raise(2); }, {1, 2, 3}},
        {"raise of a topmost window", "TTn", [](DesktopState& d) { d.Raise(1); }, {1, 2, 3}},
        {"lower goes to the bottom", "nnn", [](DesktopState& d) { d.Lower(3); }, {2, 1, 3}},
        {"lower of a topmost window stays above the others", "nTT", [](DesktopState& d) { d.Lower(3); },
         {2, 3, 1}},
        {"below another window of its band", "nnn", [](DesktopState& d) { d.PlaceBelow(3, 1); }, {2, 1, 3}},
        {"below a topmost window is the top of the other band", "nnT", [](DesktopState& d) { d.PlaceBelow(1, 3); },
         {3, 1, 2}},
        {"a topmost window below another stays in its band", "nTT", [](DesktopState& d) { d.PlaceBelow(3, 1); },
         {2, 3, 1}},
        {"below a window that is gone is the top of the band", "Tnn", [](DesktopState& d) { d.PlaceBelow(2, 9); },
         {1, 2, 3}},
        {"below itself changes nothing", "nnn", [](DesktopState& d) { d.PlaceBelow(2, 2); }, {3, 2, 1}},
        {"made topmost goes on top", "Tnn", [](DesktopState& d) { d.SetTopmost(2, true); }, {2, 1, 3}},
        {"no longer topmost goes on top of the others", "nTT", [](DesktopState& d) { d.SetTopmost(3, false); },
         {2, 3, 1}},
        {"an unknown window moves nothing", "nT", [](DesktopState& d) {
             // Handle 7 is never added, so none of these three calls may move anything.
             d.Raise(7);
             d.Lower(7);
             d.SetTopmost(7, true);
         }, {2, 1}},
        {"a removed window leaves the order", "nTn", [](DesktopState& d) { d.Remove(2); }, {3, 1}},
    };
    for (const auto& c : cases) {
        // Each case starts from its own fresh desktop, so no change carries over to the next.
        DesktopState desktop = Desktop(c.windows);
        c.change(desktop);
        EXPECT_EQ(Order(desktop), c.order) << c.what;
    }
    DesktopState desktop = Desktop("nT");
    // Window 1 joins the topmost band and goes above window 2, giving {1, 2}.
    desktop.SetTopmost(1, true);
    ASSERT_TRUE(desktop.Find(1));
    EXPECT_TRUE(desktop.Find(1)->topmost) << "the band is the window's from then on";
    // Lowering a topmost window sends it to the bottom of its own band, below window 2 but not
    // below the others.
    desktop.Lower(1);
    EXPECT_EQ(Order(desktop), (std::vector<uint64_t>{2, 1}));
}

TEST(DesktopState, FindsByClassInAnyCaseAndTitleExactlyInZOrder) {
    DesktopState desktop;
    // Added in the order 1, 2, 3, so the z-order is 3, 2, 1.
    for (uint64_t h : {1, 2, 3}) {
        DesktopState::Window w;
        w.handle = h;
        w.className = h == 3 ? u"Other" : u"Dialog";
        w.title = h == 1 ? u"Inbox" : u"inbox";
        desktop.Add(w);
    }
    std::u16string dialog = u"DIALOG", inbox = u"Inbox", other = u"other", none = u"None";
    // "DIALOG" matches "Dialog" in any case. Window 2 lies above window 1, so it is found first.
    EXPECT_EQ(desktop.Find(&dialog, nullptr), 2u) << "the first in z-order";
    // Only window 1's title is exactly "Inbox"; window 2's "inbox" differs in case.
    EXPECT_EQ(desktop.Find(&dialog, &inbox), 1u) << "the title matches exactly";
    EXPECT_EQ(desktop.Find(&other, nullptr), 3u);
    // With neither class nor title given, the top window matches.
    EXPECT_EQ(desktop.Find(nullptr, nullptr), 3u);
    EXPECT_EQ(desktop.Find(&none, nullptr), 0u);
}

TEST(DesktopState, ARemovedWindowTakesItsFrontCaptureHotKeysAndFullScreenStateWithIt) {
    DesktopState desktop = Desktop("nn");
    desktop.SetForeground(1);
    desktop.SetCapture(1);
    desktop.SetFullScreen(1, 4);
    desktop.SetFullScreen(2, 8);
    // The last field is the key FindHotKey looks up. While window 1 holds 0x72, window 2 cannot
    // register it.
    ASSERT_TRUE(desktop.RegisterHotKey({1, 1, 0, 0x72}));
    ASSERT_TRUE(desktop.RegisterHotKey({2, 1, 0, 0x73}));
    EXPECT_FALSE(desktop.RegisterHotKey({2, 2, 0, 0x72})) << "the key is held by another window";

    // Remove reports true for a window it took out and false once that window is gone.
    EXPECT_TRUE(desktop.Remove(1));
    EXPECT_FALSE(desktop.Remove(1));
    EXPECT_EQ(desktop.Foreground(), 0u);
    EXPECT_EQ(desktop.Capture(), 0u);
    // Window 1's full-screen state is gone, so it reads 0.
    EXPECT_EQ(desktop.FullScreenState(1), 0u);
    EXPECT_EQ(desktop.FindHotKey(0x72), nullptr);
    EXPECT_TRUE(desktop.RegisterHotKey({2, 2, 0, 0x72})) << "the freed key is anyone's";
    // The other window keeps what it had.
    EXPECT_EQ(desktop.FullScreenState(2), 8u);
    ASSERT_NE(desktop.FindHotKey(0x73), nullptr);
    EXPECT_EQ(desktop.FindHotKey(0x73)->window, 2u);

    // Removing a window that is not in the front leaves the front alone.
    desktop.SetForeground(2);
    desktop.Remove(9);
    EXPECT_EQ(desktop.Foreground(), 2u);
    // PassForeground(from, to) succeeds only when from holds the front. Window 9 does not, so the
    // front stays with window 2.
    EXPECT_FALSE(desktop.PassForeground(9, 3)) << "the front passes only from the window holding it";
    EXPECT_TRUE(desktop.PassForeground(2, 3));
    EXPECT_EQ(desktop.Foreground(), 3u);
}
