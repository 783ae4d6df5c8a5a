// Pictures from resources and colour themes: the alpha worked out from two renders, loading "GIF"
// resources at each display depth, the remap of picture ids and the schemes' colours.
#include "framework/qorpicture.h"
#include "framework/qortheme.h"

#include <devicetest.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <pixels.h>
#include <testpictures.h>
#include <string>

#include "framework/qorregistry.h"

using namespace hostce::test;

namespace {

// Each test starts and ends with the remembered display depth dropped and scheme 0 chosen, so a
// depth or scheme set by one test never reaches the next; SetUp also makes sure the three pictures
// are registered.
class QorPicture : public DeviceTest {
protected:
    void SetUp() override {
        // Drops the depth remembered from an earlier load, as the depth test also does after each
        // change of screen format, so the next load reads the screen again.
        QorForgetDisplayBpp();
        QorSetThemeIndex(0);
        RegisterPictures();
    }
    void TearDown() override {
        QorForgetDisplayBpp();
        QorSetThemeIndex(0);
    }

    // Picture 900: 3 x 2 with alpha (opaque red, transparent, half-transparent blue at alpha 128);
    // 901: 2 x 2 opaque green without alpha; 902: bytes that are no picture.
    static void RegisterPictures() {
        // The resource table keeps pointers into these strings' bytes, so they are static and stay
        // alive for as long as the registration.
        static const std::string withAlpha = PngBytes(
            3, 2,
            [](int x, int y) -> uint32_t {
                // The whole second row is opaque, which is why the pixel at (1, 1) is expected to
                // have alpha 255.
                if (y == 1) return 0xFF102030;
                // ARGB words: 0xFF at the top is opaque, 0x00000000 is fully transparent, and
                // 0x800000FF is blue at alpha 0x80, that is 128.
                return x == 0 ? 0xFFFF0000 : x == 1 ? 0x00000000 : 0x800000FF;
            },
            true);
        static const std::string opaque = SolidPng(2, 2, RGB(0, 200, 0));
        static const std::string junk = "not a picture";
        // All three entries are of type "GIF" and differ only in id and bytes, so each test picks
        // its case by id alone.
        static const HostceEmbeddedResource table[] = {
            {u"GIF", 0, nullptr, 900, reinterpret_cast<const unsigned char*>(withAlpha.data()),
             DWORD(withAlpha.size())},
            {u"GIF", 0, nullptr, 901, reinterpret_cast<const unsigned char*>(opaque.data()), DWORD(opaque.size())},
            {u"GIF", 0, nullptr, 902, reinterpret_cast<const unsigned char*>(junk.data()), DWORD(junk.size())},
        };
        // The guard lets every SetUp call this while the table is handed over to the registry only
        // on the first call.
        static bool registered = false;
        if (!registered) HostceRegisterResources(table, 3);
        registered = true;
    }

    // The desktop window and this module's handle are passed as the non-null window and instance
    // that QorLoadGif requires.
    HWND Window() { return GetDesktopWindow(); }
    HINSTANCE Instance() { return GetModuleHandleW(nullptr); }
};

}  // namespace

TEST_F(QorPicture, AlphaFromTwoRendersUnpremultipliesAndClamps) {
    // The expected values fit this rule: alpha is 255 minus the green difference between the white
    // and black renders, clamped to 0..255, and each channel is divided by its own channel's
    // alpha. In the last row, red differs by 100, so its alpha is 155 and its colour 100 x 255 /
    // 155 = 164. Green differs by 201, giving alpha 54 and colour 50 x 255 / 54 = 236. Blue
    // differs by 255, giving alpha 0 and colour 0.
    struct Case {
        COLORREF onBlack, onWhite, colour;
        int alpha;
    } cases[] = {
        {RGB(10, 20, 30), RGB(10, 20, 30), RGB(10, 20, 30), 255},        // opaque
        {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), 0},             // transparent
        {RGB(128, 0, 0), RGB(255, 127, 127), RGB(255, 0, 0), 128},       // half-transparent red
        {RGB(10, 20, 30), RGB(10, 21, 30), RGB(10, 20, 30), 254},        // one channel differs
        {RGB(130, 128, 60), RGB(128, 127, 59), RGB(130, 128, 60), 255},  // black render brighter
        {RGB(100, 50, 0), RGB(200, 251, 255), RGB(164, 236, 0), 54},     // 100 x 255 / 155, 50 x 255 / 54
    };
    for (const auto& c : cases) {
        // Ties a failing expectation to the case's two inputs.
        SCOPED_TRACE(::testing::Message() << std::hex << c.onBlack << " on white " << c.onWhite);
        CQorSurface black, white;
        ASSERT_EQ(black.CreateSize(nullptr, 1, 1, FALSE, TRUE, FALSE, 24), S_OK);
        ASSERT_EQ(white.CreateSize(nullptr, 1, 1, FALSE, TRUE, FALSE, 24), S_OK);
        black.SetPixel(0, 0, c.onBlack);
        white.SetPixel(0, 0, c.onWhite);
        // The white render is only read; the alpha and the un-premultiplied colour are written
        // into the black surface.
        ASSERT_EQ(black.AlphaFromTwoRenders(white), S_OK);
        EXPECT_EQ(black.GetAlpha(0, 0), c.alpha);
        EXPECT_EQ(black.GetPixel(0, 0), c.colour);
    }
    // Two surfaces must match in both size and depth; the checks below change one of these at a
    // time.
    CQorSurface a, b, c16;
    a.CreateSize(nullptr, 2, 1, FALSE, TRUE, FALSE, 24);
    b.CreateSize(nullptr, 1, 1, FALSE, TRUE, FALSE, 24);
    c16.CreateSize(nullptr, 2, 1, FALSE, TRUE, FALSE, 16);
    EXPECT_EQ(a.AlphaFromTwoRenders(b), E_INVALIDARG) << "sizes differ";
    EXPECT_EQ(a.AlphaFromTwoRenders(c16), E_INVALIDARG) << "depths differ";
}

