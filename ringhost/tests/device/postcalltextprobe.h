// Reads a line of the post-call screen back from the phone's screen (the header, the name or the
// number, which share one font): the text is drawn here as the screen draws it (that font, white
// over a black shadow, left-aligned), and the light pixels of the two are compared over the text's
// own width, so a duration at the header's right end does not count.
#pragma once

#include <hostce/gdi.h>
#include <hostce/win.h>

#include <functional>
#include <vector>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorsurface.h"

namespace ringhosttest {

inline bool LightPixel(COLORREF c) { return GetRValue(c) >= 0xC0 && GetGValue(c) >= 0xC0 && GetBValue(c) >= 0xC0; }

// The text drawn once; Mismatch compares a screen with it: the pixels light in one and not
// in the other, as a share of the light pixels of the drawn text (1 when it could not be drawn).
class PostCallTextProbe {
public:
    // fontHeight 0 is the post-call screen's header font; format its left-aligned line.
    PostCallTextProbe(const RECT& line, const WCHAR* text, int fontHeight = 0,
                      UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX)
        : line_(line) {
        int w = line.right - line.left, h = line.bottom - line.top;
        HDC screen = GetDC(nullptr);
        CQorSurface drawn;
        HRESULT made = drawn.CreateSize(screen, w, h, FALSE, TRUE, FALSE, -1);
        ReleaseDC(nullptr, screen);
        if (FAILED(made)) return;
        drawn.FillRect(RECT{0, 0, w, h}, 0x303030);
        if (!fontHeight) fontHeight = GetSystemMetrics(SM_CXICON) * 17 / 32;
        HFONT font = QorCreateFont(fontHeight, 700, TRUE, u"Tahoma", 0, 0, FALSE);
        QorDrawTextShadow(drawn.dc, text, RECT{0, 0, w, h}, format, font, 0xFFFFFF, 0, TRANSPARENT);
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&font));
        width_ = 0;
        height_ = h;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (LightPixel(drawn.GetPixel(x, y)) && x + 1 > width_) width_ = x + 1;
        width_ = width_ + 2 < w ? width_ + 2 : w;
        light_.resize(size_t(width_) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < width_; x++) {
                bool on = LightPixel(drawn.GetPixel(x, y));
                light_[size_t(y) * width_ + x] = on;
                ink_ += on;
            }
    }

    // pixel reads the screen at screen coordinates.
    double Mismatch(const std::function<COLORREF(int, int)>& pixel) const {
        if (ink_ == 0) return 1.0;
        int differing = 0;
        for (int y = 0; y < height_; y++)
            for (int x = 0; x < width_; x++)
                differing += light_[size_t(y) * width_ + x] != LightPixel(pixel(line_.left + x, line_.top + y));
        return double(differing) / ink_;
    }

private:
    RECT line_;
    int width_ = 0, height_ = 0, ink_ = 0;
    std::vector<bool> light_;
};

}  // namespace ringhosttest
