// CAboutPage: the small page the main menu's About opens: the program's name, version and maker,
// and one soft key, "Close"; either soft key (or a tap on either half of their bar) ends it with 1.
#pragma once

#include "framework/qorpage.h"

class CAboutPage : public CQorPage {
public:
    static constexpr int kTextChars = 256;

    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;

    // The about text, lines separated by CR LF; S_OK when it fitted the buffer.
    static HRESULT AboutText(WCHAR (&text)[kTextChars]);
};
