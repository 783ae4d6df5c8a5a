// The home screen: the desktop window at the bottom of the order, below the task bar, with a title
// and one row (icon and name) per built program; a tap on a row starts that program. Below the
// programs come the today items (HKCU "Software\Microsoft\Today\Keys\<n>": the default value is
// the caption, "Open" the command), read again when the desktop gets 0x8043, and across the bottom
// the "Contacts" button, which starts the shell's contacts handler (HKLM
// "Software\Microsoft\Shell\Rai\:MSCONTACTS" "1"). It takes the front when nothing else is open;
// in front, Up and Down move a selection over the program rows and Enter starts the selected one.
#pragma once

#include <hostce/win.h>

#include <string>
#include <vector>

#include "shellprograms.h"

class HomeScreen {
public:
    // Where the title and the rows lie in the window, for a window width and the screen's scale
    // (1 at 240 x 320 and 320 x 240, 2 at the larger screens).
    static RECT TitleRect(int width, int scale);
    static RECT RowRect(int index, int width, int scale);
    // The today item's row, below the programCount program rows, and the contacts button along the
    // bottom of a window of the size.
    static RECT TodayRowRect(int index, int programCount, int width, int scale);
    static RECT ContactsButtonRect(int width, int height, int scale);

    // A command as the shell keeps it: a quoted image followed by its arguments, or an unquoted
    // image up to the first space. False when there is no image.
    static bool SplitCommand(const std::u16string& command, std::u16string& image, std::u16string& arguments);

    struct TodayItem {
        std::u16string caption, command;
    };
    // The today items with a caption, in the registry's order.
    static std::vector<TodayItem> ReadTodayItems();
    // The command of the contacts button; empty when there is none.
    static std::u16string ContactsCommand();

    // Registers the class and makes the window over the screen below the task bar.
    static HWND Create(HINSTANCE instance, int taskBarHeight);

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);
    // What lies under the point: a program row's index, kTodayPart plus a today item's index, kButtonPart
    // or -1.
    int PartAt(HWND window, LPARAM point) const;
    void Start(int row);
    void StartPart(int part);
    // Starts the program a command names, with its arguments as its command line and no shell
    // between; a command that names no program of the phone beeps. ":MSCONTACTS" is the contacts
    // handler.
    static void StartCommand(const std::u16string& command);

    static constexpr int kTodayPart = 1000;
    static constexpr int kButtonPart = 2000;

    std::vector<ShellProgram> programs_;
    std::vector<TodayItem> today_;
    int pressed_ = -1;
    int selected_ = 0;    // the row Enter starts
    bool front_ = false;  // the selection shows while the home screen is in front
};
