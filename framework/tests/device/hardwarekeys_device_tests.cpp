// The hardware-key capture across programs on the device: a key another program holds stays
// with it and the capture says what it got; the owner's release lets the other program take the
// key, and the owner takes it again once it is free.
#include <devicetest.h>
#include <runningdevice.h>

#include <hostce/win.h>

#include "framework/tests/device/devicetitles.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kFramework = VESK_TEST_FRAMEWORK;
constexpr int kSyncMs = 10000;

// The holder's window at 0, 0 toggles its hot key on a tap; the owner's at 200, 0 gives its keys
// back on a tap on its upper half and takes them again on its lower half.
const std::u16string kHolder = u"HolderClass", kOwner = u"OwnerClass";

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
    // Both titles as they are once everything is handled, waiting for the expected ones.
    void Expect(const std::string& holder, const std::string& owner) {
        EXPECT_TRUE(WaitForTitle(running, kHolder, holder)) << "holder: " << TitleNow(kHolder);
        EXPECT_TRUE(WaitForTitle(running, kOwner, owner)) << "owner: " << TitleNow(kOwner);
    }

    RunningDevice running{kTool};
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

}  // namespace
}  // namespace hostce::test
