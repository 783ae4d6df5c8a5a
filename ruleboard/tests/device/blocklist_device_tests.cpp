// The road of a new block-list rule on the phone: Ruleboard adds a number, an area code and a
// contact on its block-list page, the list's file is rewritten and its counter moves, and the phone
// server, running beside it, turns the next calls from those callers away; removed again, the
// same callers ring.
#include <calllogstore.h>
#include <devicetest.h>
#include <inputinjector.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <testcontacts.h>
#include <waituntil.h>

#include <hostce/deviceadmin.h>
#include <hostce/phonenetwork.h>
#include <hostce/sound.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/qorhelpers.h"
#include "pimdata/poomsession.h"
#include "roadsteps.h"
#include "ruleboard/addnumberdlg.h"
#include "ruleboard/blocklistpage.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"

namespace hostce::test {
namespace {

using namespace road;

const std::string kShots = VESK_SCREENSHOT_DIR;
constexpr int kWidth = 480, kHeight = 640;
constexpr char16_t kFile[] = u"\\windows\\vesk_blocklist.dat";

// Where the pages put what the test taps, from their own layout at the device's screen.
struct Layout {
    RECT blockListRow{}, newButton{}, contactButton{}, removeButton{}, pageSoftKeys{};
    RECT modeRows[3]{}, digits[10]{}, dialogSoftKeys{};
};

void MakeLayout(Layout& layout) {
    UseScreen(kWidth, kHeight);
    QorForgetDisplayBpp();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CMainMenuPage main;
    InitAppGlobals(main, GetDesktopWindow(), instance);
    RuleboardShared& shared = Ruleboard();
    int icon = GetSystemMetrics(SM_CXICON), left = (kWidth - 5 * icon) / 2;
    layout.blockListRow = RECT{left, 2 * icon, left + 5 * icon, 3 * icon};
    {
        CBlockListPage page;
        ASSERT_EQ(page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE), 1);
        ASSERT_EQ(
            page.Create(u"Block", nullptr, instance, u"ClassBlock", 0, 0, kWidth, kHeight, 0, WS_POPUP | WS_VISIBLE),
            1);
        PumpMessages();
        ASSERT_GT(page.newButton.m_rect.bottom, 0) << "laid out";
        layout.newButton = page.newButton.m_rect;
        layout.contactButton = page.contactButton.m_rect;
        layout.removeButton = page.removeButton.m_rect;
        layout.pageSoftKeys = page.m_softKeyRect;
        page.CQorWnd::Destroy();
    }
    {
        CAddNumberDlg dialog;
        ASSERT_EQ(dialog.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE), 1);
        ASSERT_EQ(
            dialog.Create(u"Add", nullptr, instance, u"ClassAdd", 0, 0, kWidth, kHeight, 0, WS_POPUP | WS_VISIBLE), 1);
        PumpMessages();
        RECT list = shared.pageList.m_listRect;
        int h = shared.pageList.ItemHeight(0);
        for (int n = 0; n < 3; ++n)
            layout.modeRows[n] = RECT{list.left, list.top + n * h, list.right, list.top + (n + 1) * h};
        for (int d = 0; d < 10; ++d) layout.digits[d] = dialog.digitButtons[d].m_rect;
        layout.dialogSoftKeys = dialog.m_softKeyRect;
        dialog.CQorWnd::Destroy();
    }
    shared.pageList.Clear();
    QorForgetDisplayBpp();
}

std::vector<std::u16string> FileTexts() {
    std::string bytes = PhoneFileBytes(kFile);
    std::vector<std::u16string> texts;
    if (bytes == "<none>") return texts;
    for (size_t at = 0; at + sizeof(BlockEntry) <= bytes.size(); at += sizeof(BlockEntry)) {
        BlockEntry e;
        std::memcpy(&e, bytes.data() + at, sizeof e);
        e.text[255] = 0;
        texts.push_back(e.text);
    }
    return texts;
}

class BlockListRoad : public DeviceTest {
protected:
    // Blocked: turned away without a screen of the phone server.
    void ExpectRejected(const std::string& number) {
        TurnedAway(number);
        EXPECT_TRUE(ShownWindows("Ringhost").empty()) << "a screen of the phone server is up for " << number;
    }
    void ExpectRings(const std::string& number) { Rings(number); }
    void AddNumber(const Layout& layout, int modeRow, const std::string& digits) {
        Tap(Centre(layout.newButton));
        ASSERT_TRUE(WaitUntil([] { return InFront(kOverPage); })) << "the dialog is up";
        if (modeRow) Tap(Centre(layout.modeRows[modeRow]));
        for (char c : digits) Tap(Centre(layout.digits[c - '0']));
        Tap(LeftSoftKey(layout.dialogSoftKeys));
        ASSERT_TRUE(WaitUntil([] { return InFront(kPage); }));
    }
    void Shot(const std::string& what) {
        std::filesystem::create_directories(kShots);
        ASSERT_TRUE(SyncDevice(kSyncMs));
        ASSERT_TRUE(SaveDeviceScreenshot(kShots + "/ruleboard_device_" + what + "_480x640.png"));
    }
};

