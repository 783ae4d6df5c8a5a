// The task bar strip: its painting from the phone's state values, and its showing and hiding as
// the device process tells it.
#include "taskbar.h"

#include <hostce/gdi.h>
#include <hostce/snapi.h>
#include <hostce/time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "deviceproc/phoneshell.h"

namespace {

constexpr UINT kStateChanged = WM_APP + 1;
constexpr COLORREF kBand = RGB(0x16, 0x22, 0x2F);
constexpr COLORREF kEdge = RGB(0x4F, 0x9D, 0xE0);
constexpr COLORREF kLit = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kUnlit = RGB(0x4A, 0x58, 0x68);

struct Watch {
    HKEY root;
    const char16_t* key;
    const char16_t* value;
};
const Watch kWatches[] = {
    {HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Signal Strength Raw"},
    {HKEY_LOCAL_MACHINE, u"System\\State\\Battery", u"Main"},
    // The broker tells this one as each minute begins.
    {HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Time"},
    // Its radio-off bit: no signal while the radio is off.
    {HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status"},
};
constexpr DWORD kStatusRadioOff = 0x10;

int Scale() { return std::max(1, GetSystemMetrics(SM_CXICON) / 32); }

DWORD ReadNumber(const Watch& watch, DWORD fallback) {
    DWORD value = fallback;
    if (RegistryGetDWORD(watch.root, watch.key, watch.value, &value) != S_OK) return fallback;
    return value;
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT rect{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace

int TaskBar::Height() { return GetSystemMetrics(SM_CYCAPTION); }

HWND TaskBar::Create(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = hostce::kTaskBarClass;
    if (!RegisterClassW(&wc)) return nullptr;
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, hostce::kTaskBarClass, u"", WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), Height(), nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    for (const Watch& watch : kWatches) {
        HREGNOTIFY notify = nullptr;
        RegistryNotifyWindow(watch.root, watch.key, watch.value, window, kStateChanged, 0, nullptr, &notify);
    }
    ShowWindow(window, SW_SHOWNA);
    return window;
}

void TaskBar::Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    int s = Scale();
    int h = client.bottom;
    Fill(dc, 0, 0, client.right, h, kBand);
    Fill(dc, 0, h - s, client.right, h, kEdge);

    // The signal: five bars rising from the left, lit by each fifth of the strength; none with the
    // radio off, whatever strength the network last gave.
    bool radioOff = (ReadNumber(kWatches[3], 0) & kStatusRadioOff) != 0;
    int signal = radioOff ? 0 : int(std::min<DWORD>(ReadNumber(kWatches[0], 0), 100));
    int lit = (signal + 19) / 20;
    int base = h - 7 * s;
    for (int i = 0; i < 5; ++i) {
        int left = 6 * s + i * 5 * s;
        Fill(dc, left, base - (4 + 2 * i) * s, left + 3 * s, base, i < lit ? kLit : kUnlit);
    }

    // The time at the right, the battery before it.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%d:%02d", now.wHour % 24, now.wMinute % 60);
    char16_t text[8] = {};
    for (int i = 0; clock[i] && i < 7; ++i) text[i] = char16_t(clock[i]);
    LOGFONTW logFont{};
    logFont.lfHeight = -13 * s;
    logFont.lfWeight = FW_BOLD;
    std::u16string(u"Tahoma").copy(logFont.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&logFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, int(std::char_traits<char16_t>::length(text)), &extent);
    RECT timeBox{client.right - 6 * s - extent.cx, 0, client.right - 6 * s, h - s};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLit);
    DrawTextW(dc, text, -1, &timeBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(font);

    int percent = int(std::min<DWORD>(ReadNumber(kWatches[1], 100u << 16) >> 16, 100));
    int right = timeBox.left - 8 * s, left = right - 22 * s;
    int top = (h - s) / 2 - 5 * s, bottom = top + 10 * s;
    Fill(dc, left, top, right, bottom, kLit);
    Fill(dc, left + s, top + s, right - s, bottom - s, kBand);
    Fill(dc, right, top + 3 * s, right + 2 * s, bottom - 3 * s, kLit);
    COLORREF charge = percent <= 5 ? RGB(0xE0, 0x40, 0x40) : percent < 34 ? RGB(0xF0, 0xB0, 0x30) : RGB(0x6B, 0xD4, 0x6B);
    // A battery that is nearly empty still shows a sliver of its colour.
    int inner = (right - left) - 4 * s;
    int fill = percent > 0 ? std::max(2 * s, inner * percent / 100) : 0;
    Fill(dc, left + 2 * s, top + 2 * s, left + 2 * s + fill, bottom - 2 * s, charge);
    EndPaint(window, &ps);
}

LRESULT CALLBACK TaskBar::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case hostce::kTaskBarShowMessage:
            ShowWindow(window, wParam ? SW_SHOWNA : SW_HIDE);
            return 0;
        case kStateChanged:
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case WM_CLOSE:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
