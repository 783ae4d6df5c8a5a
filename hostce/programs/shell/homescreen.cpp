// The home screen's window: its layout, its painting and the start of a program on a tap.
#include "homescreen.h"

#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <hostce/systemlook.h>

#include <algorithm>
#include <cstdio>

#include "deviceproc/phoneshell.h"

namespace {

using namespace hostce::look;

// Every measure is in pixels at scale 1, and the rectangle functions multiply by Scale(). For
// example, program row 2 at scale 2 has top (40 + 2*44)*2 = 256 and bottom 256 + 88 = 344.
constexpr int kTitleHeight = 34;
constexpr int kAccentHeight = 2;
constexpr int kRowTop = 40;
constexpr int kRowHeight = 44;
constexpr int kIconSide = 30;
constexpr int kMargin = 10;
constexpr int kTodayGap = 6;
constexpr int kTodayHeight = 30;
constexpr int kButtonHeight = 36;
constexpr int kButtonMargin = 8;

constexpr WCHAR kTodayKeys[] = u"Software\\Microsoft\\Today\\Keys";
constexpr WCHAR kContactsHandlerKey[] = u"Software\\Microsoft\\Shell\\Rai\\:MSCONTACTS";
// Not a program name: StartCommand swaps this exact text for the command stored in the registry.
constexpr WCHAR kContactsHandler[] = u":MSCONTACTS";
// Posted to the desktop window when a today item changed.
constexpr UINT kTodayRefresh = 0x8043;
// The longest text value read, in characters.
constexpr DWORD kTextChars = 260;

// For example, a 32 px icon gives 1 and a 64 px icon gives 2. A 16 px icon would give 0, which is
// raised to 1.
int Scale() { return std::max(1, GetSystemMetrics(SM_CXICON) / 32); }

// A program's icon: a rounded tile in its colour with its initial.
void DrawIcon(Painter& paint, const RECT& tile, COLORREF colour, char16_t initial, int scale) {
    paint.Rounded(tile, 10 * scale, colour, colour);
    // Only ASCII a to z are raised to capitals; any other character is drawn as it is.
    char16_t letter = initial >= u'a' && initial <= u'z' ? char16_t(initial - u'a' + u'A') : initial;
    paint.UseFont(18 * scale, true);
    paint.Text(tile, std::u16string_view(&letter, 1), kWhite, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// A string value of an open key; empty when it is missing, of another type or too long.
std::u16string ReadText(HKEY key, const WCHAR* name) {
    WCHAR text[kTextChars]{};
    DWORD type = 0, size = sizeof(text);
    // The size is in bytes (520 for 260 characters). A value larger than the buffer makes the
    // query fail, so it reads as empty.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return u"";
    // Stored strings usually end with their terminator. For example, "Open" gives 10 bytes, which
    // is 5 characters, "Open\0", and the substr then cuts it to "Open".
    std::u16string value(text, std::min<DWORD>(size / sizeof(WCHAR), kTextChars));
    return value.substr(0, value.find(u'\0'));
}


}  // namespace

RECT HomeScreen::TodayRowRect(int index, int programCount, int width, int scale) {
    // Programs are counted as at least one because row 0 carries the "No programs" line when the
    // list is empty. With 3 programs at scale 1, today item 0 spans 40+132+6 = 178 to 208.
    int top = (kRowTop + std::max(programCount, 1) * kRowHeight + kTodayGap + index * kTodayHeight) * scale;
    return RECT{0, top, width, top + kTodayHeight * scale};
}

RECT HomeScreen::ContactsButtonRect(int width, int height, int scale) {
    // The button sits 8 px above the window's bottom, is 36 px high and is inset 10 px at each
    // side. For a 240 x 286 window at scale 1 that is {10, 242, 230, 278}.
    int bottom = height - kButtonMargin * scale;
    return RECT{kMargin * scale, bottom - kButtonHeight * scale, width - kMargin * scale, bottom};
}

bool HomeScreen::SplitCommand(const std::u16string& command, std::u16string& image, std::u16string& arguments) {
    // Only spaces are skipped, not tabs.
    size_t start = command.find_first_not_of(u' ');
    if (start == std::u16string::npos) return false;
    size_t end;
    if (command[start] == u'"') {
        end = command.find(u'"', start + 1);
        if (end == std::u16string::npos) return false;  // an open quote names nothing
        // A closing quote needs no space after it: "\"a\"b" gives image a and arguments b. "\"\""
        // gives an empty image, so the function returns false.
        image = command.substr(start + 1, end - start - 1);
        ++end;
    } else {
        // With no space, find gives npos, which min clamps to the end, so the whole rest is the
        // image.
        end = std::min(command.find(u' ', start), command.size());
        image = command.substr(start, end - start);
    }
    size_t rest = command.find_first_not_of(u' ', end);
    // Leading spaces of the arguments are dropped; inner and trailing spaces are kept.
    arguments = rest == std::u16string::npos ? u"" : command.substr(rest);
    return !image.empty();
}

std::vector<HomeScreen::TodayItem> HomeScreen::ReadTodayItems() {
    std::vector<TodayItem> items;
    HKEY keys = nullptr;
    // With no today key the list is simply empty.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTodayKeys, 0, 0, &keys) != ERROR_SUCCESS) return items;
    for (DWORD i = 0;; ++i) {
        WCHAR name[kTextChars];
        // The length is reset each time because RegEnumKeyExW overwrites it with the name's
        // length.
        DWORD length = kTextChars;
        LONG result = RegEnumKeyExW(keys, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // Any other error skips this index and enumeration goes on with the next one.
        if (result != ERROR_SUCCESS) continue;
        HKEY item = nullptr;
        if (RegOpenKeyExW(keys, name, 0, 0, &item) != ERROR_SUCCESS) continue;
        // The key's default value is the caption and "Open" the command. The command may be empty,
        // and such an item beeps when tapped.
        TodayItem today{ReadText(item, nullptr), ReadText(item, u"Open")};
        RegCloseKey(item);
        if (!today.caption.empty()) items.push_back(std::move(today));
    }
    RegCloseKey(keys);
    return items;
}

std::u16string HomeScreen::ContactsCommand() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kContactsHandlerKey, 0, 0, &key) != ERROR_SUCCESS) return u"";
    std::u16string command = ReadText(key, u"1");
    RegCloseKey(key);
    return command;
}

