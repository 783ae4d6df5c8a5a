// The help viewer's window on the phone: the page's title over its text (tags removed, the
// paragraphs and list items on lines of their own), scrolled with Up and Down or the pen, closed by
// the left soft key ("Done") or Escape.
#pragma once

#include <hostce/win.h>

#include <string>

struct HelpPage {
    std::u16string title;
    std::u16string text;
};

class HelpViewer {
public:
    // The title and the plain text of an HTML help page (UTF-8); the title falls back to name.
    static HelpPage FromHtml(const std::string& html, const std::u16string& name);

    // Shows the page until the window is closed; 0, or 1 when no window could be made.
    static int Run(HINSTANCE instance, const HelpPage& page);

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HWND window);
    void ScrollBy(HWND window, int pixels);
    // The text band, the title band and the soft-key bar of a client area.
    static RECT TitleBand(const RECT& client);
    static RECT KeyBar(const RECT& client);
    static RECT TextArea(const RECT& client);

    HelpPage page_;
    int scroll_ = 0;
    int lineHeight_ = 16;
    int penY_ = -1;  // where the pen was while it drags the text
    bool penOnDone_ = false;
};
