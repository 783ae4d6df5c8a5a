// The embedder's output as a program sees it, and the program start.
#include <gtest/gtest.h>
#include <tempdevice.h>

#include <cstring>
#include <string>

#include <hostce/resource.h>
#include <hostce/win.h>
#include <pixels.h>

#include "framework/qorpicture.h"

namespace {

// The second case needs a tab and a line break, which a manifest line can carry only as the
// escapes resembed unescapes. The third has two non-ASCII letters, each a two-byte UTF-8 sequence
// that becomes one UTF-16 unit, so the expected count is the u16string's size.
TEST(Resembed, StringsKeepTheirTextInUtf16) {
    struct Case {
        UINT id;
        std::u16string text;
    } cases[] = {{100, u"Favorites"}, {101, u"Tab\tand line\nend"}, {102, u"Gr\u00f6\u00dfe"}};
    for (const auto& c : cases) {
        WCHAR buffer[64];
        EXPECT_EQ(LoadStringW(nullptr, c.id, buffer, 64), int(c.text.size()));
        EXPECT_EQ(std::u16string(buffer), c.text);
    }
}

TEST(Resembed, TheDialogTemplateHasTheProgramsStyleAndSize) {
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(183), RT_DIALOG);
    ASSERT_NE(r, nullptr);
    DLGTEMPLATE header;
    std::memcpy(&header, LockResource(LoadResource(nullptr, r)), sizeof header);
    // resembed writes the style as the words 0x0048 then 0x8008, which read back little-endian as
    // 0x80080048.
    EXPECT_EQ(header.style, 0x80080048u);
    EXPECT_EQ(header.cdit, 0);
    EXPECT_EQ(header.cx, 200);
    EXPECT_EQ(header.cy, 205);
}

TEST(Resembed, FilesKeepTheirBytesUnderANumberOrAName) {
    for (LPCWSTR name : {static_cast<LPCWSTR>(MAKEINTRESOURCEW(300)), static_cast<LPCWSTR>(u"IDR_CSV_SAMPLE")}) {
        HRSRC r = FindResourceW(nullptr, name, IS_INTRESOURCE(name) ? u"GIF" : u"TXT");
        ASSERT_NE(r, nullptr);
        // Expects the same 19 bytes under two keys: the numeric name 300 with type "GIF", and the
        // name IDR_CSV_SAMPLE with type "TXT".
        ASSERT_EQ(SizeofResource(nullptr, r), 19u);
        EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, r)), "PNG\x89 picture bytes\n", 19), 0);
    }
}

// Each id's PNG as the builder drew it: the size and the format from its header chunk.
TEST(Resembed, PicturesAreEmbeddedAsGifUnderEachSchemesIds) {
    struct Case {
        UINT id;
        unsigned width, height;
    } cases[] = {{310, 5, 3}, {311, 9, 5}, {316, 5, 3}, {321, 9, 5}};
    for (const auto& c : cases) {
        HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(c.id), u"GIF");
        ASSERT_NE(r, nullptr) << c.id;
        const unsigned char* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, r)));
        ASSERT_GT(SizeofResource(nullptr, r), 24u);
        EXPECT_EQ(std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8), 0) << c.id;
        // The header chunk follows the 8-byte signature, its 4-byte length and its 4-byte type. So
        // the width is at 16, the height at 20, the bit depth at 24 and the colour type at 25,
        // with the numbers stored big-endian.
        auto be32 = [&](int at) {
            return unsigned(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        };
        EXPECT_EQ(be32(16), c.width) << c.id;
        EXPECT_EQ(be32(20), c.height) << c.id;
        EXPECT_EQ(bytes[24], 8) << "8 bits a channel";
        EXPECT_EQ(bytes[25], 6) << "RGBA";
    }
}

// From the source through the palette and the renderer to the loaded picture: each scheme's
// picture has that scheme's accent colour where the source has the Green one.
TEST(Resembed, ThemedPicturesTakeEachSchemesColours) {
    hostce::test::TempDevice device;
    hostce::test::SetScreenFormat(480, 640, 24);
    QorForgetDisplayBpp();
    const COLORREF accents[] = {0x39AF77, 0x8B6022, 0x1F5E8E, 0x581F8E, 0x8B226A, 0x0D0DA0};
    for (int t = 0; t < 6; ++t) {
        // Each scheme has two ids, 310 + 2t and the next one; for example, t = 2 checks 314 and
        // 315.
        for (UINT id : {UINT(310 + 2 * t), UINT(311 + 2 * t)}) {
            CQorSurface s;
            ASSERT_EQ(QorLoadGif(&s, id, GetDesktopWindow(), GetModuleHandleW(nullptr), TRUE), S_OK) << id;
            EXPECT_EQ(s.GetPixel(2, 1), accents[t]) << id;
            EXPECT_EQ(s.GetAlpha(2, 1), 255) << id;
        }
    }
    QorForgetDisplayBpp();
}

TEST(ProgramStart, WinMainGetsTheInstanceAndTheCommandLineWithoutTheProgramName) {
    hostce::test::TempDevice device;
    // The sample returns 10 to 13 on a failed check. It expects the quoted form -c "two words", so
    // the argument with a space is passed quoted and the program name is left out.
    EXPECT_EQ(hostce::test::RunChild(RESEMBED_SAMPLE, {"-c", "two words"}), 0);
}

}  // namespace
