// vesk-test-shell: a small program the shell's end-to-end tests start on their device.
//   fullscreen CLASS   a window over the whole screen that hides the task bar when it shows; a tap
//                      shows the task bar again, Enter hides it again, Escape closes the window
//   ask CLASS TYPE     a window that, when tapped, asks a message box of the MB_ type (decimal)
//                      over itself; its title then says "answer N"; it answers WM_USER+1 with twice
//                      its wParam, also while the box is up
#include <hostce/gdi.h>
#include <hostce/shell.h>
#include <hostce/win.h>
#include <testwindow.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

UINT askType = 0;
bool fullScreen = false;

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_USER + 1:
            return LRESULT(wParam * 2);
        case WM_ACTIVATE:
            if (fullScreen && LOWORD(wParam) != WA_INACTIVE) SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
            break;
        case WM_PAINT:
            hostce::test::PaintSolid(window, fullScreen ? RGB(0x30, 0x60, 0x30) : RGB(0xB0, 0xB8, 0xC0));
            return 0;
        case WM_LBUTTONUP:
            if (fullScreen) {
                SHFullScreen(window, SHFS_SHOWTASKBAR);
                return 0;
            }
            {
                int answer = MessageBoxW(window,
                                         u"The phone asks a question that takes more than one line to say. "
                                         u"Shall it go on?",
                                         u"Question", askType);
                std::string title = "answer " + std::to_string(answer);
                SetWindowTextW(window, std::u16string(title.begin(), title.end()).c_str());
            }
            return 0;
        case WM_KEYDOWN:
            if (fullScreen && wParam == VK_RETURN) SHFullScreen(window, SHFS_HIDETASKBAR);
            if (fullScreen && wParam == VK_ESCAPE) DestroyWindow(window);
            return 0;
        case WM_CLOSE:
        case WM_DESTROY:
            hostce::test::ClosingEndsProgram(window, message);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) return 2;
    std::u16string cls(args[1].begin(), args[1].end());
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT place{0, height / 2, width, height};
    if (args[0] == "fullscreen" && args.size() == 2) {
        fullScreen = true;
        place = RECT{0, 0, width, height};
    } else if (args[0] == "ask" && args.size() == 3) {
        askType = UINT(std::strtoul(args[2].c_str(), nullptr, 10));
    } else {
        return 2;
    }
    if (!hostce::test::MakeTestWindow(Proc, cls, u"waiting", place.left, place.top, place.right - place.left,
                                      place.bottom - place.top))
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
