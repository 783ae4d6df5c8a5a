// picsheet: a contact sheet of a program's pictures, so that a person can judge the art at a
// glance: first a page as the framework puts it together from the program's backdrop, glyph strip,
// selection skin and menu frame (the sources named backdrop, glyphs, selection and menuframe), in
// every scheme at low resolution and in the first at high resolution; for the area-code program
// also its Search and Location pages as its own window lays them out and paints them, on a
// portrait screen at both resolutions and on a landscape one; then one row per picture and
// scheme, the low- and high-resolution picture at their own size on a checkerboard, small ones
// also magnified, each with its ids; last, what the checker finds.
//
// Usage: picsheet MANIFEST PICTUREDIR OUT.png
#include <hostce/gdi.h>
#include <inputinjector.h>
#include <pixels.h>
#include <tempdevice.h>
#include <virtualclock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codeatlas/codelookupwnd.h"
#include "framework/qordraw.h"
#include "framework/qorskinpainter.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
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
    void Put(int x, int y, COLORREF colour) { Put(x, y, GetRValue(colour), GetGValue(colour), GetBValue(colour)); }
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
    // A vertical gradient from the top colour to the bottom one.
    void Gradient(int left, int top, int right, int bottom, QorGradientColors colours) {
        const COLORREF first = colours.top, last = colours.bottom;
        for (int y = top; y < bottom; ++y) {
            int n = std::max(1, bottom - top - 1), i = y - top;
            auto mix = [&](unsigned a, unsigned b) { return (a * unsigned(n - i) + b * unsigned(i)) / unsigned(n); };
            for (int x = left; x < right; ++x)
                Put(x, y, mix(GetRValue(first), GetRValue(last)), mix(GetGValue(first), GetGValue(last)),
                    mix(GetBValue(first), GetBValue(last)));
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
    sheet.Gradient(left, top, left + w * 7 / 10, top + h, kQorBackgroundLeft);
    sheet.Gradient(left + w * 7 / 10, top, left + w, top + h, kQorBackgroundRight);
    sheet.Blend(Stretch(*look.backdrop, w, h), left, top);
    sheet.Gradient(left, top, left + w, top + header / 3, kQorHeaderUpper);
    sheet.Gradient(left, top + header / 3, left + w, top + header, kQorHeaderLower);
    int barTop = top + h - bar;
    sheet.Gradient(left, barTop, left + w, barTop + icon * 3 / 12, kQorSoftKeyUpper);
    sheet.Gradient(left, barTop + icon * 3 / 12, left + w, top + h, kQorSoftKeyLower);
    for (int y = barTop + icon * 3 / 32; y < top + h - icon * 3 / 32; ++y) {
        sheet.Put(left + w / 2 - 1, y, kQorSoftKeyDividerDark);
        sheet.Put(left + w / 2, y, kQorSoftKeyDividerLight);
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

// The area-code program's window at width x height in a scheme, laid out and painted by the
// window itself on this process's desktop, as the phone shows it: the Search page with 415 typed
// and the pen held on Locate, or the Location page the globe turns to once the pen is lifted.
// False when the window cannot be made.
bool DrawLookupWindow(Sheet& sheet, int left, int top, int width, int height, int scheme, bool search) {
    using namespace hostce::test;
    VirtualClock clock;  // the globe's turn and the local time, the same on every sheet
    // A landscape screen of 320 x 240 keeps the icons of its portrait twin.
    UseScreen(width, height, 32 * std::min(width, height) / 240, 16 * std::min(width, height) / 240);
    QorForgetDisplayBpp();
    QorSetThemeIndex(scheme);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    CQorSkinPainter painter(kQorCodeatlasSkin);
    CQorSurface back, screen;
    CCodeLookupWnd lookup;
    painter.Attach(GetDesktopWindow(), instance);
    CQorPage::SetTemplateId(kQorCodeatlasPageTemplate);
    lookup.SetSkin(&back, &painter, FALSE, TRUE);
    lookup.LoadImages(GetDesktopWindow(), instance);
    if (screen.CreateSize(nullptr, width, height, FALSE, TRUE, FALSE, -1) != S_OK ||
        lookup.Create(u"Codeatlas", nullptr, instance, u"ClassCodeatlas", 0, 0, width, height, 0,
                      WS_POPUP | WS_VISIBLE) != 1) {
        std::cerr << "picsheet: the lookup window cannot be made at " << width << " x " << height << "\n";
        return false;
    }
    PumpMessages();
    InputInjector pen;
    auto centre = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    for (int k : {4, 1, 5}) {
        POINT p = centre(lookup.m_keyBoxes[k]);
        pen.Tap(p.x, p.y);
        PumpMessages();
    }
    POINT locate = centre(lookup.m_locateBox);
    pen.PenDown(locate.x, locate.y);
    PumpMessages();
    if (!search) {
        pen.PenUp(locate.x, locate.y);
        PumpMessages();
        for (int n = 0; n <= kGlobeFrames && lookup.m_page == kSearchPage; ++n) {
            clock.Advance(kGlobeTimerMs);
            PumpMessages();
        }
    }
    RECT client{0, 0, width, height};
    lookup.OnDraw(screen.dc, &client);
    BitBlt(sheet.dc, left, top, width, height, screen.dc, 0, 0, SRCCOPY);
    if (search) {
        pen.PenUp(locate.x, locate.y);
        PumpMessages();
    }
    lookup.CQorWnd::Destroy();
    return true;
}

std::string IdsLabel(const IdPair& ids) {
    return ids.high ? std::to_string(ids.low) + " / " + std::to_string(ids.high) : std::to_string(ids.low) + " (both)";
}

// The framework's pictures of a manifest by role: low resolution per scheme, and high resolution
// of scheme 0, each pointing into the pictures read by id.
struct Looks {
    std::map<unsigned, Rgba> loaded;
    Look low[6], high;
    int schemes = 1;  // the schemes the glyph strip comes in
};

void LoadLooks(const std::vector<PictureEntry>& entries, const std::string& dir, Looks& looks) {
    for (const auto& e : entries) {
        std::string role = std::filesystem::path(e.source).stem().string();
        for (size_t s = 0; s < 6; ++s) {
            const IdPair& ids = e.schemes[std::min(s, e.schemes.size() - 1)];
            for (unsigned id : {ids.low, ids.high ? ids.high : ids.low}) {
                if (!looks.loaded.count(id) &&
                    !ReadPng(dir + "/" + std::to_string(id) + ".png", &looks.loaded[id], nullptr).empty())
                    looks.loaded.erase(id);
            }
            if (!looks.loaded.count(ids.low)) continue;
            const Rgba* lo = &looks.loaded[ids.low];
            const Rgba* hi = looks.loaded.count(ids.high) ? &looks.loaded[ids.high] : lo;
            auto assign = [&](Look& look, const Rgba* picture) {
                if (role == "backdrop") look.backdrop = picture;
                if (role == "glyphs") look.strip = picture;
                if (role == "selection") look.selection = picture;
                if (role == "menuframe") look.frame = picture;
            };
            assign(looks.low[s], lo);
            if (s == 0) assign(looks.high, hi);
        }
        if (role == "glyphs") looks.schemes = int(e.schemes.size());
    }
}

// A long strip (the turning globe) in lines of whole cells, the sheet kept narrow enough to look at.
void AddStripLines(const Tile& tile, const std::string& title, std::vector<Row>& rows) {
    int cells = std::max(1, kWrapAt / tile.picture.height) * tile.picture.height;
    for (int left = 0; left < tile.picture.width; left += cells) {
        Row line;
        line.title = left ? "" : title;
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
}

// One row per picture and scheme: the low- and high-resolution picture, small ones also magnified.
// False, said on the error stream, when a picture cannot be read.
bool ReadRows(const std::vector<PictureEntry>& entries, const std::string& dir, std::vector<Row>& rows) {
    for (const auto& e : entries) {
        for (size_t s = 0; s < e.schemes.size(); ++s) {
            const IdPair& ids = e.schemes[s];
            Row row;
            row.title =
                e.source + "  " + IdsLabel(ids) + (e.schemes.size() > 1 ? "  " + std::string(kSchemeNames[s]) : "");
            for (unsigned id : {ids.low, ids.high}) {
                if (!id) continue;
                Tile tile;
                std::string error = ReadPng(dir + "/" + std::to_string(id) + ".png", &tile.picture, nullptr);
                if (!error.empty()) {
                    std::cerr << "picsheet: " << error << "\n";
                    return false;
                }
                if (e.Has("strip") && tile.picture.width > kWrapAt) {
                    AddStripLines(tile, row.title, rows);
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
    return true;
}

// The page's title: the program whose folder holds the manifest.
std::string ProgramTitle(const std::string& folder) {
    const std::map<std::string, std::string> programs = {
        {"contacts", "veskcontacts"}, {"ringhost", "Ringhost"}, {"ruleboard", "Ruleboard"}, {"codeatlas", "Codeatlas"}};
    return programs.count(folder) ? programs.at(folder) : folder;
}

// The sheet's size: the pages, the area-code program's windows and the rows, with their labels,
// margins and gaps.
SIZE SheetSize(bool pages, bool lookup, int schemes, const std::vector<Row>& rows) {
    int width = 360, height = kMargin;
    if (pages) {
        width = std::max(width, 2 * kMargin + schemes * (240 + kGap));
        width = std::max(width, 2 * kMargin + 480);
        height += kLabel + 320 + kGap + kLabel + 640 + 2 * kGap;
    }
    if (lookup) {
        width = std::max(width, 2 * kMargin + 6 * (240 + kGap));
        height += kLabel + 320 + kGap + kLabel + 640 + kGap + kLabel + 240 + 2 * kGap;
    }
    for (const auto& r : rows) {
        width = std::max(width, 2 * kMargin + r.Width());
        height += r.Height() + kGap;
    }
    return SIZE{width, std::max(height, 2 * kMargin)};
}

// The page in every scheme at low resolution, then in the first at high resolution, from y down;
// the labels in the sheet's font. The y below them.
int DrawPages(Sheet& sheet, HFONT font, const Looks& looks, const std::string& title, int y) {
    for (int t = 0; t < looks.schemes; ++t) {
        int x = kMargin + t * (240 + kGap);
        sheet.Text(std::string("Page, ") + kSchemeNames[t], x, y, 0xFFFFFF);
        if (looks.low[t].Complete()) DrawPage(sheet, looks.low[t], x, y + kLabel, 1, QorSchemeColor(t), title);
        SelectObject(sheet.dc, font);
    }
    y += kLabel + 320 + kGap;
    sheet.Text("Page at high resolution, Green", kMargin, y, 0xFFFFFF);
    DrawPage(sheet, looks.high, kMargin, y + kLabel, 2, QorSchemeColor(0), title);
    SelectObject(sheet.dc, font);
    return y + kLabel + 640 + 2 * kGap;
}

// The area-code program's Search and Location in three schemes, then both at high resolution and
// in landscape in the first, from y down; y moves below them. False when a window could not be made.
bool DrawLookupWindows(Sheet& sheet, int schemes, int& y) {
    bool drawn = true;
    const int shown[] = {0, 0, 1, 1, 4, 4};
    for (int n = 0; n < 6; ++n) {
        int x = kMargin + n * (240 + kGap), t = shown[n] < schemes ? shown[n] : 0;
        sheet.Text(std::string(n % 2 ? "Location, " : "Search, ") + kSchemeNames[t], x, y, 0xFFFFFF);
        drawn = DrawLookupWindow(sheet, x, y + kLabel, 240, 320, t, n % 2 == 0) && drawn;
    }
    y += kLabel + 320 + kGap;
    for (int n = 0; n < 2; ++n) {
        int x = kMargin + n * (480 + kGap);
        sheet.Text(n ? "Location at high resolution, Green" : "Search at high resolution, Green", x, y, 0xFFFFFF);
        drawn = DrawLookupWindow(sheet, x, y + kLabel, 480, 640, 0, n == 0) && drawn;
    }
    y += kLabel + 640 + kGap;
    for (int n = 0; n < 2; ++n) {
        int x = kMargin + n * (320 + kGap);
        sheet.Text(n ? "Location in landscape, Green" : "Search in landscape, Green", x, y, 0xFFFFFF);
        drawn = DrawLookupWindow(sheet, x, y + kLabel, 320, 240, 0, n == 0) && drawn;
    }
    y += kLabel + 240 + 2 * kGap;
    // The string helper the window made goes as it goes at the program's end.
    CQorStringHelper::DestroyInstance();
    return drawn;
}

void DrawRows(Sheet& sheet, const std::vector<Row>& rows, int y) {
    for (const auto& r : rows) {
        sheet.Text(r.title, kMargin, y, 0xFFFFFF);
        int x = kMargin;
        for (const auto& t : r.tiles) {
            sheet.Draw(t.picture, t.zoom, x, y + kLabel);
            x += t.picture.width * t.zoom + kGap;
        }
        y += r.Height() + kGap;
    }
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
    Looks looks;
    LoadLooks(entries, dir, looks);
    std::vector<Row> rows;
    if (!ReadRows(entries, dir, rows)) return 1;
    bool pages = looks.high.Complete();
    std::string folder = std::filesystem::absolute(manifest).parent_path().filename().string();
    // The area-code program's own window, its pictures embedded in this tool.
    bool lookup = folder == "codeatlas";

    hostce::test::TempDevice device;
    SIZE size = SheetSize(pages, lookup, looks.schemes, rows);
    Sheet sheet(size.cx, size.cy);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) sheet.Put(x, y, 0x20, 0x20, 0x20);
    SetBkMode(sheet.dc, TRANSPARENT);
    HFONT font = Font(13, FW_DONTCARE);
    HGDIOBJ oldFont = SelectObject(sheet.dc, font);
    int y = kMargin;
    if (pages) y = DrawPages(sheet, font, looks, ProgramTitle(folder), y);
    bool drawn = !lookup || DrawLookupWindows(sheet, looks.schemes, y);
    DrawRows(sheet, rows, y);
    SelectObject(sheet.dc, oldFont);
    DeleteObject(font);

    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::absolute(argv[3]).parent_path(), ignored);
    if (!hostce::test::SavePng(sheet.dc, argv[3])) {
        std::cerr << "picsheet: cannot write " << argv[3] << "\n";
        return 1;
    }
    std::cout << "picsheet: wrote " << argv[3] << " (" << rows.size() << " pictures)\n";
    for (const auto& problem : CheckPictures(manifest, dir, {})) std::cout << "  " << problem << "\n";
    return drawn ? 0 : 1;
}