void HomeScreen::StartCommand(const std::u16string& given) {
    // Only the exact text ":MSCONTACTS" is replaced. An empty handler command makes SplitCommand
    // fail, so the tap beeps.
    std::u16string command = given == kContactsHandler ? ContactsCommand() : given;
    std::u16string image, arguments;
    PROCESS_INFORMATION info{};
    // The image is only ever a program name: the phone finds it in its programs folder, and the
    // arguments reach the program as its command line, untouched.
    if (SplitCommand(command, image, arguments) &&
        CreateProcessW(image.c_str(), arguments.empty() ? nullptr : arguments.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, nullptr, &info)) {
        // The shell never waits for the program, so both handles are closed at once.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    } else {
        MessageBeep(MB_ICONHAND);
    }
}

RECT HomeScreen::TitleRect(int width, int scale) { return RECT{0, 0, width, kTitleHeight * scale}; }

RECT HomeScreen::RowRect(int index, int width, int scale) {
    int top = (kRowTop + index * kRowHeight) * scale;
    return RECT{0, top, width, top + kRowHeight * scale};
}

HWND HomeScreen::Create(HINSTANCE instance, int taskBarHeight) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = hostce::kDesktopWindowClass;
    // Registration fails if the class is already registered, and then no window is made.
    if (!RegisterClassW(&wc)) return nullptr;
    // The window owns this object through GWLP_USERDATA, and WM_DESTROY deletes it.
    auto* screen = new HomeScreen;
    screen->programs_ = BuiltShellPrograms();
    screen->today_ = ReadTodayItems();
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Never activated by a tap, so it stays at the bottom under every program's windows.
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE, hostce::kDesktopWindowClass, u"Desktop", WS_POPUP, 0, taskBarHeight,
                                  width, height - taskBarHeight, nullptr, nullptr, instance, nullptr);
    if (!window) {
        delete screen;
        return nullptr;
    }
    // Until this call, messages sent while the window is being made see a null self and go to
    // DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(screen));
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOWNA);
    // With nothing else open the home screen is the window in front.
    if (!GetForegroundWindow()) SetForegroundWindow(window);
    return window;
}

