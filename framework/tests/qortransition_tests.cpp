// Slides and cross-fades on the virtual clock with a per-read step: every frame they put on their
// target, their refusals, the wrap of the tick counter and the animation progress.
#include "framework/qortransition.h"

#include <devicetest.h>
#include <hostce/win.h>
#include <pixels.h>
#include <virtualclock.h>

#include <cmath>
#include <vector>

#include "picturetext.h"

using namespace hostce::test;

namespace {

// One frame as the watch hook saw it: the reported position (slide columns or fade level), the
// target read back as picture rows, and one sampled pixel.
struct Frame {
    int position;
    PictureRows rows;
    COLORREF probe;  // the colour at (1, 0)
};

// Records every frame a transition shows on the target surface.
struct FrameLog {
    const CQorSurface* target;
    std::vector<Frame> frames;
    // Matches the hook signature that QorWatchTransitionFrames takes. The context pointer is the
    // FrameLog that Watch registered, and it must outlive the transition.
    static void Watch(HDC, int position, void* context) {
        auto* log = static_cast<FrameLog*>(context);
        log->frames.push_back({position, ReadRows(*log->target), log->target->GetPixel(1, 0)});
    }
};

class QorTransition : public DeviceTest {
protected:
    // The display depth is forgotten in SetUp, in TearDown and after each SetScreenFormat, so no
    // test draws with a depth read under an earlier screen format.
    void SetUp() override {
        QorForgetDisplayBpp();
        clock.SetReadStep(5);
    }
    void TearDown() override {
        // Unhooked because every FrameLog lives on a test's stack and would otherwise be left
        // dangling.
        QorWatchTransitionFrames(nullptr, nullptr);
        QorForgetDisplayBpp();
    }
    void Watch(FrameLog& log) { QorWatchTransitionFrames(&FrameLog::Watch, &log); }

    VirtualClock clock;
};

// Two 8-by-2 pictures, so slide positions run from 0 to 8 columns.
const PictureRows kOld = {"abcdefgh", "ijklmnop"}, kNew = {"ABCDEFGH", "IJKLMNOP"};

// What a slide shows with k columns of the new picture in.
PictureRows SlideFrame(int k, bool toLeft) {
    PictureRows rows(2);
    for (int y = 0; y < 2; ++y) {
        const std::string &o = kOld[size_t(y)], &n = kNew[size_t(y)];
        rows[size_t(y)] = toLeft ? o.substr(size_t(k)) + n.substr(0, size_t(k))
                                 : n.substr(size_t(8 - k)) + o.substr(0, size_t(8 - k));
    }
    return rows;
}

}  // namespace

TEST_F(QorTransition, SlidesStartOnTheOldPictureMoveOnlyForwardAndEndOnTheNew) {
    for (bool toLeft : {true, false}) {
        SCOPED_TRACE(toLeft ? "slide left" : "slide right");
        CQorSurface target, picture;
        ASSERT_EQ(PaintRows(target, kOld), S_OK);
        ASSERT_EQ(PaintRows(picture, kNew), S_OK);
        FrameLog log{&target, {}};
        Watch(log);
        HRESULT hr = toLeft ? QorSlideLeft(target.dc, picture, 900.0) : QorSlideRight(target.dc, picture, 900.0);
        ASSERT_EQ(hr, S_OK);
        // At least two frames are needed so the check on forward-only positions compares
        // something.
        ASSERT_GE(log.frames.size(), 2u);
        EXPECT_EQ(log.frames.front().position, 0);
        EXPECT_EQ(log.frames.front().rows, kOld);
        for (size_t i = 0; i < log.frames.size(); ++i) {
            const Frame& f = log.frames[i];
            if (i) {
                EXPECT_GE(f.position, log.frames[i - 1].position) << "frame " << i;
            }
            // Asserted first, because SlideFrame cannot build a frame beyond 8 columns.
            ASSERT_LE(f.position, 8);
            EXPECT_EQ(f.rows, SlideFrame(f.position, toLeft)) << "frame " << i;
        }
        // The final frame may stop short of 8, since the finished picture is drawn after it and is
        // checked separately against kNew.
        EXPECT_GE(log.frames.back().position, 7);
        EXPECT_EQ(ReadRows(target), kNew);
    }
}

