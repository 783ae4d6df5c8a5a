// The phone's drawing API: device contexts, bitmaps and DIB sections, block copies, blends and
// gradients, pens, brushes and shapes, fonts and text. Records and constants keep their documented
// layout and values.
//
// Pixel rules, the same on every surface (memory bitmaps, windows, the screen):
// - Rectangles are half-open: right and bottom are exclusive, so (0, 0, 4, 2) covers 4 x 2 pixels.
// - Rectangle and RoundRect draw the pen inside the rectangle: a pen of width w covers the outer w
//   pixels on every side, the brush fills what lies inside them. With the null pen the brush fills
//   the whole rectangle; with the null brush only the outline is drawn.
// - A point belongs to a rounded corner when its centre (x + 0.5, y + 0.5) lies inside the corner's
//   ellipse.
// - LineTo and Polyline draw every point of the line but the last (Bresenham); a pen of width w
//   stamps a w x w square whose top-left is w / 2 above and left of each point.
// - Colours are 0x00BBGGRR. A 16-bit pixel is RGB565: writing drops the low bits of each channel,
//   reading gives them as zeros (white reads back as 0xF8FCF8). 24-bit pixels are blue, green, red;
//   32-bit ones blue, green, red and an alpha byte that fills, lines, text and copies from other
//   depths set to 0 (AlphaBlend keeps it).
// - Copies convert between depths by the same two rules, so 24 to 16 drops the low bits and 16 to
//   24 fills them with zeros.
// - Drawing never reaches outside the device context's clip rectangle and its surface; a copy leaves
//   a destination pixel unchanged when its source pixel lies outside the source.
// - Failures return FALSE, NULL, 0 or CLR_INVALID as each call documents and set a non-zero last
//   error.
#pragma once

#include <hostce/types.h>

// ---- Records ----------------------------------------------------------------------------------

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;  // bytes per row, a multiple of 4
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;  // null for a bitmap compatible with the screen
};
typedef BITMAP* LPBITMAP;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];  // with BI_BITFIELDS: the three colour masks as DWORDs
};

#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    LONG lbHatch;
};

#define LF_FACESIZE 32
struct LOGFONTW {
    LONG lfHeight;  // below 0: the characters' height in pixels; above 0: the cell's; 0: a default
    LONG lfWidth;
    LONG lfEscapement;  // tenths of a degree, counter-clockwise
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW LOGFONT;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW TEXTMETRIC;

typedef USHORT COLOR16;
struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;  // the channel's value << 8
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// ---- Constants --------------------------------------------------------------------------------

#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)

// Raster operations.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define PATCOPY 0x00F00021
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// Pens and brushes.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5
#define BS_SOLID 0
#define BS_NULL 1

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// GetDeviceCaps.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Fonts.
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

// DrawTextW.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000
#define DT_WORD_ELLIPSIS 0x00040000

// ExtTextOutW.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- Device contexts and objects ----------------------------------------------------------------

// A memory device context holding a 1 x 1 bitmap until a bitmap is selected. The reference DC may
// be null (the screen).
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);
// Returns the object of the same kind that the new one displaced, or null (HGDI_ERROR for a
// bitmap that cannot be selected: one already selected into another DC).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// Fails for a bitmap still selected into a DC. Stock objects are never deleted.
BOOL DeleteObject(HGDIOBJ object);
// Copies the object's record (BITMAP, LOGPEN, LOGBRUSH, LOGFONTW) and returns its size; with a
// null buffer, returns the size needed.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
#define GetObject GetObjectW
DWORD GetObjectType(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// The clip box in the DC's coordinates: the area drawing can reach, cut to the surface. Returns
// SIMPLEREGION, NULLREGION when nothing can be drawn, RGN_ERROR for a bad DC.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
int GetClipBox(HDC dc, RECT* box);
// Narrows the clip to its intersection with the rectangle (DC coordinates).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// BITSPIXEL is the screen's depth (16 by default, 24 where the device is set so), also for memory
// DCs; HORZRES and VERTRES the screen's size.
int GetDeviceCaps(HDC dc, int index);

// ---- Bitmaps ----------------------------------------------------------------------------------

// Bottom-up DIB sections: 16 bits with BI_BITFIELDS masks 0xF800, 0x07E0, 0x001F, or 24 and 32
// bits with BI_RGB. The bits are zeroed, and the pointer stays valid while the bitmap lives: GDI
// drawing and direct writes see each other at once. A width or height of 0 or less is refused.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A bitmap at the screen's depth (16 bits when that is none of 16, 24 and 32) whose pixels are
// reached only through GDI.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// ---- Copies, blends and gradients -------------------------------------------------------------

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
// Destination pixel (i, j) of the w x h area takes source pixel (srcX + ((2i + 1) * srcW) / (2w),
// srcY + ((2j + 1) * srcH) / (2h)): the source pixel under the destination pixel's centre. A
// negative size mirrors.
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
// StretchBlt that skips source pixels of the key colour, compared after converting the key to the
// source's depth (0xF800F8 and 0xFF00FF are the same key against a 16-bit source).
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT keyColour);
#define TransparentImage TransparentBlt
// Source over destination. Constant alpha a: d = (s * a + d * (255 - a)) / 255. Per-pixel alpha
// (AC_SRC_ALPHA, 32-bit sources only, colours premultiplied): with sa = pixel alpha * a / 255,
// d = s * a / 255 + d * (255 - sa) / 255. Each division rounds to nearest.
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                BLENDFUNCTION blend);
// Rectangle mode only: the first vertex's colour lies exactly on the first row (vertical) or column
// (horizontal), the second's on the last; between them each channel is v1 + (v2 - v1) * i / (n - 1)
// in the vertices' 16-bit values, truncated, of which the high byte is taken.
BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode);

// ---- Pens, brushes and shapes -----------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF colour);
// PS_SOLID and PS_DASH draw solid lines; PS_NULL draws nothing.
HPEN CreatePen(int style, int width, COLORREF colour);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
// Returns the colour as stored (converted to the surface's depth), or CLR_INVALID outside.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// ---- Fonts and text ---------------------------------------------------------------------------

// Faces are loaded from font files: "Tahoma" regular and bold (weight 600 and up), with DejaVu Sans
// standing in when the Tahoma files are absent; any other face falls back the same way. Height,
// weight, escapement and quality (NONANTIALIASED_QUALITY draws one-bit glyphs, every other quality
// smooth ones) shape the text; width, italic, underline and strike-out are kept in the record only.
HFONT CreateFontIndirectW(const LOGFONTW* font);
#define CreateFontIndirect CreateFontIndirectW
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// Text at (x, y), the top-left of its first character cell. ETO_OPAQUE fills the rectangle with the
// background colour first, ETO_CLIPPED clips to it; dx, when given, holds each character's advance.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
#define ExtTextOut ExtTextOutW
// Lines are one font cell (tmHeight) apart. DT_VCENTER and DT_BOTTOM place the text when it is a
// single line, with or without DT_SINGLELINE; text of several lines starts at the top. DT_CENTER
// starts a line at left + (width - line width) / 2, truncated toward zero. Without DT_NOPREFIX an
// '&' is dropped and "&&" shows one '&'. DT_END_ELLIPSIS and DT_WORD_ELLIPSIS cut a line that is
// too wide and end it with "..." (the end one at any character, the word one after a whole word).
// Returns the height of the text; 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
#define DrawText DrawTextW
// The width is the sum of the characters' advances, exactly what drawing them covers; the height is
// the font's cell height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
#define GetTextExtentPoint32 GetTextExtentPoint32W
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
#define GetTextMetrics GetTextMetricsW
