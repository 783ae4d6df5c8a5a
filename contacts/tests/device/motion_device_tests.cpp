// Motion on the phone's screen: the tab bar's glide and a card's slide-in hold one DC from their
// first frame to their last, and the device's screen, sampled while they run, shows the frames
// between.
#include <devicetest.h>
#include <inputinjector.h>
#include <runningdevice.h>
#include <screenink.h>
#include <testcontacts.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>
#include <hostce/reg.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "contacts/contactsmainwnd.h"
#include "contacts/favoritespane.h"
#include "contacts/paneindex.h"
#include "contactsteps.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "pimdata/poomsession.h"

namespace hostce::test {
namespace {

using namespace ondevice;

// Where the test taps and looks, from the program's own layout at the device's screen.
struct Layout {
    RECT firstCell{};
    RECT tabs[4]{};
    RECT tabBar{};
};

void MakeLayout(Layout& layout) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    CQorPage::SetTemplateId(kQorContactsPageTemplate);
    {
        CContactsMainWnd main(kPaneFavorites);
        ASSERT_EQ(main.Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, kWidth, kHeight,
                              0, WS_VISIBLE),
                  1);
        PumpMessages();
        layout.firstCell = main.FavoritesPane().Layout().TileRect(0, 0);
        for (int i = 0; i < 4; ++i) layout.tabs[i] = main.TabBar().m_tabs[i];
        layout.tabBar = main.TabBar().m_rect;
    }
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    QorForgetDisplayBpp();
}

// The screen's pixels inside the rectangle, row by row.
std::vector<uint32_t> Crop(const Surface& screen, const RECT& r) {
    std::vector<uint32_t> pixels;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pixels.push_back(screen.Read(x, y));
    return pixels;
}

// What the screen showed inside the area from the step until every program was idle again: the
// pictures that were neither the first (before the step) nor the last (once idle), each counted
// once however long it stood. The screen is read over and over while the program works.
struct Sampled {
    bool ok = false;
    int between = 0;
    std::shared_ptr<Surface> middle;  // one of those pictures, for a person to look at
};

template <typename Step>
Sampled SampleWhile(const RECT& area, Step step) {
    Sampled out;
    auto before = IdleScreen();
    if (!before || !step()) return out;
    std::atomic<bool> done{false}, idle{false};
    std::thread sync([&] {
        idle = Sync();
        done = true;
    });
    std::vector<std::vector<uint32_t>> seen;
    std::vector<std::shared_ptr<Surface>> shots;
    while (!done) {
        auto shot = ScreenNow();
        if (!shot) continue;
        auto crop = Crop(*shot, area);
        if (seen.empty() || crop != seen.back()) {
            seen.push_back(std::move(crop));
            shots.push_back(shot);
        }
    }
    sync.join();
    auto after = IdleScreen();
    if (!idle || !after) return out;
    auto first = Crop(*before, area), last = Crop(*after, area);
    std::vector<std::vector<uint32_t>> counted;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == first || seen[i] == last) continue;
        bool again = false;
        for (const auto& c : counted) again = again || c == seen[i];
        if (again) continue;
        counted.push_back(seen[i]);
        if (!out.middle || counted.size() == 2) out.middle = shots[i];
    }
    out.between = int(counted.size());
    out.ok = true;
    return out;
}

class MotionOnTheDevice : public DeviceTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(kShots);
        MakeLayout(layout);
        ASSERT_FALSE(HasFatalFailure());
        // One favourite, in the first cell of the Personal tab.
        LONG oid = 0;
        {
            CPoomSession session(nullptr);
            oid = SaveContact(session.Application(),
                              {{&IContact::put_FirstName, u"Ann"}, {&IContact::put_LastName, u"Avery"}});
        }
        CPoomSession::Shutdown();
        ASSERT_NE(oid, 0);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kFavoritesPersonalKey, 0, nullptr, 0, 0, nullptr, &key, nullptr),
                  0);
        FavoriteEntry entry{int32_t(oid), 0, 0};
        char name[16];
        std::snprintf(name, sizeof name, "c%X", unsigned(oid));
        std::u16string value(name, name + std::char_traits<char>::length(name));
        EXPECT_EQ(
            RegSetValueExW(key, value.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&entry), sizeof entry), 0);
        RegCloseKey(key);

        running = std::make_unique<RunningDevice>(kTool);
        ASSERT_TRUE(running->Up());
        contacts = std::make_unique<ChildProcess>(kContacts, std::vector<std::string>{"-f"});
        ASSERT_TRUE(running->WaitForShownWindow(kContactsClass));
        ASSERT_TRUE(Sync());
    }
    void TearDown() override {
        QuitContacts(contacts);
        contacts.reset();
        running.reset();
    }

    static bool PenTapNoWait(POINT p) {
        return SendDevicePen(WM_LBUTTONDOWN, p.x, p.y) && SendDevicePen(WM_LBUTTONUP, p.x, p.y);
    }

    Layout layout;
    std::unique_ptr<RunningDevice> running;
    std::unique_ptr<ChildProcess> contacts;
};

// The glide from Favorites to History passes over the tabs between: the bar, with the highlight
// above it, shows it on its way.
TEST_F(MotionOnTheDevice, TheTabGlideShowsItsFramesOnTheScreen) {
    const RECT& bar = layout.tabBar;
    int above = (bar.bottom - bar.top) / 2;
    RECT area{0, std::max<LONG>(0, bar.top - above), kWidth, bar.bottom};
    Sampled glide = SampleWhile(area, [&] { return PenTapNoWait(Centre(layout.tabs[kPaneHistory])); });
    ASSERT_TRUE(glide.ok);
    EXPECT_GE(glide.between, 3) << "pictures of the bar between the first and the last";
    if (glide.middle) KeepScreenshot(*glide.middle, kShots, "contacts_motion_device_glide_480x640");
}

// A card opened from its tile slides in over 900 ms: its title band shows it coming in from the
// right.
TEST_F(MotionOnTheDevice, ACardsSlideInShowsItsFramesOnTheScreen) {
    RECT area{0, 0, kWidth, kHeight / 8};
    Sampled slide = SampleWhile(area, [&] { return PenTapNoWait(Centre(layout.firstCell)); });
    ASSERT_TRUE(slide.ok);
    EXPECT_TRUE(PageInFront());
    EXPECT_GE(slide.between, 3) << "pictures of the title band between the first and the last";
    if (slide.middle) KeepScreenshot(*slide.middle, kShots, "contacts_motion_device_slidein_480x640");
    // The card's left soft key ends it, before the program is asked to end.
    EXPECT_TRUE(Key(VK_F1));
    EXPECT_TRUE(WaitUntil([] { return MainInFront(); }));
}

}  // namespace
}  // namespace hostce::test
