// The nine-slice skin: both cuts, composing at larger and smaller sizes, the marker scan's
// refusals, masks, the size cache and loading from the program's pictures.
#include "framework/qornineslice.h"

#include <devicetest.h>
#include <hostce/resource.h>
#include <pixels.h>
#include <testpictures.h>

#include "picturetext.h"

using namespace hostce::test;

namespace {

// UseDisplay changes the screen depth and then forgets the cached depth, so the next cut or
// compose reads the new format.
class QorNineSlice : public DeviceTest {
protected:
    void SetUp() override { QorForgetDisplayBpp(); }
    void TearDown() override { QorForgetDisplayBpp(); }
    void UseDisplay(int bpp) {
        SetScreenFormat(480, 640, bpp);
        QorForgetDisplayBpp();
    }
};

// A marker picture of 9 x 8: left run 2, right run 2 (x = 7 and 8, one pixel right of the corner),
// top run 2, bottom run 1 (y = 7); '9' marks pixels outside the picture.
const PictureRows kMarked = {
    "zzz....zz",  //
    "zabpqrcd9",  //
    "zefstugh9",  //
    ".ijvwxkl9",  //
    ".mnyzAop9",  //
    ".EFBCDGH9",  //
    ".IJKLMNO9",  //
    "z99999999",
};
// Composed at the size of its inside: the three-pixel edges and centre repeat from (0, 0), so
// their pattern starts under the two-pixel corners.
const PictureRows kMarkedInside = {"abrpqcd", "efustgh", "EFDBCGH", "ijxvwkl", "mnAyzop", "IJMKLNO"};

// EXPECT rather than ASSERT lets a failed compose still return whatever m_composed holds, for the
// comparison that follows.
PictureRows Composed(CQorNineSlice& skin, int width, int height) {
    EXPECT_EQ(skin.Compose(width, height), S_OK);
    return ReadRows(skin.m_composed);
}

}  // namespace

TEST_F(QorNineSlice, WithoutMarkersTheMiddleColumnAndRowStretchAtOddAndEvenSizes) {
    struct Case {
        const char* name;
        PictureRows picture;
        int width, height;
        PictureRows expected;
    } cases[] = {
        {"odd, own size",
         {"aabcc", "aabcc", "ddeff", "gghii", "gghii"},
         5,
         5,
         {"aabcc", "aabcc", "ddeff", "gghii", "gghii"}},
        {"odd, larger",
         {"aabcc", "aabcc", "ddeff", "gghii", "gghii"},
         7,
         6,
         {"aabbbcc", "aabbbcc", "ddeeeff", "ddeeeff", "gghhhii", "gghhhii"}},
        // d = (6 - 1) / 2 = 2 and f = (4 - 1) / 2 = 1: column 3 and row 2 belong to no piece
        {"even, odd size", {"aabxcc", "ddexff", "xxxxxx", "gghxii"}, 5, 3, {"aabcc", "ddeff", "gghii"}},
        {"even, own size", {"aabxcc", "ddexff", "xxxxxx", "gghxii"}, 6, 4, {"aabbcc", "ddeeff", "ddeeff", "gghhii"}},
    };
    // Each case runs at both 16 and 24 bits per pixel, to show the cut and compose do not depend
    // on the display format.
    for (int bpp : {16, 24}) {
        UseDisplay(bpp);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << bpp << " bpp");
            CQorSurface picture;
            ASSERT_EQ(PaintRows(picture, c.picture), S_OK);
            CQorNineSlice skin;
            ASSERT_EQ(skin.Cut(picture, FALSE), S_OK);
            // With no markers, each corner is (width - 1) / 2 wide: 5 gives 2 and 6 gives 2,
            // leaving a 1 x 1 centre.
            EXPECT_EQ(skin.m_topLeft.Width(), (int(c.picture[0].size()) - 1) / 2);
            EXPECT_EQ(skin.m_centre.Width(), 1);
            EXPECT_EQ(skin.m_centre.Height(), 1);
            // In "odd, larger", 7 x 6 leaves 7 - 4 = 3 middle columns and 6 - 4 = 2 middle rows,
            // so 'b', 'e' and 'h' repeat three times across and the middle row twice.
            EXPECT_EQ(Composed(skin, c.width, c.height), c.expected);
        }
    }
}

