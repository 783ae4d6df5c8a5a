// The Favourites pane as it runs on the phone: a tap on an empty cell opens the Select Contact page
// and the chosen contact's tile appears; a drag swaps two tiles; "-q" and a new start keep them;
// a picture set through the menu and the device's picker shows on the tile; deleting a favourite's
// contact takes its tile off the screen.
#include <devicetest.h>
#include <inputinjector.h>
#include <pixels.h>
#include <runningdevice.h>
#include <testcontacts.h>
#include <testpictures.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>
#include <hostce/reg.h>
#include <hostce/snapi.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "contactsteps.h"
#include "framework/qordraw.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "gdi/png.h"
#include "pimdata/poomsession.h"

namespace hostce::test {
namespace {

using namespace ondevice;

// The left soft key, as the phone sends it: down and up.
bool LeftSoftKey() { return SendDeviceKey(VK_F1, false) && SendDeviceKey(VK_F1, true) && Sync(); }

// The Personal tab's stored tiles: OID -> cell as "c,r".
std::map<LONG, std::string> Stored() {
    std::map<LONG, std::string> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kFavoritesPersonalKey, 0, KEY_READ, &key) != 0) return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] = {};
        FavoriteEntry e{};
        DWORD nameSize = 256, size = sizeof e;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(&e), &size) != 0) break;
        out[e.oid] = std::to_string(e.column) + "," + std::to_string(e.row);
    }
    RegCloseKey(key);
    return out;
}

// The cells of the grid as the program lays it out at the device's screen.
struct Layout {
    RECT cells[3]{};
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
        for (int i = 0; i < 3; ++i) layout.cells[i] = main.FavoritesPane().Layout().TileRect(i, 0);
    }
    CQorHardwareKeys::Release();
    CPoomSession::Shutdown();
    QorForgetDisplayBpp();
}

uint32_t PixelAt(const std::string& path, POINT p) {
    if (!Sync() || !SaveDeviceScreenshot(path)) return 0;
    auto shot = LoadPng(path);
    return shot && shot->width == kWidth ? shot->Read(p.x, p.y) : 0;
}

class FavoritesOnTheDevice : public DeviceTest {};

TEST_F(FavoritesOnTheDevice, TilesArePickedSwappedKeptAndFollowTheContacts) {
    Layout layout;
    MakeLayout(layout);
    ASSERT_FALSE(HasFatalFailure());
    LONG ann = 0, bob = 0;
    {
        CPoomSession session(nullptr);
        ann = SaveContact(session.Application(),
                          {{&IContact::put_FirstName, u"Ann"}, {&IContact::put_LastName, u"Avery"}});
        bob = SaveContact(session.Application(),
                          {{&IContact::put_FirstName, u"Bob"}, {&IContact::put_LastName, u"Berg"}});
    }
    CPoomSession::Shutdown();
    ASSERT_TRUE(ann && bob);

    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    ChildProcess program(kContacts, {"-f"});
    ASSERT_TRUE(running.WaitForShownWindow(kContactsClass));
    ASSERT_TRUE(Sync());

    // An empty cell opens the picker; its first row (Avery, Ann) is chosen with the left soft key.
    POINT first = Centre(layout.cells[0]), second = Centre(layout.cells[1]);
    ASSERT_TRUE(Tap(first));
    ASSERT_TRUE(LeftSoftKey());
    ASSERT_TRUE(WaitUntil([&] { return Stored() == std::map<LONG, std::string>{{ann, "0,0"}}; }));
    // The next picker leaves Ann out: Bob comes first.
    ASSERT_TRUE(Tap(second));
    ASSERT_TRUE(LeftSoftKey());
    ASSERT_TRUE(WaitUntil([&] { return Stored() == std::map<LONG, std::string>{{ann, "0,0"}, {bob, "1,0"}}; }));

    // Ann dragged onto Bob: the two swap.
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, first.x, first.y));
    ASSERT_TRUE(SendDevicePen(WM_MOUSEMOVE, (first.x + second.x) / 2, first.y));
    ASSERT_TRUE(SendDevicePen(WM_MOUSEMOVE, second.x, second.y));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, second.x, second.y));
    ASSERT_TRUE(WaitUntil([&] { return Stored() == std::map<LONG, std::string>{{ann, "1,0"}, {bob, "0,0"}}; }));

    // Ended and started again: the same tiles, where they were.
    EXPECT_EQ(StartAgain({"-q"}), 0);
    int code = -1;
    ASSERT_TRUE(program.WaitFor(10000, code));
    ChildProcess again(kContacts, {"-f"});
    ASSERT_TRUE(running.WaitForShownWindow(kContactsClass));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Stored(), (std::map<LONG, std::string>{{ann, "1,0"}, {bob, "0,0"}}));

    // "Set contact picture" on Ann's tile, through the menu and the device's picker: her tile
    // shows the picture.
    const std::string shot = device.Root() + "/favorites.png";
    ASSERT_TRUE(WritePhoneFile(u"\\face.png", SolidPng(60, 60, 0x0000FF)));
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, u"Software\\Hostce\\Pictures", u"PickedFile", u"\\face.png"), S_OK);
    POINT annProbe = Centre(layout.cells[1]);
    uint32_t before = PixelAt(shot, annProbe);
    // Up selects the bottom-left cell; three more and Right reach Ann's.
    for (UINT key : {VK_UP, VK_UP, VK_UP, VK_UP, VK_RIGHT})
        ASSERT_TRUE(SendDeviceKey(key, false) && SendDeviceKey(key, true));
    ASSERT_TRUE(Sync());
    ASSERT_TRUE(SendDeviceKey(VK_F1, false) && SendDeviceKey(VK_F1, true));
    ASSERT_TRUE(running.WaitForShownWindow(u"ClassMenu"));
    ASSERT_TRUE(Sync());
    for (UINT key : {UINT(VK_DOWN), UINT(VK_RETURN)})
        ASSERT_TRUE(SendDeviceKey(key, false) && SendDeviceKey(key, true));
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(shot, annProbe) != before; }));
    std::filesystem::copy_file(shot,
                               std::string(VESK_SCREENSHOT_DIR) + "/contacts_favorites_device_picture_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);

    // Bob's contact deleted: his cell shows empty again.
    POINT bobProbe = Centre(layout.cells[0]);
    uint32_t withBob = PixelAt(shot, bobProbe);
    uint32_t emptyCell = PixelAt(shot, Centre(layout.cells[2]));
    {
        CPoomSession session(nullptr);
        ASSERT_EQ(session.DeleteContact(bob), S_OK);
    }
    CPoomSession::Shutdown();
    EXPECT_NE(withBob, emptyCell);
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(shot, bobProbe) == emptyCell; }));
    std::filesystem::copy_file(shot, std::string(VESK_SCREENSHOT_DIR) + "/contacts_favorites_device_480x640.png",
                               std::filesystem::copy_options::overwrite_existing);

    EXPECT_EQ(StartAgain({"-q"}), 0);
    EXPECT_TRUE(again.WaitFor(10000, code));
}

}  // namespace
}  // namespace hostce::test
