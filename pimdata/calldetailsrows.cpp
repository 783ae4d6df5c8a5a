// The rows and header lines of the call details pages.
#include "pimdata/calldetailsrows.h"

#include <hostce/win.h>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"

namespace {

// White text over a black shadow, as COLORREF values.
constexpr COLORREF kText = 0xFFFFFF, kShadow = 0;

}  // namespace

// The inset is an eighth of the small icon width on each side, so a 32-pixel small icon gives 4
// pixels. Both texts share one rect, left and right aligned, so a long label and a long value can
// run into each other.
void DrawCallDetailsRow(HDC dc, const RECT& row, const WCHAR* label, const WCHAR* value, HFONT font) {
    RECT r = row;
    r.left += GetSystemMetrics(SM_CXSMICON) / 8;
    r.right -= GetSystemMetrics(SM_CXSMICON) / 8;
    QorDrawTextShadow(dc, label, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE, font, kText, kShadow, TRANSPARENT);
    QorDrawTextShadow(dc, value, r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, font, kText, kShadow, TRANSPARENT);
}

void DrawCallDetailsHeader(HDC dc, const RECT& area, const WCHAR* number, const WCHAR* start, HFONT font) {
    // Splits the area at its midpoint; for top 0 and bottom 41 the middle is 20.
    int middle = area.top + (area.bottom - area.top) / 2;
    if (!CQorStringHelper::IsEmpty(number))
        QorDrawTextShadow(dc, number, RECT{area.left, area.top, area.right, middle}, DT_VCENTER | DT_SINGLELINE, font,
                          kText, kShadow, TRANSPARENT);
    // The start is drawn even when there is no number, and the upper half then stays empty.
    QorDrawTextShadow(dc, start, RECT{area.left, middle, area.right, area.bottom}, DT_VCENTER | DT_SINGLELINE, font,
                      kText, kShadow, TRANSPARENT);
}
