// CQorWnd: the base of every window and modal page. One window procedure finds the object of a
// window and calls the virtual slot of the message; a slot result of -1 means not handled and
// sends the message to the default procedure.
#pragma once

#include <hostce/win.h>

class CQorStringHelper;

class CQorWnd {
public:
    CQorWnd();
    virtual ~CQorWnd();  // slot 0: Destroy
    CQorWnd(const CQorWnd&) = delete;
    CQorWnd& operator=(const CQorWnd&) = delete;

    // The slots, in table order. Every result is -1 for not handled or the message's result.
    virtual LRESULT OnPaint(HWND window, WPARAM wParam, LPARAM lParam);                      // 1
    virtual LRESULT OnDraw(HDC dc, RECT* clientRect);                                        // 2
    virtual LRESULT OnSettingChange(HWND window, WPARAM wParam, LPARAM lParam);              // 3
    virtual LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam);                       // 4
    virtual LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam);                     // 5
    virtual LRESULT OnDrawItem(HWND window, WPARAM wParam, LPARAM lParam);                   // 6
    virtual LRESULT OnMeasureItem(HWND window, WPARAM wParam, LPARAM lParam);                // 7
    virtual LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam);                       // 8
    virtual LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam);                    // 9
    virtual LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam);                      // 10
    virtual LRESULT OnEraseBkgnd(HWND window, WPARAM wParam, LPARAM lParam);                 // 11
    virtual LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // 12
    virtual LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam);                     // 13
    virtual LRESULT OnLButtonUp(HWND window, POINT point);                                   // 14
    virtual LRESULT OnLButtonDown(HWND window, POINT point);                                 // 15
    virtual LRESULT OnMouseMove(HWND window, POINT point);                                   // 16
    virtual LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam);                     // 17
    virtual LRESULT OnDestroy(HWND window, WPARAM wParam, LPARAM lParam);                    // 18
    virtual LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam);                    // 19
    virtual LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam);                   // 20
    virtual LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);    // 21
    virtual LRESULT OnHotKey(HWND window, WPARAM wParam, LPARAM lParam);                     // 22
    virtual LRESULT OnReserved();                                                            // 23
    virtual LRESULT OnHScroll(HWND window, WPARAM wParam, LPARAM lParam);                    // 24
    virtual LRESULT OnVScroll(HWND window, WPARAM wParam, LPARAM lParam);                    // 25
    virtual LRESULT OnKillFocus(HWND window, WPARAM wParam, LPARAM lParam);                  // 26
    virtual LRESULT OnSetFocus(HWND window, WPARAM wParam, LPARAM lParam);                   // 27
    virtual LRESULT OnMessage3FF(HWND window, WPARAM wParam, LPARAM lParam);                 // 28
    virtual LRESULT OnSysColorChange(HWND window, WPARAM wParam, LPARAM lParam);             // 29
    virtual LRESULT OnCtlColorStatic(HWND window, WPARAM wParam, LPARAM lParam);             // 30
    virtual LRESULT OnCtlColorBtn(HWND window, WPARAM wParam, LPARAM lParam);                // 31
    virtual LRESULT OnCopyData(HWND window, WPARAM wParam, LPARAM lParam);                   // 32
    virtual LRESULT OnHelp(HWND window, WPARAM wParam, LPARAM lParam);                       // 33
    virtual LRESULT OnEnterMenuLoop(HWND window, WPARAM wParam, LPARAM lParam);              // 34
    virtual LRESULT OnExitMenuLoop(HWND window, WPARAM wParam, LPARAM lParam);               // 35
    virtual LRESULT OnCaptureChanged(HWND window, WPARAM wParam, LPARAM lParam);             // 36
    virtual LRESULT OnClose(HWND window, WPARAM wParam, LPARAM lParam);                      // 37

    // The shared slot bodies: handled with 1, and not handled.
    static LRESULT Handled() { return 1; }
    static LRESULT NotHandled() { return -1; }

    // 1 created; 0 refused (a window of this class and title exists and was brought forward) or failed.
    int Create(LPCWSTR title, HWND parent, HINSTANCE instance, LPCWSTR className, int x, int y, int width, int height,
               DWORD exStyle, DWORD style);
    // The dialog's end result; 1 at once when the object still has a window; -1 without the template.
    INT_PTR DoDialog(HWND parent, HINSTANCE instance, int templateId);
    // Ends the dialog, or the program's message loop for a window, after handling what is queued for it.
    void EndModal(INT_PTR result);
    int Destroy();
    int BringToFront(LPCWSTR title);
    ATOM RegisterWndClass();

    // The window and dialog procedure of every framework window.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CQorStringHelper* helper;
    HWND window;
    HINSTANCE instance;
    int32_t paintsItself;
    int32_t isWindow;
    ATOM classAtom;
    WCHAR* className;
};

// The slot body that counts a message as handled with the object itself as the result.
inline LRESULT QorReturnThis(const void* object) { return reinterpret_cast<LRESULT>(object); }
