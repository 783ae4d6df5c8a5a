// The hardware-key capture across programs on the device: a key another program holds stays
// with it and the capture says what it got; the owner's release lets the other program take the
// key, and the owner takes it again once it is free. In hook mode a program behind the front one
// takes the masked keys before the front program and before any hot key.
#include <devicetest.h>
#include <runningdevice.h>

#include <hostce/win.h>

#include <memory>

#include "framework/tests/device/devicetitles.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kFramework = VESK_TEST_FRAMEWORK;
constexpr int kSyncMs = 10000;

// The holder's window at 0, 0 toggles its hot key on a tap; the owner's at 200, 0 gives its keys
// back on a tap on its upper half and takes them again on its lower half.
const std::u16string kHolder = u"HolderClass", kOwner = u"OwnerClass";
// The hook program's window at 200, 0 never comes to the front; its bands, 20 pixels each from
// the top, give the keys back, take them again, let 3 s of its clock pass, synthesize a press of
// the left and then the right soft key, and end the program. The front window at 0, 0 tells
// the keys its focus got.
const std::u16string kHook = u"HookClass", kFront = u"FrontClass";

class HardwareKeysOnTheDevice : public DeviceTest {
protected:
    void Tap(int x, int y) {
        ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, x, y));
        ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, x, y));
        ASSERT_TRUE(SyncDevice(kSyncMs));
    }
    void Press(UINT vk) {
        ASSERT_TRUE(SendDeviceKey(vk, false));
        ASSERT_TRUE(SendDeviceKey(vk, true));
        ASSERT_TRUE(SyncDevice(kSyncMs));
    }
    void ToggleHolder() { Tap(50, 50); }
    void OwnerGivesBack() { Tap(250, 20); }
    void OwnerTakesAgain() { Tap(250, 80); }
    void HookGivesBack() { Tap(250, 10); }
    void HookTakesAgain() { Tap(250, 30); }
    void HookLetsTimePass() { Tap(250, 50); }
    void HookSynthesizesSoftKeys() { Tap(250, 70); }
    void HookEnds() { Tap(250, 90); }
    // Both titles as they are once everything is handled, waiting for the expected ones.
    void Expect(const std::string& holder, const std::string& owner) {
        EXPECT_TRUE(WaitForTitle(running, kHolder, holder)) << "holder: " << TitleNow(kHolder);
        EXPECT_TRUE(WaitForTitle(running, kOwner, owner)) << "owner: " << TitleNow(kOwner);
    }
    // The front window and a hook program behind it with the mask.
    void StartFrontAndHook(const std::string& mask) {
        ASSERT_TRUE(running.Up());
        front = std::make_unique<ChildProcess>(kFramework, std::vector<std::string>{"front", "FrontClass", "0"});
        ASSERT_TRUE(WaitForTitle(running, kFront, "keys"));
        hook = std::make_unique<ChildProcess>(kFramework, std::vector<std::string>{"hook", "HookClass", "200", mask});
        ASSERT_TRUE(WaitForTitle(running, kHook, "hooks")) << TitleNow(kHook);
        ASSERT_TRUE(SyncDevice(kSyncMs));
        ASSERT_EQ(ForegroundNow(), "FrontClass");
    }
    void ExpectKeys(const std::string& frontTitle, const std::string& hookTitle) {
        EXPECT_TRUE(WaitForTitle(running, kFront, frontTitle)) << "front: " << TitleNow(kFront);
        EXPECT_TRUE(WaitForTitle(running, kHook, hookTitle)) << "hook: " << TitleNow(kHook);
    }

    RunningDevice running{kTool};
    std::unique_ptr<ChildProcess> front, hook;
};

TEST_F(HardwareKeysOnTheDevice, AKeyAnotherProgramHoldsStaysWithItAndTheCaptureHoldsTheRest) {
    ASSERT_TRUE(running.Up());
    ChildProcess holder(kFramework, {"hold", "HolderClass", "0", "114"});  // Talk
    ASSERT_TRUE(WaitForTitle(running, kHolder, "held hot 0"));
    ChildProcess owner(kFramework, {"keys", "OwnerClass", "200", "3"});  // Talk and End
    // The capture got End only: 2 of the mask 3.
    ASSERT_TRUE(WaitForTitle(running, kOwner, "holds 2 hot")) << TitleNow(kOwner);
    Press(VK_F3);
    Press(VK_F4);
    Expect("held hot 1", "holds 2 hot 8");
    // Giving the keys back frees End only; Talk is still the holder's.
    OwnerGivesBack();
    Press(VK_F3);
    Expect("held hot 2", "holds 0 hot 8");
}

