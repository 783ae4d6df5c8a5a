// The rectangle calls: which points lie inside, what two rectangles share and span, and the moves.
#include <gtest/gtest.h>
#include <hostce/win.h>

namespace {

// RECT has no ==, so this compares the four fields one by one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Rectangles, EachCallAsThePhoneDefinesIt) {
    const RECT box{10, 20, 30, 40};
    const RECT none{};
    struct PointCase {
        POINT at;
        BOOL inside;
    };
    // The left and top edges lie inside, the right and bottom outside.
    const PointCase points[] = {{{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 25}, FALSE}, {{15, 40}, FALSE},
                                {{9, 25}, FALSE}, {{15, 19}, FALSE}};
    // For box {10, 20, 30, 40}, the point 29,39 is inside, while 30,25 and 15,40 fall on the
    // excluded right and bottom edges.
    for (const auto& c : points) {
        EXPECT_EQ(PtInRect(&box, c.at), c.inside) << c.at.x << "," << c.at.y;
    }
    const RECT inverted{30, 40, 10, 20};
    EXPECT_FALSE(PtInRect(&none, POINT{0, 0}));
    // An all-zero or inverted rectangle contains no point.
    EXPECT_FALSE(PtInRect(&inverted, POINT{15, 25}));

    struct PairCase {
        const char* what;
        RECT a, b;
        BOOL meets;
        RECT cut;
        BOOL spans;
        RECT both;
    };
    const PairCase pairs[] = {
        {"overlapping", {0, 0, 20, 20}, {10, 5, 30, 15}, TRUE, {10, 5, 20, 15}, TRUE, {0, 0, 30, 20}},
        {"one inside the other", {0, 0, 20, 20}, {5, 5, 10, 10}, TRUE, {5, 5, 10, 10}, TRUE, {0, 0, 20, 20}},
        // Touching edges share nothing.
        {"side by side", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {}, TRUE, {0, 0, 20, 10}},
        {"apart", {0, 0, 5, 5}, {50, 60, 70, 80}, FALSE, {}, TRUE, {0, 0, 70, 80}},
        // An empty rectangle meets nothing and adds nothing, wherever it lies.
        {"an empty one inside", {0, 0, 20, 20}, {5, 5, 5, 15}, FALSE, {}, TRUE, {0, 0, 20, 20}},
        {"an empty one far off", {100, 100, 90, 120}, {0, 0, 20, 20}, FALSE, {}, TRUE, {0, 0, 20, 20}},
        {"both empty", {5, 5, 5, 9}, {7, 7, 3, 3}, FALSE, {}, FALSE, {}},
    };
    // Each pair is checked in both orders. out starts as {1, 2, 3, 4}, so a pair that does not
    // meet must leave an all-zero result rather than old data. Trace for the overlap: left
    // max(0,10)=10, top max(0,5)=5, right min(20,30)=20, bottom min(20,15)=15.
    for (const auto& c : pairs) {
        for (bool swapped : {false, true}) {
            const RECT& a = swapped ? c.b : c.a;
            const RECT& b = swapped ? c.a : c.b;
            RECT out{1, 2, 3, 4};
            EXPECT_EQ(IntersectRect(&out, &a, &b), c.meets) << c.what;
            EXPECT_TRUE(Same(out, c.cut)) << c.what;
            out = RECT{1, 2, 3, 4};
            EXPECT_EQ(UnionRect(&out, &a, &b), c.spans) << c.what;
            EXPECT_TRUE(Same(out, c.both)) << c.what;
        }
    }
    // The result may be one of the sources.
    RECT in = box;
    const RECT left{0, 0, 15, 100};
    EXPECT_TRUE(IntersectRect(&in, &in, &left));
    EXPECT_TRUE(Same(in, RECT{10, 20, 15, 40}));

    EXPECT_FALSE(IsRectEmpty(&box));
    // Empty means right <= left or bottom <= top: zero width, zero height or inverted.
    for (const RECT& r : {RECT{}, RECT{5, 5, 5, 10}, RECT{5, 5, 10, 5}, RECT{10, 10, 5, 20}}) {
        EXPECT_TRUE(IsRectEmpty(&r));
    }
    const RECT twin{10, 20, 30, 40}, taller{10, 20, 30, 41};
    EXPECT_TRUE(EqualRect(&box, &twin));
    EXPECT_FALSE(EqualRect(&box, &taller));

    RECT moved = box;
    // -5 is added to left and right and 7 to top and bottom: 10 becomes 5 and 20 becomes 27.
    EXPECT_TRUE(OffsetRect(&moved, -5, 7));
    EXPECT_TRUE(Same(moved, RECT{5, 27, 25, 47}));
    RECT grown = box;
    // dx and dy are taken from left and top and added to right and bottom: 10-2=8, 20+3=23,
    // 30+2=32, 40-3=37.
    EXPECT_TRUE(InflateRect(&grown, 2, -3));
    EXPECT_TRUE(Same(grown, RECT{8, 23, 32, 37}));
}

TEST(Rectangles, ANullRectangleIsRefused) {
    RECT r{0, 0, 10, 10};
    EXPECT_FALSE(PtInRect(nullptr, POINT{1, 1}));
    EXPECT_FALSE(IntersectRect(nullptr, &r, &r));
    EXPECT_FALSE(IntersectRect(&r, nullptr, &r));
    EXPECT_FALSE(UnionRect(&r, &r, nullptr));
    // A null rectangle counts as empty. The other calls refuse it, and r is left unchanged.
    EXPECT_TRUE(IsRectEmpty(nullptr));
    EXPECT_FALSE(EqualRect(nullptr, &r));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
    EXPECT_TRUE(Same(r, RECT{0, 0, 10, 10}));
}

}  // namespace
