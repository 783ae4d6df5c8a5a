// The skin painter with every program's own backdrop as the build draws it: the four bitmaps at
// both screen profiles and after a rotation, draws that touch only what a paint needs, and a
// screenshot of each program's page skin.
#include "framework/qorskinpainter.h"

#include <devicetest.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <pixels.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/qordraw.h"
#include "picturetext.h"

using namespace hostce::test;

namespace {

// Pairs a program's name, which is both the folder of its drawn pictures and part of its
// screenshot file name, with the skin whose low and high ids pick its two backdrop pictures.
struct Program {
    const char* name;
    QorSkinPicture skin;
};
// RegisterBackdrops and the screenshot test both walk these four programs. RegisterBackdrops'
// second loop counts through bytes in the same order its first loop filled them, so the order must
// not differ between the two loops.
const Program kPrograms[] = {{"contacts", kQorContactsSkin},
                             {"ringhost", kQorRinghostSkin},
                             {"ruleboard", kQorRuleboardSkin},
                             {"codeatlas", kQorCodeatlasSkin}};

// Registers the backdrops of all four programs from the pictures the build drew; their ids do not
// overlap.
void RegisterBackdrops() {
    // Both vectors are static because the registered table points into these strings for the rest
    // of the run. Every file is read before any pointer is taken, so growing bytes cannot move
    // data that the table already holds.
    static std::vector<std::string> bytes;
    static std::vector<HostceEmbeddedResource> table;
    // A filled table means an earlier SetUp already registered the backdrops, so the files are
    // read and registered once per run.
    if (!table.empty()) return;
    for (const Program& p : kPrograms)
        for (UINT id : {p.skin.low, p.skin.high}) {
            // Each picture is read from VESK_PICTURES/<name>/<id>.png, once for the low id and
            // once for the high id.
            std::ifstream in(std::string(VESK_PICTURES) + "/" + p.name + "/" + std::to_string(id) + ".png",
                             std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            bytes.push_back(content.str());
        }
    // This second pass walks the programs and ids in the same order as the first, so i pairs each
    // id with the bytes read for it.
    size_t i = 0;
    for (const Program& p : kPrograms)
        for (UINT id : {p.skin.low, p.skin.high}) {
            const std::string& b = bytes[i++];
            // The id is narrowed to a WORD, and the entry points straight into the static string's
            // bytes with the string's length.
            table.push_back(
                {u"GIF", 0, nullptr, WORD(id), reinterpret_cast<const unsigned char*>(b.data()), DWORD(b.size())});
        }
    // The table is static, so the pointer and count handed over here stay valid after this
    // function returns.
    HostceRegisterResources(table.data(), table.size());
}

class QorSkinPainter : public DeviceTest {
protected:
    void SetUp() override {
        // Forgetting the display depth before each test keeps a depth read under an earlier test's
        // screen from deciding the depth of this test's surfaces.
        QorForgetDisplayBpp();
        RegisterBackdrops();
    }
    // Forgetting it again after the test keeps this test's screen from leaking into the next one.
    void TearDown() override { QorForgetDisplayBpp(); }

    // ASSERT_EQ inside a void helper only returns from the helper, so a failed Attach does not
    // stop the calling test by itself.
    void Attach(CQorSkinPainter& painter) {
        ASSERT_EQ(painter.Attach(GetDesktopWindow(), GetModuleHandleW(nullptr)), S_OK);
    }
    // A page-sized destination filled with one ink.
    static void Page(CQorSurface& page, int w, int h, char ink = 'z') {
        // A depth of -1 makes the page use the display's depth, like the painter's own parts. The
        // page is then filled with the ink so InkOf can tell untouched pixels from painted ones.
        ASSERT_EQ(page.CreateSize(nullptr, w, h, FALSE, TRUE, FALSE, -1), S_OK);
        page.FillRect(RECT{0, 0, w, h}, InkColour(ink));
    }
};

// The colour as a surface of the display's depth holds it.
COLORREF AtDisplay(COLORREF c) {
    // The colour is written into a 1 by 1 surface of display depth and read back, so expected
    // colours lose the same low bits that the painter's surfaces lose. At 16 bits, for example,
    // white comes back as RGB(248, 252, 248).
    CQorSurface s;
    s.CreateSize(nullptr, 1, 1, FALSE, TRUE, FALSE, -1);
    s.SetPixel(0, 0, c);
    return s.GetPixel(0, 0);
}

// The plain gradient of the background at a point, without the backdrop.
COLORREF PlainBackground(int w, int h, int x, int y) {
    // The two gradients are rebuilt at the same size as the painter's background, so a point
    // compares at the same gradient step.
    CQorSurface s;
    s.CreateSize(nullptr, w, h, FALSE, TRUE, FALSE, -1);
    // The split falls at 7/10 of the width: 168 at 240 wide and 336 at 480 wide.
    int split = w * 7 / 10;
    s.VerticalGradient(RECT{0, 0, split, h}, 0x666666, 0x000000, FALSE);
    s.VerticalGradient(RECT{split, 0, w, h}, 0x6A6A6A, 0x0C0C0C, FALSE);
    return s.GetPixel(x, y);
}

// For greys the green channel stands for the brightness, so a single channel is enough to compare
// them.
int Grey(COLORREF c) { return GetGValue(c); }

}  // namespace

TEST_F(QorSkinPainter, TheFourPartsHaveTheirSizesAndColoursAtBothProfiles) {
    struct Case {
        int width, height, icon, header, bar, band;
    } cases[] = {{240, 320, 32, 16, 24, 5}, {480, 640, 64, 32, 48, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        UseScreen(c.width, c.height);
        CQorSkinPainter painter;
        Attach(painter);
        ASSERT_EQ(painter.Rebuild(), S_OK);
        // BandHeight is static and follows the screen profile, not the painter.
        EXPECT_EQ(CQorSkinPainter::BandHeight(), c.band);
        const CQorSurface &bg = painter.m_background, &band = painter.m_band, &header = painter.m_header,
                          &bar = painter.m_softKeyBar;
        ASSERT_NE(bg.dc, nullptr);
        EXPECT_EQ((std::vector<int>{bg.Width(), bg.Height(), band.Width(), band.Height(), header.Width(),
                                    header.Height(), bar.Width(), bar.Height()}),
                  (std::vector<int>{c.width, c.height, c.width, c.band, c.width, c.header, c.width, c.bar}));
        // The soft-key bar fills the bottom rows: 320 - 24 = 296, and 640 - 48 = 592.
        EXPECT_EQ(painter.m_softKeyRect.top, c.height - c.bar);
        EXPECT_EQ(painter.m_headerRect.bottom, c.header);

        // The background: opaque; the plain gradients where the backdrop is clear, darker at its
        // shaded sides, brighter under its gloss along the top.
        int w = c.width, h = c.height, split = w * 7 / 10;
        EXPECT_EQ(bg.GetAlpha(0, 0), 255);
        EXPECT_EQ(bg.GetAlpha(w - 1, h - 1), 255);
        // On both sides of the split the background equals the plain gradients, so the backdrop is
        // clear there. The right gradient runs 0x6A6A6A to 0x0C0C0C against 0x666666 to 0x000000
        // on the left, so at the same row the right side is brighter.
        EXPECT_EQ(bg.GetPixel(split - 1, h / 2), PlainBackground(w, h, split - 1, h / 2));
        EXPECT_EQ(bg.GetPixel(split, h / 2), PlainBackground(w, h, split, h / 2));
        EXPECT_GT(Grey(bg.GetPixel(split, h / 2)), Grey(bg.GetPixel(split - 1, h / 2)));
        // The outermost columns are darker than the plain gradient, and the top row in the middle
        // is brighter.
        EXPECT_LT(Grey(bg.GetPixel(0, h / 2)), Grey(PlainBackground(w, h, 0, h / 2)));
        EXPECT_LT(Grey(bg.GetPixel(w - 1, h / 2)), Grey(PlainBackground(w, h, w - 1, h / 2)));
        EXPECT_GT(Grey(bg.GetPixel(w / 2, 0)), Grey(PlainBackground(w, h, w / 2, 0)));
        // The band: the backdrop's top rows with their alpha.
        EXPECT_GT(band.GetAlpha(w / 2, 0), 60);
        EXPECT_GT(Grey(band.GetPixel(w / 2, 0)), 200);
        // The header's two gradients.
        EXPECT_EQ(header.GetPixel(0, 0), AtDisplay(0xF8F5ED));
        EXPECT_EQ(header.GetPixel(w - 1, 0), AtDisplay(0xF8F5ED));
        EXPECT_EQ(header.GetPixel(0, c.header / 3), AtDisplay(0xBCBAB6));
        EXPECT_LT(Grey(header.GetPixel(0, c.header - 1)), Grey(header.GetPixel(0, c.header / 3)));
        // The soft-key bar's gradients and its divider.
        EXPECT_EQ(bar.GetPixel(0, 0), AtDisplay(0x989898));
        EXPECT_EQ(bar.GetPixel(0, c.icon * 3 / 12), AtDisplay(0x646464));
        EXPECT_EQ(bar.GetPixel(w / 2 - 1, c.bar / 2), AtDisplay(0x414141));
        EXPECT_EQ(bar.GetPixel(w / 2, c.bar / 2), AtDisplay(0x979896));
        EXPECT_EQ(bar.GetPixel(w / 2 - 1, 0), bar.GetPixel(0, 0)) << "the divider starts below the top";
    }
}

// The parts are built at 240 by 320. Then the screen turns to 320 by 240 and the draws run without
// a Rebuild. Each draw must find its part's width stale and build it again.
TEST_F(QorSkinPainter, ARotationRebuildsEachPartAtTheNewWidthOnItsNextDraw) {
    UseScreen(240, 320);
    CQorSkinPainter painter;
    Attach(painter);
    ASSERT_EQ(painter.Rebuild(), S_OK);
    UseScreen(320, 240, 32, 16);
    CQorSurface page;
    Page(page, 320, 240);
    RECT reference{0, 0, 320, 240};
    // DrawBackground returns a nonzero int on success rather than an HRESULT.
    EXPECT_NE(painter.DrawBackground(page, reference, reference, 0), 0);
    EXPECT_EQ(painter.DrawHeader(page, reference, reference), S_OK);
    EXPECT_EQ(painter.DrawSoftKeyBar(page, reference, reference), S_OK);
    EXPECT_EQ(painter.m_background.Width(), 320);
    EXPECT_EQ(painter.m_background.Height(), 240);
    EXPECT_EQ(painter.m_header.Width(), 320);
    EXPECT_EQ(painter.m_softKeyBar.Width(), 320);
    // The bar keeps its 24 rows at the new height, so its top is 240 - 24 = 216.
    EXPECT_EQ(painter.m_softKeyRect.top, 216);
    EXPECT_EQ(page.GetPixel(319, 216), AtDisplay(0x989898)) << "the bar along the new bottom edge";
    EXPECT_EQ(page.GetPixel(319, 0), AtDisplay(0xF8F5ED));
    // The middle of the page no longer holds the 'z' ink, so the background covered it.
    EXPECT_NE(InkOf(page.GetPixel(319, 100)), 'z');
}

// A reference 200 wide on a 240 wide screen still builds the background 240 wide. The second draw
// keeps the same DC, so the background was not built again.
TEST_F(QorSkinPainter, AReferenceNarrowerThanTheScreenBuildsOnceAtTheScreensWidth) {
    UseScreen(240, 320);
    CQorSkinPainter painter;
    Attach(painter);
    CQorSurface page;
    Page(page, 240, 320);
    RECT reference{0, 0, 200, 320};
    // No Rebuild comes first here, so this first draw builds the background itself.
    painter.DrawBackground(page, RECT{0, 0, 10, 10}, reference, 0);
    EXPECT_EQ(painter.m_background.Width(), 240);
    HDC built = painter.m_background.dc;
    painter.DrawBackground(page, RECT{0, 0, 10, 10}, reference, 0);
    EXPECT_EQ(painter.m_background.dc, built);
}

TEST_F(QorSkinPainter, TheBackgroundCopiesOnlyTheRectangleShiftedByTheOffset) {
    UseScreen(240, 320);
    CQorSkinPainter painter;
    Attach(painter);
    ASSERT_EQ(painter.Rebuild(), S_OK);
    RECT reference{0, 0, 240, 320}, rect{10, 40, 50, 90};
    for (int offset : {0, 20}) {
        SCOPED_TRACE(offset);
        CQorSurface page;
        Page(page, 240, 320);
        // Only pixels inside rect may change. Page pixel (x, y) must equal background pixel (x, y
        // - offset): with offset 20, page (10, 40) comes from background (10, 20).
        EXPECT_NE(painter.DrawBackground(page, rect, reference, offset), 0);
        int wrong = 0, outside = 0;
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 240; ++x) {
                bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                // Outside rect, every pixel must still hold the 'z' ink.
                if (in && page.GetPixel(x, y) != painter.m_background.GetPixel(x, y - offset)) ++wrong;
                if (!in && InkOf(page.GetPixel(x, y)) != 'z') ++outside;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(QorSkinPainter, TheBandBlendsTheIntersectionFromTheSameCorner) {
    UseScreen(240, 320);
    CQorSkinPainter painter;
    Attach(painter);
    ASSERT_EQ(painter.Rebuild(), S_OK);
    CQorSurface page, expected;
    // Both pages start with the same '.' ink, so any difference comes from the band.
    Page(page, 240, 320, '.');
    Page(expected, 240, 320, '.');
    RECT reference{0, 0, 240, 320};
    // A clip rectangle that starts above and left of the band: the band's own rows 0 to 4 and
    // columns 0 to 49 land on the same rows and columns of the page.
    ASSERT_EQ(painter.DrawBand(page, RECT{-10, -4, 50, 100}, reference), S_OK);
    // The expected page gets the same 50 by 5 corner of the band at (0, 0), 5 being the band
    // height at 240 wide. After that the two pages must match pixel for pixel.
    ASSERT_EQ(expected.Blit(0, 0, 50, 5, painter.m_band, 0, 0, 1, 255), S_OK);
    int wrong = 0;
    // Twenty rows cover the band's 5 rows and rows below them that neither draw may touch.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 240; ++x) wrong += page.GetPixel(x, y) != expected.GetPixel(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(InkOf(page.GetPixel(20, 0)), '.') << "the gloss of the band's first row shows";
    // Column 50 is the clip's exclusive right edge, so the draw leaves it alone.
    EXPECT_EQ(InkOf(page.GetPixel(50, 0)), '.');
}

TEST_F(QorSkinPainter, TheHeaderAndTheBarAreCopiedWholeOnlyWhenTheClipOverlapsThem) {
    UseScreen(240, 320);
    CQorSkinPainter painter;
    Attach(painter);
    ASSERT_EQ(painter.Rebuild(), S_OK);
    RECT reference{0, 0, 240, 320};
    // At 240 by 320 the header covers rows 0 to 15 and the bar rows 296 to 319. A clip overlaps a
    // part only if it shares a row with it, because bottom edges are exclusive.
    struct Case {
        const char* name;
        RECT clip;
        bool header, bar;
    } cases[] = {
        {"touching the header's bottom edge", {0, 16, 240, 296}, false, false},
        {"one row of the header", {100, 15, 110, 20}, true, false},
        {"one pixel of the bar", {239, 296, 240, 297}, false, true},
        {"the whole page", {0, 0, 240, 320}, true, true},
    };
    // A clip of rows 16 to 295 touches both parts and overlaps neither, so it draws nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQorSurface page;
        Page(page, 240, 320);
        EXPECT_EQ(painter.DrawHeader(page, c.clip, reference), S_OK);
        EXPECT_EQ(painter.DrawSoftKeyBar(page, c.clip, reference), S_OK);
        // Pixels (0, 0) and (0, 296) lie outside the one-row and one-pixel clips. Finding the
        // part's colour there shows the part is copied whole, not cut to the clip.
        EXPECT_EQ(page.GetPixel(0, 0) == AtDisplay(0xF8F5ED), c.header);
        EXPECT_EQ(page.GetPixel(0, 296) == AtDisplay(0x989898), c.bar);
        // Row 100 belongs to neither part, so it keeps the 'z' ink in every case.
        EXPECT_EQ(InkOf(page.GetPixel(0, 100)), 'z');
    }
}

TEST_F(QorSkinPainter, AttachAndRebuildRefuseWhatTheyCannotUse) {
    CQorSkinPainter painter;
    // Rebuild refuses while no window and instance are attached. A refused Attach leaves it that
    // way, so the second Rebuild refuses as well.
    EXPECT_EQ(painter.Rebuild(), E_INVALIDARG);
    EXPECT_EQ(painter.Attach(nullptr, GetModuleHandleW(nullptr)), E_INVALIDARG);
    EXPECT_EQ(painter.Attach(GetDesktopWindow(), nullptr), E_INVALIDARG);
    EXPECT_EQ(painter.Rebuild(), E_INVALIDARG);
    Attach(painter);
    EXPECT_EQ(painter.Rebuild(), S_OK);
    // Reset gives up the built parts and zeroes the rectangles.
    painter.Reset();
    EXPECT_EQ(painter.m_background.dc, nullptr);
    EXPECT_EQ(painter.m_softKeyRect.bottom, 0);
}

// Each program's page skin as a person sees it: background, header and soft-key bar, written to
// build/screenshots at both profiles.
TEST_F(QorSkinPainter, EachProgramPaintsItsPageSkinAtBothProfiles) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    for (const Program& p : kPrograms)
        for (int width : {240, 480}) {
            // Height is 4/3 of the width: 240 gives 320, and 480 gives 640.
            int height = width * 4 / 3;
            SCOPED_TRACE(::testing::Message() << p.name << " at " << width << " x " << height);
            UseScreen(width, height);
            // The painter is built with the program's own skin, so its backdrop is one of those
            // registered in SetUp.
            CQorSkinPainter painter(p.skin);
            Attach(painter);
            CQorSurface page;
            Page(page, width, height);
            RECT whole{0, 0, width, height};
            // Half the icon width is the header height: 16 at 240 wide, 32 at 480 wide. The offset
            // is header minus BandHeight, 16 - 5 = 11 or 32 - 10 = 22. Since page row y takes
            // background row y - offset, the background's top lands band-height rows above the
            // header's bottom edge.
            int header = GetSystemMetrics(SM_CXICON) / 2;
            EXPECT_NE(painter.DrawBackground(page, whole, whole, header - CQorSkinPainter::BandHeight()), 0);
            EXPECT_EQ(painter.DrawHeader(page, whole, whole), S_OK);
            EXPECT_EQ(painter.DrawSoftKeyBar(page, whole, whole), S_OK);
            EXPECT_EQ(page.GetPixel(width - 1, 0), AtDisplay(0xF8F5ED));
            // The bottom-right page pixel must be the last row of the soft-key bar at that column.
            EXPECT_EQ(page.GetPixel(width - 1, height - 1),
                      painter.m_softKeyBar.GetPixel(width - 1, 0 + painter.m_softKeyBar.Height() - 1));
            EXPECT_LT(Grey(page.GetPixel(0, height / 2)), Grey(page.GetPixel(width / 2, height / 2)))
                << "the backdrop shades the sides";
            std::string path = std::string(VESK_SCREENSHOT_DIR) + "/skin_" + p.name + "_" + std::to_string(width) + "x" +
                               std::to_string(height) + ".png";
            // Each screenshot is named skin_<name>_<width>x<height>.png under VESK_SCREENSHOT_DIR.
            EXPECT_TRUE(SavePng(page.dc, path)) << path;
        }
}
