// The test kit's input injection, message pump and screen profile.
#include "inputinjector.h"

#include "win/desktop.h"
#include "win/input.h"

namespace hostce::test {

void InputInjector::PenDown(int x, int y) { InjectPen(WM_LBUTTONDOWN, POINT{x, y}); }
void InputInjector::PenMove(int x, int y) { InjectPen(WM_MOUSEMOVE, POINT{x, y}); }
void InputInjector::PenUp(int x, int y) { InjectPen(WM_LBUTTONUP, POINT{x, y}); }

// A tap is a down and an up at one point with no move between them.
void InputInjector::Tap(int x, int y) {
    PenDown(x, y);
    PenUp(x, y);
}

// InjectKey's second argument marks a key release; the third is false for every key call here.
void InputInjector::KeyDown(UINT virtualKey) { InjectKey(virtualKey, false, false); }
void InputInjector::KeyUp(UINT virtualKey) { InjectKey(virtualKey, true, false); }

void InputInjector::Key(UINT virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

void PumpMessages() {
    MSG msg;
    // PM_REMOVE takes each message off the queue before it is translated and dispatched, and the
    // loop ends once the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Stopping at WM_QUIT leaves any messages queued behind it unpumped.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));  // left for the loop that ends on it
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void UseScreen(int width, int height, int icon, int smallIcon) {
    // Starts from the current screen so every field besides these four keeps its value, since
    // SetScreen takes a whole ScreenMetrics.
    ScreenMetrics screen = CurrentDesktop().Screen();
    screen.width = width;
    screen.height = height;
    screen.icon = icon;
    screen.smallIcon = smallIcon;
    CurrentDesktop().SetScreen(screen);
}

}  // namespace hostce::test
