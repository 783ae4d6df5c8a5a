// The road of a call through the phone server: each incoming call decided, rejected with End or
// rung with the caller's tone, answered with Talk, the phone application's dialog put away, call
// waiting, outgoing calls, and what is handed to the post-call screen; all on the virtual clock.
#include "ringhostfixture.h"

using namespace ringhosttest;
using hostce::PhoneResult;

namespace {

constexpr WCHAR kStranger[] = u"+14255550100";
constexpr WCHAR kLondon[] = u"+442071234567";

class CallRoad : public RinghostFixture {};

TEST_F(CallRoad, ABlockedCallerIsEndedWithEndAndGetsNoScreen) {
    Block(BlockEntryFullNumber, kStranger);
    Ring(kStranger);
    EXPECT_EQ(Pressed(), (Keys{"End"}));
    EXPECT_EQ(InCall().Call().decision, CallDecisionBlocked);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(RingToneSounds());
    EXPECT_FALSE(Ringing()) << "the phone turned the call away";
    Run(1000);
    EXPECT_EQ(InCall().PostCallCount(), 0);
    EXPECT_EQ(InCall().Call().state, InCallIdle);
}

TEST_F(CallRoad, ARingingCallShowsTheScreenRingsAndPutsThePhonesDialogAway) {
    Ring(kStranger);
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(InCall().Call().state, InCallRinging);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(RingToneSounds());
    EXPECT_TRUE(TalkTaken()) << "the Talk key answers through the screen while it rings";
    Run(400);
    EXPECT_FALSE(IsWindowVisible(phoneDialog));
    EXPECT_EQ(GetForegroundWindow(), InCall().window);
    EXPECT_EQ(GetFocus(), InCall().window) << "the screen takes the keys";
    // Whatever else comes to the front while the call rings is put away too.
    ShowWindow(phoneWindow, SW_SHOW);
    SetForegroundWindow(phoneWindow);
    Run();
    EXPECT_FALSE(IsWindowVisible(phoneWindow));
    EXPECT_EQ(GetForegroundWindow(), InCall().window);
}

// How a ringing call ends, and what the post-call screen is handed.
TEST_F(CallRoad, EachEndOfARingingCallHandsItsKindToThePostCallScreen) {
    struct Case {
        const char* name;
        void (*end)(CallRoad&);
        Keys pressed;
        int kind;
        bool delayed;  // a call that did not connect waits 300 ms for a late connection
    } cases[] = {
        {"missed", [](CallRoad& t) { t.Phone().Hangup(true); }, {}, CallKindIncoming, true},
        {"ignored with Left and Enter",
         [](CallRoad& t) {
             t.UserKey(VK_LEFT);
             t.UserKey(VK_RETURN);
         },
         {"End"},
         CallKindIncoming,
         true},
        {"answered with Talk, then hung up",
         [](CallRoad& t) {
             t.UserKey(CCheekGuardWnd::kTalkKey);
             t.Run(3000);
             t.Phone().Hangup(true);
         },
         {"Talk", "Talk", "Talk"},
         CallKindIncomingConnected,
         false},
    };
    int handed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ring(kStranger);
        ASSERT_EQ(InCall().Call().state, InCallRinging);
        EXPECT_EQ(InCall().Call().selection, -1) << "every call starts with nothing chosen";
        c.end(*this);
        Run(290);
        EXPECT_EQ(Pressed(), c.pressed);
        EXPECT_FALSE(Shown());
        if (c.delayed) {
            EXPECT_EQ(InCall().PostCallCount(), handed) << "not before 300 ms";
        }
        Run(20);
        ASSERT_EQ(InCall().PostCallCount(), ++handed);
        EXPECT_EQ(InCall().LastPostCall().kind, c.kind);
        EXPECT_EQ(std::u16string(InCall().LastPostCall().number), u"+1 (425) 555-0100");
        EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), kStranger);
        EXPECT_EQ(InCall().LastPostCall().blockList, InCall().Engine().BlockList());
        EXPECT_FALSE(RingToneSounds());
        EXPECT_FALSE(TalkTaken()) << "between calls Talk belongs to the phone";
    }
    EXPECT_EQ(InCall().LastPostCall().seconds, 3);
}

