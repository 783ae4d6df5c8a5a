// The status strip shared by the in-call and the post-call screens.
#include "ringhost/statusstrip.h"

#include "framework/qordraw.h"

void DrawStatusStrip(CQorSurface& back, const RECT& strip, const StatusStripPictures& pictures, int signalLevel,
                     int batteryLevel, const WCHAR* operatorName, HFONT font) {
    int h = strip.bottom - strip.top, x0 = strip.left, y0 = strip.top;
    // A black strip over a one-pixel grey line.
    back.FillRect(RECT{strip.left, strip.top, strip.right, strip.bottom + 1}, 0x818181);
    back.FillRect(strip, 0x000000);
    QorDrawText(back.dc, operatorName, strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | kQorEndEllipsis, font, 0xFFFFFF,
                TRANSPARENT);
    const CQorSurface& icons = pictures.icons;
    if (icons.dc) {
        int iconW = icons.Width() / 2, iconH = icons.Height();
        // Each icon centred in an h x h square at its end.
        back.Blit(x0 + (h - iconW) / 2, y0 + (h - iconH) / 2, iconW, iconH, icons, 0, 0, 1, 255);
        back.Blit(strip.right - h + (h - iconW) / 2, y0 + (h - iconH) / 2, iconW, iconH, icons, iconW, 0, 1, 255);
    }
    auto level = [&](const CQorSurface& cells, int cell, int x) {
        if (!cells.dc) return;
        int cw = cells.Width() / 10, ch = cells.Height();
        back.Blit(x, y0 + (h - ch) / 2, cw, ch, cells, cell * cw, 0, 1, 255);
    };
    // The meters stand beside the icons' squares.
    level(pictures.signalLevels, signalLevel, x0 + h);
    level(pictures.batteryLevels, 9 - batteryLevel, strip.right - h - pictures.batteryLevels.Width() / 10);
}
