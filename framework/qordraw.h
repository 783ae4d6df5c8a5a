// The drawing helpers every window uses on a device context: fills, lines, frames, text, fonts and
// pens, and the display's depth.
#pragma once

#include <hostce/gdi.h>
#include <hostce/types.h>

// Colours with a meaning of their own.
inline constexpr COLORREF kQorKeyColor = 0xF800F8;     // transparent or keep; what a point outside reads as
inline constexpr COLORREF kQorHollowColor = 0xF804F8;  // QorDrawFrame's fill: only the outline
inline constexpr COLORREF kQorNoneColor = 0xFF04FF;    // QorRoundRect's pen or fill: none
// The white of text, rules and fills on every program's pages.
inline constexpr COLORREF kWhite = 0xFFFFFF;

// The framework's own end-ellipsis flag of QorDrawText; the system's text drawing never sees it.
inline constexpr UINT kQorEndEllipsis = 0x8000;

// 1 when the rectangles overlap (touching edges do not count), else 0.
int QorRectsIntersect(const RECT& a, const RECT& b);
HRESULT QorFillRectColor(HDC dc, const RECT& rect, COLORREF colour);
HBRUSH QorCreateBrush(COLORREF colour);
HRESULT QorDrawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
HRESULT QorDrawFrame(HDC dc, const RECT& rect, COLORREF fill, COLORREF pen);
int QorRoundRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF pen, int ellipseWidth, int ellipseHeight);
// Draws the text in the rectangle with the flags; kQorEndEllipsis shortens it to the width with
// "...". A colour of kQorKeyColor keeps the DC's text colour. The DC's font, colour and mode are
// put back afterwards on every path.
HRESULT QorDrawText(HDC dc, const WCHAR* text, const RECT& rect, UINT format, HFONT font, COLORREF colour, int bkMode);
HRESULT QorDrawTextShadow(HDC dc, const WCHAR* text, const RECT& rect, UINT format, HFONT font, COLORREF colour,
                          COLORREF shadow, int bkMode);
HFONT QorCreateFont(int height, int weight, BOOL clearType, const WCHAR* face, int angle, int width, BOOL italic);
HPEN QorCreatePen(COLORREF colour, int style, int width);
int QorDeleteGdiObject(HGDIOBJ* object);
// The thread's last error as an HRESULT after a failed system call: 0x80070000 | (code & 0xFFFF),
// and E_FAIL when the call left the last error at 0, so a failure never reads as success.
HRESULT QorLastErrorResult();
// The display's bits per pixel, asked once per process; 16 when the query fails.
int QorDisplayBpp();
// Forgets the cached depth, so the next QorDisplayBpp asks again (after a display mode change).
void QorForgetDisplayBpp();
