// CQuestionBox: the suite's confirmation page: one question or notice centred on the skinned
// background with "Yes" and "No" soft keys, or a single "Ok". It answers 6 (Yes), 7 (No) or 1 (Ok),
// the system's IDYES, IDNO and IDOK.
#pragma once

#include <hostce/win.h>

#include "framework/qorpage.h"

class CQuestionBox : public CQorPage {
public:
    static constexpr INT_PTR kYes = 6;
    static constexpr INT_PTR kNo = 7;
    static constexpr INT_PTR kOk = 1;

    CQuestionBox();
    ~CQuestionBox() override;

    // Runs the page with a copy of the text: Yes and No for a non-zero yesNo, else Ok only. 6, 7 or
    // 1, or 0 when the page did not run (no skin set with SetSkin, or the box already runs: its
    // text and mode stay as they are).
    INT_PTR Ask(const WCHAR* text, HWND parent, HINSTANCE instance, int yesNo);

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    HFONT m_textFont = nullptr;
    RECT m_textRect{};
    WCHAR* m_text = nullptr;
    int32_t m_yesNo = 0;
};
