// A memory DC with a DIB section of a given depth, for the GDI tests.
#pragma once

#include <hostce/gdi.h>
#include <hostce/kernel.h>
#include <cstring>

namespace gditest {

inline HBITMAP MakeDib(int width, int height, int bpp, void** bits = nullptr) {
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bpp);
    info.header.biCompression = bpp == 16 ? BI_BITFIELDS : BI_RGB;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

// A memory DC holding a DIB section until it goes.
struct DibDc {
    DibDc(int w, int h, int depth) : width(w), height(h), bpp(depth) {
        bitmap = MakeDib(w, h, depth, &bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~DibDc() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    DibDc(const DibDc&) = delete;
    DibDc& operator=(const DibDc&) = delete;

    // The pixel bytes of point (x, y): rows run bottom-up, 4-byte aligned.
    uint8_t* At(int x, int y) const {
        int stride = ((width * bpp + 31) / 32) * 4;
        return static_cast<uint8_t*>(bits) + (height - 1 - y) * stride + x * (bpp / 8);
    }
    void Fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    int width, height, bpp;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

}  // namespace gditest