TEST_F(CallRoad, AnAnsweredCallShowsTheLockedGuardWhileConnected) {
    Ring(kStranger);
    UserKey(VK_LEFT);  // IGNORE chosen, then answered with Talk all the same
    ASSERT_EQ(InCall().Call().selection, 1);
    UserKey(CCheekGuardWnd::kTalkKey);
    ASSERT_EQ(InCall().Call().selection, 1);
    EXPECT_EQ(Pressed(), (Keys{"Talk", "Talk", "Talk"})) << "the server never catches its own press";
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    EXPECT_EQ(InCall().Call().kind, CallKindIncomingConnected);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(InCall().Locked(), 1);
    EXPECT_FALSE(TalkTaken());
    Run(2000);
    EXPECT_EQ(InCall().Call().seconds, 2);
    // A connected call is neither answered again nor hung up by the screen's keys.
    ASSERT_EQ(GetForegroundWindow(), InCall().window);
    for (UINT key : {UINT(VK_RETURN), UINT(VK_RIGHT), UINT(VK_RETURN), UINT(VK_LEFT), UINT(VK_RETURN)}) UserKey(key);
    SendMessageW(InCall().window, WM_HOTKEY, CCheekGuardWnd::kTalkHotKey, MAKELPARAM(0x2001, CCheekGuardWnd::kTalkKey));
    Run();
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    EXPECT_EQ(Phone().Calls().size(), 1u);
    EXPECT_EQ(InCall().Call().selection, 1) << "the keys move nothing while connected";
}

TEST_F(CallRoad, AnswerWaitsForThePhonesWindowAtMostHalfASecond) {
    for (bool comesForward : {true, false}) {
        SCOPED_TRACE(comesForward ? "the phone's window comes forward" : "it never does");
        phoneComesForward = comesForward;
        ShowWindow(phoneWindow, SW_HIDE);
        Ring(kStranger);
        uint64_t before = clock.Ticks();
        InCall().Answer();
        EXPECT_EQ(clock.Ticks() - before, comesForward ? 50u : 500u);
        EXPECT_EQ(Pressed(), (Keys{"Talk", "Talk", "Talk"}));
        Run();
        EXPECT_EQ(InCall().Call().state, InCallConnected);
        Phone().Hangup(true);
        Run(1000);
    }
}

TEST_F(CallRoad, ACallerTheRulesIgnoreIsEndedAndCountsAsMissed) {
    LONG ann = Contact(u"Lee", u"+1 (425) 555-0123");
    CallOption never;
    never.type = CO_AllowContactNever;
    never.contactOid = ann;
    SetCallOptions({never});
    Run();
    Ring(u"+14255550123");
    EXPECT_EQ(Pressed(), (Keys{"End"}));
    EXPECT_EQ(InCall().Call().decision, CallDecisionIgnored);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(RingToneSounds());
    Run(400);
    ASSERT_EQ(InCall().PostCallCount(), 1);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindIncoming);
    EXPECT_EQ(InCall().LastPostCall().contactOid, ann);
}

TEST_F(CallRoad, AnAnsweredCallWithTheGuardOffHidesTheScreenAndKeepsCounting) {
    SetOptions(kGeneralOptionIncomingScreen | kGeneralOptionPostCall);
    Ring(kStranger);
    UserKey(VK_RIGHT);
    UserKey(VK_RETURN);
    EXPECT_EQ(Pressed(), (Keys{"Talk", "Talk", "Talk"}));
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    EXPECT_FALSE(Shown());
    Run(1000);
    EXPECT_EQ(InCall().Call().seconds, 1);
}

