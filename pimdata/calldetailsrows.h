// How the call details pages of both programs paint: a row's label and value, and the two header
// lines over the rows, in white with a shadow in the page's title font.
#pragma once

#include <hostce/gdi.h>
#include <hostce/types.h>

// The label at the row's left and the value at its right, kept an eighth of a small icon from
// either side.
void DrawCallDetailsRow(HDC dc, const RECT& row, const WCHAR* label, const WCHAR* value, HFONT font);

// The number on the upper half (none for a call without one) and the start on the lower half.
void DrawCallDetailsHeader(HDC dc, const RECT& area, const WCHAR* number, const WCHAR* start, HFONT font);
