// picsheet: a contact sheet of a program's pictures, so that a person can judge the art at a
// glance: first a page as the framework puts it together from the program's backdrop, glyph strip,
// selection skin and menu frame (the sources named backdrop, glyphs, selection and menuframe), in
// every scheme at low resolution and in the first at high resolution; for the area-code program
// also its Search and Location pages laid out as its window lays them out, from its keys, panels and
// globe (the sources named key, keypressed, panel and the globe); then one row per picture and
// scheme, the low- and high-resolution picture at their own size on a checkerboard, small ones
// also magnified, each with its ids; last, what the checker finds.
//
// Usage: picsheet MANIFEST PICTUREDIR OUT.png
#include <hostce/gdi.h>
#include <pixels.h>
#include <tempdevice.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "framework/qortheme.h"
#include "globemodel.h"
#include "picturecheck.h"
#include "picturelist.h"
#include "pngio.h"

using namespace pictures;

namespace {

const char* const kSchemeNames[] = {"Green", "Blue", "Orange", "Pink", "Purple", "Red"};
constexpr int kMargin = 12, kGap = 16, kLabel = 22, kZoom = 4, kZoomUpTo = 64, kWrapAt = 1000;

struct Tile {
    std::string label;
    Rgba picture;
    int zoom = 1;
};

struct Row {
    std::string title;
    std::vector<Tile> tiles;
    int Width() const {
        int w = 0;
        for (const auto& t : tiles) w += t.picture.width * t.zoom + kGap;
        return w;
    }
    int Height() const {
        int h = 0;
        for (const auto& t : tiles) h = std::max(h, t.picture.height * t.zoom);
        return h + kLabel;
    }
};

// A memory DC over a 24-bit top-down view of a bottom-up DIB.
struct Sheet {
    Sheet(int w, int h) : width(w), height(h) {
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info{{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB}, {}};
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        stride = ((w * 24 + 31) / 32) * 4;
    }
    ~Sheet() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    uint8_t* At(int x, int y) { return static_cast<uint8_t*>(bits) + size_t(height - 1 - y) * stride + size_t(x) * 3; }
    void Put(int x, int y, unsigned r, unsigned g, unsigned b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = At(x, y);
        p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
    }
    // The picture over a checkerboard, each pixel composed by its alpha.
    void Draw(const Rgba& picture, int zoom, int left, int top) {
        for (int y = 0; y < picture.height * zoom; ++y)
            for (int x = 0; x < picture.width * zoom; ++x) {
                unsigned board = ((x / 6) + (y / 6)) % 2 ? 0x9A : 0x6E;
                const uint8_t* s = picture.At(x / zoom, y / zoom);
                unsigned a = s[3];
                auto mix = [&](unsigned c) { return (c * a + board * (255 - a) + 127) / 255; };
                Put(left + x, top + y, mix(s[0]), mix(s[1]), mix(s[2]));
            }
    }
    // The picture composed by its alpha over what the sheet holds.
    void Blend(const Rgba& picture, int left, int top) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                if (left + x < 0 || top + y < 0 || left + x >= width || top + y >= height) continue;
                const uint8_t* s = picture.At(x, y);
                uint8_t* d = At(left + x, top + y);
                unsigned a = s[3];
                auto mix = [a](unsigned c, unsigned under) { return (c * a + under * (255 - a) + 127) / 255; };
                Put(left + x, top + y, mix(s[0], d[2]), mix(s[1], d[1]), mix(s[2], d[0]));
            }
    }
    // A vertical gradient from the first colour at the top to the second at the bottom.
    void Gradient(int left, int top, int right, int bottom, COLORREF first, COLORREF second) {
        for (int y = top; y < bottom; ++y) {
            int n = std::max(1, bottom - top - 1), i = y - top;
            auto mix = [&](unsigned a, unsigned b) { return (a * unsigned(n - i) + b * unsigned(i)) / unsigned(n); };
            for (int x = left; x < right; ++x)
                Put(x, y, mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
                    mix(GetBValue(first), GetBValue(second)));
        }
    }
    void Text(const std::string& text, int x, int y, COLORREF colour, int right = -1, int bottom = -1,
              UINT format = DT_LEFT) {
        std::u16string wide(text.begin(), text.end());
        RECT r{x, y, right < 0 ? width : right, bottom < 0 ? y + kLabel : bottom};
        SetTextColor(dc, colour);
        DrawTextW(dc, wide.c_str(), int(wide.size()), &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    int width, height, stride;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
    void* bits = nullptr;
};

// A skin cut at its middle, stretched to width x height: the corners kept, the middle column and row
// repeated (a corner wider than half the target is cut, as the framework's composition overlaps it).
Rgba Stretch(const Rgba& skin, int width, int height) {
    int d = (skin.width - 1) / 2, f = (skin.height - 1) / 2;
    Rgba out(width, height);
    auto from = [](int v, int corner, int size, int target) {
        if (v < corner) return v;
        if (v >= target - corner) return size - (target - v);
        return corner;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = skin.At(from(x, d, skin.width, width), from(y, f, skin.height, height));
            std::copy(p, p + 4, out.At(x, y));
        }
    return out;
}

Rgba Cell(const Rgba& strip, int n) {
    int c = strip.height;
    Rgba out(c, c);
    for (int y = 0; y < c; ++y)
        for (int x = 0; x < c; ++x) {
            const uint8_t* p = strip.At(n * c + x, y);
            std::copy(p, p + 4, out.At(x, y));
        }
    return out;
}

// The framework's pictures of one scheme at one resolution.
struct Look {
    const Rgba *backdrop = nullptr, *strip = nullptr, *selection = nullptr, *frame = nullptr;
    bool Complete() const { return backdrop && strip && selection && frame; }
};

HFONT Font(int height, int weight) {
    LOGFONTW log{};
    log.lfHeight = -height;
    log.lfWeight = weight;
    log.lfQuality = CLEARTYPE_QUALITY;
    std::memcpy(log.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    return CreateFontIndirectW(&log);
}

// A page of a phone of icon width 32 x scale: the skin painter's gradients and bars with the
// backdrop over them, a touch list with a header, marks, a selected and a disabled row and its
// scrollbar, and a popup menu in its frame.
void DrawPage(Sheet& sheet, const Look& look, int left, int top, int scale, COLORREF accent, const std::string& title) {
    const int w = 240 * scale, h = 320 * scale, icon = 32 * scale, row = icon * 3 / 4, header = icon / 2;
    const int bar = icon * 3 / 4, c = look.strip->height;
    sheet.Gradient(left, top, left + w * 7 / 10, top + h, 0x666666, 0x000000);
    sheet.Gradient(left + w * 7 / 10, top, left + w, top + h, 0x6A6A6A, 0x0C0C0C);
    sheet.Blend(Stretch(*look.backdrop, w, h), left, top);
    sheet.Gradient(left, top, left + w, top + header / 3, 0xF8F5ED, 0xDCDAD4);
    sheet.Gradient(left, top + header / 3, left + w, top + header, 0xBCBAB6, 0x989896);
    int barTop = top + h - bar;
    sheet.Gradient(left, barTop, left + w, barTop + icon * 3 / 12, 0x989898, 0x787878);
    sheet.Gradient(left, barTop + icon * 3 / 12, left + w, top + h, 0x646464, 0x2B2B2B);
    for (int y = barTop + icon * 3 / 32; y < top + h - icon * 3 / 32; ++y) {
        sheet.Put(left + w / 2 - 1, y, 0x41, 0x41, 0x41);
        sheet.Put(left + w / 2, y, 0x96, 0x98, 0x97);
    }
    HFONT bold = Font(icon * 4 / 9, 700), small = Font(icon * 3 / 8, 700);
    HGDIOBJ old = SelectObject(sheet.dc, small);
    sheet.Text(title, left + icon / 4, top, 0x202020, left + w, top + header);
    sheet.Text("Menu", left, barTop, 0xFFFFFF, left + w / 2, top + h, DT_CENTER);
    sheet.Text("Back", left + w / 2, barTop, 0xFFFFFF, left + w, top + h, DT_CENTER);
    SelectObject(sheet.dc, bold);

    // The list, with its right-hand column of arrows and scrollbar.
    struct Item {
        const char* text;
        int kind;  // 1 text, 3 header
        int flags;
    } items[] = {{"A", 3, 0}, {"Anna Berg", 1, 0},   {"Arvid Lund", 1, 1}, {"Astrid Holm", 1, 0},
                 {"B", 3, 0}, {"Bo Ek", 1, 2},       {"Britt Sand", 1, 4}, {"Birger Wall", 1, 0},
                 {"C", 3, 0}, {"Cecilia Falk", 1, 0}};
    const int listTop = top + header, listRight = left + w - c, selected = 3;
    Rgba headerSkin = Cell(*look.strip, 7);
    int y = listTop;
    for (int n = 0; n < int(std::size(items)); ++n, y += row) {
        const Item& it = items[n];
        if (it.kind == 3) {
            sheet.Blend(Stretch(headerSkin, listRight - left, row), left, y);
            sheet.Text(it.text, left + icon / 4, y, 0x000000, listRight, y + row);
            continue;
        }
        if (n == selected) sheet.Blend(Stretch(*look.selection, listRight - left - icon / 8, row), left, y);
        if (it.flags & 3) sheet.Blend(Cell(*look.strip, it.flags & 1 ? 1 : 0), left, y - (c - row) / 2);
        COLORREF colour = it.flags & 4 ? 0x7D7D7D : it.flags & 2 ? accent : 0xFFFFFF;
        sheet.Text(it.text, left + c, y, colour, listRight, y + row);
    }
    sheet.Blend(Cell(*look.strip, 5), listRight, listTop);
    for (int t = listTop + c; t < barTop - c; t += c) sheet.Blend(Cell(*look.strip, 6), listRight, t);
    sheet.Blend(Cell(*look.strip, 7), listRight, listTop + c + (barTop - listTop - 3 * c) / 5);
    sheet.Blend(Cell(*look.strip, 2), listRight, barTop - c);

    // A popup menu of three rows inside a border of a quarter icon.
    const char* menu[] = {"Call", "Send SMS", "Add to favorites"};
    int b = icon / 4, menuLeft = left + w / 4, menuW = w * 3 / 4 - b, menuH = 3 * row + 2 * b;
    int menuTop = barTop - menuH - b;
    sheet.Blend(Stretch(*look.frame, menuW, menuH), menuLeft, menuTop);
    for (int n = 0; n < 3; ++n) {
        int ry = menuTop + b + n * row;
        if (n == 1) sheet.Blend(Stretch(*look.selection, menuW - 2 * b, row), menuLeft + b, ry);
        sheet.Text(menu[n], menuLeft + b + icon / 8, ry, 0xFFFFFF, menuLeft + menuW - b, ry + row);
    }
    SelectObject(sheet.dc, old);
    DeleteObject(bold);
    DeleteObject(small);
}

// The area-code program's own pictures at one resolution, with the framework's of one scheme.
struct LookupLook {
    const Rgba *key = nullptr, *pressed = nullptr, *panel = nullptr, *globe = nullptr;
    bool Complete() const { return key && pressed && panel && globe; }
};

// A window of the area-code program at 240 x 320 times scale, on its Search page (search true) or
// its Location page, laid out by the window's own rules: small icon s, icon i, margin m, globe G.
void DrawLookupPage(Sheet& sheet, const Look& look, const LookupLook& own, int left, int top, int scale, bool search) {
    const int w = 240 * scale, h = 320 * scale, s = 16 * scale, i = 32 * scale, m = 2 * (s / 4), G = 100 * scale;
    const int l = 0, t = 0, r = w, b = h;
    RECT title{l + m, t + m, r - m, t + m + s * 3 / 2};
    RECT globe{title.right - G, title.top, title.right, title.top + G};
    RECT panel{l + m, title.bottom + m, r - m, title.bottom + m + i * 8 / 3};
    RECT result{panel.left, panel.top, panel.right, b - i * 3 / 4 - m};
    RECT entry{panel.left + 2 * m, panel.top + (s / 4) * 3, globe.left - 2 * m, panel.top + (s / 4) * 3 + s * 17 / 10};
    int wide = (s / 4 - panel.left + globe.left) / 2;
    RECT clear{panel.left + s / 4, entry.bottom + m, panel.left + s / 4 + wide, panel.bottom - s / 4};
    RECT locate{clear.right + s / 4, clear.top, clear.right + s / 4 + wide, clear.bottom};
    RECT searchBy{panel.left, panel.bottom + s / 4, panel.right, panel.bottom + s / 4 + s * 3 / 2};
    const int K = i * 5 / 4, P = (r - l) / 5;
    int t1 = searchBy.bottom + (b - i - s / 4 - 2 * K - searchBy.bottom) / 2;
    auto at = [&](RECT rc) { return RECT{left + rc.left, top + rc.top, left + rc.right, top + rc.bottom}; };
    auto skin = [&](const Rgba& picture, RECT rc) {
        rc = at(rc);
        sheet.Blend(Stretch(picture, rc.right - rc.left, rc.bottom - rc.top), rc.left, rc.top);
    };
    auto text = [&](const char* words, RECT rc, COLORREF colour, UINT format, int dx = 0, int dy = 0) {
        rc = at(rc);
        if (dx || dy) sheet.Text(words, rc.left + dx, rc.top + dy, 0x000000, rc.right + dx, rc.bottom + dy, format);
        sheet.Text(words, rc.left, rc.top, colour, rc.right, rc.bottom, format);
    };
    // The skin painter's gradients and backdrop, and its soft-key bar.
    sheet.Gradient(left, top, left + w * 7 / 10, top + h, 0x666666, 0x000000);
    sheet.Gradient(left + w * 7 / 10, top, left + w, top + h, 0x6A6A6A, 0x0C0C0C);
    sheet.Blend(Stretch(*look.backdrop, w, h), left, top);
    const int bar = i * 3 / 4, barTop = top + h - bar;
    sheet.Gradient(left, barTop, left + w, barTop + i * 3 / 12, 0x989898, 0x787878);
    sheet.Gradient(left, barTop + i * 3 / 12, left + w, top + h, 0x646464, 0x2B2B2B);
    HFONT titleFont = Font(i * 4 / 9, 700), small = Font(i * 4 / 9 - 1, 700), caption = Font(i / 2, 700);
    HFONT keyFont = Font(i * 3 / 4, 400), entryFont = Font(i * 2 / 3, 700);
    HGDIOBJ old = SelectObject(sheet.dc, caption);
    // The title box: cell 7 of the glyph strip.
    skin(Cell(*look.strip, 7), title);
    RECT titleText{title.left + m, title.top, title.right, title.bottom};
    SelectObject(sheet.dc, titleFont);
    text(search ? "Search" : "Location", titleText, 0xFFFFFF, DT_LEFT, 1 * scale, 2 * scale);
    if (search) {
        skin(*own.panel, panel);
        RECT box = at(searchBy);
        sheet.Gradient(box.left, box.top, box.right, box.bottom, 0x6C696B, 0x6C696B);
        sheet.Gradient(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 0x343434, 0x343434);
        // The entry box: the framed panel's two grey outlines round a grey gradient.
        RECT e = at(entry);
        sheet.Gradient(e.left, e.top, e.right, e.bottom, 0x979797, 0x979797);
        sheet.Gradient(e.left + 1, e.top + 1, e.right - 1, e.bottom - 1, 0x333333, 0x333333);
        sheet.Gradient(e.left + 2, e.top + 2, e.right - 2, e.bottom - 2, 0x979797, 0xD2D2D2);
        skin(*own.key, clear);
        skin(*own.pressed, locate);
        for (int k = 0; k < 10; ++k) {
            int col = k % 5, y = k < 5 ? t1 : t1 + K + s / 4;
            RECT key{l + col * P, y, l + (col + 1) * P, y + K};
            skin(k == 4 ? *own.pressed : *own.key, key);
            SelectObject(sheet.dc, keyFont);
            std::string digit(1, char('0' + k));
            text(digit.c_str(), key, 0xFFFFFF, DT_CENTER, 2 * scale, 2 * scale);
        }
        SelectObject(sheet.dc, caption);
        text("Clear", clear, 0xFFFFFF, DT_CENTER);
        text("Locate", locate, 0xFFFFFF, DT_CENTER);
        SelectObject(sheet.dc, entryFont);
        text("425", entry, 0x000000, DT_CENTER);
        SelectObject(sheet.dc, titleFont);
        RECT label{searchBy.left + m, searchBy.top, searchBy.right, searchBy.bottom};
        text("Search By:", label, 0xFFFFFF, DT_LEFT, 1 * scale, 2 * scale);
        Rgba arrow = Cell(*look.strip, 2);
        RECT sb = at(searchBy);
        sheet.Blend(arrow, sb.right - arrow.width, sb.bottom - arrow.height);
        RECT value{searchBy.left, searchBy.top, searchBy.right - m - arrow.width, searchBy.bottom};
        text("Country Codes", value, 0x222222, DT_RIGHT);
    } else {
        skin(*own.panel, result);
        const char* rows[] = {"Area Code: 415",
                              "United States",
                              "California",
                              "Local Time: 6:25 am",
                              "Language: English",
                              "Capital: Sacramento",
                              "Currency: US dollar (USD)",
                              "Population: 39,538,223 (2020)",
                              "Exit Code: 011  Trunk Code: 1"};
        int y = panel.top + m;
        for (int n = 0; n < 9; ++n) {
            if (n == 4) y += s;
            SelectObject(sheet.dc, n < 2 ? titleFont : small);
            text(rows[n], RECT{panel.left + m, y, panel.right - m, y + s}, 0xFFFFFF, DT_LEFT);
            y += s;
        }
    }
    // The globe: the place's frame, doubled on a high-resolution screen, and on the Location page
    // the marker where the code table puts it.
    GlobeMarker marker = GlobeModel::Marker(37.77, -122.42);
    int frame = search ? 5 : marker.frame, cell = own.globe->height;
    Rgba picture(G, G);
    for (int y = 0; y < G; ++y)
        for (int x = 0; x < G; ++x) {
            const uint8_t* q = own.globe->At(frame * cell + x * cell / G, y * cell / G);
            std::copy(q, q + 4, picture.At(x, y));
        }
    RECT g = at(globe);
    sheet.Blend(picture, g.left, g.top);
    if (!search) {
        int cx = g.left + marker.x * G / 100, cy = g.top + marker.y * G / 100, half = scale == 1 ? 3 : 5;
        HBRUSH yellow = CreateSolidBrush(0x00FFFF);
        HPEN pen = CreatePen(PS_SOLID, 1, 0x000000);
        HGDIOBJ oldBrush = SelectObject(sheet.dc, yellow), oldPen = SelectObject(sheet.dc, pen);
        RoundRect(sheet.dc, cx - half, cy - half, cx + half, cy + half, scale == 1 ? 7 : 11, scale == 1 ? 7 : 11);
        SelectObject(sheet.dc, oldBrush);
        SelectObject(sheet.dc, oldPen);
        DeleteObject(yellow);
        DeleteObject(pen);
    }
    SelectObject(sheet.dc, caption);
    RECT menuKey{l, b - i * 3 / 4, r - (r - l) / 2, b}, rightKey{l + (r - l) / 2, b - i * 3 / 4, r, b};
    text(search ? "Menu" : "", menuKey, 0xFFFFFF, DT_CENTER, 2 * scale, 2 * scale);
    text(search ? "List" : "Back", rightKey, 0xFFFFFF, DT_CENTER, 2 * scale, 2 * scale);
    SelectObject(sheet.dc, old);
    for (HFONT f : {titleFont, small, caption, keyFont, entryFont}) DeleteObject(f);
}

std::string IdsLabel(const IdPair& ids) {
    return ids.high ? std::to_string(ids.low) + " / " + std::to_string(ids.high) : std::to_string(ids.low) + " (both)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: picsheet MANIFEST PICTUREDIR OUT.png\n";
        return 2;
    }
    std::string manifest = argv[1], dir = argv[2];
    std::vector<PictureEntry> entries;
    std::string error = ReadPictureList(manifest, &entries);
    if (!error.empty()) {
        std::cerr << "picsheet: " << error << "\n";
        return 1;
    }
    std::vector<Row> rows;
    // The framework's pictures by role: low resolution per scheme, and high resolution of scheme 0.
    std::map<unsigned, Rgba> loaded;
    Look low[6], high;
    LookupLook lookupLow, lookupHigh;
    int schemes = 1;
    for (const auto& e : entries) {
        std::string role = std::filesystem::path(e.source).stem().string();
        for (size_t s = 0; s < 6; ++s) {
            const IdPair& ids = e.schemes[std::min(s, e.schemes.size() - 1)];
            for (unsigned id : {ids.low, ids.high ? ids.high : ids.low}) {
                if (!loaded.count(id) &&
                    !ReadPng(dir + "/" + std::to_string(id) + ".png", &loaded[id], nullptr).empty())
                    loaded.erase(id);
            }
            if (!loaded.count(ids.low)) continue;
            const Rgba* lo = &loaded[ids.low];
            const Rgba* hi = loaded.count(ids.high) ? &loaded[ids.high] : lo;
            auto assign = [&](Look& look, const Rgba* picture) {
                if (role == "backdrop") look.backdrop = picture;
                if (role == "glyphs") look.strip = picture;
                if (role == "selection") look.selection = picture;
                if (role == "menuframe") look.frame = picture;
            };
            assign(low[s], lo);
            if (s == 0) assign(high, hi);
            if (s == 0) {
                auto own = [&](LookupLook& look, const Rgba* picture) {
                    if (role == "key") look.key = picture;
                    if (role == "keypressed") look.pressed = picture;
                    if (role == "panel") look.panel = picture;
                    if (e.Has("globe")) look.globe = picture;
                };
                own(lookupLow, lo);
                own(lookupHigh, hi);
            }
        }
        if (role == "glyphs") schemes = int(e.schemes.size());
    }
    for (const auto& e : entries) {
        for (size_t s = 0; s < e.schemes.size(); ++s) {
            const IdPair& ids = e.schemes[s];
            Row row;
            row.title =
                e.source + "  " + IdsLabel(ids) + (e.schemes.size() > 1 ? "  " + std::string(kSchemeNames[s]) : "");
            for (unsigned id : {ids.low, ids.high}) {
                if (!id) continue;
                Tile tile;
                error = ReadPng(dir + "/" + std::to_string(id) + ".png", &tile.picture, nullptr);
                if (!error.empty()) {
                    std::cerr << "picsheet: " << error << "\n";
                    return 1;
                }
                // A long strip (the turning globe) is shown in lines of whole cells, the sheet kept
                // narrow enough to look at.
                if (e.Has("strip") && tile.picture.width > kWrapAt) {
                    int cells = std::max(1, kWrapAt / tile.picture.height) * tile.picture.height;
                    for (int left = 0; left < tile.picture.width; left += cells) {
                        Row line;
                        line.title = left ? "" : row.title;
                        Tile part;
                        part.picture = Rgba(std::min(cells, tile.picture.width - left), tile.picture.height);
                        for (int y = 0; y < part.picture.height; ++y)
                            for (int x = 0; x < part.picture.width; ++x) {
                                const uint8_t* q = tile.picture.At(left + x, y);
                                std::copy(q, q + 4, part.picture.At(x, y));
                            }
                        line.tiles.push_back(std::move(part));
                        rows.push_back(std::move(line));
                    }
                    row.tiles.clear();
                    break;
                }
                Tile zoomed = tile;
                row.tiles.push_back(std::move(tile));
                if (id == ids.low && zoomed.picture.width <= kZoomUpTo && zoomed.picture.height <= kZoomUpTo) {
                    zoomed.zoom = kZoom;
                    row.tiles.push_back(std::move(zoomed));
                }
            }
            if (!row.tiles.empty()) rows.push_back(std::move(row));
        }
    }
    bool pages = high.Complete();
    // The page's title: the program whose folder holds the manifest.
    const std::map<std::string, std::string> programs = {
        {"contacts", "veskcontacts"}, {"ringhost", "Ringhost"}, {"ruleboard", "Ruleboard"}, {"codeatlas", "Codeatlas"}};
    std::string folder = std::filesystem::absolute(manifest).parent_path().filename().string();
    std::string title = programs.count(folder) ? programs.at(folder) : folder;
    int width = 360, height = kMargin;
    if (pages) {
        width = std::max(width, 2 * kMargin + schemes * (240 + kGap));
        width = std::max(width, 2 * kMargin + 480);
        height += kLabel + 320 + kGap + kLabel + 640 + 2 * kGap;
    }
    bool lookup = pages && lookupLow.Complete() && lookupHigh.Complete();
    if (lookup) {
        width = std::max(width, 2 * kMargin + 6 * (240 + kGap));
        height += kLabel + 320 + kGap + kLabel + 640 + 2 * kGap;
    }
    for (const auto& r : rows) {
        width = std::max(width, 2 * kMargin + r.Width());
        height += r.Height() + kGap;
    }
    hostce::test::TempDevice device;
    Sheet sheet(width, std::max(height, 2 * kMargin));
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) sheet.Put(x, y, 0x20, 0x20, 0x20);
    SetBkMode(sheet.dc, TRANSPARENT);
    LOGFONTW log{};
    log.lfHeight = -13;
    log.lfQuality = CLEARTYPE_QUALITY;
    std::memcpy(log.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    HFONT font = CreateFontIndirectW(&log);
    HGDIOBJ oldFont = SelectObject(sheet.dc, font);
    int y = kMargin;
    if (pages) {
        for (int t = 0; t < schemes; ++t) {
            int x = kMargin + t * (240 + kGap);
            sheet.Text(std::string("Page, ") + kSchemeNames[t], x, y, 0xFFFFFF);
            if (low[t].Complete()) DrawPage(sheet, low[t], x, y + kLabel, 1, QorSchemeColor(t), title);
            SelectObject(sheet.dc, font);
        }
        y += kLabel + 320 + kGap;
        sheet.Text("Page at high resolution, Green", kMargin, y, 0xFFFFFF);
        DrawPage(sheet, high, kMargin, y + kLabel, 2, QorSchemeColor(0), title);
        SelectObject(sheet.dc, font);
        y += kLabel + 640 + 2 * kGap;
    }
    if (lookup) {
        // Search and Location in three schemes, then both at high resolution in the first.
        const int shown[] = {0, 0, 1, 1, 4, 4};
        for (int n = 0; n < 6; ++n) {
            int x = kMargin + n * (240 + kGap), t = shown[n] < schemes ? shown[n] : 0;
            sheet.Text(std::string(n % 2 ? "Location, " : "Search, ") + kSchemeNames[t], x, y, 0xFFFFFF);
            if (low[t].Complete()) DrawLookupPage(sheet, low[t], lookupLow, x, y + kLabel, 1, n % 2 == 0);
            SelectObject(sheet.dc, font);
        }
        y += kLabel + 320 + kGap;
        for (int n = 0; n < 2; ++n) {
            int x = kMargin + n * (480 + kGap);
            sheet.Text(n ? "Location at high resolution, Green" : "Search at high resolution, Green", x, y, 0xFFFFFF);
            DrawLookupPage(sheet, high, lookupHigh, x, y + kLabel, 2, n == 0);
            SelectObject(sheet.dc, font);
        }
        y += kLabel + 640 + 2 * kGap;
    }
    for (const auto& r : rows) {
        sheet.Text(r.title, kMargin, y, 0xFFFFFF);
        int x = kMargin;
        for (const auto& t : r.tiles) {
            sheet.Draw(t.picture, t.zoom, x, y + kLabel);
            x += t.picture.width * t.zoom + kGap;
        }
        y += r.Height() + kGap;
    }
    SelectObject(sheet.dc, oldFont);
    DeleteObject(font);
    if (!hostce::test::SavePng(sheet.dc, argv[3])) {
        std::cerr << "picsheet: cannot write " << argv[3] << "\n";
        return 1;
    }
    std::cout << "picsheet: wrote " << argv[3] << " (" << rows.size() << " pictures)\n";
    for (const auto& problem : CheckPictures(manifest, dir, {})) std::cout << "  " << problem << "\n";
    return 0;
}