TEST_F(CallRoad, WithTheScreenOffTheCallRingsBehindThePhonesOwnScreen) {
    SetOptions(kGeneralOptionPostCall | kGeneralOptionCheekGuard | kGeneralOptionRingRules);
    Ring(kStranger);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(RingToneSounds());
    EXPECT_EQ(InCall().Call().state, InCallIdle);
    EXPECT_FALSE(TalkTaken());
}

// A caller whose contact is not known yet is decided again: at 600 ms, or at once when the phone
// names the contact.
TEST_F(CallRoad, ACallerFoundLateIsDecidedAgain) {
    LONG ann = Contact(u"Lee", u"+1 (425) 555-0123");
    ASSERT_TRUE(IsContactOid(ann));
    struct Case {
        const char* name;
        bool blockAnn;
        int resolveAt;  // ms after the call came, -1 never
        int decidedAt;  // when the decision takes effect
        Keys pressed;
        bool rings;
    } cases[] = {
        {"never found: rings at 600 ms", false, -1, 600, {}, true},
        {"found at 200 ms: rings then", false, 200, 200, {}, true},
        {"found blocked at 200 ms: ended then", true, 200, 200, {"End"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.blockAnn) Block(BlockEntryContact, u"Lee", ann);
        Ring(u"+14255550123", true);
        EXPECT_EQ(InCall().Call().contactOid, -1);
        EXPECT_FALSE(RingToneSounds()) << "nothing rings before the decision";
        EXPECT_TRUE(Shown());
        RunTo(rangAt + uint64_t(c.decidedAt) - 20);
        EXPECT_FALSE(RingToneSounds());
        EXPECT_TRUE(Pressed().empty());
        if (c.resolveAt >= 0) {
            ASSERT_EQ(Phone().ResolveLateOid(), PhoneResult::Ok);
        }
        RunTo(rangAt + uint64_t(c.decidedAt) + 10);
        EXPECT_EQ(Pressed(), c.pressed);
        EXPECT_EQ(RingToneSounds(), c.rings);
        EXPECT_EQ(InCall().Call().decision, c.blockAnn ? CallDecisionBlocked : CallDecisionRing);
        Phone().Hangup(true);
        Run(1000);
        EXPECT_FALSE(Shown());
    }
}

TEST_F(CallRoad, TheSameDecisionAgainDoesNotRestartTheRing) {
    LONG ann = Contact(u"Lee", u"+1 (425) 555-0123");
    ASSERT_TRUE(IsContactOid(ann));
    Ring(u"+14255550123");
    ASSERT_TRUE(RingToneSounds());
    InCall().Engine().StopRing();  // a restart of the ring would sound it again
    InCall().DecideCall(0);
    EXPECT_FALSE(RingToneSounds());
}

TEST_F(CallRoad, ACallBlockedByARuleThatChangesWhileItRingsIsEndedAtItsSecondDecision) {
    Ring(kStranger, true);
    ASSERT_EQ(InCall().Call().state, InCallRinging);
    Run(100);
    // The settings program adds the number; the server's engine reloads its list.
    Block(BlockEntryFullNumber, kStranger);
    RunTo(rangAt + 590);
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(InCall().Call().state, InCallRinging);
    RunTo(rangAt + 610);
    EXPECT_EQ(Pressed(), (Keys{"End"}));
    EXPECT_FALSE(Ringing());
    EXPECT_FALSE(Shown());
    Run(1000);
    EXPECT_EQ(InCall().PostCallCount(), 0) << "a blocked call gets no post-call screen";
}

TEST_F(CallRoad, AWaitingCallLeavesTheFirstCallsRecordAndScreen) {
    Ring(kStranger);
    UserKey(CCheekGuardWnd::kTalkKey);
    Pressed();
    ASSERT_EQ(InCall().Call().state, InCallConnected);
    ASSERT_EQ(Phone().Incoming(kLondon, u"", false), PhoneResult::Ok);
    Run();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(Pressed().empty()) << "a waiting call is not decided";
    EXPECT_EQ(std::u16string(InCall().Call().number), kStranger);
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    ASSERT_TRUE(InCall().OtherCall());
    EXPECT_EQ(std::u16string(InCall().OtherCall()->number), kLondon) << "the waiting call has a record of its own";
    // The waiting caller gives up: its screen waits until no call is up, and the guard of the
    // first call comes back.
    Phone().Hangup(true);
    Run(1000);
    EXPECT_EQ(InCall().PostCallCount(), 0);
    EXPECT_EQ(InCall().PendingPostCalls(), 1);
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(InCall().OtherCall());
    Phone().Hangup(true);
    Run(1000);
    // Both get their screens, in the order the calls ended.
    ASSERT_EQ(InCall().PostCallCount(), 1);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindIncoming);
    EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), kLondon);
    InCall().PostCall().OnLeftSoftKey();  // Quit
    Run();
    ASSERT_EQ(InCall().PostCallCount(), 2);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindIncomingConnected);
    EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), kStranger);
    EXPECT_EQ(InCall().LastPostCall().seconds, 1);
}

