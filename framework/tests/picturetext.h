// Small pictures written as rows of characters, for pixel tests that show a whole picture at a
// glance: a letter or digit is a colour of its own, '.' is black and '*' the key colour; masks
// are rows of '#' (opaque), '.' (transparent) and 'h' (128).
#pragma once

#include "framework/qorsurface.h"

#include <string>
#include <vector>

using PictureRows = std::vector<std::string>;

// The colour of a character; every one survives RGB565 unchanged.
inline COLORREF InkColour(char c) {
    if (c == '.') return 0;
    if (c == '*') return kQorKeyColor;
    int i = c >= 'a' && c <= 'z' ? c - 'a' + 1 : c >= 'A' && c <= 'Z' ? c - 'A' + 27 : c - '0' + 53;
    return RGB((i & 7) * 32 + 8, ((i >> 3) & 7) * 32 + 8, 64);
}

inline char InkOf(COLORREF colour) {
    static const std::string inks = ".*abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (char c : inks)
        if (InkColour(c) == colour) return c;
    return '?';
}

// Makes the surface a DIB of the rows' size and depth bpp (-1: the display's) and paints them;
// with mask rows it also gets that mask.
inline HRESULT PaintRows(CQorSurface& s, const PictureRows& rows, int bpp = -1, const PictureRows& mask = {}) {
    int h = int(rows.size()), w = h ? int(rows[0].size()) : 0;
    HRESULT hr = s.CreateSize(nullptr, w, h, FALSE, TRUE, FALSE, bpp);
    if (FAILED(hr)) return hr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.SetPixel(x, y, InkColour(rows[y][x]));
    if (!mask.empty()) {
        s.EnsureAlpha(FALSE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s.SetAlpha(x, y, mask[y][x] == '#' ? 255 : mask[y][x] == 'h' ? 128 : 0);
    }
    return S_OK;
}

inline PictureRows ReadRows(const CQorSurface& s) {
    PictureRows rows(size_t(s.Height()), std::string(size_t(s.Width()), ' '));
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) rows[y][x] = InkOf(s.GetPixel(x, y));
    return rows;
}

inline PictureRows ReadMask(const CQorSurface& s) {
    PictureRows rows(size_t(s.Height()), std::string(size_t(s.Width()), ' '));
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            BYTE a = s.GetAlpha(x, y);
            rows[y][x] = a == 255 ? '#' : a == 0 ? '.' : a == 128 ? 'h' : '?';
        }
    return rows;
}
