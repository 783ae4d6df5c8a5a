// The skeleton the small test programs' windows share: a popup window of a class of its own, a
// client area painted in one colour, and the close that ends the program.
#pragma once

#include <hostce/gdi.h>
#include <hostce/win.h>

#include <string>

namespace hostce::test {

// Registers the class with the procedure and makes a popup window of it; null when either fails.
inline HWND MakeTestWindow(WNDPROC proc, const std::u16string& cls, const std::u16string& title, int x, int y,
                           int width, int height, bool visible = true, DWORD exStyle = 0, HINSTANCE instance = nullptr) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = cls.c_str();
    if (!RegisterClassW(&wc)) return nullptr;
    return CreateWindowExW(exStyle, cls.c_str(), title.c_str(), WS_POPUP | (visible ? WS_VISIBLE : 0), x, y, width,
                           height, nullptr, nullptr, instance, nullptr);
}

// Answers WM_PAINT with the client area filled in the colour.
inline void PaintSolid(HWND window, COLORREF colour) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &ps);
}

// WM_CLOSE destroys the window and WM_DESTROY ends the message loop; true when the message was one
// of them, which the procedure then answers with 0.
inline bool ClosingEndsProgram(HWND window, UINT message) {
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return true;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return true;
    }
    return false;
}

}  // namespace hostce::test