TEST_F(CallRoad, ACallEndingWhileAnotherRingsShowsThatCallRinging) {
    Ring(kStranger);
    UserKey(CCheekGuardWnd::kTalkKey);
    ASSERT_EQ(InCall().Call().state, InCallConnected);
    Run(2000);
    ASSERT_EQ(Phone().Incoming(kLondon, u"", false), PhoneResult::Ok);
    Run();
    // The connected call ends from here while the second one still rings: the second gets the
    // incoming-call screen with its own caller and ring.
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    Run(1000);
    EXPECT_EQ(InCall().PostCallCount(), 0) << "no screen after a call while another is up";
    EXPECT_EQ(InCall().PendingPostCalls(), 1);
    EXPECT_EQ(InCall().Call().state, InCallRinging);
    EXPECT_EQ(std::u16string(InCall().Call().number), kLondon);
    EXPECT_EQ(InCall().Call().seconds, 0);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(RingToneSounds());
    EXPECT_TRUE(TalkTaken());
    // The second caller gives up: each call gets its own screen once no call is up.
    Phone().Hangup(true);
    Run(1000);
    EXPECT_FALSE(Shown());
    ASSERT_EQ(InCall().PostCallCount(), 1);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindIncomingConnected);
    EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), kStranger);
    EXPECT_EQ(InCall().LastPostCall().seconds, 2);
    InCall().PostCall().OnLeftSoftKey();
    Run();
    ASSERT_EQ(InCall().PostCallCount(), 2);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindIncoming);
    EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), kLondon);
    EXPECT_EQ(InCall().PendingPostCalls(), 0);
}

// Two calls up, each answered, swapped with hold and hung up: every value the phone gives for one
// call stays in that call's record.
TEST_F(CallRoad, TwoCallsKeepTheirOwnRecordsThroughHoldAndHangUp) {
    LONG alice = Contact(u"Adams", u"+14255550111");
    LONG bob = Contact(u"Brown", u"+14255550122");
    Ring(u"+14255550111");
    UserKey(CCheekGuardWnd::kTalkKey);
    ASSERT_EQ(InCall().Call().contactOid, alice);
    Run(3000);
    ASSERT_EQ(Phone().Incoming(u"+14255550122", u"", false), PhoneResult::Ok);
    Run();
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);  // the first goes on hold
    Run(1000);
    EXPECT_EQ(InCall().Call().contactOid, bob) << "the connected call is the screen's";
    EXPECT_EQ(InCall().Call().kind, CallKindIncomingConnected);
    EXPECT_TRUE(Shown());
    ASSERT_TRUE(InCall().OtherCall());
    EXPECT_EQ(InCall().OtherCall()->contactOid, alice);
    ASSERT_EQ(Phone().Hold(), PhoneResult::Ok);  // the two trade places
    Run();
    EXPECT_EQ(InCall().Call().contactOid, alice);
    EXPECT_EQ(InCall().OtherCall()->contactOid, bob);
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);  // Alice's call ends
    Run(1000);
    EXPECT_EQ(InCall().Call().contactOid, bob);
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    EXPECT_TRUE(Shown()) << "the held call's guard";
    EXPECT_EQ(InCall().PendingPostCalls(), 1);
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    Run(1000);
    ASSERT_EQ(InCall().PostCallCount(), 1);
    EXPECT_EQ(InCall().LastPostCall().contactOid, alice);
    EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), u"+14255550111");
    EXPECT_GE(InCall().LastPostCall().seconds, 4);
    InCall().PostCall().OnLeftSoftKey();
    Run();
    ASSERT_EQ(InCall().PostCallCount(), 2);
    EXPECT_EQ(InCall().LastPostCall().contactOid, bob);
    EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), u"+14255550122");
    EXPECT_LE(InCall().LastPostCall().seconds, 3);
}

