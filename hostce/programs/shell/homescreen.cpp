// The home screen's window: its layout, its painting and the start of a program on a tap.
#include "homescreen.h"

#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <hostce/reg.h>

#include <algorithm>
#include <cstdio>

#include "deviceproc/phoneshell.h"

namespace {

constexpr COLORREF kBackground = RGB(0xF2, 0xF4, 0xF7);
constexpr COLORREF kTitleBand = RGB(0x24, 0x3B, 0x55);
constexpr COLORREF kAccent = RGB(0x4F, 0x9D, 0xE0);
constexpr COLORREF kPressed = RGB(0xCF, 0xE3, 0xF7);
constexpr COLORREF kText = RGB(0x1A, 0x1A, 0x1A);
constexpr COLORREF kQuiet = RGB(0x70, 0x78, 0x80);
constexpr COLORREF kRule = RGB(0xD5, 0xDA, 0xE0);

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
constexpr WCHAR kContactsHandler[] = u":MSCONTACTS";
// Posted to the desktop window when a today item changed.
constexpr UINT kTodayRefresh = 0x8043;
// The longest text value read, in characters.
constexpr DWORD kTextChars = 260;

int Scale() { return std::max(1, GetSystemMetrics(SM_CXICON) / 32); }

HFONT MakeFont(int height, bool bold) {
    LOGFONTW font{};
    font.lfHeight = -height;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::u16string(u"Tahoma").copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A program's icon: a rounded tile in its colour with its initial.
void DrawIcon(HDC dc, const RECT& tile, COLORREF colour, char16_t initial, HFONT font, int scale) {
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    RoundRect(dc, tile.left, tile.top, tile.right, tile.bottom, 10 * scale, 10 * scale);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    RECT box = tile;
    char16_t text[2] = {initial >= u'a' && initial <= u'z' ? char16_t(initial - u'a' + u'A') : initial, 0};
    DrawTextW(dc, text, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

// A string value of an open key; empty when it is missing, of another type or too long.
std::u16string ReadText(HKEY key, const WCHAR* name) {
    WCHAR text[kTextChars]{};
    DWORD type = 0, size = sizeof(text);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return u"";
    std::u16string value(text, std::min<DWORD>(size / sizeof(WCHAR), kTextChars));
    return value.substr(0, value.find(u'\0'));
}

void Frame(HDC dc, const RECT& r, int round, COLORREF face) {
    HBRUSH brush = CreateSolidBrush(face);
    HPEN pen = CreatePen(PS_SOLID, 1, face);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, round, round);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

RECT HomeScreen::TodayRowRect(int index, int programCount, int width, int scale) {
    int top = (kRowTop + std::max(programCount, 1) * kRowHeight + kTodayGap + index * kTodayHeight) * scale;
    return RECT{0, top, width, top + kTodayHeight * scale};
}

RECT HomeScreen::ContactsButtonRect(int width, int height, int scale) {
    int bottom = height - kButtonMargin * scale;
    return RECT{kMargin * scale, bottom - kButtonHeight * scale, width - kMargin * scale, bottom};
}

bool HomeScreen::SplitCommand(const std::u16string& command, std::u16string& image, std::u16string& arguments) {
    size_t start = command.find_first_not_of(u' ');
    if (start == std::u16string::npos) return false;
    size_t end;
    if (command[start] == u'"') {
        end = command.find(u'"', start + 1);
        if (end == std::u16string::npos) return false;  // an open quote names nothing
        image = command.substr(start + 1, end - start - 1);
        ++end;
    } else {
        end = std::min(command.find(u' ', start), command.size());
        image = command.substr(start, end - start);
    }
    size_t rest = command.find_first_not_of(u' ', end);
    arguments = rest == std::u16string::npos ? u"" : command.substr(rest);
    return !image.empty();
}

std::vector<HomeScreen::TodayItem> HomeScreen::ReadTodayItems() {
    std::vector<TodayItem> items;
    HKEY keys = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTodayKeys, 0, 0, &keys) != ERROR_SUCCESS) return items;
    for (DWORD i = 0;; ++i) {
        WCHAR name[kTextChars];
        DWORD length = kTextChars;
        LONG result = RegEnumKeyExW(keys, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) continue;
        HKEY item = nullptr;
        if (RegOpenKeyExW(keys, name, 0, 0, &item) != ERROR_SUCCESS) continue;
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
    std::u16string command = given == kContactsHandler ? ContactsCommand() : given;
    std::u16string image, arguments;
    PROCESS_INFORMATION info{};
    // The image is only ever a program name: the phone finds it in its programs folder, and the
    // arguments reach the program as its command line, untouched.
    if (SplitCommand(command, image, arguments) &&
        CreateProcessW(image.c_str(), arguments.empty() ? nullptr : arguments.data(), nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, nullptr, &info)) {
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
    if (!RegisterClassW(&wc)) return nullptr;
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
    POINT p{short(LOWORD(point)), short(HIWORD(point))};
    int s = Scale();
    RECT button = ContactsButtonRect(client.right, client.bottom, s);
    if (Inside(button, p)) return kButtonPart;
    for (int i = 0; i < int(programs_.size()); ++i)
        if (Inside(RowRect(i, client.right, s), p)) return i;
    for (int i = 0; i < int(today_.size()); ++i) {
        RECT row = TodayRowRect(i, int(programs_.size()), client.right, s);
        if (row.bottom > button.top) break;  // rows that do not fit above the button are not shown
        if (Inside(row, p)) return kTodayPart + i;
    }
    return -1;
}

void HomeScreen::Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    int s = Scale();
    Fill(dc, client, kBackground);
    SetBkMode(dc, TRANSPARENT);

    RECT title = TitleRect(client.right, s);
    Fill(dc, title, kTitleBand);
    Fill(dc, RECT{0, title.bottom, client.right, title.bottom + kAccentHeight * s}, kAccent);
    HFONT titleFont = MakeFont(15 * s, true);
    HFONT nameFont = MakeFont(14 * s, false);
    HFONT initialFont = MakeFont(18 * s, true);
    HGDIOBJ oldFont = SelectObject(dc, titleFont);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    RECT titleText{kMargin * s, title.top, title.right - kMargin * s, title.bottom};
    DrawTextW(dc, u"Programs", -1, &titleText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    if (programs_.empty()) {
        SelectObject(dc, nameFont);
        SetTextColor(dc, kQuiet);
        RECT note = RowRect(0, client.right, s);
        DrawTextW(dc, u"No programs are built yet.", -1, &note, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    for (int i = 0; i < int(programs_.size()); ++i) {
        const ShellProgram& p = programs_[i];
        RECT row = RowRect(i, client.right, s);
        if (i == pressed_ || (front_ && i == selected_ && pressed_ < 0)) Fill(dc, row, kPressed);
        int iconTop = row.top + (kRowHeight - kIconSide) * s / 2;
        RECT tile{kMargin * s, iconTop, (kMargin + kIconSide) * s, iconTop + kIconSide * s};
        DrawIcon(dc, tile, p.colour, p.label.empty() ? u'?' : p.label[0], initialFont, s);
        SelectObject(dc, nameFont);
        SetTextColor(dc, kText);
        RECT name{tile.right + kMargin * s, row.top, row.right - kMargin * s, row.bottom};
        DrawTextW(dc, p.label.c_str(), -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        Fill(dc, RECT{name.left, row.bottom - 1, row.right, row.bottom}, kRule);
    }

    RECT button = ContactsButtonRect(client.right, client.bottom, s);
    for (int i = 0; i < int(today_.size()); ++i) {
        RECT row = TodayRowRect(i, int(programs_.size()), client.right, s);
        if (row.bottom > button.top) break;
        if (pressed_ == kTodayPart + i) Fill(dc, row, kPressed);
        Fill(dc, RECT{kMargin * s, row.top + 6 * s, (kMargin + 3) * s, row.bottom - 6 * s}, kAccent);
        SelectObject(dc, nameFont);
        SetTextColor(dc, kText);
        RECT caption{(2 * kMargin + 3) * s, row.top, row.right - kMargin * s, row.bottom};
        DrawTextW(dc, today_[i].caption.c_str(), -1, &caption,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    Frame(dc, button, 8 * s, pressed_ == kButtonPart ? kAccent : kTitleBand);
    SelectObject(dc, titleFont);
    SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    DrawTextW(dc, u"Contacts", -1, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(titleFont);
    DeleteObject(nameFont);
    DeleteObject(initialFont);
    EndPaint(window, &ps);
}

void HomeScreen::Start(int row) {
    if (row < 0 || row >= int(programs_.size())) return;
    // A program's own second start is that program's business.
    PROCESS_INFORMATION info{};
    const std::u16string& image = programs_[row].image;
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
            bool start = part >= 0 && part == self->pressed_;
            self->pressed_ = -1;
            InvalidateRect(window, nullptr, FALSE);
            if (start) {
                if (part < kTodayPart) self->selected_ = part;
                self->StartPart(part);
            }
            return 0;
        }
        case kTodayRefresh:
            if (!self) break;
            self->today_ = ReadTodayItems();
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_ACTIVATE:
            if (!self) break;
            self->front_ = LOWORD(wParam) != WA_INACTIVE;
            if (self->front_) SetFocus(window);
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_KEYDOWN: {
            if (!self || self->programs_.empty()) break;
            int last = int(self->programs_.size()) - 1;
            if (wParam == VK_UP || wParam == VK_DOWN) {
                int next = self->selected_ + (wParam == VK_UP ? -1 : 1);
                self->selected_ = next < 0 ? 0 : next > last ? last : next;
                InvalidateRect(window, nullptr, FALSE);
                return 0;
            }
            if (wParam == VK_RETURN) {
                self->Start(std::min(std::max(self->selected_, 0), last));
                return 0;
            }
            break;
        }
        case WM_CLOSE:
            PostQuitMessage(0);
            return 0;
        case WM_DESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete self;
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
