// The road of a rule change from the settings program to the phone server's next decision: a window
// that owns a rule engine and the phone server's watches on the rule counters and sound values, and
// a second program on the same device that adds a rule.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phoneline.h>
#include <testcontacts.h>

#include <hostce/poom.h>
#include <hostce/snapi.h>
#include <hostce/win.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "callrules/callruleengine.h"
#include "framework/qorregistry.h"
#include "framework/qorwnd.h"
#include "phonesettings.h"
#include "pimdata/poomsession.h"
#include "ruleswriter.h"

namespace {

// The part of the phone server's in-call window that concerns the engine: the watches whose
// messages reach it, and their forwarding.
class EngineWindow : public CQorWnd {
public:
    // Closes each watch Open registered; a handle still null because its registration did not fill
    // it is skipped.
    ~EngineWindow() override {
        for (HREGNOTIFY watch : watches)
            if (watch) RegistryCloseNotification(watch);
    }
    // Creates the hidden popup window, then registers one registry watch per table row, each
    // posting its message to this window. It returns false only when the window cannot be created,
    // since the registrations' results do not change the return value.
    bool Open() {
        if (!Create(u"Engine", nullptr, GetModuleHandleW(nullptr), u"EngineProbe", 0, 0, 100, 100, 0, WS_POPUP))
            return false;
        struct Watch {
            HKEY root;
            const WCHAR* key;
            const WCHAR* value;
            UINT message;
            // A nonzero mask registers an any-change condition on those bits. The call-option
            // counter wraps at sixteen (15 goes to 0), so 0xF takes in each of its values. Zero
            // passes no condition, so any change of the value posts the message.
            DWORD mask;
        } table[] = {
            {HKEY_CURRENT_USER, kQorSuiteKey, u"Blocklistchanged", kMsgBlockListChanged, 0xF},
            {HKEY_CURRENT_USER, kQorSuiteKey, u"Ringtonerulechanged", kMsgRingtoneRulesChanged, 0xF},
            {HKEY_CURRENT_USER, kQorSuiteKey, u"Ruleboardchanged", kMsgCallOptionsChanged, 0xF},
            {HKEY_CURRENT_USER, kRingCategoryKey, u"InitVol", kMsgRingInitVolChanged, 0},
            {HKEY_CURRENT_USER, kRingToneKey, u"Sound", kMsgRingSoundChanged, 0},
            {HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Time", kMsgTimeChanged, 0},
            {HKEY_CURRENT_USER, kQorSuiteKey, kGeneralOptionsValue, kMsgGeneralOptionsChanged, 0},
        };
        for (const Watch& w : table) {
            NOTIFICATIONCONDITION condition{};
            condition.ctComparisonType = REG_CT_ANYCHANGE;
            condition.dwMask = w.mask;
            HREGNOTIFY handle = nullptr;
            // window is the handle Create set, so the posts arrive at OnUserMessage. The condition
            // is passed only for rows with a mask.
            RegistryNotifyWindow(w.root, w.key, w.value, window, w.message, 0, w.mask ? &condition : nullptr, &handle);
            watches.push_back(handle);
        }
        return true;
    }
    LRESULT OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only messages 1524 to 1541 are recorded in seen and forwarded to the engine's OnNotify;
        // any other message returns -1 without either.
        if (message < 1524 || message > 1541) return -1;
        seen.push_back(message);
        engine.OnNotify(message, wParam, lParam);
        return 0;
    }

    // Handles messages until the window got message; false when it never came.
    bool WaitFor(UINT message) {
        // The broker's bell wakes the wait; the deadline only keeps a broken build from hanging.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Each round drains the queue before checking seen, so a message posted before the call
        // still counts. seen is never cleared, so a message seen in an earlier wait also satisfies
        // a later one. The wait wakes on any input or after one second, which is how the deadline
        // gets checked.
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (std::find(seen.begin(), seen.end(), message) != seen.end()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        }
    }