// A call dialled while another is up leaves that call's record and screen as they are.
TEST_F(CallRoad, ACallDialledWhileAnotherIsUpHasItsOwnRecord) {
    Ring(kStranger);
    UserKey(CCheekGuardWnd::kTalkKey);
    Run(2000);
    ASSERT_EQ(Phone().Dial(kLondon), PhoneResult::Ok);
    Run();
    EXPECT_EQ(std::u16string(InCall().Call().number), kStranger);
    EXPECT_EQ(InCall().Call().kind, CallKindIncomingConnected);
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    EXPECT_EQ(InCall().Call().seconds, 2);
    EXPECT_TRUE(Shown());
    ASSERT_TRUE(InCall().OtherCall());
    EXPECT_EQ(InCall().OtherCall()->kind, CallKindOutgoing);
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);  // the far end answers
    Run(3000);
    EXPECT_EQ(std::u16string(InCall().Call().number), kLondon);
    EXPECT_EQ(InCall().Call().kind, CallKindOutgoingConnected);
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    Run(1000);
    EXPECT_EQ(std::u16string(InCall().Call().number), kStranger) << "the held call is the screen's again";
    ASSERT_EQ(Phone().Hangup(false), PhoneResult::Ok);
    Run(1000);
    ASSERT_EQ(InCall().PostCallCount(), 1);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindOutgoingConnected);
    EXPECT_EQ(InCall().LastPostCall().seconds, 3);
    InCall().PostCall().OnLeftSoftKey();
    Run();
    ASSERT_EQ(InCall().PostCallCount(), 2);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindIncomingConnected);
    EXPECT_EQ(std::u16string(InCall().LastPostCall().phoneNumber), kStranger);
}

TEST_F(CallRoad, AnOutgoingCallStartsAFreshRecordAndIsHandedOverOnlyWhenItConnected) {
    LONG ann = Contact(u"Lee", u"+1 (425) 555-0123");
    Ring(u"+14255550123");
    ASSERT_EQ(InCall().Call().contactOid, ann);
    UserKey(CCheekGuardWnd::kTalkKey);
    Run(2000);
    Phone().Hangup(true);
    Run(1000);
    int handed = InCall().PostCallCount();
    Pressed();

    ASSERT_EQ(Phone().Dial(kStranger), PhoneResult::Ok);
    Run();
    EXPECT_EQ(InCall().Call().kind, CallKindOutgoing);
    EXPECT_EQ(std::u16string(InCall().Call().number), kStranger);
    EXPECT_NE(InCall().Call().contactOid, ann) << "nothing of the last caller stays";
    EXPECT_NE(std::u16string(InCall().Call().name), u"Lee");
    EXPECT_EQ(InCall().Call().seconds, 0);
    EXPECT_FALSE(Shown());
    ASSERT_EQ(Phone().Answer(), PhoneResult::Ok);  // the far end answers
    Run();
    EXPECT_EQ(InCall().Call().kind, CallKindOutgoingConnected);
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    EXPECT_TRUE(Shown());
    Run(5000);
    Phone().Hangup(false);
    Run(1000);
    ASSERT_EQ(InCall().PostCallCount(), handed + 1);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindOutgoingConnected);
    EXPECT_EQ(InCall().LastPostCall().seconds, 5);
    EXPECT_NE(InCall().LastPostCall().contactOid, ann);
    EXPECT_FALSE(Shown());

    // A dialled call that never connects gets no post-call screen.
    ASSERT_EQ(Phone().Dial(kStranger), PhoneResult::Ok);
    Run();
    Phone().Hangup(false);
    Run(1000);
    EXPECT_EQ(InCall().PostCallCount(), handed + 1);
    EXPECT_TRUE(Pressed().empty());
}