TEST_F(BlockListRoad, NumbersAreaCodesAndContactsAddedOnThePageAreRejectedAndRingOnceRemoved) {
    Layout layout;
    MakeLayout(layout);
    ASSERT_FALSE(HasFatalFailure());
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    LONG ann = SaveMobileContact(u"Ann", u"Smith", u"+12065550188");
    ASSERT_NE(ann, 0);
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(u"ClassRinghost"));
    EndAtLast guard;
    LaunchRuleboard(guard);
    ASSERT_FALSE(HasFatalFailure());

    Tap(Centre(layout.blockListRow));
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage); })) << "the block-list page is up";
    Shot("blocklist_empty");
    AddNumber(layout, 0, "14255550123");
    EXPECT_TRUE(WaitUntil([] { return FileTexts() == std::vector<std::u16string>{u"+1 (425) 555-0123"}; }));
    Shot("blocklist_number");
    ExpectRejected("+14255550123");

    AddNumber(layout, 2, "425");
    ExpectRejected("+14255550999");

    Tap(Centre(layout.contactButton));
    ASSERT_TRUE(WaitUntil([] { return InFront(kOverPage); })) << "the Select Contact page is up";
    ASSERT_TRUE(SyncDevice(kSyncMs));
    Tap(LeftSoftKey(layout.pageSoftKeys));
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage); }));
    EXPECT_TRUE(WaitUntil([] { return FileTexts().size() == 3; }));
    EXPECT_EQ(FileTexts().back(), u"Smith, Ann");
    Shot("blocklist_three");
    ExpectRejected("+12065550188");

    // The contact's row is selected; each Remove takes the selected row, the rest follow.
    for (size_t left : {2u, 1u, 0u}) {
        Tap(Centre(layout.removeButton));
        EXPECT_TRUE(WaitUntil([&] { return FileTexts().size() == left; })) << left;
    }
    ASSERT_TRUE(SyncDevice(kSyncMs));
    ExpectRings("+14255550123");
    ExpectRings("+14255550999");
    ExpectRings("+12065550188");
}

// A block list of 10,001 numbers, as an older phone may leave it: the phone server turns away a
// caller of its first 10,000 and lets the one past them ring; on the page "+ New" says the list is
// full in a box of its own, which Ok closes, and the file stays as it was.
TEST_F(BlockListRoad, AListOfTooManyNumbersBlocksByItsFirstAndItsFullPageSaysSo) {
    Layout layout;
    MakeLayout(layout);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<BlockEntry> entries;
    for (int n = 0; n <= 10000; ++n) {
        BlockEntry entry;
        entry.kind = BlockEntryFullNumber;
        std::string text = "+120655" + std::string(5 - std::to_string(n).size(), '0') + std::to_string(n);
        std::copy(text.begin(), text.end(), entry.text);
        entries.push_back(entry);
    }
    ASSERT_TRUE(WriteRecords(kFile, entries));
    const std::string before = PhoneFileBytes(kFile);
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(u"ClassRinghost"));
    ASSERT_TRUE(SyncDevice(kSyncMs));
    ExpectRejected("+12065500007");
    ExpectRejected("+12065509999");

    EndAtLast guard;
    LaunchRuleboard(guard);
    ASSERT_FALSE(HasFatalFailure());
    Tap(Centre(layout.blockListRow));
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage); })) << "the block-list page is up";
    Tap(Centre(layout.newButton));
    ASSERT_TRUE(WaitUntil([] { return InFront(kOverPage); })) << "the box is up";
    Shot("blocklist_full");
    Tap(LeftSoftKey(layout.pageSoftKeys));
    ASSERT_TRUE(WaitUntil([] { return InFront(kPage); })) << "Ok closes the box";
    EXPECT_TRUE(PhoneFileBytes(kFile) == before) << "nothing already stored is lost or rewritten";
    // The caller past the most rings (last: the post-call screen that follows comes to the front).
    ExpectRings("+12065510000");
}

}  // namespace
}  // namespace hostce::test
