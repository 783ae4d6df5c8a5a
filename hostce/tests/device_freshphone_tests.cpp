// The fresh phone's record: each part is laid out once per device, a failed part again later.
#include <devicetest.h>

#include "device/device.h"
#include "device/freshphone.h"

using hostce::test::DeviceTest;

using FreshPhone = DeviceTest;

TEST_F(FreshPhone, EachPartIsLaidOutOncePerDeviceAndAFailedPartAgain) {
    auto device = hostce::Device::Current();
    int sounds = 0, state = 0;
    bool stateWorks = false;
    auto laySounds = [&] { return ++sounds > 0; };
    auto layState = [&] {
        ++state;
        return stateWorks;
    };
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test-sounds", laySounds));
    EXPECT_FALSE(hostce::LayOutFreshPart(*device, "test-state", layState));
    stateWorks = true;
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test-state", layState));
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test-sounds", laySounds));
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test-state", layState));
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(state, 2);
    // A name is a whole line: a part whose name starts another's is a part of its own.
    int prefix = 0;
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test", [&] { return ++prefix > 0; }));
    EXPECT_EQ(prefix, 1);
}

TEST_F(FreshPhone, APartLaidOutWhileAnotherIsBeingLaidOutKeepsBothRecords) {
    auto device = hostce::Device::Current();
    int inner = 0;
    auto layInner = [&] { return ++inner > 0; };
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test-outer",
                                        [&] { return hostce::LayOutFreshPart(*device, "test-inner", layInner); }));
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test-inner", layInner));
    EXPECT_TRUE(hostce::LayOutFreshPart(*device, "test-outer", [] { return false; }));
    EXPECT_EQ(inner, 1);
}
