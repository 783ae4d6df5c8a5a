// The imaging factory: decoding PNG and JPEG from buffers, streams and files, what it refuses,
// thumbnails, and drawing that composites over a device context.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/gdi.h>
#include <hostce/imaging.h>
#include <hostce/kernel.h>
#include <testpictures.h>
#include <cstring>

#include "com/memorystream.h"

using namespace hostce::test;

namespace {

// Each test gets a new factory in SetUp; dc and bitmap are made only by tests that draw, and
// TearDown frees whichever of the three exist.
class ImagingTest : public DeviceTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so the tests use factory without checking
        // it for null.
        ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                   reinterpret_cast<void**>(&factory)),
                  S_OK);
    }
    void TearDown() override {
        // The DC goes first because the bitmap is still selected into it, and GDI does not delete
        // a bitmap that is selected into a DC.
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        if (factory) factory->Release();
    }

    // The image of the bytes, or null with the result in hr.
    IImage* Decode(const std::string& bytes) {
        IImage* image = nullptr;
        // hr is kept so that a test can print the factory's result when no image comes back, as
        // the cut-JPEG test does.
        hr = factory->CreateImageFromBuffer(bytes.data(), UINT(bytes.size()), BufferDisposalFlagNone, &image);
        return image;
    }

    // A 32-bit memory DC of width x height filled with one colour.
    void MakeTarget(int width, int height, COLORREF fill) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height makes a bottom-up DIB, but GetPixel and SetPixel work in DC
        // coordinates with y = 0 at the top, so the tests never see the flip.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // ASSERT_TRUE in a helper returns only from the helper, so a test calling MakeTarget goes
        // on to its Draw and that check fails too.
        ASSERT_TRUE(bitmap && dc);
        SelectObject(dc, bitmap);
        // Painting every pixel gives a known background, so a pixel the drawing leaves alone can
        // be told from one it wrote, such as green under the missing rows of a cut JPEG.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) SetPixel(dc, x, y, fill);
    }

    IImagingFactory* factory = nullptr;
    // Only Decode writes hr; the other factory calls in the tests return their results directly.
    HRESULT hr = S_OK;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

// Each channel is compared separately: RGB(128, 0, 127) against RGB(127, 0, 128) differs by 1 in
// red and in blue, so it passes with tolerance 1 and fails with 0.
bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST_F(ImagingTest, InfoTellsSizeAndWhetherThePictureHasTransparency) {
    struct Case {
        const char* name;
        std::string bytes;
        UINT width, height;
        bool alpha;
        GUID format;
    } cases[] = {
        {"opaque png", SolidPng(30, 20, RGB(1, 2, 3)), 30, 20, false, ImageFormatPNG},
        {"png with alpha",
         PngBytes(
             7, 9, [](int, int) { return 0x80FF0000u; }, true),
         7, 9, true, ImageFormatPNG},
        {"jpeg", JpegBytes(16, 8, [](int, int) { return RGB(0, 0, 255); }), 16, 8, false, ImageFormatJPEG},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        IImage* image = Decode(c.bytes);
        ASSERT_NE(image, nullptr);
        ImageInfo info{};
        ASSERT_EQ(image->GetImageInfo(&info), S_OK);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        // Alpha has to show in two places that must agree: the pixel format's alpha bit and the
        // image flags.
        EXPECT_EQ((info.PixelFormat & PixelFormatAlpha) != 0, c.alpha);
        EXPECT_EQ((info.Flags & ImageFlagsHasAlpha) != 0, c.alpha);
        EXPECT_TRUE(info.RawDataFormat == c.format);
        image->Release();
    }
}