int HomeScreen::PartAt(HWND window, LPARAM point) const {
    RECT client;
    GetClientRect(window, &client);
    // The coordinates are cast to short so that points left of or above the window stay negative
    // instead of large.
    POINT p{short(LOWORD(point)), short(HIWORD(point))};
    int s = Scale();
    RECT button = ContactsButtonRect(client.right, client.bottom, s);
    // The button is tested first so it wins wherever a row would overlap it. Program rows are not
    // cut off at the button; only today rows are.
    if (PtInRect(&button, p)) return kButtonPart;
    for (int i = 0; i < int(programs_.size()); ++i)
        if (RECT row = RowRect(i, client.right, s); PtInRect(&row, p)) return i;
    for (int i = 0; i < int(today_.size()); ++i) {
        RECT row = TodayRowRect(i, int(programs_.size()), client.right, s);
        if (row.bottom > button.top) break;  // rows that do not fit above the button are not shown
        if (PtInRect(&row, p)) return kTodayPart + i;
    }
    return -1;
}

void HomeScreen::Paint(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    int s = Scale();
    Painter paint(window);
    paint.Fill(client, kHomeBackground);

    RECT title = TitleRect(client.right, s);
    paint.Fill(title, kNight);
    paint.Fill(RECT{0, title.bottom, client.right, title.bottom + kAccentHeight * s}, kAccent);
    paint.UseFont(15 * s, true);
    RECT titleText{kMargin * s, title.top, title.right - kMargin * s, title.bottom};
    paint.Text(titleText, u"Programs", kWhite, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    if (programs_.empty()) {
        paint.UseFont(14 * s, false);
        paint.Text(RowRect(0, client.right, s), u"No programs are built yet.", kHomeQuiet,
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int i = 0; i < int(programs_.size()); ++i) {
        const ShellProgram& p = programs_[i];
        RECT row = RowRect(i, client.right, s);
        // A row is dark while pressed, or while it is the keyboard selection in front and nothing
        // is pressed.
        if (i == pressed_ || (front_ && i == selected_ && pressed_ < 0)) paint.Fill(row, kHomePressed);
        // Centres the icon in the row. (44 - 30) / 2 = 7 px at scale 1, and (14*2)/2 = 14 px at
        // scale 2.
        int iconTop = row.top + (kRowHeight - kIconSide) * s / 2;
        RECT tile{kMargin * s, iconTop, (kMargin + kIconSide) * s, iconTop + kIconSide * s};
        DrawIcon(paint, tile, p.colour, p.label.empty() ? u'?' : p.label[0], s);
        paint.UseFont(14 * s, false);
        RECT name{tile.right + kMargin * s, row.top, row.right - kMargin * s, row.bottom};
        paint.Text(name, p.label.c_str(), kNightText,
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        paint.Fill(RECT{name.left, row.bottom - 1, row.right, row.bottom}, kHomeRule);
    }

    RECT button = ContactsButtonRect(client.right, client.bottom, s);
    for (int i = 0; i < int(today_.size()); ++i) {
        RECT row = TodayRowRect(i, int(programs_.size()), client.right, s);
        // Uses the same cut-off as PartAt, so a row that is not painted can also not be tapped.
        if (row.bottom > button.top) break;
        if (pressed_ == kTodayPart + i) paint.Fill(row, kHomePressed);
        // A 3 px accent bar, inset 6 px from the row's top and bottom.
        paint.Fill(RECT{kMargin * s, row.top + 6 * s, (kMargin + 3) * s, row.bottom - 6 * s}, kAccent);
        paint.UseFont(14 * s, false);
        RECT caption{(2 * kMargin + 3) * s, row.top, row.right - kMargin * s, row.bottom};
        paint.Text(caption, today_[i].caption.c_str(), kNightText,
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    COLORREF face = pressed_ == kButtonPart ? kAccent : kNight;
    paint.Rounded(button, 8 * s, face, face);
    paint.UseFont(15 * s, true);
    paint.Text(button, u"Contacts", kWhite, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void HomeScreen::Start(int row) {
    if (row < 0 || row >= int(programs_.size())) return;
    // A program's own second start is that program's business.
    PROCESS_INFORMATION info{};
    const std::u16string& image = programs_[row].image;
    // A copy, so the writable buffer CreateProcessW gets is not the stored list's string.
    std::u16string line = programs_[row].commandLine;
    if (CreateProcessW(image.c_str(), line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, nullptr, &info)) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    } else {
        MessageBeep(MB_ICONHAND);
    }
}

void HomeScreen::StartPart(int part) {
    // The button is tested before the today range because kButtonPart (2000) is also at least
    // kTodayPart (1000).
    if (part == kButtonPart) {
        StartCommand(kContactsHandler);
    } else if (part >= kTodayPart) {
        if (part - kTodayPart < int(today_.size())) StartCommand(today_[part - kTodayPart].command);
    } else {
        Start(part);
    }
}

LRESULT CALLBACK HomeScreen::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HomeScreen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_PAINT:
            // Self is null before Create stores it and after WM_DESTROY clears it, and then
            // messages get default handling.
            if (!self) break;
            self->Paint(window);
            return 0;
        case WM_LBUTTONDOWN:
            if (!self) break;
            self->pressed_ = self->PartAt(window, lParam);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP: {
            if (!self) break;
            int part = self->PartAt(window, lParam);
            // A tap starts something only when it is released over the same part it was pressed
            // on; sliding off cancels it.
            bool start = part >= 0 && part == self->pressed_;
            self->pressed_ = -1;
            InvalidateRect(window, nullptr, FALSE);
            if (start) {
                // Tapping a program row also moves the keyboard selection there; today items and
                // the button leave it alone.
                if (part < kTodayPart) self->selected_ = part;
                self->StartPart(part);
            }
            return 0;
        }
        case kTodayRefresh:
            if (!self) break;
            // Reads the today items afresh, so added, removed or renamed items show on the next
            // paint.
            self->today_ = ReadTodayItems();
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_ACTIVATE:
            if (!self) break;
            self->front_ = LOWORD(wParam) != WA_INACTIVE;
            // Taking the keyboard focus when in front is what lets WM_KEYDOWN reach this window.
            if (self->front_) SetFocus(window);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_KEYDOWN: {
            // With no program rows, keys get default handling.
            if (!self || self->programs_.empty()) break;
            int last = int(self->programs_.size()) - 1;
            if (wParam == VK_UP || wParam == VK_DOWN) {
                int next = self->selected_ + (wParam == VK_UP ? -1 : 1);
                // The selection stops at the first and last rows instead of wrapping.
                self->selected_ = next < 0 ? 0 : next > last ? last : next;
                InvalidateRect(window, nullptr, FALSE);
                return 0;
            }
            if (wParam == VK_RETURN) {
                // The selection is clamped again so Enter always starts an existing row.
                self->Start(std::min(std::max(self->selected_, 0), last));
                return 0;
            }
            break;
        }
        case WM_CLOSE:
            // Posting quit ends the shell's message loop; the window itself is destroyed by
            // whoever ran that loop.
            PostQuitMessage(0);
            return 0;
        case WM_DESTROY:
            // The pointer is cleared before deleting so no later message can reach the freed
            // object.
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete self;
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
