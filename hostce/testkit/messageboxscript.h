// The user's side of the system's message boxes and beeps in a test: answers given in advance,
// and what the program asked and sounded.
#pragma once

#include <string>
#include <vector>

#include <hostce/win.h>

namespace hostce::test {

struct AskedMessageBox {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
    int answer;
};

class MessageBoxScript {
public:
    // The next message box is answered with this (IDYES, IDNO, IDOK, ...). Unscripted boxes take
    // their default button.
    void Answer(int answer);
    std::vector<AskedMessageBox> Asked() const;
    // The MessageBeep types in the order they sounded.
    std::vector<UINT> Beeps() const;
};

}  // namespace hostce::test
