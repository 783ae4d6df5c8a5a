// The system message box's buttons by its MB_ type, the answers its keys give, and where its
// buttons lie in the box, shared by the drawn box and the tests that tap it.
#pragma once

#include <hostce/win.h>

namespace hostce {

inline constexpr char16_t kMessageBoxClass[] = u"MessageBox";

struct MessageBoxButtons {
    int answers[3] = {};  // IDOK, IDCANCEL, ... left to right
    int count = 0;
    int defaultIndex = 0;  // by MB_DEFBUTTONn, the first when the type has no such button
};

MessageBoxButtons ButtonsOf(UINT type);
// The button's label ("OK", "Cancel", "Yes", ...).
const char16_t* ButtonLabel(int answer);
// The answer of the default button, what Enter and an unanswered box give.
int DefaultAnswerOf(UINT type);
// What Escape answers: Cancel where there is one, else No, else OK alone; 0 when Escape does nothing.
int EscapeAnswerOf(UINT type);

// 1 on the small screens, 2 on the large ones (by the device's screen, so a test reads it without
// joining the desktop).
int MessageBoxScale();
// The index-th of count buttons in a box of that size, in the box's coordinates.
RECT MessageBoxButtonRect(int index, int count, int boxWidth, int boxHeight, int scale);

}  // namespace hostce
