// The message box drawn on the phone's screen: a modal window with the caption, the wrapped text
// and the buttons of its type, answered by a tap on a button, Enter (the default button) or
// Escape. The thread's other windows keep being served while it waits.
#pragma once

#include <hostce/win.h>

#include <string>

namespace hostce {

int RunDrawnMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);

}  // namespace hostce