// A phone that sets the talking bit before it clears the calling bit: the clearing is not a new
// dialled call, and the call still ends as a connected one.
TEST_F(CallRoad, TheCallingBitClearingAfterTheConnectionKeepsTheCallConnected) {
    constexpr WCHAR kPhoneKey[] = u"System\\State\\Veduv";
    RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Caller Number", kStranger);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Active Call Count", 1);
    for (DWORD status : {0x20000u, 0x20020000u, 0x20000000u}) {
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", status);
        Run(100);
    }
    EXPECT_EQ(InCall().Call().kind, CallKindOutgoingConnected);
    EXPECT_EQ(InCall().Call().state, InCallConnected);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Active Call Count", 0);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPhoneKey, u"Status", 0);
    Run(100);
    ASSERT_EQ(InCall().PostCallCount(), 1);
    EXPECT_EQ(InCall().LastPostCall().kind, CallKindOutgoingConnected);
}

// Timers of one call never reach into the next.
TEST_F(CallRoad, AStaleTimerNeitherHandsOverNorBringsForwardTheNextCall) {
    // A missed call and a new call within its 300 ms.
    Ring(kStranger);
    Phone().Hangup(true);
    Run(100);
    Ring(u"+442071234567");
    Run(400);
    EXPECT_EQ(InCall().PostCallCount(), 0);
    EXPECT_EQ(InCall().Call().state, InCallRinging);
    Phone().Hangup(true);
    Run(1000);
    EXPECT_EQ(InCall().PostCallCount(), 1);

    // A call turned away within 250 ms of its screen coming up stays away.
    ASSERT_EQ(Phone().Incoming(kStranger, u"", false), PhoneResult::Ok);
    Run();
    UserKey(VK_LEFT);
    UserKey(VK_RETURN);
    EXPECT_EQ(Pressed(), (Keys{"End"}));
    Run(1000);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(InCall().Call().state, InCallIdle);
}

// When the phone server's last screen goes (Quit, or twenty seconds without input) the window that
// held the front before the call has it again.
TEST_F(CallRoad, TheFrontGoesBackToTheWindowThatHeldItBeforeTheCall) {
    HWND before =
        CreateWindowExW(0, u"PhoneApp", u"Before", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(before);
    for (bool timeout : {false, true}) {
        SCOPED_TRACE(timeout ? "timeout" : "Quit");
        SetForegroundWindow(before);
        Ring(kStranger);
        ASSERT_NE(GetForegroundWindow(), before);
        Phone().Hangup(true);
        Run(400);
        ASSERT_TRUE(IsWindowVisible(InCall().PostCall().window));
        if (timeout)
            Run(20100);
        else
            InCall().PostCall().OnLeftSoftKey();
        Run();
        EXPECT_FALSE(IsWindowVisible(InCall().PostCall().window));
        EXPECT_EQ(GetForegroundWindow(), before);
    }
    DestroyWindow(before);
}

TEST_F(CallRoad, EnterWithNothingChosenSilencesTheRingAndTheCallRingsOn) {
    Ring(kStranger);
    ASSERT_TRUE(RingToneSounds());
    UserKey(VK_RETURN);
    EXPECT_FALSE(RingToneSounds());
    EXPECT_TRUE(Pressed().empty());
    EXPECT_EQ(InCall().Call().state, InCallRinging);
    EXPECT_TRUE(Ringing());
}

TEST_F(CallRoad, TheLetterQEndsTheServer) {
    Ring(kStranger);
    SendMessageW(InCall().window, WM_CHAR, u'Q', 0);
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

}  // namespace