TEST_F(QorPicture, PicturesWithAlphaBecomeDibsWithTheirMaskAtTheDisplaysDepth) {
    for (int display : {16, 24}) {
        SCOPED_TRACE(display);
        // The same picture is loaded at 16 and 24 bits. At 16 bits red keeps 5 bits, so full red
        // 0xFF reads back as 0xF8.
        SetScreenFormat(480, 640, display);
        QorForgetDisplayBpp();
        CQorSurface s;
        ASSERT_EQ(QorLoadGif(&s, 900, Window(), Instance(), FALSE), S_OK);
        ASSERT_NE(s.pixels, nullptr);
        ASSERT_NE(s.alpha, nullptr);
        EXPECT_EQ(s.Bpp(), display == 16 ? 16 : 24);
        EXPECT_EQ(s.Width(), 3);
        EXPECT_EQ(s.Height(), 2);
        EXPECT_EQ(s.GetAlpha(0, 0), 255);
        EXPECT_EQ(s.GetPixel(0, 0), RGB(display == 16 ? 0xF8 : 0xFF, 0, 0));
        EXPECT_EQ(s.GetAlpha(1, 0), 0);
        // Alpha 128 may come back one off after the round trip, and the blue check allows some
        // rounding too.
        EXPECT_NEAR(s.GetAlpha(2, 0), 128, 1);
        EXPECT_GE(GetBValue(s.GetPixel(2, 0)), 0xF0) << "the colour comes back un-premultiplied";
        EXPECT_EQ(s.GetAlpha(1, 1), 255);
    }
}

// With FALSE an opaque picture gets no pixel or alpha buffer and is still readable. Forcing a DIB
// with TRUE gives pixels at 16 bits on this fixture's display, and still no alpha.
TEST_F(QorPicture, OpaquePicturesAreDibsOnlyWhenAsked) {
    CQorSurface plain, dib;
    ASSERT_EQ(QorLoadGif(&plain, 901, Window(), Instance(), FALSE), S_OK);
    EXPECT_EQ(plain.pixels, nullptr);
    EXPECT_EQ(plain.alpha, nullptr);
    EXPECT_EQ(plain.GetPixel(1, 1), RGB(0, 200, 0));
    ASSERT_EQ(QorLoadGif(&dib, 901, Window(), Instance(), TRUE), S_OK);
    ASSERT_NE(dib.pixels, nullptr);
    EXPECT_EQ(dib.Bpp(), 16);
    EXPECT_EQ(dib.alpha, nullptr);
}