TEST_F(HardwareKeysOnTheDevice, TheOwnersReleaseLetsAnotherProgramTakeTheKeyAndTheOwnerTakesItAgain) {
    ASSERT_TRUE(running.Up());
    ChildProcess owner(kFramework, {"keys", "OwnerClass", "200", "1"});  // Talk
    ASSERT_TRUE(WaitForTitle(running, kOwner, "holds 1 hot")) << TitleNow(kOwner);
    ChildProcess holder(kFramework, {"hold", "HolderClass", "0", "114"});
    ASSERT_TRUE(WaitForTitle(running, kHolder, "refused hot 0")) << TitleNow(kHolder);
    Press(VK_F3);
    Expect("refused hot 0", "holds 1 hot 7");

    // Released, Talk is free for the other program.
    OwnerGivesBack();
    ToggleHolder();
    Press(VK_F3);
    Expect("held hot 1", "holds 0 hot 7");
    // Taken again while the other program holds it: nothing; Talk stays where it is.
    OwnerTakesAgain();
    Press(VK_F3);
    Expect("held hot 2", "holds 0 hot 7");
    // Once the other program lets it go, taking it again gets it.
    ToggleHolder();
    OwnerTakesAgain();
    Press(VK_F3);
    Expect("free hot 2", "holds 1 hot 7 7");
    ToggleHolder();
    Expect("refused hot 2", "holds 1 hot 7 7");

    // The same after a release and a fresh retake.
    OwnerGivesBack();
    OwnerTakesAgain();
    Press(VK_F3);
    Expect("refused hot 2", "holds 1 hot 7 7 7");
}

TEST_F(HardwareKeysOnTheDevice, AHookBehindTheFrontProgramTakesTheMaskedKeysOnceItsFirstSecondsHavePassed) {
    StartFrontAndHook("5");  // Talk and the left soft key
    // Keys pressed in the hook's first 3 s pass on to the front program.
    Press(VK_F1);
    ExpectKeys("keys d112 u112", "hooks");
    HookLetsTimePass();
    // Talk reaches the hook's window both ways, the soft key once, on its release; the right soft
    // key is not in the mask and goes on to the front program.
    Press(VK_F3);
    Press(VK_F1);
    Press(VK_F2);
    ExpectKeys("keys d112 u112 d113 u113", "hooks d114 u114 u112");
}

TEST_F(HardwareKeysOnTheDevice, TheKeysReachTheFrontProgramAgainOnceTheHookIsGivenBackOrItsProgramEnds) {
    StartFrontAndHook("4");
    HookLetsTimePass();
    Press(VK_F1);
    ExpectKeys("keys", "hooks u112");
    HookGivesBack();
    Press(VK_F1);
    ExpectKeys("keys d112 u112", "free u112");
    // Taken again, the hook lets keys pass for its first seconds once more.
    HookTakesAgain();
    Press(VK_F1);
    ExpectKeys("keys d112 u112 d112 u112", "hooks u112");
    HookLetsTimePass();
    Press(VK_F1);
    ExpectKeys("keys d112 u112 d112 u112", "hooks u112 u112");
    // The program's end takes its hook with it.
    HookEnds();
    int exitCode = -1;
    ASSERT_TRUE(hook->WaitFor(kSyncMs, exitCode));
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(running.WaitForNoWindow(kHook));
    Press(VK_F1);
    EXPECT_TRUE(WaitForTitle(running, kFront, "keys d112 u112 d112 u112 d112 u112")) << TitleNow(kFront);
}

// A key a program synthesizes goes through every program's hooks, its own too (as an injected
// key): only hot keys leave a program's own keys alone. So the hook program's soft key, in its
// mask, comes back to its own window, and the one outside the mask reaches the front program.
TEST_F(HardwareKeysOnTheDevice, AKeyTheHookProgramSynthesizesGoesThroughItsOwnHook) {
    StartFrontAndHook("4");
    HookLetsTimePass();
    HookSynthesizesSoftKeys();
    ExpectKeys("keys d113 u113", "hooks u112");
}

// A soft key the hook takes is the hook program's alone, however long its window takes over it
// (the right soft key runs a modal loop there, as a page asking a question does).
TEST_F(HardwareKeysOnTheDevice, AKeyTheHookTookStaysTakenWhileItsWindowTakesLongOverIt) {
    StartFrontAndHook("8");
    HookLetsTimePass();
    Press(VK_F2);
    EXPECT_TRUE(WaitForTitle(running, kHook, "hooks u113")) << TitleNow(kHook);
    EXPECT_EQ(TitleNow(kFront), "keys");
    // The modal loop ends with a tap; the right soft key still is the hook's.
    Tap(250, 50);
    Press(VK_F2);
    Tap(250, 50);
    ExpectKeys("keys", "hooks u113 u113");
}

// Keys ask the hooks before the hot keys: the hook takes a key another program holds as a hot key,
// and once the hook is given back the key reaches that program's hot key again.
TEST_F(HardwareKeysOnTheDevice, AHookTakesAKeyBeforeTheHotKeyAnotherProgramHolds) {
    ASSERT_TRUE(running.Up());
    ChildProcess holder(kFramework, {"hold", "HolderClass", "0", "114"});  // Talk
    ASSERT_TRUE(WaitForTitle(running, kHolder, "held hot 0"));
    hook = std::make_unique<ChildProcess>(kFramework, std::vector<std::string>{"hook", "HookClass", "200", "1"});
    ASSERT_TRUE(WaitForTitle(running, kHook, "hooks")) << TitleNow(kHook);
    HookLetsTimePass();
    Press(VK_F3);
    EXPECT_TRUE(WaitForTitle(running, kHook, "hooks d114 u114")) << TitleNow(kHook);
    EXPECT_EQ(TitleNow(kHolder), "held hot 0");
    HookGivesBack();
    Press(VK_F3);
    EXPECT_TRUE(WaitForTitle(running, kHolder, "held hot 1")) << TitleNow(kHolder);
    EXPECT_EQ(TitleNow(kHook), "free d114 u114");
}

}  // namespace
}  // namespace hostce::test
