// The GoogleTest fixture of every test that needs a phone: each test gets its own temporary device.
#pragma once

#include <gtest/gtest.h>

#include "tempdevice.h"

namespace hostce::test {

class DeviceTest : public ::testing::Test {
protected:
    TempDevice device;
};

}  // namespace hostce::test
