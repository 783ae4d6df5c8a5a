// The incoming-call screen and the cheek guard as the user sees and touches them: the layout at
// every screen profile, the caller's place and picture, the turning globe, the buttons, the slider
// with its spring-back and unlock (also after a rotation), the keys by state, and screenshots.
#include <narrowtext.h>
#include <pixels.h>
#include <testpictures.h>

#include <filesystem>

#include "ringhostfixture.h"

using namespace ringhosttest;
using hostce::test::Narrow;
using hostce::test::UseScreen;

namespace {

constexpr WCHAR kSeattle[] = u"+12065550100";

struct Profile {
    int width, height, icon, smallIcon;
    const char* name;
};
constexpr Profile kProfiles[] = {
    {240, 320, 32, 16, "240x320"},
    {480, 640, 64, 32, "480x640"},
    {320, 240, 32, 16, "320x240"},
    {640, 480, 64, 32, "640x480"},
};

class Screen : public RinghostFixture {
protected:
    // The server again on a screen of this profile, with the pictures and fonts made for it.
    void Use(const Profile& p) {
        server.reset();
        UseScreen(p.width, p.height, p.icon, p.smallIcon);
        server = std::make_unique<CRinghostWnd>();
        ASSERT_EQ(server->Start(GetModuleHandleW(nullptr)), 1);
        Run();
    }
    // A rotation: the screen turns and the shell gives the full-screen window the new size.
    void Rotate(const Profile& p) {
        UseScreen(p.width, p.height, p.icon, p.smallIcon);
        MoveWindow(InCall().window, 0, 0, p.width, p.height, TRUE);
        Run();
    }
    void Connect() {
        ASSERT_EQ(Phone().Answer(), hostce::PhoneResult::Ok);
        Run(100);
    }
    // A drag of the knob from its middle by dx, in steps, then the pen lifted.
    void Drag(int dx) {
        RECT knob = InCall().KnobRect();
        int x = (knob.left + knob.right) / 2, y = (knob.top + knob.bottom) / 2;
        input.PenDown(x, y);
        Run();
        for (int step = 1; step <= 4; ++step) {
            input.PenMove(x + dx * step / 4, y);
            Run();
        }
        input.PenUp(x + dx, y);
        Run();
    }
    void Shot(const std::string& name) {
        // Drawn whole, also when the screen has just been put away (the call ended).
        HDC dc = GetDC(InCall().window);
        RECT client{};
        GetClientRect(InCall().window, &client);
        InCall().OnDraw(dc, &client);
        ReleaseDC(InCall().window, dc);
        std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
        std::string path = std::string(VESK_SCREENSHOT_DIR) + "/" + name + ".png";
        EXPECT_TRUE(hostce::test::SavePng(InCall().BackBuffer()->dc, path)) << path;
    }
    LONG ContactWithPicture(const WCHAR* last, const WCHAR* number, const std::string& png) {
        LONG oid = Contact(last, number);
        EXPECT_TRUE(hostce::test::WritePhoneFile(u"\\caller.png", png));
        EXPECT_EQ(session->SetPictureFromFile(oid, u"\\caller.png"), S_OK);
        return oid;
    }
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

::testing::AssertionResult Is(const RECT& r, RECT want) {
    if (Same(r, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                         << "} want {" << want.left << ", " << want.top << ", " << want.right << ", "
                                         << want.bottom << "}";
}

}  // namespace

// The rectangles at each profile, as the window lays out its full screen.
TEST_F(Screen, TheLayoutFollowsEachProfileInPortraitAndLandscape) {
    struct Case {
        RECT picture, namePanel, globe, location, answer, ignore, track;
    } want[] = {
        {{8, 17, 104, 161},
         {112, 61, 232, 109},
         {124, 117, 220, 213},
         {112, 221, 232, 253},
         {8, 280, 112, 312},
         {128, 280, 232, 312},
         {8, 280, 232, 312}},
        {{16, 34, 208, 322},
         {224, 122, 464, 218},
         {248, 234, 440, 426},
         {224, 442, 464, 506},
         {16, 560, 224, 624},
         {256, 560, 464, 624},
         {16, 560, 464, 624}},
        // Landscape: the globe at the right under the name panel, the location panel left of it
        // under the picture. Both end half a margin above the buttons: the globe is drawn smaller
        // than 3I and the location panel sits higher than a margin under the picture, so the
        // track has the buttons' full height.
        {{8, 17, 104, 161},
         {112, 61, 312, 109},
         {229, 113, 312, 196},
         {8, 164, 221, 196},
         {8, 200, 152, 232},
         {168, 200, 312, 232},
         {8, 200, 312, 232}},
        {{16, 34, 208, 322},
         {224, 122, 624, 218},
         {458, 226, 624, 392},
         {16, 328, 442, 392},
         {16, 400, 304, 464},
         {336, 400, 624, 464},
         {16, 400, 624, 464}},
    };
    for (size_t i = 0; i < std::size(kProfiles); ++i) {
        const Profile& p = kProfiles[i];
        SCOPED_TRACE(p.name);
        Use(p);
        Ring(kSeattle);
        const CheekGuardLayout& r = InCall().Rects();
        EXPECT_TRUE(Is(r.title, {0, 0, p.width, p.icon > 44 ? 26 : 13}));
        EXPECT_TRUE(Is(r.picture, want[i].picture));
        EXPECT_TRUE(Is(r.namePanel, want[i].namePanel));
        EXPECT_TRUE(Is(r.globe, want[i].globe));
        EXPECT_TRUE(Is(r.locationPanel, want[i].location));
        EXPECT_TRUE(Is(r.answer, want[i].answer));
        EXPECT_TRUE(Is(r.ignore, want[i].ignore));
        EXPECT_TRUE(Is(r.track, want[i].track));
        // Nothing drawn runs into anything else: the slider stands where the buttons do.
        const RECT parts[] = {r.picture, r.namePanel, r.globe, r.locationPanel, r.answer, r.ignore};
        for (size_t a = 0; a < std::size(parts); ++a) {
            for (size_t b = a + 1; b < std::size(parts); ++b)
                EXPECT_FALSE(Overlap(parts[a], parts[b])) << "parts " << a << " and " << b;
            if (a < 4) {
                EXPECT_FALSE(Overlap(parts[a], r.track)) << "part " << a << " and the track";
            }
        }
        // The globe is square, at most 3I, in the screen; the drawn strip has its side.
        EXPECT_EQ(r.globe.right - r.globe.left, r.globe.bottom - r.globe.top);
        EXPECT_LE(r.globe.right - r.globe.left, 3 * p.icon);
        // The name panel's halves, and the location panel's two lines of a small icon each.
        EXPECT_EQ(r.nameLine.bottom, r.numberLine.top);
        EXPECT_EQ(r.locationLine.bottom - r.locationLine.top, p.smallIcon);
        EXPECT_EQ(r.localTimeLine.bottom, r.locationPanel.bottom);
        // Any other size leaves the layout as it was.
        MoveWindow(InCall().window, 0, 0, p.width / 2, p.height / 2, FALSE);
        EXPECT_TRUE(Same(InCall().Rects().track, want[i].track));
        Phone().Hangup(true);
        Run(400);
    }
}

// The caller is shown by name, with the number formatted for the screen while the phone's number
// stays the one dialled back and blocked; the globe turns to the place and marks it.
TEST_F(Screen, TheRingingScreenShowsTheCallerThePlaceAndTheGlobeSettlingOnIt) {
    ContactWithPicture(u"Rainier", kSeattle, hostce::test::SolidPng(120, 90, RGB(40, 120, 220)));
    Ring(kSeattle);
    const InCallRecord& call = InCall().Call();
    EXPECT_EQ(Narrow(call.shownNumber), "+1 (206) 555-0100");
    EXPECT_EQ(Narrow(call.number), "+12065550100") << "the phone's number is kept for dialling";
    EXPECT_EQ(Narrow(call.location), "Washington");
    EXPECT_EQ(Narrow(call.localTime).rfind("Local Time: ", 0), 0u);
    int target = InCall().CodeTable().GetSelected()->globeFrame;
    // About one turn at 33 ms a frame, then it stands on the place's frame.
    Run(1200);
    EXPECT_EQ(call.globeFrame, target);
    Shot("ringhost_ringing_480x640");
    const RECT& g = InCall().Rects().globe;
    const CodeEntry* place = InCall().CodeTable().GetSelected();
    int e = g.bottom - g.top;
    COLORREF marker =
        InCall().BackBuffer()->GetPixel(g.left + e * place->globeX / 100, g.top + e * place->globeY / 100);
    EXPECT_EQ(marker & 0xF8FCF8, 0x00FCF8u) << std::hex << marker << " the yellow marker on the place";
    // The caller's own picture fits the box, and the status strip is black over a grey line.
    const CQorSurface& picture = InCall().CallerPicture();
    EXPECT_LE(picture.Width(), 6 * 32);
    EXPECT_LE(picture.Height(), 9 * 32);
    EXPECT_EQ(InCall().BackBuffer()->GetPixel(150, 1), 0u);
    EXPECT_NE(InCall().BackBuffer()->GetPixel(150, 26), 0u);
}

// The screen shows the number as located, and so does the post-call screen; the phone's own number
// is what the post-call screen gets to call back and block. A '+' number other than +1 is placed by its country code.
TEST_F(Screen, TheNumberIsShownAsLocatedAndThePhonesNumberIsHandedOn) {
    struct Row {
        const WCHAR* number;
        const char* shown;
        const char* location;
    } rows[] = {
        {u"+12065550100", "+1 (206) 555-0100", "Washington"},
        {u"+4791234567", "+4791234567", "Norway"},
        {u"555", "555", "Unknown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.number));
        Ring(row.number);
        EXPECT_EQ(Narrow(InCall().Call().shownNumber), row.shown);
        EXPECT_EQ(Narrow(InCall().Call().location), row.location);
        Phone().Hangup(true);
        Run(400);
        EXPECT_EQ(Narrow(InCall().LastPostCall().number), row.shown);
        EXPECT_EQ(Narrow(InCall().LastPostCall().phoneNumber), Narrow(row.number));
    }
}

// A contact the phone finds while the call rings (its name first, then its contact id) shows its
// name, kind of number and picture at once, and the number keeps the text it was located with:
// also when the second look at the contact comes due before the phone's notes are handled, or the
// note of the name is handled before the id is written.
TEST_F(Screen, AContactFoundLateShowsItsPictureAndKeepsTheLocatedNumber) {
    ContactWithPicture(u"Adams", u"+14255550111", hostce::test::SolidPng(120, 90, RGB(40, 120, 220)));
    enum class Order { InTurn, SecondLookFirst, NameHandledFirst };
    for (Order order : {Order::InTurn, Order::SecondLookFirst, Order::NameHandledFirst}) {
        SCOPED_TRACE(int(order));
        Ring(u"+14255550111", true);
        ASSERT_EQ(InCall().Call().contactOid, -1);
        EXPECT_EQ(Narrow(InCall().Call().shownNumber), "+1 (425) 555-0111");
        if (order == Order::NameHandledFirst) {
            ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Incoming Caller Name", u"Adams"),
                      S_OK);
            Run(50);
        }
        ASSERT_EQ(Phone().ResolveLateOid(), hostce::PhoneResult::Ok);
        if (order == Order::SecondLookFirst) SendMessageW(InCall().window, WM_TIMER, CCheekGuardWnd::kTimerDecide, 0);
        Run(100);
        EXPECT_NE(InCall().Call().contactOid, -1);
        EXPECT_EQ(Narrow(InCall().Call().name), "Adams");
        EXPECT_EQ(Narrow(InCall().Call().numberType), "m");
        EXPECT_EQ(Narrow(InCall().Call().shownNumber), "+1 (425) 555-0111");
        const CQorSurface& picture = InCall().CallerPicture();
        ASSERT_NE(picture.dc, nullptr);
        COLORREF middle = picture.GetPixel(picture.Width() / 2, picture.Height() / 2);
        EXPECT_NEAR(GetBValue(middle), 220, 12) << std::hex << middle << " the contact's own picture";
        EXPECT_NEAR(GetRValue(middle), 40, 12);
        if (order == Order::InTurn) Shot("ringhost_late_contact_480x640");
        Phone().Hangup(true);
        Run(1000);
        EXPECT_EQ(Narrow(InCall().LastPostCall().name), "Adams");
    }
}

// A picture of an extreme shape costs no more than the box: it is fitted before it is framed.
TEST_F(Screen, ACallersPictureOfAnExtremeSizeIsFittedIntoTheBox) {
    ContactWithPicture(u"Long", kSeattle, hostce::test::SolidPng(4000, 3, RGB(200, 40, 40)));
    Ring(kSeattle);
    const CQorSurface& picture = InCall().CallerPicture();
    ASSERT_NE(picture.dc, nullptr);
    EXPECT_LE(picture.Width(), 6 * 32);
    EXPECT_LE(picture.Height(), 9 * 32);
    Shot("ringhost_thin_picture_480x640");
}

// Pen on ANSWER highlights it and lifting the pen answers; IGNORE rejects; a locked guard takes
// no button.
TEST_F(Screen, TheButtonsAnswerAndIgnoreAndTheLockedGuardTakesNeither) {
    Ring(kSeattle);
    RECT ignore = InCall().Rects().ignore;
    input.PenDown(ignore.left + 5, ignore.top + 5);
    Run();
    EXPECT_EQ(InCall().Call().selection, 1);
    input.PenUp(ignore.left + 5, ignore.top + 5);
    Run();
    EXPECT_EQ(Pressed(), (Keys{"End"}));
    EXPECT_EQ(InCall().Call().selection, -1);
    Run(400);

    Ring(kSeattle);
    RECT answer = InCall().Rects().answer;
    input.Tap(answer.left + 5, answer.top + 5);
    Run(600);
    EXPECT_EQ(Pressed(), (Keys{"Talk", "Talk", "Talk"}));
    Run(100);
    ASSERT_EQ(InCall().Locked(), 1);
    Shot("ringhost_unknown_caller_480x640");
    input.Tap(answer.left + 5, answer.top + 5);
    input.Tap(ignore.left + 5, ignore.top + 5);
    Run();
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(InCall().Locked(), 1);
    EXPECT_TRUE(Shown());
}

// At 240 x 320 the track is 224 wide and 32 high: the knob (64) goes at most 160 and unlocks when
// its right edge passes 228, an offset above 156. A release short of it springs back over
// 100 ms plus 400 ms for each half track (112) of offset. A pen slid off the screen's left edge
// keeps the knob at the start.
TEST_F(Screen, TheKnobUnlocksBeyondTheEndAndOtherwiseSpringsBackInItsTime) {
    Use(kProfiles[0]);
    struct Case {
        int dx;
        bool unlocks;
        uint64_t springMs;
    } cases[] = {{56, false, 300}, {156, false, 657}, {157, true, 0}, {400, true, 0}, {-50, false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        Ring(kSeattle);
        ASSERT_EQ(Phone().Answer(), hostce::PhoneResult::Ok);
        Run(100);
        ASSERT_EQ(InCall().Locked(), 1);
        RECT knob = InCall().KnobRect();
        int x = (knob.left + knob.right) / 2, y = (knob.top + knob.bottom) / 2;
        input.PenDown(x, y);
        Run();
        input.PenMove(x + c.dx, y);
        Run();
        EXPECT_EQ(InCall().KnobOffset(), std::clamp(c.dx, 0, 160));
        uint64_t before = clock.Ticks();
        input.PenUp(x + c.dx, y);
        Run();
        EXPECT_EQ(InCall().Locked(), c.unlocks ? 0 : 1);
        EXPECT_EQ(Shown(), !c.unlocks);
        EXPECT_EQ(InCall().KnobOffset(), 0);
        if (!c.unlocks) {
            uint64_t took = clock.Ticks() - before;
            EXPECT_GE(took, c.springMs);
            EXPECT_LE(took, c.springMs + 20);
        } else {
            EXPECT_EQ(clock.Ticks(), before) << "unlocking does not wait";
            EXPECT_EQ(InCall().Call().state, InCallConnected) << "the call goes on";
            Run(2000);
            EXPECT_GE(InCall().Call().seconds, 2) << "the duration keeps counting";
        }
        Phone().Hangup(true);
        Run(400);
    }
}

// The knob's end is measured on the track of each drag, so after a rotation the guard still
// unlocks at the new track's end.
TEST_F(Screen, AfterARotationBetweenDragsTheKnobStillReachesTheEnd) {
    Use(kProfiles[0]);
    Ring(kSeattle);
    Connect();
    Drag(40);
    ASSERT_EQ(InCall().Locked(), 1);
    Rotate(kProfiles[2]);
    ASSERT_TRUE(Same(InCall().Rects().track, RECT{8, 200, 312, 232}));
    Shot("ringhost_rotated_320x240");
    Drag(600);
    EXPECT_EQ(InCall().Locked(), 0);
    EXPECT_FALSE(Shown());
}

// Enter, Left and Right choose and act only while the call rings; Up and Down clear the choice.
TEST_F(Screen, TheKeysActByTheCallsState) {
    struct Row {
        bool connected;
        UINT key;
        int selection;
        Keys pressed;
    } rows[] = {
        {false, VK_LEFT, 1, {}}, {false, VK_RIGHT, 0, {}}, {false, VK_DOWN, -1, {}},
        {true, VK_LEFT, -1, {}}, {true, VK_RIGHT, -1, {}}, {true, VK_RETURN, -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.key << (row.connected ? " connected" : " ringing"));
        Ring(kSeattle);
        if (row.connected) Connect();
        Pressed();
        UserKey(row.key);
        EXPECT_EQ(InCall().Call().selection, row.selection);
        EXPECT_EQ(Pressed(), row.pressed);
        EXPECT_EQ(InCall().Locked(), row.connected ? 1 : 0);
        Phone().Hangup(true);
        Run(400);
    }
}

// The letter G turns the globe again from its first frame to the place, unmarked while it turns.
TEST_F(Screen, TheLetterGTurnsTheGlobeAgainToThePlace) {
    Ring(kSeattle);
    Run(1200);
    int target = InCall().CodeTable().GetSelected()->globeFrame;
    ASSERT_EQ(InCall().Call().globeFrame, target);
    UserKey('G');
    Run(100);
    int frame = InCall().Call().globeFrame;
    EXPECT_GE(frame, 1);
    EXPECT_LE(frame, 4);
    Run(1200);
    EXPECT_EQ(InCall().Call().globeFrame, target);
    EXPECT_EQ(InCall().Call().state, InCallRinging) << "the call rings on";
}

// The screens as the user sees them: ringing, connected and locked, and the call ended, at both
// resolutions and in landscape.
TEST_F(Screen, EachScreenIsDrawnAtEveryProfile) {
    ContactWithPicture(u"Rainier", kSeattle, hostce::test::SolidPng(120, 90, RGB(40, 120, 220)));
    for (const Profile& p : kProfiles) {
        SCOPED_TRACE(p.name);
        Use(p);
        Phone().SetOperator(u"Vesk Mobile");
        Phone().SetBattery(60);
        Phone().SetSignal(80);
        Ring(kSeattle);
        Run(1200);
        Shot(std::string("ringhost_ringing_") + p.name);
        // The globe settled with the place marked, also where landscape draws it smaller.
        const RECT& g = InCall().Rects().globe;
        const CodeEntry* place = InCall().CodeTable().GetSelected();
        ASSERT_TRUE(place);
        int e = g.right - g.left;
        COLORREF marker =
            InCall().BackBuffer()->GetPixel(g.left + e * place->globeX / 100, g.top + e * place->globeY / 100);
        EXPECT_EQ(marker & 0xF8FCF8, 0x00FCF8u) << std::hex << marker;
        Connect();
        Run(3000);
        Shot(std::string("ringhost_locked_") + p.name);
        Phone().Hangup(true);
        Run();
        EXPECT_EQ(InCall().Call().state, InCallIdle);
        Shot(std::string("ringhost_ended_") + p.name);
        Run(400);
    }
}
