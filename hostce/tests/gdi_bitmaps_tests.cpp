// Device contexts, DIB sections, compatible bitmaps, selection and object records.
#include <devicetest.h>
#include <pixels.h>

#include "gdi_fixture.h"

using gditest::DibDc;
using gditest::MakeDib;

class GdiBitmaps : public hostce::test::DeviceTest {};

TEST_F(GdiBitmaps, DibSectionsReportTheirRecordAndStride) {
    // Rows round up to a multiple of 4 bytes: 3 pixels at 16 bits are 6 bytes, so 8; 5 pixels at
    // 24 bits are 15, so 16; 3 pixels at 32 bits are exactly 12.
    struct Case {
        int bpp, width, stride;
    } cases[] = {{16, 3, 8}, {16, 4, 8}, {24, 3, 12}, {24, 5, 16}, {32, 3, 12}};
    for (const auto& c : cases) {
        void* bits = nullptr;
        HBITMAP bitmap = MakeDib(c.width, 7, c.bpp, &bits);
        ASSERT_NE(bitmap, nullptr) << c.bpp;
        BITMAP record{};
        // GetObjectW returns the number of bytes it filled, and bmBits must be the same pointer
        // MakeDib handed back.
        EXPECT_EQ(GetObjectW(bitmap, sizeof record, &record), int(sizeof record));
        EXPECT_EQ(record.bmType, 0);
        EXPECT_EQ(record.bmWidth, c.width);
        EXPECT_EQ(record.bmHeight, 7);
        EXPECT_EQ(record.bmWidthBytes, c.stride) << c.bpp << " bpp, width " << c.width;
        EXPECT_EQ(record.bmPlanes, 1);
        EXPECT_EQ(record.bmBitsPixel, c.bpp);
        EXPECT_EQ(record.bmBits, bits);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(GdiBitmaps, DibSectionsRefuseEmptySizesAndOtherFormats) {
    // Zero or negative sizes, 8 bits, and 100000 by 100000 at 4 bytes a pixel (40,000,000,000
    // bytes) are all refused.
    struct Case {
        int width, height, bpp;
    } cases[] = {{0, 5, 16}, {5, 0, 24}, {-3, 5, 32}, {5, -3, 16}, {5, 5, 8}, {100000, 100000, 32}};
    for (const auto& c : cases) {
        SetLastError(0);
        // bits starts non-null so the check below proves a failure writes null into it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(MakeDib(c.width, c.height, c.bpp, &bits), nullptr) << c.width << "x" << c.height << "x" << c.bpp;
        EXPECT_NE(GetLastError(), 0u);
        EXPECT_EQ(bits, nullptr);
    }
    // 16 bits only with the 565 masks.
    struct {
        // BI_BITFIELDS puts three DWORD masks right after the header. These are 5-5-5 masks, so
        // the section is refused.
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{{sizeof(BITMAPINFOHEADER), 4, 4, 1, 16, BI_BITFIELDS, 0, 0, 0, 3, 3}, {0x7C00, 0x03E0, 0x001F}};
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0),
              nullptr);
}

TEST_F(GdiBitmaps, DirectWritesAndDrawingSeeEachOtherBottomUp) {
    DibDc d(4, 3, 16);
    // Point (1, 0) is in the last memory row.
    uint16_t red = 0xF800;
    std::memcpy(d.At(1, 0), &red, 2);
    EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(248, 0, 0));
    // Pixel (2, 2) sits in memory row 0 at byte 2 * 2 = 4, and blue in 565 is the low five bits,
    // 0x001F.
    SetPixel(d.dc, 2, 2, RGB(0, 0, 255));
    EXPECT_EQ(*reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.bits) + 4), 0x001F);  // memory row 0 is y = 2
}

