// A command of the device CLI run in the test's own process: its exit code and what it printed.
#pragma once

#include <sstream>
#include <string>

namespace clitest {

struct Outcome {
    int rc = -1;
    std::string out;
    std::string err;
};

// Runs run(out, err), which returns the exit code, and keeps what it wrote to each stream.
template <typename Run>
Outcome Capture(Run&& run) {
    std::ostringstream out, err;
    Outcome got;
    got.rc = run(out, err);
    got.out = out.str();
    got.err = err.str();
    return got;
}

}  // namespace clitest
