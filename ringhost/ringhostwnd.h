// CRinghostWnd: the phone server's hidden main window. It receives the state notifications and
// hands them on to the in-call window, which does the work of every call; and the program's start.
#pragma once

#include <hostce/win.h>

#include "framework/qorskinpainter.h"
#include "framework/qorsurface.h"
#include "framework/qorwnd.h"
#include "ringhost/cheekguardwnd.h"

inline constexpr WCHAR kRinghostClass[] = u"ClassRinghost";
inline constexpr UINT kRinghostQuitCommand = 32771;
inline constexpr UINT kRinghostForwardFirst = 1524;
inline constexpr UINT kRinghostForwardLast = 1622;

class CRinghostWnd : public CQorWnd {
public:
    CRinghostWnd();
    ~CRinghostWnd() override;

    // Creates the hidden full-screen window; 1, or 0 when creation fails.
    int Start(HINSTANCE instance);

    LRESULT OnDraw(HDC dc, RECT* clientRect) override;
    LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;

    CCheekGuardWnd& InCall() { return m_inCall; }
    CQorSkinPainter& SkinPainter() { return m_skinPainter; }

private:
    CCheekGuardWnd m_inCall;
    CQorSkinPainter m_skinPainter;
    CQorSurface m_backBuffer;
};

// Builds the server's window, hides it and runs the message loop; the quit code, 0 when the window
// could not be made.
int RunServer(HINSTANCE instance);
// The program: a start while a server runs only offers to stop it; otherwise the server runs, and
// the process-wide services go after it.
int RinghostMain(HINSTANCE instance);
// The program's picture ids for its one colour scheme: 244 becomes 245 on a high-resolution screen;
// every other id stays as it is.
int RemapThemeValue(int pictureId);