// Bytes that cannot be decoded give E_FAIL, but a well-formed picture whose side exceeds
// HOSTCE_IMAGING_MAX_SIDE gives E_INVALIDARG, so callers can tell a broken file from one that is
// too large.
TEST_F(ImagingTest, DataThatDoesNotDecodeIsRefusedWithoutAnImage) {
    std::string png = SolidPng(40, 40, RGB(9, 9, 9));
    std::string jpeg = JpegBytes(40, 40, [](int, int) { return RGB(9, 9, 9); });
    struct Case {
        const char* name;
        std::string bytes;
        HRESULT expected;
    } cases[] = {
        {"text", "just some text, not a picture", E_FAIL},
        {"png cut after its header", png.substr(0, 40), E_FAIL},
        {"jpeg cut before its picture data", jpeg.substr(0, jpeg.find("\xFF\xDA")), E_FAIL},
        {"png signature alone", png.substr(0, 8), E_FAIL},
        {"png wider than the cap", SolidPng(HOSTCE_IMAGING_MAX_SIDE + 1, 1, RGB(0, 0, 0)), E_INVALIDARG},
        {"jpeg taller than the cap", JpegBytes(1, HOSTCE_IMAGING_MAX_SIDE + 1, [](int, int) { return 0; }),
         E_INVALIDARG},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts non-null, so each case proves that a refusal writes null rather than
        // leaving the caller's pointer as it was.
        IImage* image = reinterpret_cast<IImage*>(1);
        HRESULT result =
            factory->CreateImageFromBuffer(c.bytes.data(), UINT(c.bytes.size()), BufferDisposalFlagNone, &image);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(image, nullptr);
    }
    IImage* image = nullptr;
    // A null buffer of length zero is an argument error, not a decode failure.
    EXPECT_EQ(factory->CreateImageFromBuffer(nullptr, 0, BufferDisposalFlagNone, &image), E_INVALIDARG);
}

