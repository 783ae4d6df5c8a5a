// Codeatlas as it runs on the phone: the program launched on the device process as the command
// line launches it, driven by taps on its drawn keys, its Location page read off the phone's
// screen against the same page laid out and painted by the lookup window in this test, and its
// Menu's Quit ending it with nothing left behind.
#include <devicesteps.h>
#include <devicetest.h>
#include <endatlast.h>
#include <inputinjector.h>
#include <narrowtext.h>
#include <pixels.h>
#include <runningdevice.h>
#include <screenink.h>
#include <waituntil.h>

#include <filesystem>
#include <memory>
#include <string>

#include "codeatlas/codelookupwnd.h"
#include "framework/qorhelpers.h"
#include "framework/qorskinpainter.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kShots = VESK_SCREENSHOT_DIR;
constexpr int kWidth = 480, kHeight = 640;
constexpr int kSyncMs = 10000;

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// What the test takes from the lookup window laid out and painted here, on this test's own
// desktop, at the device's screen: the boxes to tap, the rows to read, and the Location page of
// area code 425 as the window paints it.
struct Reference {
    RECT keys[10]{};
    RECT locate{}, menuKey{}, rightKey{}, titleText{}, rows[9]{};
    POINT quit{};  // the middle of the Menu's "Quit" row, from the menu window's top-left
    std::string rowText[9];
    std::shared_ptr<Surface> location;
};

void MakeReference(Reference& ref, const std::string& shot) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CQorSkinPainter painter(kQorCodeatlasSkin);
    ASSERT_EQ(painter.Attach(GetDesktopWindow(), instance), S_OK);
    CQorSurface back;
    auto wnd = std::make_unique<CCodeLookupWnd>();
    ASSERT_EQ(wnd->SetSkin(&back, &painter, FALSE, TRUE), 1);
    wnd->LoadImages(GetDesktopWindow(), instance);
    ASSERT_EQ(wnd->Create(u"Codeatlas", nullptr, instance, u"ClassCodeatlas", 0, 0, kWidth, kHeight, 0,
                          WS_POPUP | WS_VISIBLE),
              1);
    PumpMessages();
    for (int k = 0; k < 10; ++k) ref.keys[k] = wnd->m_keyBoxes[k];
    ref.locate = wnd->m_locateBox;
    ref.menuKey = wnd->m_menuKeyBox;
    ref.rightKey = wnd->m_rightKeyBox;
    ref.titleText = wnd->m_titleTextBox;
    for (int n = 0; n < 9; ++n) ref.rows[n] = wnd->m_rowBoxes[n];

    // The user's way to the Location page, with the globe's ticks given at once.
    InputInjector input;
    for (int k : {4, 2, 5, -1}) {
        POINT p = Centre(k < 0 ? ref.locate : ref.keys[k]);
        input.Tap(p.x, p.y);
        PumpMessages();
    }
    for (int tick = 0; tick < 2 * kGlobeFrames && wnd->m_page == kSearchPage; ++tick)
        wnd->OnTimer(wnd->window, kGlobeTimer, 0);
    ASSERT_EQ(wnd->m_page, kResultPage);
    UpdateWindow(wnd->window);
    PumpMessages();
    for (int n = 0; n < 9; ++n) {
        WCHAR text[300];
        wnd->ResultRowText(n, text, 300);
        ref.rowText[n] = Narrow(text);
    }
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(SavePng(screen, shot));
    ReleaseDC(nullptr, screen);
    ref.location = PictureFromPng(shot);
    ASSERT_TRUE(ref.location);

    // Back to Search, and the Menu: where its last row lies.
    POINT backKey = Centre(ref.rightKey), menuKey = Centre(ref.menuKey);
    input.Tap(backKey.x, backKey.y);
    PumpMessages();
    input.Tap(menuKey.x, menuKey.y);
    PumpMessages();
    CQorPopupMenu& menu = wnd->m_popupMenu;
    ASSERT_EQ(menu.GetCount(), 4);
    ASSERT_EQ(Narrow(menu.GetItem(3)->text), "Quit");
    RECT menuRect{};
    ASSERT_TRUE(GetWindowRect(menu.window, &menuRect));
    int inView = menu.ItemTop(3) - menu.m_offset + menu.ItemHeight(3) / 2;
    ASSERT_EQ(menu.ItemAtY(inView), 3);
    ref.quit = POINT{(menuRect.right - menuRect.left) / 2, menu.m_itemRect.top + inView};
    menu.Close();
    wnd->CQorWnd::Destroy();
    wnd.reset();
    QorForgetDisplayBpp();
}

