// The help viewer's stand-in and how the phone starts it: the names it shows and refuses, the help
// page a fresh phone keeps, the phone's programs started by name with their command line whole,
// and the page shown in the viewer's window on the phone.
#include <devicesteps.h>
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>
#include <hostce/win.h>
#include <runningdevice.h>
#include <waituntil.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "device/device.h"
#include "gdi/surface.h"
#include "helpviewer.h"
#include "peghelpcommand.h"

using namespace hostce;
using namespace hostce::test;

namespace {

// Reads the file's bytes as they are, with no newline conversion, so the searches below match the
// log exactly as the programs wrote it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Logs are read from the current device's log folder, which is where RunPeghelp and the started
// programs write theirs.
std::string Log(const char* name) { return ReadAll(hostce::Device::Current()->LogDir() + "/" + name); }

// Waits for a started program to end; its exit code, or -1 when it still runs after 30 s.
int WaitForExit(HANDLE process) {
    // Polls every 2 ms. If GetExitCodeProcess fails, the loop stops and returns whatever code then
    // holds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    DWORD code = STILL_ACTIVE;
    while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return int(code);
}

using Peghelp = DeviceTest;

TEST_F(Peghelp, AFreshPhoneKeepsTheHelpPageInItsWindowsFolder) {
    std::string page = ReadAll(device.HostPath(u"\\windows\\codeatlashelp.htm"));
    EXPECT_NE(page.find("<title>Codeatlas Help</title>"), std::string::npos);
    EXPECT_NE(page.find("Locate"), std::string::npos);
    // A page the phone has is never written over, not even by the next program's start.
    std::ofstream(device.HostPath(u"\\windows\\codeatlashelp.htm"), std::ios::trunc) << "changed";
    // Choosing the same root again repeats the phone's start. The check after it proves the
    // changed page survives that start.
    hostce::Device::Use(device.Root());
    EXPECT_EQ(ReadAll(device.HostPath(u"\\windows\\codeatlashelp.htm")), "changed");
}

TEST_F(Peghelp, ShowsPlainNamesOfTheHelpFolderAndRefusesEverythingElse) {
    struct Case {
        const char16_t* line;
        PeghelpResult result;
    } const cases[] = {
        {u"codeatlashelp.htm", PeghelpResult::Shown},
        {u"\"codeatlashelp.htm\"", PeghelpResult::Shown},
        {u"  CodeAtlasHelp.HTM ", PeghelpResult::Shown},
        {u"contactshelp.htm", PeghelpResult::Shown},
        {u"nosuchhelp.htm", PeghelpResult::Missing},
        {u"", PeghelpResult::Refused},
        {u"\"\"", PeghelpResult::Refused},
        {u"..", PeghelpResult::Refused},
        {u"..\\registry.db", PeghelpResult::Refused},
        {u"\\windows\\codeatlashelp.htm", PeghelpResult::Refused},
        {u"../../registry.db", PeghelpResult::Refused},
        {u"c:codeatlashelp.htm", PeghelpResult::Refused},
        {u"*.htm", PeghelpResult::Refused},
        {u"codeatlashelp.htm\nshow \"x\"", PeghelpResult::Refused},
        {u"codeatlashelp.htm.", PeghelpResult::Refused},
    };
    // The log is checked only after every case has run, because each RunPeghelp call adds its own
    // line to peghelp.log.
    for (const auto& c : cases) {
        // Narrows each char16_t to a char one by one, which is only readable because every line in
        // the table is ASCII.
        SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)));
        EXPECT_EQ(RunPeghelp(c.line), c.result);
    }
    std::string log = Log("peghelp.log");
    EXPECT_NE(log.find("show \"codeatlashelp.htm\""), std::string::npos);
    EXPECT_NE(log.find("show \"contactshelp.htm\""), std::string::npos) << "the contacts program's Help";
    EXPECT_NE(log.find("missing \"nosuchhelp.htm\""), std::string::npos);
    // A refused name is logged as it was given, backslash included. The newline case must not
    // start a second "show" line.
    EXPECT_NE(log.find("refused \"..\\registry.db\""), std::string::npos);
    // Each request is one line, whatever the name held.
    EXPECT_EQ(log.find("\nshow \"x\""), std::string::npos);
}