TEST_F(QorNineSlice, MarkersGiveTheCornersAndTheEdgesTileAndStepFromTheOrigin) {
    CQorSurface picture;
    ASSERT_EQ(PaintRows(picture, kMarked), S_OK);
    int l, r, t, b;
    // The runs are read from the marker row and column alone, before any pieces are cut.
    ASSERT_EQ(CQorNineSlice::ScanMarkers(picture, &l, &r, &t, &b), S_OK);
    EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{2, 2, 2, 1}));
    CQorNineSlice skin;
    ASSERT_EQ(skin.Cut(picture, TRUE), S_OK);
    // A bottom run of 1 makes the bottom corners one row high, hence "NO".
    EXPECT_EQ(ReadRows(skin.m_topLeft), (PictureRows{"ab", "ef"}));
    EXPECT_EQ(ReadRows(skin.m_topRight), (PictureRows{"cd", "gh"}));
    EXPECT_EQ(ReadRows(skin.m_bottomRight), (PictureRows{"NO"}));
    EXPECT_EQ(ReadRows(skin.m_centre), (PictureRows{"vwx", "yzA", "BCD"}));
    // At 7 x 6, the corners take 2 + 2 columns and 2 + 1 rows, leaving 3 x 3, the centre's own
    // size. Every edge and the centre appear once, shifted by tiling from the origin.
    EXPECT_EQ(Composed(skin, 7, 6), kMarkedInside);
    // The top and left edges and the centre repeat from (0, 0) under the corners; the bottom and
    // right edges are stepped from 0 along their side.
    EXPECT_EQ(Composed(skin, 10, 8), (PictureRows{
                                         "abrpqrpqcd",
                                         "efustustgh",
                                         "EFDBCDBCGH",
                                         "ijxvwxvwkl",
                                         "mnAyzAyzop",
                                         "EFDBCDBCGH",
                                         "ijxvwxvwkl",
                                         "IJMKLMKLNO",
                                     }));
}

TEST_F(QorNineSlice, ASizeSmallerThanTheCornersDrawsTheLaterCornersOnTop) {
    CQorSurface picture;
    ASSERT_EQ(PaintRows(picture, kMarked), S_OK);
    CQorNineSlice skin;
    ASSERT_EQ(skin.Cut(picture, TRUE), S_OK);
    // Top-left, top-right, bottom-right, bottom-left, in that order.
    EXPECT_EQ(Composed(skin, 3, 2), (PictureRows{"acd", "IJO"}));
    // At 1 x 1, every corner starts at (0, 0), and the bottom-left, drawn last, leaves 'I'.
    EXPECT_EQ(Composed(skin, 1, 1), (PictureRows{"I"}));
}