void Tap(POINT p) {
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, p.x, p.y)) << p.x << "," << p.y;
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, p.x, p.y));
    ASSERT_TRUE(SyncDevice(kSyncMs));
}

int DifferentPixels(const Surface& a, const Surface& b, const RECT& r) {
    int differ = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) differ += a.Read(x, y) != b.Read(x, y);
    return differ;
}

// Pixels of the white text ink in the box (white as 16 bits keep it).
int Ink(const Surface& s, const RECT& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = s.Read(x, y);
            ink += GetRValue(c) >= 0xF0 && GetGValue(c) >= 0xF0 && GetBValue(c) >= 0xF0;
        }
    return ink;
}

class CodeatlasOnTheDevice : public DeviceTest {};

TEST_F(CodeatlasOnTheDevice, TypesACodeByTapsShowsItsLocationAndQuitsFromItsMenu) {
    std::filesystem::create_directories(kShots);
    Reference ref;
    // Pictures are read from the test's own device and left under build/ for a person to see.
    const std::string reference = device.Root() + "/reference.png";
    MakeReference(ref, reference);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ref.rowText[0], "Area Code: 425");
    EXPECT_EQ(ref.rowText[1], "United States");
    EXPECT_EQ(ref.rowText[2], "Washington");
    EXPECT_EQ(ref.rowText[5], "Capital: Olympia");
    EXPECT_EQ(ref.rowText[7], "Population: 7,705,281 (2020)");

    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    EndAtLast guard{LaunchProgram("Codeatlas")};
    ASSERT_GT(guard.pid, 0);
    // The page shows, and once it is active it covers the whole screen.
    std::optional<DeviceWindow> page;
    ASSERT_TRUE(WaitUntil([&] {
        page = FirstShownWindow("Codeatlas");
        return page && page->left == 0 && page->top == 0 && page->right == kWidth && page->bottom == kHeight;
    }));
    EXPECT_EQ(page->processId, guard.pid);
    ASSERT_TRUE(SyncDevice(kSyncMs));

    for (int k : {4, 2, 5}) Tap(Centre(ref.keys[k]));
    Tap(Centre(ref.locate));
    // The globe turns on the program's own timer: the Location page shows once it has arrived.
    std::shared_ptr<Surface> shot;
    auto locationShown = [&] {
        shot = IdleScreen();
        return shot && shot->width == kWidth && DifferentPixels(*shot, *ref.location, ref.titleText) == 0 &&
               DifferentPixels(*shot, *ref.location, ref.rows[0]) == 0;
    };
    ASSERT_TRUE(WaitUntil(locationShown)) << "the Location page of 425 never showed";
    // Every row reads as the window here paints it; the local time moves on, so its row is only
    // seen to be written.
    for (int n = 0; n < 9; ++n) {
        SCOPED_TRACE(n);
        if (n == 3)
            EXPECT_GT(Ink(*shot, ref.rows[n]), 50);
        else
            EXPECT_EQ(DifferentPixels(*shot, *ref.location, ref.rows[n]), 0) << ref.rowText[n];
    }
    EXPECT_EQ(DifferentPixels(*shot, *ref.location, ref.rightKey), 0) << "Back";
    EXPECT_GT(Ink(*shot, ref.rows[8]), 50);
    std::filesystem::copy_file(reference, kShots + "/codeatlas_device_reference_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(KeepScreenshot(*shot, kShots, "codeatlas_device_location_480x640"));

    // Back, then the Menu's Quit ends the program.
    Tap(Centre(ref.rightKey));
    Tap(Centre(ref.menuKey));
    std::optional<DeviceWindow> menu;
    ASSERT_TRUE(WaitUntil([&] { return (menu = FirstShownWindow("Codeatlas", u"ClassMenu")).has_value(); }));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, menu->left + ref.quit.x, menu->top + ref.quit.y));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, menu->left + ref.quit.x, menu->top + ref.quit.y));
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(guard.pid); })) << "the program ended";
    EXPECT_TRUE(WaitUntil([&] { return DeviceListsNothingOf(guard.pid); })) << "the device lists nothing of it";
}

}  // namespace
}  // namespace hostce::test
