// The phone and sound commands on a temporary device: the number and radio they set reach the
// phone's line and state values, and the sound command shows what the sound service plays.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/module.h>
#include <hostce/reg.h>
#include <hostce/resource.h>
#include <hostce/snapi.h>
#include <hostce/tapi.h>
#include <phoneline.h>

#include <sstream>

#include "phonecommand.h"

using hostce::test::DeviceTest;

namespace {

// Runs either command in this process; both commands share one signature. Only what the command
// writes to out is kept, and only when printed is given; err is dropped.
int Command(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&),
            const std::vector<std::string>& args, std::string* printed = nullptr) {
    std::ostringstream out, err;
    int rc = command(args, out, err);
    if (printed) *printed = out.str();
    return rc;
}

using PhoneCommand = DeviceTest;

TEST_F(PhoneCommand, NumberBecomesTheCellularAddress) {
    EXPECT_EQ(Command(RunPhoneCommand, {"number", "+14255550100"}), 0);
    EXPECT_EQ(hostce::test::OwnNumber(), u"+14255550100");
    std::string shown;
    // With no arguments the command prints its current settings, which must include the number
    // just set.
    EXPECT_EQ(Command(RunPhoneCommand, {}, &shown), 0);
    EXPECT_NE(shown.find("number: +14255550100\n"), std::string::npos);
    // Refused numbers give 2 and leave the stored number as it was, as the check after them
    // confirms.
    EXPECT_EQ(Command(RunPhoneCommand, {"number", "42x"}), 2);
    EXPECT_EQ(Command(RunPhoneCommand, {"number", "+"}), 2);
    EXPECT_EQ(hostce::test::OwnNumber(), u"+14255550100");
}

TEST_F(PhoneCommand, RadioReachesTheStateValue) {
    // RegistryGetDWORD's result is not checked, so if a read fails, status keeps its earlier
    // value.
    DWORD status = 0;
    EXPECT_EQ(Command(RunPhoneCommand, {"radio", "off"}), 0);
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status", &status);
    // The test expects radio off to set 0x10 in Status and leave the phone unregistered, and radio
    // on to clear it again.
    EXPECT_EQ(status & 0x10, 0x10u);
    EXPECT_FALSE(hostce::test::Registered());
    EXPECT_EQ(Command(RunPhoneCommand, {"radio", "on"}), 0);
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status", &status);
    EXPECT_EQ(status & 0x10, 0u);
    EXPECT_TRUE(hostce::test::Registered());
    EXPECT_EQ(Command(RunPhoneCommand, {"radio", "maybe"}), 2);
}

TEST_F(PhoneCommand, SoundShowsTheCategoryThatPlays) {
    std::string shown;
    EXPECT_EQ(Command(RunSoundCommand, {}, &shown), 0);
    EXPECT_EQ(shown, "(silent)\n");
    HKEY key = nullptr;
    DWORD disposition = 0;
    // A sound category key with only a Script value; the 10 bytes passed below are four UTF-16
    // units and their terminator.
    RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingToneVesk", 0, nullptr, 0, 0, nullptr, &key,
                    &disposition);
    RegSetValueExW(key, u"Script", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"f15p"), 10);
    RegCloseKey(key);
    HMODULE module = LoadLibraryW(u"\\windows\\ossvcs.dll");
    // The play function is looked up by ordinal; after it plays the category, the sound command
    // reports it, with kind and sound empty because only Script was set.
    auto play = reinterpret_cast<DWORD(WINAPI*)(LPCWSTR, DWORD)>(GetProcAddress(module, MAKEINTRESOURCEW(84)));
    ASSERT_NE(play, nullptr);
    play(u"RingToneVesk", 0);
    FreeLibrary(module);
    EXPECT_EQ(Command(RunSoundCommand, {}, &shown), 0);
    EXPECT_EQ(shown, "category: RingToneVesk\nkind: \nsound: \nscript: f15p\n");
}

}  // namespace
