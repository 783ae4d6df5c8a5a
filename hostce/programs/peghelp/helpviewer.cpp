// The help viewer's window: the page made plain text, its drawing, scrolling and closing.
#include "helpviewer.h"

#include <hostce/gdi.h>
#include <hostce/shell.h>
#include <hostce/systemlook.h>

#include <algorithm>
#include <cctype>

#include "core/utf.h"

namespace {

using namespace hostce::look;

// The one format used both to measure and to draw the page's text, so the height that scrolling is
// limited by matches the wrapped text as drawn.
constexpr UINT kTextFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
// The fonts' heights at a scale of 1.
constexpr int kTitleHeight = 14, kTextHeight = 12;

// The icon width over 32, never below 1: 64-pixel icons give 2, while 16-pixel icons give 0,
// raised to 1.
int Scale() { return std::max(1, GetSystemMetrics(SM_CXICON) / 32); }

// The height of the page's text wrapped to the area, in the painter's font.
int TextHeight(const Painter& paint, const std::u16string& text, const RECT& area) {
    // Measures against a zero-height rectangle as wide as the area at the origin, so the result
    // depends only on the wrap width; its height is the full height of the wrapped text.
    RECT measure = paint.Measure(RECT{0, 0, area.right - area.left, 0}, text, kTextFormat);
    return measure.bottom - measure.top;
}

std::string Lower(std::string s) {
    // The cast to unsigned char keeps UTF-8 bytes above 0x7F from reaching tolower as negative
    // values.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The character an entity stands for, appended to out; the entity's length, 0 when it is none.
size_t Entity(const std::string& html, size_t at, std::string& out) {
    // Only a ';' within 8 characters of the '&' closes an entity, so a stray '&' stays literal.
    // For example, "&amp;" gives end - at = 4 and returns 5.
    size_t end = html.find(';', at);
    if (end == std::string::npos || end - at > 8) return 0;
    std::string name = html.substr(at + 1, end - at - 1);
    static const std::pair<const char*, const char*> kNamed[] = {{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                                                                 {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto& [entity, text] : kNamed) {
        if (name == entity) {
            out += text;
            return end - at + 1;
        }
    }
    // A numeric entity needs at least one character after '#'. For example, "&#x41;" takes "41" in
    // base 16, giving 65 and appending "A".
    if (name.size() > 1 && name[0] == '#') {
        unsigned long code = 0;
        bool hex = name[1] == 'x' || name[1] == 'X';
        try {
            code = std::stoul(name.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10);
        } catch (...) {
            // The stoul call throws when no digits follow, and the entity is then treated as none.
            return 0;
        }
        if (code == 0 || code > 0x10FFFF) return 0;
        // Code points above 0xFFFF are not made into surrogate pairs but shown as "?".
        out += hostce::ToUtf8(code < 0x10000 ? std::u16string(1, char16_t(code)) : std::u16string(u"?"));
        return end - at + 1;
    }
    return 0;
}

}  // namespace

HelpPage HelpViewer::FromHtml(const std::string& html, const std::u16string& name) {
    HelpPage page;
    std::string text, title;
    bool inTitle = false, skip = false, space = false;
    // Ends the text with at least the given number of line breaks. It trims trailing blanks,
    // counts the breaks already there and adds the rest. For example, text ending "a\n" with
    // newline(2) gains one '\n'. An empty text gains nothing, so the page never opens with blank
    // lines. Clearing space drops a blank that was waiting before the break.
    auto newline = [&](int lines) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        int have = 0;
        for (auto it = text.rbegin(); it != text.rend() && *it == '\n'; ++it) ++have;
        if (text.empty()) return;
        for (; have < lines; ++have) text += '\n';
        space = false;
    };
    for (size_t i = 0; i < html.size();) {
        char c = html[i];
        if (c == '<') {
            size_t close = html.find('>', i);
            // An unclosed '<' ends the parse, and everything after it is dropped.
            if (close == std::string::npos) break;
            std::string tag = Lower(html.substr(i + 1, close - i - 1));
            i = close + 1;
            bool end = !tag.empty() && tag[0] == '/';
            std::string nameOnly = tag.substr(end ? 1 : 0);
            // The tag name stops at a blank or '/', so "br/" gives "br" and "p class=x" gives "p".
            nameOnly = nameOnly.substr(0, nameOnly.find_first_of(" \t\r\n/"));
            // The title is tested before skip, so a title inside the head is still collected.
            if (nameOnly == "title") inTitle = !end;
            if (nameOnly == "head" || nameOnly == "style" || nameOnly == "script") skip = !end;
            // Both opening and closing block tags give a blank line; newline never doubles breaks
            // already there.
            if (nameOnly == "p" || nameOnly == "ul" || nameOnly == "ol" || nameOnly == "h1" || nameOnly == "h2" ||
                nameOnly == "h3" || nameOnly == "h4" || nameOnly == "h5" || nameOnly == "table")
                newline(2);
            if (nameOnly == "br" || nameOnly == "div" || nameOnly == "tr") newline(1);
            if (nameOnly == "li" && !end) {
                newline(1);
                text += "\xE2\x80\xA2 ";  // a bullet
            }
            continue;
        }
        std::string piece;
        if (c == '&') {
            size_t used = Entity(html, i, piece);
            if (used) {
                i += used;
            } else {
                // An '&' that starts no known entity is kept as itself.
                piece.assign(1, '&');
                ++i;
            }
        } else {
            piece = std::string(1, c);
            ++i;
        }
        if (inTitle) {
            title += piece;
            continue;
        }
        if (skip) continue;
        // Any run of whitespace becomes one blank, written only before the next visible character.
        // None is written at the start of a line, so lines never begin or end with a blank.
        for (char p : piece) {
            if (p == ' ' || p == '\t' || p == '\r' || p == '\n') {
                space = !text.empty() && text.back() != '\n';
                continue;
            }
            if (space) text += ' ';
            space = false;
            text += p;
        }
    }
    // Trims trailing blanks; the loop that follows then removes trailing breaks as well.
    newline(0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    page.text = hostce::FromUtf8(text);
    size_t first = title.find_first_not_of(" \t\r\n"), last = title.find_last_not_of(" \t\r\n");
    // A title that is empty or all whitespace falls back to the name the page was asked by.
    page.title = first == std::string::npos ? name : hostce::FromUtf8(title.substr(first, last - first + 1));
    return page;
}

RECT HelpViewer::TitleBand(const RECT& client) { return RECT{0, 0, client.right, 30 * Scale()}; }
RECT HelpViewer::KeyBar(const RECT& client) {
    return RECT{0, client.bottom - 26 * Scale(), client.right, client.bottom};
}
RECT HelpViewer::TextArea(const RECT& client) {
    int s = Scale();
    // For example, with a scale of 2 and a 480x640 client, the band is 0 to 60, the bar 588 to
    // 640, and the area {16, 72, 464, 580}.
    return RECT{8 * s, TitleBand(client).bottom + 6 * s, client.right - 8 * s, KeyBar(client).top - 4 * s};
}

void HelpViewer::ScrollBy(HWND window, int pixels) {
    RECT client;
    GetClientRect(window, &client);
    RECT area = TextArea(client);
    HDC dc = GetDC(window);
    int height = 0;
    {
        // The painter's own scope closes it before the DC is released.
        Painter paint(dc);
        paint.UseFont(kTextHeight * Scale(), false);
        height = TextHeight(paint, page_.text, area);
    }
    ReleaseDC(window, dc);
    // The scroll is limited to 0 through text height minus area height. For example, 1000 pixels
    // of text in a 508-pixel area allows 0 to 492; shorter text allows only 0.
    int most = std::max(0, height - int(area.bottom - area.top));
    int next = std::clamp(scroll_ + pixels, 0, most);
    // An unchanged position skips the repaint.
    if (next == scroll_) return;
    scroll_ = next;
    InvalidateRect(window, nullptr, FALSE);
}

void HelpViewer::Paint(HWND window) {
    Painter paint(window);
    RECT client;
    GetClientRect(window, &client);
    int s = Scale();
    paint.Fill(client, kWhite);
    RECT area = TextArea(client);
    // The text scrolls under the two bands, which are drawn over it.
    paint.UseFont(kTextHeight * s, false);
    // The text is drawn whole, shifted up by scroll_; anything outside the area is covered by the
    // fills and bands drawn after it.
    RECT text{area.left, area.top - scroll_, area.right, area.top - scroll_ + TextHeight(paint, page_.text, area)};
    paint.Text(text, page_.text, kNightText, kTextFormat);
    RECT band = TitleBand(client), bar = KeyBar(client);
    // These fills cover the text that scrolled into the gaps between the area and the two bands.
    paint.Fill(RECT{0, band.bottom, client.right, area.top}, kWhite);
    paint.Fill(RECT{0, area.bottom, client.right, bar.top}, kWhite);
    paint.Fill(band, kNight);
    paint.Fill(bar, kHelpKeyBar);
    paint.UseFont(kTitleHeight * s, true);
    RECT titleText{8 * s, band.top, band.right - 8 * s, band.bottom};
    paint.Text(titleText, page_.title, kWhite, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // "Done" takes the left half of the key bar, the same half the pen handling tests.
    RECT done{0, bar.top, client.right / 2, bar.bottom};
    paint.Text(done, u"Done", kWhite, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT CALLBACK HelpViewer::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HelpViewer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before Run stores the viewer's pointer go to the default handling.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            self->Paint(window);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
            break;
        case WM_KEYDOWN:
            if (wParam == VK_UP || wParam == VK_DOWN) {
                // Each key press moves three lines of the height Run set.
                self->ScrollBy(window, (wParam == VK_UP ? -3 : 3) * self->lineHeight_);
                return 0;
            }
            break;
        case WM_KEYUP:
            // F1 and Escape close the window on key release.
            if (wParam == VK_F1 || wParam == VK_ESCAPE) {
                DestroyWindow(window);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN: {
            RECT client;
            GetClientRect(window, &client);
            RECT bar = KeyBar(client);
            int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
            // Records whether the pen landed on Done and where it was for dragging; capture keeps
            // the moves and the release coming even off the window.
            self->penOnDone_ = y >= bar.top && x < client.right / 2;
            self->penY_ = y;
            SetCapture(window);
            return 0;
        }
        case WM_MOUSEMOVE:
            // penY_ is only 0 or more between pen down and up. Moving the pen up by d pixels
            // scrolls the text forward by d.
            if (self->penY_ >= 0 && !self->penOnDone_) {
                int y = short(HIWORD(lParam));
                self->ScrollBy(window, self->penY_ - y);
                self->penY_ = y;
            }
            return 0;
        case WM_LBUTTONUP: {
            ReleaseCapture();
            RECT client;
            GetClientRect(window, &client);
            RECT bar = KeyBar(client);
            int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
            // Done closes the window only when the pen both went down and came up on it, so a drag
            // off it cancels.
            bool done = self->penOnDone_ && y >= bar.top && x < client.right / 2;
            self->penY_ = -1;
            self->penOnDone_ = false;
            if (done) DestroyWindow(window);
            return 0;
        }
        case WM_DESTROY:
            // The quit message ends the message loop in Run.
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int HelpViewer::Run(HINSTANCE instance, const HelpPage& page) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = u"HelpViewer";
    RegisterClassW(&wc);
    // The viewer lives on Run's stack, and the window reaches it only through its user data; the
    // loop returns only after WM_DESTROY, so the viewer outlives the window.
    HelpViewer viewer;
    viewer.page_ = page;
    viewer.lineHeight_ = 15 * Scale();
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExW(0, u"HelpViewer", page.title.c_str(), WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                  instance, nullptr);
    if (window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&viewer));
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        UpdateWindow(window);
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }
    // 0 after the window is closed, or 1 when no window was created.
    return window ? 0 : 1;
}
