// The phone's own look, for the windows the phone draws itself: the message box, the contact
// screen, the phone application's windows, the home screen, the task bar and the help viewer. The palette, the
// system font and a painter of fills, rounded shapes and text on a DC. The suite's programs never
// include this header; they draw with the phone's GDI in their own skins.
#pragma once

#include <hostce/gdi.h>
#include <hostce/win.h>

#include <string_view>
#include <vector>

namespace hostce::look {

// The palette, by where each colour is seen.
inline constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
// The dark blue of the message box's caption and the home screen's title and button.
inline constexpr COLORREF kNight = RGB(0x24, 0x3B, 0x55);
inline constexpr COLORREF kNightText = RGB(0x1A, 0x1A, 0x1A);
// The light blue under the home screen's title, of its pressed button and the task bar's edge.
inline constexpr COLORREF kAccent = RGB(0x4F, 0x9D, 0xE0);
// A button: its face, its edge, pressed; the default button's face and edge.
inline constexpr COLORREF kButtonFace = RGB(0xE6, 0xE9, 0xEE);
inline constexpr COLORREF kButtonEdge = RGB(0x9A, 0xA4, 0xB0);
inline constexpr COLORREF kPressedFace = RGB(0xA9, 0xCB, 0xEE);
inline constexpr COLORREF kDefaultFace = RGB(0xD6, 0xE8, 0xFA);
inline constexpr COLORREF kDefaultEdge = RGB(0x2F, 0x7D, 0xD0);
// The message box's icons: stop, question and information (the default edge's blue), warning.
inline constexpr COLORREF kIconStop = RGB(0xD3, 0x2F, 0x2F);
inline constexpr COLORREF kIconBlue = kDefaultEdge;
inline constexpr COLORREF kIconWarning = RGB(0xE8, 0xA0, 0x20);
// The home screen: its background, a pressed row, a quiet line and the rule under each row.
inline constexpr COLORREF kHomeBackground = RGB(0xF2, 0xF4, 0xF7);
inline constexpr COLORREF kHomePressed = RGB(0xCF, 0xE3, 0xF7);
inline constexpr COLORREF kHomeQuiet = RGB(0x70, 0x78, 0x80);
inline constexpr COLORREF kHomeRule = RGB(0xD5, 0xDA, 0xE0);
// The task bar: its band, what is lit on it and what is not, and the battery's charge when low,
// nearly empty and otherwise.
inline constexpr COLORREF kTaskBand = RGB(0x16, 0x22, 0x2F);
inline constexpr COLORREF kTaskUnlit = RGB(0x4A, 0x58, 0x68);
inline constexpr COLORREF kBatteryEmpty = RGB(0xE0, 0x40, 0x40);
inline constexpr COLORREF kBatteryLow = RGB(0xF0, 0xB0, 0x30);
inline constexpr COLORREF kBatteryGood = RGB(0x6B, 0xD4, 0x6B);
// The phone's windows and the contact screen: paper, ink, the title strip and its ink.
inline constexpr COLORREF kPhonePaper = RGB(0xF8, 0xF8, 0xF8);
inline constexpr COLORREF kPhoneInk = RGB(0x10, 0x10, 0x10);
inline constexpr COLORREF kPhoneBand = RGB(0x18, 0x48, 0x98);
inline constexpr COLORREF kPhoneBandInk = RGB(0xF8, 0xF8, 0xF8);
// The phone application's soft-key bar and the gap between its keys, its quiet and hint lines and
// the call's state.
inline constexpr COLORREF kKeyBar = RGB(0x28, 0x30, 0x40);
inline constexpr COLORREF kKeyGap = RGB(0x70, 0x78, 0x88);
inline constexpr COLORREF kPhoneQuiet = RGB(0x48, 0x50, 0x60);
inline constexpr COLORREF kPhoneHint = RGB(0x98, 0xA0, 0xA8);
inline constexpr COLORREF kPhoneState = RGB(0x18, 0x50, 0xA8);
// The contact screen: a field's label and the rule under each field.
inline constexpr COLORREF kLabelInk = RGB(0x60, 0x68, 0x70);
inline constexpr COLORREF kFieldRule = RGB(0xD8, 0xDC, 0xE0);
// The help viewer's soft-key bar.
inline constexpr COLORREF kHelpKeyBar = RGB(0x30, 0x30, 0x30);

// The system font (Tahoma) at a height in pixels.
LOGFONTW SystemFont(int height, bool bold);

// Registers the class of one of the phone's own windows the first time it is asked for; false
// when that fails.
bool RegisterLookClass(const char16_t* name, WNDPROC proc);

// The row of buttons a window of the phone draws (the message box's, the contact screen's), by
// index: the button a point is on, -1 for none.
int ButtonUnder(const std::vector<RECT>& buttons, POINT at);
// The pen on such a row: WM_LBUTTONDOWN holds the button under it in `pressed` (-1 for none),
// WM_LBUTTONUP lets it go, and either paints the window again. Returns the button chosen, where
// the pen went down and came up on the same one; -1 otherwise and for any other message.
int PenOnButtons(HWND window, UINT message, LPARAM point, const std::vector<RECT>& buttons, int& pressed);

// Paints on a DC that it borrows, or on a window between its BeginPaint and EndPaint. Each fill
// and shape makes its brush and pen, selects them and puts back what was selected before it
// returns. A font is made the first time its height and weight are asked for and kept until the
// painter ends, which puts back the font, the text colour and the background mode the DC had when
// the painter began (and then ends the window's paint). Text is drawn without a background.
class Painter {
public:
    explicit Painter(HDC dc);
    explicit Painter(HWND window);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    HDC Dc() const { return dc_; }
    void Fill(const RECT& rect, COLORREF colour) const;
    // A rectangle with corners rounded by the diameter, of the face and an edge of the width in
    // pixels (a disc where the diameter is the side of a square).
    void Rounded(const RECT& rect, int round, COLORREF face, COLORREF edge, int edgeWidth = 1) const;
    // Selects the system font of the height for the text that follows.
    void UseFont(int height, bool bold);
    void Text(const RECT& rect, std::u16string_view text, COLORREF ink, UINT format) const;
    // The rectangle the text takes in the font (DT_CALCRECT).
    RECT Measure(const RECT& rect, std::u16string_view text, UINT format) const;
    // The width and height of one line of the text in the font.
    SIZE Extent(std::u16string_view text) const;

private:
    struct Font {
        int height;
        bool bold;
        HFONT font;
    };
    HWND window_ = nullptr;
    PAINTSTRUCT paint_{};
    HDC dc_;
    HGDIOBJ oldFont_ = nullptr;
    COLORREF oldInk_;
    int oldMode_;
    std::vector<Font> fonts_;
};

}  // namespace hostce::look
