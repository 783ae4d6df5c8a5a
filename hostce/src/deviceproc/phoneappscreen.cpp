// The phone application's windows drawn by the device process.
#include "deviceproc/phoneappscreen.h"

#include <algorithm>

#include "core/rect.h"
#include "deviceproc/screencomposer.h"

namespace hostce {

namespace {

constexpr COLORREF kBand = kPhoneBand;
constexpr COLORREF kBandInk = kPhoneBandInk;
using look::kKeyBar;
using look::kKeyGap;
constexpr COLORREF kQuiet = look::kPhoneQuiet;
constexpr COLORREF kHint = look::kPhoneHint;
constexpr COLORREF kState = look::kPhoneState;
constexpr UINT kLeftFormat = kPhoneTitleFormat;

// Text and spacing grow with the screen: 1 for the 240-pixel side, 2 for the 480-pixel one.
int ScaleOf(int shortSide) { return std::max(1, shortSide / 240); }

using Part = PhoneWindowSurface::Part;

Part Fill(const RECT& rect, COLORREF paper) {
    Part p;
    p.rect = rect;
    p.paper = paper;
    return p;
}

Part Text(const RECT& rect, std::u16string text, int height, bool bold, COLORREF ink, COLORREF paper,
          UINT format = kPhoneTextFormat) {
    Part p;
    p.rect = rect;
    p.text = std::move(text);
    p.height = height;
    p.bold = bold;
    p.ink = ink;
    p.paper = paper;
    p.format = format;
    return p;
}

// The title strip along the top of a window, its text inset from the left.
RECT Band(int width, int s) { return RECT{0, 0, width, 22 * s}; }

std::vector<Part> IncomingParts(int width, int height, const IncomingPicture& picture) {
    int s = ScaleOf(std::min(width, height * 2));
    IncomingLayout at = LayoutIncoming(width, height, !picture.name.empty());
    std::vector<Part> parts;
    parts.push_back(Fill(RECT{0, at.header.bottom, width, at.answer.top}, kPhonePaper));
    parts.push_back(Fill(at.header, kBand));
    RECT title = at.header;
    title.left += kPhoneTitleInset * s;
    parts.push_back(Text(title, u"Incoming call", at.headerHeight, true, kBandInk, kBand, kLeftFormat));
    Part number = Text(at.number, picture.number, at.numberHeight, true, kPhoneInk, kPhonePaper);
    number.fit = true;
    parts.push_back(number);
    if (!picture.name.empty()) parts.push_back(Text(at.name, picture.name, at.nameHeight, false, kQuiet, kPhonePaper));
    parts.push_back(Fill(RECT{0, at.answer.top, width, height}, kKeyBar));
    parts.push_back(Text(at.answer, u"Answer", at.keyHeight, true, kBandInk, kKeyBar));
    parts.push_back(Text(at.ignore, u"Ignore", at.keyHeight, true, kBandInk, kKeyBar));
    parts.push_back(
        Fill(RECT{at.answer.right, at.answer.top + 5 * s, at.ignore.left, at.answer.bottom - 5 * s}, kKeyGap));
    return parts;
}

std::vector<Part> CallParts(int width, int height, const CallPicture& picture) {
    CallLayout at = LayoutCall(width, height);
    std::vector<Part> parts;
    parts.push_back(Fill(RECT{0, at.title.bottom, width, height}, kPhonePaper));
    parts.push_back(Fill(at.title, kBand));
    RECT title = at.title;
    title.left += kPhoneTitleInset * ScaleOf(std::min(width, height));
    parts.push_back(Text(title, u"Veduv", at.titleHeight, true, kBandInk, kBand, kLeftFormat));
    if (picture.state.empty() && picture.number.empty()) {
        parts.push_back(Text(at.number, u"Enter a number", at.nameHeight, false, kHint, kPhonePaper));
    } else {
        parts.push_back(Text(at.state, picture.state, at.stateHeight, true, kState, kPhonePaper));
        Part digits = Text(at.number, picture.number, at.numberHeight, true, kPhoneInk, kPhonePaper);
        digits.fit = true;
        // While digits are typed, the last one typed stays in sight.
        digits.keepEnd = picture.state.empty();
        parts.push_back(digits);
        parts.push_back(Text(at.name, picture.name, at.nameHeight, false, kQuiet, kPhonePaper));
        parts.push_back(Text(at.duration, picture.duration, at.durationHeight, false, kPhoneInk, kPhonePaper));
    }
    if (picture.state.empty())
        parts.push_back(Text(at.other, u"Talk to call, End to clear", at.otherHeight, false, kHint, kPhonePaper));
    else
        parts.push_back(Text(at.other, picture.other, at.otherHeight, false, kQuiet, kPhonePaper));
    return parts;
}

// Draws one part through the phone's GDI on a DC over the window's surface.
void DrawPart(HDC dc, const Part& part) {
    look::Painter paint(dc);
    paint.Fill(part.rect, part.paper);
    if (part.text.empty()) return;
    int height = part.height;
    paint.UseFont(height, part.bold);
    int room = part.rect.right - part.rect.left;
    for (SIZE size{}; part.fit && height * 3 > part.height * 2; --height) {
        if (GetTextExtentPoint32W(dc, part.text.c_str(), int(part.text.size()), &size) && size.cx <= room) break;
        paint.UseFont(height - 1, part.bold);
    }
    std::u16string text = part.keepEnd ? FitFromTheEnd(dc, part.text, room) : part.text;
    paint.Text(part.rect, text, part.ink, part.format);
}

bool SameRects(const std::vector<Part>& a, const std::vector<Part>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameRect(a[i].rect, b[i].rect)) return false;
    return true;
}

}  // namespace

