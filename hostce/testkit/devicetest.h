// The GoogleTest fixture of every test that needs a phone: each test gets its own temporary device.
#pragma once

#include <gtest/gtest.h>

#include "tempdevice.h"

namespace hostce::test {

// A fault the test kit finds in a child process fails the test that started it.
inline void FailTheTest(const std::string& what) { ADD_FAILURE() << what; }
inline const bool kChildFaultsFailTheTest = (SetTestFailureSink(&FailTheTest), true);

class DeviceTest : public ::testing::Test {
protected:
    TempDevice device;
};

}  // namespace hostce::test
