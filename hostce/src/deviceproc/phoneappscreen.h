// The phone application's two windows as the device process draws them with the phone's GDI: the
// dialog "Veduv - Incoming" (the ringing caller, Answer and Ignore on the soft keys) and the main
// window "Veduv" (the number being typed, or the call up with its state, name and duration). Each
// window has a surface of the device's own that is composed like a program's window; a picture
// that changed is drawn again only where it changed.
#pragma once

#include <hostce/gdi.h>
#include <hostce/systemlook.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace hostce {

class ScreenComposer;

// What the dialog shows.
struct IncomingPicture {
    std::u16string number;
    std::u16string name;  // empty when none is known
};

// What the main window shows: the call up (its state "Calling...", "Connected" or "On hold", and
// the duration of a connected call), or with no call the number being typed (state empty).
struct CallPicture {
    std::u16string state, number, name, duration;
    std::u16string other;  // the second call, when two are up
};

// Where the dialog's parts lie on a dialog of the size (its own coordinates), and the text height
// of each in pixels.
struct IncomingLayout {
    RECT header, number, name, answer, ignore;
    int headerHeight, numberHeight, nameHeight, keyHeight;
};
IncomingLayout LayoutIncoming(int width, int height, bool withName);
// The same for the main window.
struct CallLayout {
    RECT title, state, number, name, duration, other;
    int titleHeight, stateHeight, numberHeight, nameHeight, durationHeight, otherHeight;
};
CallLayout LayoutCall(int width, int height);

// The windows' text: its logical font at a height in pixels, the format it is drawn with and the
// colours of the caller's number on the dialog.
inline LOGFONTW PhoneFont(int height, bool bold) { return look::SystemFont(height, bold); }
// The end of the text that fits the room in the DC's font, after "...", or the text when it fits.
std::u16string FitFromTheEnd(HDC dc, const std::u16string& text, int room);
inline constexpr UINT kPhoneTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
using look::kPhoneInk;
using look::kPhonePaper;
// The title strip along the top of each window: its band, the title's ink and format, and how far
// the title stands in from the band's left edge at scale 1 (the 240-pixel side).
using look::kPhoneBand;
using look::kPhoneBandInk;
inline constexpr UINT kPhoneTitleFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
inline constexpr int kPhoneTitleInset = 8;

// One window's surface and what is drawn on it.
class PhoneWindowSurface {
public:
    // One line of text in its own rectangle, filled with its paper first.
    struct Part {
        RECT rect{};
        std::u16string text;
        int height = 0;
        bool bold = false;
        COLORREF ink = 0, paper = 0;
        UINT format = kPhoneTextFormat;
        bool fit = false;      // a smaller font (down to two thirds) where the text is too wide
        bool keepEnd = false;  // still too wide: its end is shown, after "...", rather than its start
        bool operator==(const Part&) const;
    };

    // Draws the picture on a window of the size and tells the composer what changed. The surface
    // goes to the composer the first time; each time the window shows, it is drawn whole over
    // what it took from beneath.
    void Show(uint64_t hwnd, int width, int height, bool visible, const IncomingPicture& picture,
              ScreenComposer& screen);
    void Show(uint64_t hwnd, int width, int height, bool visible, const CallPicture& picture, ScreenComposer& screen);

private:
    void Draw(uint64_t hwnd, int width, int height, bool visible, const std::vector<Part>& parts,
              ScreenComposer& screen);

    std::shared_ptr<Surface> surface_;
    bool adopted_ = false;
    bool drawnShown_ = false;  // drawn whole since the window last showed
    std::vector<Part> parts_;
};

}  // namespace hostce