TEST_F(QorTransition, ASlideOfOneColumnDrawsOneFrameAndThenThePicture) {
    CQorSurface target, picture;
    ASSERT_EQ(PaintRows(target, {"ab", "cd"}), S_OK);
    ASSERT_EQ(PaintRows(picture, {"X", "Y"}), S_OK);
    FrameLog log{&target, {}};
    Watch(log);
    ASSERT_EQ(QorSlideLeft(target.dc, picture, 900.0), S_OK);
    ASSERT_EQ(log.frames.size(), 1u);
    EXPECT_EQ(log.frames[0].rows, (PictureRows{"ab", "cd"}));
    // With one column to move, the one frame shows the old picture, and then the new column
    // replaces only the leftmost column.
    EXPECT_EQ(ReadRows(target), (PictureRows{"Xb", "Yd"}));
}

TEST_F(QorTransition, ADurationOfZeroOrLessIsRefusedAndDrawsNothing) {
    CQorSurface target, picture;
    ASSERT_EQ(PaintRows(target, kOld), S_OK);
    ASSERT_EQ(PaintRows(picture, kNew), S_OK);
    RECT all{0, 0, 8, 2};
    // NaN and infinity are refused like zero and negative durations. Each of the four calls must
    // leave the target as kOld.
    for (double duration : {0.0, -900.0, std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(duration);
        EXPECT_EQ(QorSlideLeft(target.dc, picture, duration), E_INVALIDARG);
        EXPECT_EQ(QorSlideRight(target.dc, picture, duration), E_INVALIDARG);
        EXPECT_EQ(QorCrossFade(target.dc, all, target, all, picture, all, duration, nullptr, nullptr), E_INVALIDARG);
        EXPECT_EQ(QorCrossFadeScreen(target.dc, picture, duration, nullptr, nullptr), E_INVALIDARG);
        EXPECT_EQ(ReadRows(target), kOld);
    }
}

TEST_F(QorTransition, TheCrossFadeMixesEachLevelAndTellsTheCallbackFirst) {
    // One pixel of each depth, faded from (200, 100, 48) to (8, 252, 152).
    const COLORREF a = RGB(200, 100, 48), b = RGB(8, 252, 152);
    for (int bpp : {16, 24}) {
        SCOPED_TRACE(::testing::Message() << bpp << " bpp");
        SetScreenFormat(480, 640, bpp);
        QorForgetDisplayBpp();
        CQorSurface target, oldPicture, newPicture;
        // Every surface is 3 by 2 at the display's depth; the target starts black so that any
        // change outside the destination would show.
        for (CQorSurface* s : {&target, &oldPicture, &newPicture})
            ASSERT_EQ(s->CreateSize(nullptr, 3, 2, FALSE, TRUE, FALSE, -1), S_OK);
        oldPicture.FillRect(RECT{0, 0, 3, 2}, a);
        newPicture.FillRect(RECT{0, 0, 3, 2}, b);
        target.FillRect(RECT{0, 0, 3, 2}, 0);
        struct Seen {
            std::vector<int> levels;
            CQorSurface* picture;
            bool rightPicture = true;
        } seen{{}, &newPicture};
        // Any frame with another picture, another rectangle or another level count clears
        // rightPicture for good.
        auto callback = [](CQorSurface* picture, const RECT* rect, void* context, int level, int levels) {
            auto* s = static_cast<Seen*>(context);
            s->levels.push_back(level);
            s->rightPicture &= picture == s->picture && rect->left == 1 && levels == 32;
        };
        FrameLog log{&target, {}};
        Watch(log);
        // The destination is one pixel at (1, 0), from (2, 1) of the old picture and (1, 0) of the new.
        ASSERT_EQ(QorCrossFade(target.dc, RECT{1, 0, 2, 1}, oldPicture, RECT{2, 1, 3, 2}, newPicture, RECT{1, 0, 2, 1},
                               900.0, callback, &seen),
                  S_OK);
        ASSERT_FALSE(seen.levels.empty());
        EXPECT_TRUE(seen.rightPicture);
        EXPECT_EQ(seen.levels.front(), 0);
        // One callback per frame, with the callback's level equal to the position the frame hook
        // reports.
        ASSERT_EQ(seen.levels.size(), log.frames.size());
        for (size_t i = 0; i < seen.levels.size(); ++i) {
            int k = seen.levels[i];
            if (i) {
                EXPECT_GE(k, seen.levels[i - 1]);
            }
            ASSERT_LE(k, 32);
            EXPECT_EQ(log.frames[i].position, k);
            // Each field mixed as (b k + a (32 - k)) >> 5, at 16 bits on the five- and six-bit fields.
            COLORREF shown = 0;
            if (bpp == 24) {
                auto mix = [k](int x, int y) { return (y * k + x * (32 - k)) >> 5; };
                shown = RGB(mix(200, 8), mix(100, 252), mix(48, 152));
            } else {
                auto mix = [k](int x, int y, int bits) {
                    int shift = 8 - bits;
                    return (((y >> shift) * k + (x >> shift) * (32 - k)) >> 5) << shift;
                };
                shown = RGB(mix(200, 8, 5), mix(100, 252, 6), mix(48, 152, 5));
            }
            // The pixel at (0, 0), outside the destination, must read the same in every frame.
            EXPECT_EQ(log.frames[i].rows[0][0], '.') << "only the destination changes";
            EXPECT_EQ(log.frames[i].probe, shown) << "level " << k;
        }
        EXPECT_GE(seen.levels.back(), 31);
        // Once the fade ends, the destination holds the new picture's pixel, whatever level the
        // last frame reached.
        EXPECT_EQ(target.GetPixel(1, 0), newPicture.GetPixel(1, 0));
        EXPECT_EQ(target.GetPixel(0, 0), 0u);
    }
}

TEST_F(QorTransition, TheCrossFadeRefusesWhatItCouldNotReadWhole) {
    CQorSurface target, oldPicture, newPicture, deeper, screenBitmap;
    ASSERT_EQ(PaintRows(target, kOld), S_OK);
    ASSERT_EQ(PaintRows(oldPicture, kOld), S_OK);
    ASSERT_EQ(PaintRows(newPicture, kNew), S_OK);
    // At 24 bits this picture differs from the 16-bit display, and that difference is what the
    // depth case relies on.
    ASSERT_EQ(PaintRows(deeper, kNew, 24), S_OK);  // the display is 16 bits
    // Created against the target's DC with the fifth argument FALSE; the table uses it as the
    // picture without pixels.
    ASSERT_EQ(screenBitmap.CreateSize(target.dc, 8, 2, FALSE, FALSE, FALSE, -1), S_OK);
    const RECT all{0, 0, 8, 2};
    struct Case {
        const char* name;
        HDC target;
        RECT destination, oldRect, newRect;
        const CQorSurface* oldPicture;
        CQorSurface* newPicture;
    } cases[] = {
        {"no target", nullptr, all, all, all, &oldPicture, &newPicture},
        {"old rectangle leaves its picture", target.dc, all, {1, 0, 9, 2}, all, &oldPicture, &newPicture},
        {"new rectangle leaves its picture", target.dc, all, all, {0, -1, 8, 1}, &oldPicture, &newPicture},
        {"old rectangle smaller than the destination", target.dc, all, {0, 0, 7, 2}, all, &oldPicture, &newPicture},
        {"new rectangle smaller than the destination", target.dc, all, all, {0, 0, 8, 1}, &oldPicture, &newPicture},
        {"inverted destination", target.dc, {4, 0, 2, 2}, all, all, &oldPicture, &newPicture},
        {"inverted picture rectangle", target.dc, all, {0, 2, 8, 0}, all, &oldPicture, &newPicture},
        {"a picture of another depth", target.dc, all, all, all, &oldPicture, &deeper},
        {"a picture without pixels", target.dc, all, all, all, &screenBitmap, &newPicture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QorCrossFade(c.target, c.destination, *c.oldPicture, c.oldRect, *c.newPicture, c.newRect, 900.0,
                               nullptr, nullptr),
                  E_INVALIDARG);
        // Every refusal leaves the target exactly as painted.
        EXPECT_EQ(ReadRows(target), kOld);
    }
}

TEST_F(QorTransition, TheScreenCrossFadeOfASmallPictureFadesOnlyWhatItCovers) {
    SetScreenFormat(240, 320, 16);
    CQorSurface screen, picture;
    // The picture is 100 by 400 on a 240 by 320 screen, so only their 100 by 320 overlap fades.
    // Pixel (99, 319) turns to the new ink, while (100, 0) and (239, 319) keep the old one.
    ASSERT_EQ(screen.CreateSize(nullptr, 240, 320, FALSE, TRUE, FALSE, -1), S_OK);
    screen.FillRect(RECT{0, 0, 240, 320}, InkColour('a'));
    ASSERT_EQ(picture.CreateSize(nullptr, 100, 400, FALSE, TRUE, FALSE, -1), S_OK);
    picture.FillRect(RECT{0, 0, 100, 400}, InkColour('B'));
    ASSERT_EQ(QorCrossFadeScreen(screen.dc, picture, 900.0, nullptr, nullptr), S_OK);
    EXPECT_EQ(InkOf(screen.GetPixel(99, 319)), 'B');
    EXPECT_EQ(InkOf(screen.GetPixel(100, 0)), 'a');
    EXPECT_EQ(InkOf(screen.GetPixel(239, 319)), 'a');
}

TEST_F(QorTransition, ASlideDrawsOnTheWindowAndReadsTheOldPictureFromIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SlideWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND window = CreateWindowExW(0, u"SlideWindow", u"", WS_POPUP, 0, 0, 480, 640, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    HDC dc = GetDC(window);
    QorFillRectColor(dc, RECT{0, 0, 480, 640}, InkColour('a'));
    CQorSurface picture;
    ASSERT_EQ(picture.CreateSize(dc, 480, 640, FALSE, TRUE, FALSE, -1), S_OK);
    picture.FillRect(RECT{0, 0, 480, 640}, InkColour('B'));
    struct Seen {
        int frames = 0;
        bool firstShowsOld = false;
        bool newEntersAtTheRight = true;
    } seen;
    // The first frame must still show the old ink at the right edge. In each frame after that, for
    // 0 < k < 480, column 480 - k must be new and the column left of it old, so the new picture
    // comes in from the right.
    QorWatchTransitionFrames(
        [](HDC target, int k, void* context) {
            auto* s = static_cast<Seen*>(context);
            if (s->frames++ == 0) s->firstShowsOld = InkOf(GetPixel(target, 479, 320)) == 'a';
            if (k > 0 && k < 480)
                s->newEntersAtTheRight &=
                    InkOf(GetPixel(target, 480 - k, 0)) == 'B' && InkOf(GetPixel(target, 479 - k, 0)) == 'a';
        },
        &seen);
    ASSERT_EQ(QorSlideLeft(dc, picture, 900.0), S_OK);
    EXPECT_GT(seen.frames, 1);
    EXPECT_TRUE(seen.firstShowsOld);
    EXPECT_TRUE(seen.newEntersAtTheRight);
    ReleaseDC(window, dc);
    // Corners read through the screen's DC show the new ink, so the slide reached the visible
    // window and not only a copy.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(InkOf(GetPixel(screen, 0, 0)), 'B');
    EXPECT_EQ(InkOf(GetPixel(screen, 479, 639)), 'B');
    ReleaseDC(nullptr, screen);
    DestroyWindow(window);
    UnregisterClassW(u"SlideWindow", nullptr);
}

TEST_F(QorTransition, TheTickCounterWrappingDuringATransitionDoesNoHarm) {
    SYSTEMTIME utc{2026, 1, 1, 5, 9, 0, 0, 0};
    // The counter starts 256 ms before it wraps, so a 900 ms slide must run across the wrap.
    VirtualClock nearTheEnd(0xFFFFFF00u, utc);
    nearTheEnd.SetReadStep(5);
    CQorSurface target, picture;
    ASSERT_EQ(PaintRows(target, kOld), S_OK);
    ASSERT_EQ(PaintRows(picture, kNew), S_OK);
    FrameLog log{&target, {}};
    Watch(log);
    ASSERT_EQ(QorSlideRight(target.dc, picture, 900.0), S_OK);
    EXPECT_GT(log.frames.size(), 10u) << "the slide takes its time across the wrap";
    EXPECT_EQ(ReadRows(target), kNew);

    // A start 16 ms before the wrap. After the 512 ms advance, GetTickCount() - start, taken
    // unsigned, still gives the true elapsed time.
    DWORD start = 0xFFFFFFF0u;
    nearTheEnd.SetReadStep(0);
    nearTheEnd.Advance(0x200);  // the counter now reads past the wrap
    EXPECT_EQ(QorAnimationProgress(&start, 100, 1000.0), 100 * int(GetTickCount() - start) / 1000);
}

TEST_F(QorTransition, AnimationProgressRunsFromZeroToTheTotalAndStaysThere) {
    // With a read step of 0, reading the clock does not move it, so each case sees exactly its own
    // advance.
    clock.SetReadStep(0);
    DWORD start = GetTickCount();
    struct Case {
        uint32_t advance;  // from the start
        double duration;
        int expected;
    } cases[] = {
        {0, 900.0, 0},       {450, 900.0, 16}, {899, 900.0, 31}, {900, 900.0, 32},
        {100000, 900.0, 32}, {0, 0.0, 32},     {10, -5.0, 32},
    };
    uint32_t at = 0;
    for (const auto& c : cases) {
        // The subtraction is unsigned, so going from 100000 back to 0 advances the clock by 2^32 -
        // 100000 ms. Elapsed time then reads 0 again, and 10 after that.
        clock.Advance(c.advance - at);
        at = c.advance;
        EXPECT_EQ(QorAnimationProgress(&start, 32, c.duration), c.expected) << c.advance << " ms of " << c.duration;
    }
}
