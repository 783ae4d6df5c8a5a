// When the task bar shows: the foreground program's windows and their full-screen states.
#include <gtest/gtest.h>

#include <hostce/shell.h>

#include "deviceproc/phoneshell.h"

namespace hostce {
namespace {

struct Case {
    const char* what;
    std::vector<TaskBarWindow> topFirst;
    uint64_t foreground;
    bool shows;
};

TEST(TaskBarRule, TheForegroundProgramsFullScreenWindowDecides) {
    constexpr uint32_t kHide = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON, kShow = SHFS_SHOWTASKBAR;
    // Windows 2 and 4 belong to program 1, 6 to program 2, 8 is the shell's own (program 3).
    const Case cases[] = {
        {"nothing in front", {{8, 3, true, 0}}, 0, true},
        {"a window without a state", {{6, 2, true, 0}, {8, 3, true, 0}}, 6, true},
        {"a full-screen page", {{2, 1, true, kHide}, {8, 3, true, 0}}, 2, false},
        {"the page asked for it again", {{2, 1, true, kShow}}, 2, true},
        {"the page's own menu in front", {{4, 1, true, 0}, {2, 1, true, kHide}}, 4, false},
        {"another program in front", {{6, 2, true, 0}, {2, 1, true, kHide}}, 6, true},
        {"the page hid itself", {{4, 1, true, 0}, {2, 1, false, kHide}}, 4, true},
        {"a hidden window in front", {{2, 1, false, kHide}}, 2, true},
        {"the front window is gone", {{2, 1, true, kHide}}, 10, true},
        {"the topmost window with a say wins", {{4, 1, true, kShow}, {2, 1, true, kHide}}, 4, true},
    };
    for (const auto& c : cases) EXPECT_EQ(TaskBarShows(c.topFirst, c.foreground), c.shows) << c.what;
}

}  // namespace
}  // namespace hostce