// Id 0 and each null argument give E_INVALIDARG. An unregistered id gives E_OUTOFMEMORY.
TEST_F(QorPicture, LoadingRefusesMissingArgumentsPicturesAndJunk) {
    CQorSurface s;
    EXPECT_EQ(QorLoadGif(&s, 0, Window(), Instance(), TRUE), E_INVALIDARG);
    EXPECT_EQ(QorLoadGif(&s, 900, nullptr, Instance(), TRUE), E_INVALIDARG);
    EXPECT_EQ(QorLoadGif(&s, 900, Window(), nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(QorLoadGif(nullptr, 900, Window(), Instance(), TRUE), E_INVALIDARG);
    EXPECT_EQ(QorLoadGif(&s, 999, Window(), Instance(), TRUE), E_OUTOFMEMORY);
    // The low word of this id is 900, but it is refused, so the id is not cut to 16 bits.
    EXPECT_EQ(QorLoadGif(&s, 0x10000 + 900, Window(), Instance(), TRUE), E_INVALIDARG) << "not picture 900";
    EXPECT_TRUE(FAILED(QorLoadGif(&s, 902, Window(), Instance(), TRUE)));
    // A failed decode leaves the surface without a DC.
    EXPECT_EQ(s.dc, nullptr);
}

// At icon width 64 the screen is 480 x 640, and at 32 it is 240 x 320. For example, scheme 0
// leaves 176 as 176 at width 32 and turns it into 177 at width 64. Scheme 3 turns the same id into
// 196 and 197.
TEST_F(QorPicture, RemapFollowsTheSchemeAndTheResolution) {
    struct Case {
        int scheme, iconWidth;
        UINT id, expected;
    } cases[] = {
        {3, 32, 176, 196},
        {3, 64, 176, 197},
        {0, 32, 176, 176},
        {0, 64, 176, 177},
        {5, 64, 256, 271},
        {1, 32, 178, 202},
        {1, 64, 178, 202},
        {2, 64, 999, 999},
        {4, 32, 155, 219},
        // a scheme outside 0 to 5 is Green at the screen's resolution
        {6, 32, 176, 176},
        {6, 64, 176, 177},
        {-1, 64, 136, 137},
        {6, 64, 999, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scheme " << c.scheme << ", icon " << c.iconWidth << ", id " << c.id);
        UseScreen(c.iconWidth == 64 ? 480 : 240, c.iconWidth == 64 ? 640 : 320, c.iconWidth);
        QorSetThemeIndex(c.scheme);
        EXPECT_EQ(RemapThemeResource(c.id), c.expected);
    }
}

// The area-code program's two rows: the glyph strip has an id per resolution, the selection skin
// one for both; every other id, the contacts program's included, stays as asked.
TEST_F(QorPicture, TheAreaCodeProgramsTableRemapsItsTwoRows) {
    // The area-code table replaces the default one for this test. The contacts table is put back
    // at the end so that later tests remap against it.
    QorSetThemeTable(kCodeatlasThemeTable, 2);
    struct Case {
        int scheme, iconWidth;
        UINT id, expected;
    } cases[] = {
        {0, 32, 144, 144}, {0, 64, 144, 145}, {2, 64, 144, 159}, {5, 32, 144, 179}, {3, 32, 146, 167},
        {3, 64, 146, 167}, {4, 64, 146, 174}, {9, 64, 144, 145}, {1, 32, 137, 137}, {1, 64, 176, 176},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scheme " << c.scheme << ", icon " << c.iconWidth << ", id " << c.id);
        UseScreen(c.iconWidth == 64 ? 480 : 240, c.iconWidth == 64 ? 640 : 320, c.iconWidth);
        QorSetThemeIndex(c.scheme);
        EXPECT_EQ(RemapThemeResource(c.id), c.expected);
    }
    QorSetThemeTable(kContactsThemeTable, 8);
}

TEST_F(QorPicture, EachSchemeHasItsColourAndOthersAreGreen) {
    // COLORREF values are 0x00BBGGRR, so scheme 0 is red 0x77, green 0xAF and blue 0x39.
    const COLORREF expected[] = {0x39AF77, 0x8B6022, 0x1F5E8E, 0x581F8E, 0x8B226A, 0x0D0DA0};
    for (int t = 0; t < 6; ++t) {
        QorSetThemeIndex(t);
        EXPECT_EQ(ThemeColor(), expected[t]) << t;
    }
    // Indexes on both sides of 0 to 5 fall back to scheme 0's colour.
    for (int t : {7, 6, -1}) {
        QorSetThemeIndex(t);
        EXPECT_EQ(ThemeColor(), 0x39AF77u) << t;
    }
}

TEST_F(QorPicture, TheSchemeIsReadFromTheContactsProgramsKey) {
    // With no ColorScheme value stored, reading keeps the index already set.
    QorSetThemeIndex(2);
    QorReadThemeIndex();
    EXPECT_EQ(QorThemeIndex(), 2) << "absent: kept";
    ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", 4), S_OK);
    QorReadThemeIndex();
    EXPECT_EQ(QorThemeIndex(), 4);
    // 0xFFFFFFFF lies outside 0 to 5, so remapping and colour behave like scheme 0: at width 64,
    // 178 stays 178 and 176 becomes 177.
    ASSERT_EQ(QorRegWriteDword(kQorContactsKey, u"ColorScheme", 0xFFFFFFFF), S_OK);
    QorReadThemeIndex();
    UseScreen(480, 640, 64);
    EXPECT_EQ(RemapThemeResource(178), 178u);
    EXPECT_EQ(RemapThemeResource(176), 177u);
    EXPECT_EQ(ThemeColor(), 0x39AF77u);
}
