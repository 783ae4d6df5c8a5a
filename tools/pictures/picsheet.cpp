// picsheet: a contact sheet of a program's pictures, so that a person can judge the art at a
// glance: one row per picture and scheme, the low- and high-resolution picture at their own size
// on a checkerboard, small ones also magnified, each with its ids; then what the checker finds.
//
// Usage: picsheet MANIFEST PICTUREDIR OUT.png
#include <hostce/gdi.h>
#include <pixels.h>
#include <tempdevice.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "picturecheck.h"
#include "picturelist.h"
#include "pngio.h"

using namespace pictures;

namespace {

const char* const kSchemeNames[] = {"Green", "Blue", "Orange", "Pink", "Purple", "Red"};
constexpr int kMargin = 12, kGap = 16, kLabel = 22, kZoom = 4, kZoomUpTo = 64;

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
    void Text(const std::string& text, int x, int y, COLORREF colour) {
        std::u16string wide(text.begin(), text.end());
        RECT r{x, y, width, y + kLabel};
        SetTextColor(dc, colour);
        DrawTextW(dc, wide.c_str(), int(wide.size()), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    int width, height, stride;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
    void* bits = nullptr;
};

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
                Tile zoomed = tile;
                row.tiles.push_back(std::move(tile));
                if (id == ids.low && zoomed.picture.width <= kZoomUpTo && zoomed.picture.height <= kZoomUpTo) {
                    zoomed.zoom = kZoom;
                    row.tiles.push_back(std::move(zoomed));
                }
            }
            rows.push_back(std::move(row));
        }
    }
    int width = 360, height = kMargin;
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