TEST_F(Peghelp, ThePhoneStartsItsProgramsByNameWithTheCommandLineWhole) {
    PROCESS_INFORMATION info{};
    WCHAR help[] = u"codeatlashelp.htm";
    // A bare name with no folder or extension is enough: the phone finds "peghelp" among its
    // programs. Exit code 0 is PeghelpResult::Shown.
    ASSERT_TRUE(CreateProcessW(u"peghelp", help, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(WaitForExit(info.hProcess), 0);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    // The process handle was already closed two lines above, so closing it a second time must
    // fail.
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_NE(Log("peghelp.log").find("show \"codeatlashelp.htm\""), std::string::npos);

    // The messaging program gets its quotes and blanks as the caller wrote them.
    WCHAR sms[] = u"-service \"SMS\" -to \"+1 425 555 0100\" -body \"See you  at 5\"";
    ASSERT_TRUE(
        CreateProcessW(u"\\windows\\tmail.exe", sms, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(WaitForExit(info.hProcess), 0);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // The double space in the body and the quoted number reach tmail as written, so the command
    // line was passed through without being re-split.
    EXPECT_NE(Log("tmail.log").find("sent SMS to \"+1 425 555 0100\": \"See you  at 5\""), std::string::npos);

    // A help name the viewer refuses comes back as its exit code, and nothing else runs.
    WCHAR bad[] = u"..\\registry.db";
    ASSERT_TRUE(CreateProcessW(u"peghelp.exe", bad, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    // Exit code 2 is the numeric value of PeghelpResult::Refused.
    EXPECT_EQ(WaitForExit(info.hProcess), 2);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST_F(Peghelp, NamesThatAreNoProgramOfThePhoneAreNotStarted) {
    // Relative paths, a Unix path, a folder other than the programs folder, a ".." inside the name
    // and the empty name all fail as ERROR_FILE_NOT_FOUND.
    for (const char16_t* name :
         {u"nosuchprogram", u"..\\bin\\peghelp", u"/bin/sh", u"\\Program Files\\peghelp", u"peghelp/../peghelp", u""}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        PROCESS_INFORMATION info{};
        EXPECT_FALSE(CreateProcessW(name, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    }
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A missing PROCESS_INFORMATION is rejected as ERROR_INVALID_PARAMETER, just like a missing
    // name.
    EXPECT_FALSE(CreateProcessW(u"peghelp", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace

namespace {

TEST(HelpPageText, ThePageLosesItsTagsAndKeepsItsParagraphsAndItems) {
    HelpPage page = HelpViewer::FromHtml(
        "<html><head><meta charset=\"utf-8\"><title> Codeatlas Help </title></head><body>"
        "<h3>Codeatlas</h3><p>Tap <b>Locate</b>,\n  or press   the action key &amp; wait.</p>"
        "<ul><li>One &lt;code&gt;</li><li>Two&nbsp;&#233;</li></ul><p>Last<br>line</p></body></html>",
        u"codeatlashelp.htm");
    EXPECT_EQ(page.title, u"Codeatlas Help");
    // The title is trimmed. Runs of blanks and newlines collapse to one space. &amp; and &lt;/&gt;
    // decode, &nbsp; becomes a plain space and &#233; becomes é. Each li starts a line with a
    // bullet, paragraphs and headings are split by a blank line, and br breaks a single line.
    EXPECT_EQ(page.text,
              u"Codeatlas\n\nTap Locate, or press the action key & wait.\n\n\u2022 One <code>\n\u2022 Two "
              u"\u00e9\n\nLast\nline");
    // A page with no title is titled with its file name.
    EXPECT_EQ(HelpViewer::FromHtml("<p>no title</p>", u"x.htm").title, u"x.htm");
}

// On the phone the viewer shows the page in a window of its own, scrolls it and closes it.
TEST_F(Peghelp, OnThePhoneThePageShowsInItsOwnWindowUntilEscape) {
    RunningDevice running(VESK_DEVICE_TOOL);
    ASSERT_TRUE(running.Up());
    // Only a positive result counts as a started program.
    ASSERT_GT(LaunchProgram("peghelp", {"codeatlashelp.htm"}), 0);
    auto window = running.WaitForShownWindow(u"HelpViewer");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title, u"Codeatlas Help");
    // windows[0] must be the HelpViewer and in the foreground, so the viewer is both first in the
    // device's list and active.
    EXPECT_TRUE(WaitUntil([] {
        auto windows = DeviceWindows();
        return !windows.empty() && windows[0].className == u"HelpViewer" && windows[0].foreground;
    })) << "on top and in front";
    EXPECT_TRUE(WaitUntil([] { return Log("peghelp.log").find("show \"codeatlashelp.htm\"") != std::string::npos; }));
    auto a = IdleScreen();
    ASSERT_TRUE(a);
    EXPECT_TRUE(KeepScreenshot(*a, VESK_SCREENSHOT_DIR, "peghelp_viewer"));
    ASSERT_TRUE(KeyPress(VK_DOWN));
    auto b = IdleScreen();
    ASSERT_TRUE(b);
    EXPECT_TRUE(KeepScreenshot(*b, VESK_SCREENSHOT_DIR, "peghelp_viewer_scrolled"));
    // Counts the pixels that differ between the screens before and after Down. More than 100 is
    // taken as proof that the text moved, not that a caret or single pixel changed.
    int differ = 0;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x) differ += a->Read(x, y) != b->Read(x, y);
    EXPECT_GT(differ, 100) << "Down scrolled the text";
    ASSERT_TRUE(KeyPress(VK_ESCAPE));
    EXPECT_TRUE(running.WaitForNoWindow(u"HelpViewer")) << "Escape closed it";
}

}  // namespace