TEST_F(GdiBitmaps, CompatibleBitmapsHaveTheScreenDepthAndNoBits) {
    for (int bpp : {16, 24}) {
        // The compatible DC reports the screen depth just set. The compatible bitmap takes that
        // depth but exposes no bits pointer.
        hostce::test::SetScreenFormat(480, 640, bpp);
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), bpp);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 10, 4);
        BITMAP record{};
        GetObjectW(bitmap, sizeof record, &record);
        EXPECT_EQ(record.bmBitsPixel, bpp);
        EXPECT_EQ(record.bmBits, nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // At 16 bits RGB(10, 20, 30) keeps 10 & 0xF8 = 8, 20 & 0xFC = 20 and 30 & 0xF8 = 24, and
        // SetPixel returns that stored colour.
        EXPECT_EQ(SetPixel(dc, 9, 3, RGB(10, 20, 30)), bpp == 16 ? RGB(8, 20, 24) : RGB(10, 20, 30));
        EXPECT_EQ(GetPixel(dc, 9, 3), bpp == 16 ? RGB(8, 20, 24) : RGB(10, 20, 30));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 4), nullptr);
}

// Without SetScreenFormat, the fixture's screen is 480 by 640 at 16 bits.
TEST_F(GdiBitmaps, TheScreenIsSixteenBitsByDefault) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 640);
    DeleteDC(dc);
}

TEST_F(GdiBitmaps, SelectObjectReturnsWhatItDisplaced) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = MakeDib(2, 2, 24), b = MakeDib(2, 2, 24);
    // A new memory DC already holds a bitmap, so the first selection returns it non-null; it is
    // selected back before the DC goes.
    HGDIOBJ original = SelectObject(dc, a);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // A new DC's pen is the stock black pen.
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, oldPen), pen);
    EXPECT_EQ(SelectObject(dc, original), b);
    DeleteObject(pen);
    DeleteObject(a);
    DeleteObject(b);
    DeleteDC(dc);
}

TEST_F(GdiBitmaps, ABitmapLivesInOneDcAndIsNotDeletedWhileSelected) {
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = MakeDib(2, 2, 16);
    HGDIOBJ old = SelectObject(first, bitmap);
    // A bitmap already selected into one DC cannot be selected into another or deleted. Once the
    // first DC gives it back, the second can take it.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    SelectObject(first, old);
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    DeleteDC(second);  // deleting the DC lets the bitmap go
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));  // a stale handle
    DeleteDC(first);
}

TEST_F(GdiBitmaps, StockObjectsSurviveDeletion) {
    // Deleting a stock object reports success, but its handle stays valid and GetStockObject
    // returns the same one.
    for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, NULL_PEN, BLACK_PEN}) {
        HGDIOBJ object = GetStockObject(index);
        ASSERT_NE(object, nullptr) << index;
        EXPECT_TRUE(DeleteObject(object));
        EXPECT_EQ(GetStockObject(index), object);
        EXPECT_NE(GetObjectType(object), 0u);
    }
    LOGBRUSH brush{};
    GetObjectW(GetStockObject(NULL_BRUSH), sizeof brush, &brush);
    EXPECT_EQ(brush.lbStyle, UINT(BS_NULL));
    GetObjectW(GetStockObject(WHITE_BRUSH), sizeof brush, &brush);
    EXPECT_EQ(brush.lbColor, 0xFFFFFFu);
    LOGPEN pen{};
    GetObjectW(GetStockObject(NULL_PEN), sizeof pen, &pen);
    EXPECT_EQ(pen.lopnStyle, UINT(PS_NULL));
}

TEST_F(GdiBitmaps, BadHandlesFailWithALastError) {
    HDC dc = CreateCompatibleDC(nullptr);
    DeleteDC(dc);
    SetLastError(0);
    // A deleted DC's handle fails everywhere: a second DeleteDC gives ERROR_INVALID_HANDLE, and
    // GetPixel returns CLR_INVALID.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_NE(GetLastError(), 0u);
    HBRUSH brush = CreateSolidBrush(0);
    // A GDI object is not a DC, and a DC is not an object to select.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(brush), brush), nullptr);
    DeleteObject(brush);
}