    // SetCaller starts a fresh caller, which clears the contact OID, so the OID is written after
    // it. flags start at zero for each judgement, and Decide's return is the decision.
    int Judge(const WCHAR* number, LONG oid, DWORD* flags) {
        engine.SetCaller(number);
        engine.Caller()->contactOid = oid;
        *flags = 0;
        return engine.Decide(flags);
    }

    CCallRuleEngine engine;
    std::vector<HREGNOTIFY> watches;
    std::vector<UINT> seen;
};

// server is a member, so its engine is built with the fixture before SetUp runs; SetUp only resets
// the sounds and opens the window with its watches.
class CallRuleRoad : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        phonetest::FreshSounds();
        ASSERT_TRUE(server.Open());
    }
    // Runs RULES_CHILD as a separate process with these arguments and returns its exit code; the
    // tests expect 0.
    static int Settings(const std::vector<std::string>& args) { return hostce::test::RunChild(RULES_CHILD, args); }

    EngineWindow server;
};

TEST_F(CallRuleRoad, ABlockEntryAddedByAnotherProgramBlocksTheNextCall) {
    DWORD flags = 0;
    // The same call rings before the change, so the later block can only come from the other
    // program's entry.
    ASSERT_EQ(server.Judge(u"030 1234567", -1, &flags), CallDecisionRing);
    ASSERT_EQ(Settings({"block", "3", "(030)", "0"}), 0);
    // The engine reloads its block list only when this message reaches OnNotify through the
    // window, so the call is judged after the wait.
    ASSERT_TRUE(server.WaitFor(kMsgBlockListChanged));
    EXPECT_EQ(server.Judge(u"030 1234567", -1, &flags), CallDecisionBlocked);
    // A number that does not match the entry still rings.
    EXPECT_EQ(server.Judge(u"040 1234567", -1, &flags), CallDecisionRing);
}

TEST_F(CallRuleRoad, ACallingRuleAddedByAnotherProgramIgnoresTheNextCall) {
    DWORD flags = 0;
    // Rings before the rule exists, as a baseline for the same caller.
    ASSERT_EQ(server.Judge(u"5550100", 4242, &flags), CallDecisionRing);
    ASSERT_EQ(Settings({"option", "2", "Ann", "4242", "0", "0"}), 0);
    ASSERT_TRUE(server.WaitFor(kMsgCallOptionsChanged));
    // An ignored call leaves flags at 0, the value Judge set.
    EXPECT_EQ(server.Judge(u"5550100", 4242, &flags), CallDecisionIgnored);
    EXPECT_EQ(flags, 0u);
    // A neighbouring OID is not matched by the contact rule.
    EXPECT_EQ(server.Judge(u"5550100", 4243, &flags), CallDecisionRing);
}

TEST_F(CallRuleRoad, ARingToneRuleAddedByAnotherProgramRingsTheNextCall) {
    // The session is opened so the contact can be saved; it is shut down at the end, after the
    // ring is stopped.
    CPoomSession* session = new CPoomSession(nullptr);
    LONG oid = hostce::test::SaveContact(session->Application(), {{&IContact::put_Categories, u"Work"}});
    ASSERT_TRUE(IsContactOid(oid));

    // The rule names the category Work, not the contact, so the contact is matched through its
    // category.
    ASSERT_EQ(Settings({"tone", "0", "Work", "0", "2", "\\My Documents\\My Ringtones\\Chime.wav"}), 0);
    ASSERT_TRUE(server.WaitFor(kMsgRingtoneRulesChanged));
    DWORD flags = 0;
    ASSERT_EQ(server.Judge(u"5550100", oid, &flags), CallDecisionRing);
    // ApplyRingRule sounds the chosen rule through the RingToneVesk category; SoundPlaying reports
    // what the device is playing.
    EXPECT_EQ(server.engine.ApplyRingRule(&flags), 1);
    auto playing = hostce::test::SoundPlaying();
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->category, u"RingToneVesk");
    EXPECT_EQ(playing->sound, u"\\My Documents\\My Ringtones\\Chime.wav");
    EXPECT_EQ(playing->script, u"f15p");
    server.engine.StopRing();
    CPoomSession::Shutdown();
}

}  // namespace