TEST_F(QorNineSlice, UnusableMarkersAreRefusedAndLeaveNoPieces) {
    struct Case {
        const char* name;
        int row;  // the row of kMarked replaced, or -1 for column 0
        const char* replacement;
    } cases[] = {
        {"no black in row 0", 0, "zzzzzzzzz"},    {"left run of 0", 0, "z.z....zz"},
        {"right run of 0", 0, "zzz....z."},       {"no column left for the middle", 0, "zzzz.zzzz"},
        {"top run of 0", -1, "z.z....z"},         {"bottom run of 0", -1, "zzz....."},
        {"no black in column 0", -1, "zzzzzzzz"}, {"no row left for the middle", -1, "zzzzz.zz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of kMarked, so only one marker is spoiled at a time.
        PictureRows rows = kMarked;
        if (c.row >= 0) {
            rows[size_t(c.row)] = c.replacement;
        } else {
            // Character y of the replacement goes into column 0 of row y. Each column replacement
            // has eight characters, one per row.
            for (size_t y = 0; y < rows.size(); ++y) rows[y][0] = c.replacement[y];
        }
        CQorSurface picture;
        ASSERT_EQ(PaintRows(picture, rows), S_OK);
        int l, r, t, b;
        EXPECT_EQ(CQorNineSlice::ScanMarkers(picture, &l, &r, &t, &b), E_INVALIDARG);
        CQorNineSlice skin;
        // A refused cut must leave no pieces, which the null m_topLeft confirms.
        EXPECT_EQ(skin.Cut(picture, TRUE), E_INVALIDARG);
        EXPECT_EQ(skin.m_topLeft.dc, nullptr);
        // Compose refuses without a centre and creates no composed surface.
        EXPECT_EQ(skin.Compose(10, 10), E_INVALIDARG) << "no centre to compose from";
        EXPECT_EQ(skin.m_composed.dc, nullptr);
    }
    // A surface with no pixels has no marker row to scan.
    CQorSurface empty;
    int l, r, t, b;
    EXPECT_EQ(CQorNineSlice::ScanMarkers(empty, &l, &r, &t, &b), E_INVALIDARG);
}

TEST_F(QorNineSlice, TheMaskIsComposedWithTheColours) {
    CQorSurface picture;
    // The second set of rows is the mask. With no markers, a 3 x 3 picture cuts into 1-pixel
    // corners and edges around a 1 x 1 centre.
    ASSERT_EQ(PaintRows(picture, {"aeb", "fmg", "chd"}, -1, {"#.#", ".h.", "#.#"}), S_OK);
    CQorNineSlice skin;
    ASSERT_EQ(skin.Cut(picture, FALSE), S_OK);
    // At 5 x 4, 'm' repeats three times across and twice down. The expected mask is stretched the
    // same way.
    ASSERT_EQ(skin.Compose(5, 4), S_OK);
    EXPECT_EQ(ReadRows(skin.m_composed), (PictureRows{"aeeeb", "fmmmg", "fmmmg", "chhhd"}));
    EXPECT_EQ(ReadMask(skin.m_composed), (PictureRows{"#...#", ".hhh.", ".hhh.", "#...#"}));

    CQorSurface destination;
    ASSERT_EQ(PaintRows(destination, {"zzzzzz", "zzzzzz", "zzzzzz", "zzzzzz"}), S_OK);
    // The 5 x 4 picture is drawn at x = 1 on a 6 x 4 destination. Only the corners marked '#'
    // replace the 'z' beneath them.
    ASSERT_EQ(skin.Draw(destination, 1, 0, 1), S_OK);
    PictureRows drawn = ReadRows(destination);
    EXPECT_EQ(drawn[0], "zazzzb") << "transparent edges keep what lies beneath";
    EXPECT_EQ(drawn[3], "zczzzd");
}

TEST_F(QorNineSlice, TheSameSizeTwiceComposesOnce) {
    CQorSurface picture;
    ASSERT_EQ(PaintRows(picture, kMarked), S_OK);
    CQorNineSlice skin;
    // Calling it before any cut is not an error and composes nothing.
    EXPECT_EQ(skin.EnsureSize(0, 0), S_OK) << "nothing composed yet, nothing asked";
    EXPECT_EQ(skin.m_composed.dc, nullptr);
    ASSERT_EQ(skin.Cut(picture, TRUE), S_OK);
    ASSERT_EQ(skin.EnsureSize(12, 9), S_OK);
    // The composed surface's DC serves as its identity. An unchanged size keeps it, and a one-row
    // change composes a new one.
    HDC first = skin.m_composed.dc;
    ASSERT_EQ(skin.EnsureSize(12, 9), S_OK);
    EXPECT_EQ(skin.m_composed.dc, first);
    ASSERT_EQ(skin.EnsureSize(12, 10), S_OK);
    EXPECT_NE(skin.m_composed.dc, first);
    EXPECT_EQ(skin.m_composed.Height(), 10);
}

TEST_F(QorNineSlice, LoadsAndCutsAPictureOfTheProgram) {
    // Builds fully opaque PNG bytes from kMarked's inks, each packed as alpha, red, green, blue.
    // The static keeps the bytes alive after registration.
    static const std::string marked = PngBytes(
        int(kMarked[0].size()), int(kMarked.size()),
        [](int x, int y) -> uint32_t {
            COLORREF c = InkColour(kMarked[y][x]);
            return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
        },
        false);
    static const HostceEmbeddedResource table[] = {
        {u"GIF", 0, nullptr, 925, reinterpret_cast<const unsigned char*>(marked.data()), DWORD(marked.size())}};
    // Registers only on the first run of this test within the process.
    static bool registered = false;
    if (!registered) HostceRegisterResources(table, 1);
    registered = true;

    CQorNineSlice skin;
    ASSERT_EQ(skin.Load(GetDesktopWindow(), GetModuleHandleW(nullptr), 925, TRUE), S_OK);
    EXPECT_EQ(Composed(skin, 7, 6), kMarkedInside);
    // Id 926 was never registered, so the load fails.
    EXPECT_NE(skin.Load(GetDesktopWindow(), GetModuleHandleW(nullptr), 926, TRUE), S_OK);
    // The skin still held pieces from the load of 925. The failed load clears them.
    EXPECT_EQ(skin.m_centre.dc, nullptr) << "a failed load leaves no pieces";
    EXPECT_EQ(skin.m_composed.dc, nullptr);
}