IncomingLayout LayoutIncoming(int width, int height, bool withName) {
    int s = ScaleOf(std::min(width, height * 2));
    IncomingLayout at{};
    at.headerHeight = 13 * s;
    at.numberHeight = 24 * s;
    at.nameHeight = 15 * s;
    at.keyHeight = 13 * s;
    at.header = Band(width, s);
    int keysTop = height - 26 * s;
    at.answer = RECT{0, keysTop, width / 2, height};
    at.ignore = RECT{width / 2 + s, keysTop, width, height};
    // The number, and the name beneath it, stand in the middle of what lies between.
    int block = 32 * s + (withName ? 22 * s : 0);
    int top = int(at.header.bottom) + (keysTop - int(at.header.bottom) - block) / 2;
    at.number = RECT{6 * s, top, width - 6 * s, top + 32 * s};
    at.name = withName ? RECT{6 * s, top + 32 * s, width - 6 * s, top + 54 * s} : RECT{};
    return at;
}

CallLayout LayoutCall(int width, int height) {
    int s = ScaleOf(std::min(width, height));
    CallLayout at{};
    at.titleHeight = 13 * s;
    at.stateHeight = 14 * s;
    at.numberHeight = 26 * s;
    at.nameHeight = 16 * s;
    at.durationHeight = 16 * s;
    at.otherHeight = 13 * s;
    at.title = Band(width, s);
    // The lines of the call stand a little below the title strip, lower on an upright screen.
    int top = int(at.title.bottom) + (height > width ? 40 : 16) * s;
    auto line = [&](int lineHeight) {
        RECT r{4 * s, top, width - 4 * s, top + lineHeight * s};
        top = int(r.bottom);
        return r;
    };
    at.state = line(22);
    at.number = line(36);
    at.name = line(24);
    at.duration = line(24);
    at.other = RECT{4 * s, height - 34 * s, width - 4 * s, height - 12 * s};
    return at;
}

std::u16string FitFromTheEnd(HDC dc, const std::u16string& text, int room) {
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size) || size.cx <= room) return text;
    for (size_t drop = 1; drop < text.size(); ++drop) {
        std::u16string tail = u"..." + text.substr(drop);
        if (GetTextExtentPoint32W(dc, tail.c_str(), int(tail.size()), &size) && size.cx <= room) return tail;
    }
    return u"..." + text.substr(text.size() - 1);
}

bool PhoneWindowSurface::Part::operator==(const Part& other) const {
    return SameRect(rect, other.rect) && text == other.text && height == other.height && bold == other.bold &&
           ink == other.ink && paper == other.paper && format == other.format && fit == other.fit &&
           keepEnd == other.keepEnd;
}

void PhoneWindowSurface::Show(uint64_t hwnd, int width, int height, bool visible, const IncomingPicture& picture,
                              ScreenComposer& screen) {
    Draw(hwnd, width, height, visible, IncomingParts(width, height, picture), screen);
}

void PhoneWindowSurface::Show(uint64_t hwnd, int width, int height, bool visible, const CallPicture& picture,
                              ScreenComposer& screen) {
    Draw(hwnd, width, height, visible, CallParts(width, height, picture), screen);
}

void PhoneWindowSurface::Draw(uint64_t hwnd, int width, int height, bool visible, const std::vector<Part>& parts,
                              ScreenComposer& screen) {
    if (!surface_ || surface_->width != width || surface_->height != height) {
        surface_ = Surface::Allocate(width, height, 16, false);
        if (!surface_) return;
        adopted_ = false;
        parts_.clear();
    }
    if (!adopted_) adopted_ = screen.Adopt(hwnd, surface_);
    // A window that shows took what lay beneath it: it is drawn whole over that.
    bool whole = !SameRects(parts, parts_) || (visible && !drawnShown_);
    drawnShown_ = visible;
    std::vector<size_t> changed;
    for (size_t i = 0; i < parts.size(); ++i)
        if (whole || !(parts[i] == parts_[i])) changed.push_back(i);
    if (changed.empty()) return;
    HDC dc = CreateSurfaceDC(surface_, RECT{0, 0, width, height}, POINT{0, 0});
    if (!dc) return;
    RECT damage = parts[changed[0]].rect;
    for (size_t i : changed) {
        DrawPart(dc, parts[i]);
        damage = Union(damage, parts[i].rect);
    }
    DeleteDC(dc);
    parts_ = parts;
    if (whole) damage = RECT{0, 0, width, height};
    screen.Damaged(hwnd, damage);
}

}  // namespace hostce
