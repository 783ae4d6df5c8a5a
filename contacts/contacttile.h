// CContactTile: one favourite on the favourites grid: the contact read by its OID, its picture
// fitted to the cell, its cell on the grid and the routine that draws it. The favourites pane owns
// its tiles, one list per tab.
#pragma once

#include <hostce/gdi.h>

#include <cstdint>

#include "framework/qorsurface.h"
#include "pimdata/contactrecord.h"

class CQorStringHelper;

// The grey of a tile without a picture.
inline constexpr COLORREF kTileGrey = 0x7A7A7A;

class CContactTile {
public:
    CContactTile();
    ~CContactTile();
    CContactTile(const CContactTile&) = delete;
    CContactTile& operator=(const CContactTile&) = delete;

    // Reads the contact's strings (no picture) and keeps the pane's cell size (width, height; not
    // owned). 1 when the contact was read; 0 without a contacts session or the contact, the record
    // then holding only the OID.
    int Load(LONG oid, int column, int row, const int32_t* cellSize);
    // The contact's picture covering (cell width - 2) x (cell height - 2) over black, or none.
    // 1, or 0 without a contacts session. A picture read at that size already is kept.
    int LoadPicture();
    // -1, -1 takes the tile off the grid.
    void SetPosition(int column, int row);
    // Column and row 0, the record freed.
    void Reset();
    // Draws the tile into the rectangle (moved to topLeft when given, to 0, 0 with atOrigin): the
    // picture's centre, or the grey fill and the placeholder's centre; then the two names, unless
    // there is a picture and withText is 0. Returns 1.
    int Paint(HDC dc, const RECT& rect, const CQorSurface* placeholder, HFONT font, BOOL atOrigin,
              const POINT* topLeft, BOOL withText);

    LONG Oid() const { return m_record.contactOid; }

    const int32_t* m_cellSize = nullptr;
    int32_t m_column = 0;
    int32_t m_row = 0;
    ContactRecord m_record;
    CQorStringHelper* m_strings;
    // The size the record's picture was read at (also when the contact has none); 0, 0 when it
    // has not been read since the record was.
    int32_t m_pictureBox[2] = {0, 0};
};