TEST_F(ImagingTest, AJpegCutInHalfShowsTheRowsItHoldsAndGreyBelow) {
    // Red above, blue below; the cut falls in the middle of the picture data, as a file copied
    // half-way would end.
    std::string jpeg = JpegBytes(64, 128, [](int, int y) { return y < 64 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
    // This is the same two-byte sequence at which the truncated-JPEG case above cuts; only the
    // bytes after it are halved.
    size_t data = jpeg.find("\xFF\xDA");
    ASSERT_NE(data, std::string::npos);
    // Half of the bytes from that offset on are kept: with the sequence at offset 600 in a
    // 2600-byte file, the prefix ends at 600 + 1000 = 1600.
    IImage* image = Decode(jpeg.substr(0, data + (jpeg.size() - data) / 2));
    ASSERT_NE(image, nullptr) << std::hex << hr;
    ImageInfo info{};
    ASSERT_EQ(image->GetImageInfo(&info), S_OK);
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(info.Height, 128u);
    // The green fill means that any grey found below must have been written by the decoder, not
    // left from the target.
    MakeTarget(64, 128, RGB(0, 255, 0));
    RECT box{0, 0, 64, 128};
    ASSERT_EQ(image->Draw(dc, &box, nullptr), S_OK);
    // Rows 0, 15 and 31 lie in the top quarter, well inside the red half that the kept data still
    // covers.
    for (int y : {0, 15, 31}) {
        for (int x : {0, 40, 63}) EXPECT_TRUE(Near(GetPixel(dc, x, y), RGB(255, 0, 0), 8)) << x << "," << y;
    }
    // Only the last row is checked for grey, because where the decoded rows stop depends on where
    // the cut falls.
    for (int x : {0, 40, 63}) EXPECT_TRUE(Near(GetPixel(dc, x, 127), RGB(128, 128, 128), 8)) << x << ",127";
    image->Release();
}

TEST_F(ImagingTest, StreamsAndFilesDecodeLikeBuffers) {
    std::string png = SolidPng(12, 5, RGB(200, 100, 50));
    IStream* stream = hostce::NewMemoryStream(png, {});
    IImage* fromStream = nullptr;
    ASSERT_EQ(factory->CreateImageFromStream(stream, &fromStream), S_OK);
    // The stream is released before the image is read, so the decoded image must not rely on the
    // caller's reference to the stream.
    stream->Release();
    ASSERT_TRUE(WritePhoneFile(u"\\picture.png", png));
    IImage* fromFile = nullptr;
    ASSERT_EQ(factory->CreateImageFromFile(u"\\picture.png", &fromFile), S_OK);
    for (IImage* image : {fromStream, fromFile}) {
        ImageInfo info{};
        // The result is not checked here; the width and height checks catch an image that failed
        // to fill info.
        image->GetImageInfo(&info);
        EXPECT_EQ(info.Width, 12u);
        EXPECT_EQ(info.Height, 5u);
        image->Release();
    }
    IImage* missing = nullptr;
    // A missing file gives the Win32 file-not-found code wrapped as an HRESULT, not E_FAIL.
    EXPECT_EQ(factory->CreateImageFromFile(u"\\missing.png", &missing), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(ImagingTest, BufferGivenAwayIsFreedWithLocalFree) {
    std::string png = SolidPng(3, 3, RGB(1, 1, 1));
    // Ownership of this buffer passes to the factory, so the test never frees it itself.
    void* buffer = LocalAlloc(LMEM_FIXED, png.size());
    std::memcpy(buffer, png.data(), png.size());
    IImage* image = nullptr;
    // The strict allocator of the test build aborts on a free through the wrong family.
    ASSERT_EQ(factory->CreateImageFromBuffer(buffer, UINT(png.size()), BufferDisposalFlagGlobalFree, &image), S_OK);
    // The given buffer is freed in this Release, so the test passes only if that free does not
    // abort.
    image->Release();
}

TEST_F(ImagingTest, ThumbnailHasExactlyTheSizeAskedAndAveragesColours) {
    // Left half red, right half blue: a 2 x 1 thumbnail keeps both, a 1 x 1 one mixes them.
    IImage* image = Decode(PngBytes(
        64, 32, [](int x, int) { return x < 32 ? 0xFFFF0000u : 0xFF0000FFu; }, false));
    ASSERT_NE(image, nullptr);
    IImage* two = nullptr;
    // Each 32-column half of the 64-pixel width maps to one thumbnail pixel, so the two colours
    // stay pure.
    ASSERT_EQ(image->GetThumbnail(2, 1, &two), S_OK);
    ImageInfo info{};
    two->GetImageInfo(&info);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.Height, 1u);
    MakeTarget(2, 1, RGB(0, 0, 0));
    RECT box{0, 0, 2, 1};
    ASSERT_EQ(two->Draw(dc, &box, nullptr), S_OK);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    IImage* one = nullptr;
    ASSERT_EQ(image->GetThumbnail(1, 1, &one), S_OK);
    RECT dot{0, 0, 1, 1};
    // The 1 x 1 thumbnail is drawn over the same DC, replacing pixel (0, 0) that the 2 x 1 drawing
    // had set.
    ASSERT_EQ(one->Draw(dc, &dot, nullptr), S_OK);
    // Averaging pure red with pure blue gives about 255 / 2 in red and in blue: RGB(128, 0, 128),
    // within 1.
    EXPECT_TRUE(Near(GetPixel(dc, 0, 0), RGB(128, 0, 128), 1));
    IImage* none = reinterpret_cast<IImage*>(1);
    // A zero side is refused, and the output is set to null even though it started non-null.
    EXPECT_EQ(image->GetThumbnail(0, 5, &none), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
    // A side above the decoding cap is refused the same way.
    EXPECT_EQ(image->GetThumbnail(HOSTCE_IMAGING_MAX_SIDE + 1, 5, &none), E_INVALIDARG);
    for (IImage* done : {one, two, image}) done->Release();
}

TEST_F(ImagingTest, DrawCompositesOverWhatTheDeviceContextHolds) {
    // Columns: opaque green, half-transparent red, fully transparent.
    IImage* image = Decode(PngBytes(
        3, 1, [](int x, int) { return x == 0   ? 0xFF00FF00u
                                      : x == 1 ? 0x80FF0000u
                                               : 0x00FFFFFFu; }, true));
    ASSERT_NE(image, nullptr);
    // The target is 5 x 2 and blue; the box covers x = 1..3 in row 1, leaving a border of
    // untouched pixels to check.
    MakeTarget(5, 2, RGB(0, 0, 255));
    RECT box{1, 1, 4, 2};
    ASSERT_EQ(image->Draw(dc, &box, nullptr), S_OK);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    // Alpha 0x80 is 128 of 255, so red is 255 × 128 / 255 = 128 and the blue left over is 255 ×
    // 127 / 255 = 127, within 1.
    EXPECT_TRUE(Near(GetPixel(dc, 2, 1), RGB(128, 0, 127), 1));
    // A column with alpha zero leaves the blue background exactly as it was.
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 0, 255));
    // Nothing outside the destination rectangle changes.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    // A destination reaching past the surface is cut, not written out of bounds.
    RECT beyond{3, -4, 40, 40};
    EXPECT_EQ(image->Draw(dc, &beyond, nullptr), S_OK);
    // Without a DC, Draw returns E_INVALIDARG.
    EXPECT_EQ(image->Draw(nullptr, &box, nullptr), E_INVALIDARG);
    image->Release();
}

}  // namespace
