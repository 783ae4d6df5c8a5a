// The task bar strip: its painting from the phone's state values, and its showing and hiding as
// the device process tells it.
#include "taskbar.h"

#include <hostce/gdi.h>
#include <hostce/snapi.h>
#include <hostce/systemlook.h>
#include <hostce/time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "deviceproc/phoneshell.h"

namespace {

constexpr UINT kStateChanged = WM_APP + 1;
constexpr COLORREF kBand = hostce::look::kTaskBand;
constexpr COLORREF kEdge = hostce::look::kAccent;
constexpr COLORREF kLit = hostce::look::kWhite;
constexpr COLORREF kUnlit = hostce::look::kTaskUnlit;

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
    RECT client;
    GetClientRect(window, &client);
    int s = Scale();
    int h = client.bottom;
    hostce::look::Painter paint(window);
    auto fill = [&](int left, int top, int right, int bottom, COLORREF colour) {
        paint.Fill(RECT{left, top, right, bottom}, colour);
    };
    fill(0, 0, client.right, h, kBand);
    fill(0, h - s, client.right, h, kEdge);

    // The signal: five bars rising from the left, lit by each fifth of the strength; none with the
    // radio off, whatever strength the network last gave.
    bool radioOff = (ReadNumber(kWatches[3], 0) & kStatusRadioOff) != 0;
    int signal = radioOff ? 0 : int(std::min<DWORD>(ReadNumber(kWatches[0], 0), 100));
    int lit = (signal + 19) / 20;
    int base = h - 7 * s;
    for (int i = 0; i < 5; ++i) {
        int left = 6 * s + i * 5 * s;
        fill(left, base - (4 + 2 * i) * s, left + 3 * s, base, i < lit ? kLit : kUnlit);
    }

    // The time at the right, the battery before it.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%d:%02d", now.wHour % 24, now.wMinute % 60);
    std::u16string text(clock, clock + std::char_traits<char>::length(clock));
    paint.UseFont(13 * s, true);
    SIZE extent = paint.Extent(text);
    RECT timeBox{client.right - 6 * s - extent.cx, 0, client.right - 6 * s, h - s};
    paint.Text(timeBox, text, kLit, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    int percent = int(std::min<DWORD>(ReadNumber(kWatches[1], 100u << 16) >> 16, 100));
    int right = timeBox.left - 8 * s, left = right - 22 * s;
    int top = (h - s) / 2 - 5 * s, bottom = top + 10 * s;
    fill(left, top, right, bottom, kLit);
    fill(left + s, top + s, right - s, bottom - s, kBand);
    fill(right, top + 3 * s, right + 2 * s, bottom - 3 * s, kLit);
    COLORREF charge = percent <= 5    ? hostce::look::kBatteryEmpty
                      : percent < 34 ? hostce::look::kBatteryLow
                                     : hostce::look::kBatteryGood;
    // A battery that is nearly empty still shows a sliver of its colour.
    int inner = (right - left) - 4 * s;
    int width = percent > 0 ? std::max(2 * s, inner * percent / 100) : 0;
    fill(left + 2 * s, top + 2 * s, left + 2 * s + width, bottom - 2 * s, charge);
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
