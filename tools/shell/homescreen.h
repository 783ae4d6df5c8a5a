// The home screen: the desktop window at the bottom of the order, below the task bar, with a title
// and one row (icon and name) per built program; a tap on a row starts that program. It takes the
// front when nothing else is open; in front, Up and Down move a selection over the rows and Enter
// starts the selected program.
#pragma once

#include <hostce/win.h>

#include <vector>

#include "shellprograms.h"

class HomeScreen {
public:
    // Where the title and the rows lie in the window, for a window width and the screen's scale
    // (1 at 240 x 320 and 320 x 240, 2 at the larger screens).
    static RECT TitleRect(int width, int scale);
    static RECT RowRect(int index, int width, int scale);

    // Registers the class and makes the window over the screen below the task bar.
    static HWND Create(HINSTANCE instance, int taskBarHeight);

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);
    int RowAt(HWND window, LPARAM point) const;
    void Start(int row);

    std::vector<ShellProgram> programs_;
    int pressed_ = -1;
    int selected_ = 0;    // the row Enter starts
    bool front_ = false;  // the selection shows while the home screen is in front
};
