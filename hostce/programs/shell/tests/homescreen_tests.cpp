// The home screen's today rows and contacts button: what it reads from the registry, what it draws,
// what a tap starts (a program of the phone with its arguments, nothing through a shell) or the
// beep, and the rows read again when the desktop hears of a changed item.
#include <devicetest.h>
#include <inputinjector.h>
#include <messageboxscript.h>
#include <pixels.h>
#include <waituntil.h>

#include <hostce/reg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "core/utf.h"
#include "homescreen.h"

namespace hostce::test {
namespace {

// Item 113 is already on a fresh phone, so the first test rewrites its caption and command for
// each case rather than adding a new item.
constexpr WCHAR kToday113[] = u"Software\\Microsoft\\Today\\Keys\\113";
// Value "1" of this key is the command the contacts button starts. It is also used when a today
// item's command is ":MSCONTACTS", as the third case shows.
constexpr WCHAR kHandlerKey[] = u"Software\\Microsoft\\Shell\\Rai\\:MSCONTACTS";

// Creates the key if needed. A null name writes the key's default value, which holds the caption.
// The byte count includes the terminating null: "Atlas" is (5 + 1) * 2 = 12 bytes. ASSERT_EQ here
// returns only from SetText, so the calling test goes on.
void SetText(HKEY root, const WCHAR* path, const WCHAR* name, const std::u16string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

// The phone's programs folder holds two stand-in programs that write the command line they were
// started with beside themselves.
class HomeScreenTest : public DeviceTest {
protected:
    // Each script writes its command line to a .tmp file and then renames it to .started, so
    // Started never reads a half-written line. The 240 x 320 screen makes the task bar 26 pixels
    // high, which is what kTop assumes.
    void SetUp() override {
        folder = device.Root() + "/programs";
        std::filesystem::create_directories(folder);
        for (const char* name : {"veskcontacts", "Codeatlas"}) {
            std::string path = folder + "/" + name;
            std::ofstream(path) << "#!/bin/sh\nprintf '%s' \"$HOSTCE_COMMAND_LINE\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.started\"\n";
            chmod(path.c_str(), 0755);
        }
        if (const char* old = std::getenv("VESK_PROGRAMS")) oldPrograms = old;
        setenv("VESK_PROGRAMS", folder.c_str(), 1);
        UseScreen(240, 320);
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        // An old value that was empty is unset here rather than restored as empty.
        if (oldPrograms.empty())
            unsetenv("VESK_PROGRAMS");
        else
            setenv("VESK_PROGRAMS", oldPrograms.c_str(), 1);
    }

    // The window is placed kTop below the screen's top, under the task bar. It is painted and
    // pumped before any pixel is read.
    void Open() {
        window = HomeScreen::Create(nullptr, kTop);
        ASSERT_TRUE(window);
        UpdateWindow(window);
        PumpMessages();
    }
    RECT Client() const {
        RECT client;
        GetClientRect(window, &client);
        return client;
    }
    // The rect is in client coordinates, and only y needs kTop added to reach the screen. A row
    // from 40 to 60 is tapped at y = 26 + 50 = 76.
    void TapIn(const RECT& r) {
        InputInjector().Tap((r.left + r.right) / 2, kTop + (r.top + r.bottom) / 2);
        PumpMessages();
    }
    // The command line the program was started with; none while it has not started.
    std::optional<std::string> Started(const char* program) {
        std::string path = folder + "/" + program + ".started";
        std::optional<std::string> line;
        // Returns an empty optional when nothing starts within the wait. The file is removed so
        // the next case sees only a new start.
        WaitUntil([&] { return std::filesystem::exists(path); }, 5000);
        if (std::filesystem::exists(path)) {
            std::ifstream in(path);
            line.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            std::filesystem::remove(path);
        }
        return line;
    }

    static constexpr int kTop = 26;
    std::string folder, oldPrograms;
    HWND window = nullptr;
    MessageBoxScript boxes;
};

TEST_F(HomeScreenTest, TodayRowsAndTheContactsButtonStartTheirCommandsOrBeep) {
    struct Case {
        const char* what;
        std::u16string caption, command, handler;
        const char* program;  // what a tap on the row starts, or null for the beep
        const char* arguments;
        const char* buttonProgram;  // what the contacts button starts, or null for the beep
        const char* buttonArguments;
    };
    // Quoted paths resolve by base name: "\windows\veskcontacts.exe" starts veskcontacts. Leading
    // spaces are dropped while the arguments keep their inner spaces and "; rm x" as plain text.
    // An image with no built program, an empty handler, or an unclosed quote gives the beep.
    const Case cases[] = {
        {"a fresh phone", u"Contacts", u":MSCONTACTS", u"\\windows\\phonecontacts.exe", nullptr, "", nullptr, ""},
        {"registered", u"Favorites", u"\"\\windows\\veskcontacts.exe\"", u"\"\\windows\\veskcontacts.exe\" -c",
         "veskcontacts", "", "veskcontacts", "-c"},
        {"the handler through the today item", u"Contacts", u":MSCONTACTS", u"\"\\windows\\veskcontacts.exe\" -c",
         "veskcontacts", "-c", "veskcontacts", "-c"},
        {"a quoted image with arguments", u"Atlas", u"  \"Codeatlas\"  -x  \"two words\"; rm x", u"Codeatlas -f",
         "Codeatlas", "-x  \"two words\"; rm x", "Codeatlas", "-f"},
        {"no built program", u"Other", u"\"\\storage\\other.exe\" -c", u"sh -c \"touch x\"", nullptr, "", nullptr, ""},
        {"an open quote", u"Open", u"\"veskcontacts -c", u"", nullptr, "", nullptr, ""},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(HKEY_CURRENT_USER, kToday113, nullptr, c.caption);
        SetText(HKEY_CURRENT_USER, kToday113, u"Open", c.command);
        SetText(HKEY_LOCAL_MACHINE, kHandlerKey, u"1", c.handler);
        // The row shown is only read again once the desktop gets this message with the item's
        // number.
        ASSERT_TRUE(PostMessageW(GetDesktopWindow(), 0x8043, 113, 0));
        PumpMessages();
        auto items = HomeScreen::ReadTodayItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].caption, c.caption);
        // Taken before both taps, so a case where the row also beeped expects two more beeps after
        // the button tap.
        size_t beeps = boxes.Beeps().size();

        // Row 0 with the same 2 that the next test names programs, at scale 1.
        TapIn(HomeScreen::TodayRowRect(0, 2, Client().right, 1));
        if (c.program) {
            EXPECT_EQ(Started(c.program), std::optional<std::string>(c.arguments));
        } else {
            EXPECT_EQ(boxes.Beeps().size(), beeps + 1);
        }
        TapIn(HomeScreen::ContactsButtonRect(Client().right, Client().bottom, 1));
        if (c.buttonProgram) {
            EXPECT_EQ(Started(c.buttonProgram), std::optional<std::string>(c.buttonArguments));
        } else {
            EXPECT_EQ(boxes.Beeps().size(), beeps + (c.program ? 1 : 2));
        }
    }
}

TEST_F(HomeScreenTest, ARefreshPostedToTheDesktopReadsTheItemsAgain) {
    SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\200", nullptr, u"Calendar");
    SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\201", u"Open", u"Codeatlas");  // no caption
    Open();
    const int programs = 2;
    HDC dc = GetDC(window);
    auto rowInk = [&](int index) {
        RECT row = HomeScreen::TodayRowRect(index, programs, Client().right, 1);
        // The accent mark is drawn at x 11. Paper is sampled at x 4, just inside row 0, as the row
        // background.
        return GetPixel(dc, 11, (row.top + row.bottom) / 2);  // the row's accent mark
    };
    COLORREF paper = GetPixel(dc, 4, HomeScreen::TodayRowRect(0, programs, Client().right, 1).top + 2);
    // The fresh phone's item 113 comes first, then 200; 201 has no caption.
    ASSERT_EQ(HomeScreen::ReadTodayItems().size(), 2u);
    // Row 1 is item 200, after item 113. Row 2 stays blank because 201 is skipped.
    EXPECT_NE(rowInk(1), paper);
    EXPECT_EQ(rowInk(2), paper);
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    EXPECT_TRUE(SavePng(dc, std::string(VESK_SCREENSHOT_DIR) + "/contacts_homescreen_240x320.png"));

    SetText(HKEY_CURRENT_USER, u"Software\\Microsoft\\Today\\Keys\\201", nullptr, u"Atlas");
    PumpMessages();
    // Writing the registry alone does not repaint the rows.
    EXPECT_EQ(rowInk(2), paper) << "not read before the desktop hears of it";
    ASSERT_TRUE(PostMessageW(GetDesktopWindow(), 0x8043, 201, 0));
    PumpMessages();
    EXPECT_NE(rowInk(2), paper);
    TapIn(HomeScreen::TodayRowRect(2, programs, Client().right, 1));
    // The command "Codeatlas" has no arguments, so the program gets an empty line.
    EXPECT_EQ(Started("Codeatlas"), std::optional<std::string>(""));
    ReleaseDC(window, dc);
}

// Leading spaces are skipped, and one run of spaces after a bare image is dropped while later
// spacing is kept ("a  b "). A closing quote ends the image even without a space after it. An
// unclosed quote, an empty quoted image or only spaces make it return false.
TEST(HomeScreenCommand, SplitsAQuotedOrBareImageFromItsArguments) {
    struct Case {
        std::u16string command;
        bool ok;
        std::u16string image, arguments;
    };
    const Case cases[] = {
        {u"\"\\windows\\veskcontacts.exe\" -c", true, u"\\windows\\veskcontacts.exe", u"-c"},
        {u"\"\\windows\\veskcontacts.exe\"", true, u"\\windows\\veskcontacts.exe", u""},
        {u"  Codeatlas   a  b ", true, u"Codeatlas", u"a  b "},
        {u"\"my program\"x", true, u"my program", u"x"},
        {u"\"open", false, u"", u""},
        {u"\"\" -c", false, u"", u""},
        {u"   ", false, u"", u""},
    };
    for (const Case& c : cases) {
        std::u16string image, arguments;
        EXPECT_EQ(HomeScreen::SplitCommand(c.command, image, arguments), c.ok) << ToUtf8(c.command);
        // The outputs are compared only for lines that split.
        if (c.ok) {
            EXPECT_EQ(image, c.image);
            EXPECT_EQ(arguments, c.arguments);
        }
    }
}

}  // namespace
}  // namespace hostce::test
