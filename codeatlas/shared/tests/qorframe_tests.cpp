// The framed panel: each style's border by pixel probes at both edge widths, the key colour left
// out of the copy, shared pictures cut to their rectangle, the failures, and a screenshot of the
// three styles for a person to look at.
#include "codeatlas/shared/qorframe.h"

#include <devicetest.h>
#include <inputinjector.h>
#include <pixels.h>

#include <filesystem>
#include <vector>

#include "framework/qordraw.h"

using namespace hostce::test;

namespace {

// What a colour reads back as from the 16-bit display's pictures.
COLORREF On16(COLORREF c) { return c & 0xF8FCF8; }

// A point in a picture or canvas and the colour expected there, compared after the 16-bit rounding
// of On16.
struct Probe {
    int x, y;
    COLORREF colour;
};

class Frame : public DeviceTest {
protected:
    // Runs at both the start and the end of each test, so whatever it clears is cleared around
    // every test.
    void SetUp() override { QorForgetDisplayBpp(); }
    void TearDown() override { QorForgetDisplayBpp(); }

    // A 16-bit destination filled with one colour.
    static void Canvas(CQorSurface& canvas, int width, int height, COLORREF colour) {
        // 16 bits per pixel, the depth On16 models; the test stops if the canvas cannot be made.
        ASSERT_EQ(canvas.CreateSize(nullptr, width, height, FALSE, TRUE, FALSE, 16), S_OK);
        // Fills the whole canvas, so any pixel a frame does not reach reads back as this ground
        // colour.
        canvas.FillRect(RECT{0, 0, width, height}, colour);
    }
};

// The colours of the entry box's gradient outlines and of the bevelled number box.
constexpr COLORREF kEntryGrey = 0x979797, kEntryLight = 0xD2D2D2, kEntryDark = 0x333333;
constexpr COLORREF kBoxFace = 0xC8C8C8, kBlack = 0;

TEST_F(Frame, EachStyleDrawsItsBorderOverTheWholePicture) {
    struct Case {
        const char* name;
        int smallIcon;
        FrameStyle style;
        COLORREF fill, gradient, outer, inner;
        std::vector<Probe> probes;  // in the picture, 40 x 16
    } cases[] = {
        {"entry box",
         16,
         kFrameOutlinesGradient,
         kEntryGrey,
         kEntryLight,
         kEntryGrey,
         kEntryDark,
         {{0, 0, kEntryGrey},
          {39, 15, kEntryGrey},
          {1, 1, kEntryGrey},
          {38, 14, kEntryGrey},
          {20, 1, kEntryGrey},
          {2, 2, kEntryGrey},
          {37, 2, kEntryGrey},
          {2, 13, kEntryLight},
          {37, 13, kEntryLight}}},
        {"outlines",
         16,
         kFrameOutlines,
         kEntryGrey,
         0,
         0x2020C0,
         kEntryDark,
         {{0, 0, kEntryGrey}, {1, 1, kEntryGrey}, {38, 14, kEntryGrey}, {2, 2, 0x2020C0}, {37, 13, 0x2020C0}}},
        {"bevel, small screen",
         16,
         kFrameBevel,
         kBoxFace,
         0,
         kWhite,
         kBlack,
         {{0, 8, kBlack},
          {20, 0, kBlack},
          {0, 15, kBlack},
          {39, 8, kWhite},
          {20, 15, kWhite},
          {39, 0, kWhite},
          {1, 1, kBoxFace},
          {38, 14, kBoxFace}}},
        {"bevel, large screen",
         32,
         kFrameBevel,
         kBoxFace,
         0,
         kWhite,
         kBlack,
         {{0, 8, kBlack},
          {1, 8, kBlack},
          {20, 0, kBlack},
          {20, 1, kBlack},
          {38, 8, kWhite},
          {39, 8, kWhite},
          {20, 14, kWhite},
          {20, 15, kWhite},
          {2, 2, kBoxFace},
          {37, 13, kBoxFace}}},
        {"an unknown style",
         16,
         FrameStyle(7),
         kBoxFace,
         0,
         kWhite,
         kBlack,
         {{0, 8, kBlack}, {39, 8, kWhite}, {1, 1, kBoxFace}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A small icon of 16 selects a 240x320 screen with one-pixel edges, 32 a 480x640 screen
        // with two-pixel edges, as the large-screen probes at x 1 and y 1 show.
        UseScreen(c.smallIcon == 16 ? 240 : 480, c.smallIcon == 16 ? 320 : 640);
        CQorFrame frame;
        // The rectangle 10..50 by 20..36 gives the 40 by 16 picture; with no shared frame it is
        // rendered from this frame's own colours.
        ASSERT_EQ(frame.Set(RECT{10, 20, 50, 36}, c.fill, c.gradient, c.outer, c.inner, c.style, nullptr), S_OK);
        const CQorSurface& picture = frame.Picture();
        ASSERT_EQ(picture.Width(), 40);
        ASSERT_EQ(picture.Height(), 16);
        // Outline styles: the two outer rings take the fill, the interior the gradient from fill
        // to gradient colour or, for plain outlines, the outer colour. Bevel: top and left in the
        // inner colour, bottom and right in the outer, so (0,15) belongs to the left edge and
        // (39,0) to the right.
        for (const auto& p : c.probes) EXPECT_EQ(picture.GetPixel(p.x, p.y), On16(p.colour)) << p.x << "," << p.y;
        // Every style covers the picture; the outlines' first fill is wholly drawn over.
        bool outlines = c.style == kFrameOutlines || c.style == kFrameOutlinesGradient;
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x < 40; x++) {
                // No pixel may keep the key colour, or it would vanish from the copy.
                ASSERT_NE(picture.GetPixel(x, y), On16(kFrameKeyColor)) << x << "," << y;
                if (outlines) {
                    // In the outline styles the inner colour must not show anywhere: whatever the
                    // first fill laid down is overdrawn.
                    ASSERT_NE(picture.GetPixel(x, y), On16(c.inner)) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Frame, PaintCopiesThePictureWithTheKeyColourLeftOut) {
    UseScreen(240, 320);
    CQorSurface canvas;
    Canvas(canvas, 80, 60, 0x800000);
    CQorFrame frame;
    // A bevel whose face is the key colour: only its edges reach the destination.
    ASSERT_EQ(frame.Set(RECT{10, 20, 50, 36}, kFrameKeyColor, 0, kWhite, kBlack, kFrameBevel, nullptr), S_OK);
    ASSERT_EQ(frame.Paint(canvas.dc), S_OK);
    // The left edge at x 10 is black and the right edge at x 49 white; the face at (30,28) shows
    // the ground, and the pixels just outside at x 9, x 50 and y 36 stay untouched.
    for (const Probe& p :
         {Probe{10, 28, kBlack}, Probe{30, 20, kBlack}, Probe{49, 28, kWhite}, Probe{30, 35, kWhite},
          Probe{30, 28, 0x800000}, Probe{9, 28, 0x800000}, Probe{50, 28, 0x800000}, Probe{30, 36, 0x800000}})
        EXPECT_EQ(canvas.GetPixel(p.x, p.y), On16(p.colour)) << p.x << "," << p.y;
}

// Both frames share the entry's picture: their own black bevels are rendered but never reach the
// canvas.
TEST_F(Frame, ASharedFramePaintsTheOtherPictureCutToItsOwnRectangle) {
    UseScreen(240, 320);
    CQorFrame entry, smaller, larger;
    ASSERT_EQ(
        entry.Set(RECT{0, 0, 40, 16}, kEntryGrey, kEntryLight, kEntryGrey, kEntryDark, kFrameOutlinesGradient, nullptr),
        S_OK);
    ASSERT_EQ(smaller.Set(RECT{100, 50, 120, 60}, kBlack, 0, kBlack, kBlack, kFrameBevel, &entry), S_OK);
    ASSERT_EQ(larger.Set(RECT{100, 100, 160, 130}, kBlack, 0, kBlack, kBlack, kFrameBevel, &entry), S_OK);
    CQorSurface canvas;
    Canvas(canvas, 200, 160, 0x004000);
    // The 20 by 10 frame receives only the top-left 20 by 10 of the 40 by 16 picture.
    ASSERT_EQ(smaller.Paint(canvas.dc), S_OK);
    // The 60 by 30 frame receives the whole 40 by 16 picture at its top-left; the rest of its
    // rectangle keeps the ground, as the probes at x 140 and y 116 check.
    ASSERT_EQ(larger.Paint(canvas.dc), S_OK);
    const CQorSurface& shared = entry.Picture();
    for (const Probe& p :
         {Probe{100, 50, shared.GetPixel(0, 0)}, Probe{119, 59, shared.GetPixel(19, 9)},
          Probe{105, 55, shared.GetPixel(5, 5)}, Probe{120, 55, On16(0x004000)}, Probe{110, 60, On16(0x004000)},
          Probe{139, 115, shared.GetPixel(39, 15)}, Probe{140, 115, On16(0x004000)}, Probe{120, 116, On16(0x004000)}})
        EXPECT_EQ(canvas.GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(Frame, FailuresDrawNothingAndResetWaitsForTheNextSet) {
    UseScreen(240, 320);
    CQorSurface canvas;
    Canvas(canvas, 80, 60, 0x800000);
    CQorFrame frame;
    // Left equals right, an empty rectangle, so no picture is made; Paint then still succeeds but
    // draws nothing.
    EXPECT_EQ(frame.Set(RECT{10, 10, 10, 30}, kBoxFace, 0, kWhite, kBlack, kFrameBevel, nullptr), E_ABORT);
    EXPECT_EQ(frame.Paint(canvas.dc), S_OK);
    EXPECT_EQ(canvas.GetPixel(10, 10), On16(0x800000));

    ASSERT_EQ(frame.Set(RECT{10, 10, 30, 30}, kBoxFace, 0, kWhite, kBlack, kFrameBevel, nullptr), S_OK);
    // A null destination fails in both Paint and DrawTo, each with its own failure value.
    EXPECT_EQ(frame.Paint(nullptr), E_ABORT);
    EXPECT_EQ(CQorFrame::DrawTo(&frame, nullptr, frame.Rect()), 0);
    // Reset frees the picture, leaving its device context null; painting then succeeds with no
    // effect until the next Set.
    EXPECT_EQ(frame.Reset(), S_OK);
    EXPECT_EQ(frame.Picture().dc, nullptr);
    EXPECT_EQ(frame.Paint(canvas.dc), S_OK);
    EXPECT_EQ(canvas.GetPixel(15, 15), On16(0x800000));
    ASSERT_EQ(frame.Set(RECT{10, 10, 30, 30}, kBoxFace, 0, kWhite, kBlack, kFrameBevel, nullptr), S_OK);
    EXPECT_EQ(frame.Paint(canvas.dc), S_OK);
    // After Set again the face appears at the same point.
    EXPECT_EQ(canvas.GetPixel(15, 15), On16(kBoxFace));
}

TEST_F(Frame, TheThreeStylesOnAScreenshot) {
    // The large screen gives two-pixel edges, checked in pairs such as (20,20) and (21,21), with
    // (22,22) the first face pixel.
    UseScreen(480, 640);
    CQorSurface canvas;
    Canvas(canvas, 480, 200, 0x302018);
    CQorFrame bevel, outlines, entry;
    ASSERT_EQ(bevel.Set(RECT{20, 20, 460, 70}, kBoxFace, 0, kWhite, kBlack, kFrameBevel, nullptr), S_OK);
    ASSERT_EQ(outlines.Set(RECT{20, 80, 460, 130}, kEntryGrey, 0, 0x5A3A20, kEntryDark, kFrameOutlines, nullptr), S_OK);
    ASSERT_EQ(entry.Set(RECT{20, 140, 460, 190}, kEntryGrey, kEntryLight, kEntryGrey, kEntryDark,
                        kFrameOutlinesGradient, nullptr),
              S_OK);
    for (CQorFrame* f : {&bevel, &outlines, &entry}) ASSERT_EQ(f->Paint(canvas.dc), S_OK);
    // On the large screen each edge is two pixels: the bevel dark on its top and left, light on its
    // bottom and right, with the face between; the outlines round their fill; the entry box's
    // gradient lightening downward to its light colour; the ground left outside every frame.
    const COLORREF ground = On16(0x302018);
    for (const Probe& p : {Probe{20, 20, kBlack},      Probe{21, 21, kBlack},       Probe{240, 21, kBlack},
                           Probe{20, 69, kBlack},      Probe{459, 20, kWhite},      Probe{458, 45, kWhite},
                           Probe{240, 68, kWhite},     Probe{459, 69, kWhite},      Probe{22, 22, kBoxFace},
                           Probe{240, 45, kBoxFace},   Probe{457, 67, kBoxFace},    Probe{20, 80, kEntryGrey},
                           Probe{21, 81, kEntryGrey},  Probe{459, 129, kEntryGrey}, Probe{240, 128, kEntryGrey},
                           Probe{22, 82, 0x5A3A20},    Probe{240, 105, 0x5A3A20},   Probe{457, 127, 0x5A3A20},
                           Probe{20, 140, kEntryGrey}, Probe{459, 189, kEntryGrey}, Probe{240, 187, kEntryLight}})
        EXPECT_EQ(canvas.GetPixel(p.x, p.y), On16(p.colour)) << p.x << "," << p.y;
    // Each probe lies one pixel left of, right of or below a rectangle, or in the gap between two
    // frames; the colour field is unused here.
    for (const Probe& p : {Probe{19, 20, 0}, Probe{460, 45, 0}, Probe{240, 70, 0}, Probe{240, 75, 0}, Probe{19, 105, 0},
                           Probe{240, 135, 0}, Probe{460, 189, 0}, Probe{240, 190, 0}})
        EXPECT_EQ(canvas.GetPixel(p.x, p.y), ground) << p.x << "," << p.y;
    // The red channel rises from row 144 to 165 to 186, so the gradient lightens from grey 0x97
    // toward the light 0xD2.
    EXPECT_LT(GetRValue(canvas.GetPixel(240, 144)), GetRValue(canvas.GetPixel(240, 165)));
    EXPECT_LT(GetRValue(canvas.GetPixel(240, 165)), GetRValue(canvas.GetPixel(240, 186)));
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    // Writes the canvas as a PNG for a person to inspect.
    EXPECT_TRUE(SavePng(canvas.dc, std::string(VESK_SCREENSHOT_DIR) + "/codeatlas_frames.png"));
}

}  // namespace
