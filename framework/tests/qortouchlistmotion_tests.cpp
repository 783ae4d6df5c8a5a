// The touch list in motion on the virtual clock: drags, flicks and coasting, catching, taps and
// press-and-hold, the arrows and the thumb, the animated scroll, the keys, and the selection search.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/tests/listhost.h"

using hostce::test::PumpMessages;

namespace {

// One step of a scenario: a pen event ('d' down, 'm' move, 'u' up) at (x, y) `after` ms after the
// previous step; 't' y ticks of the scroll timer (22 ms each), the offset noted after each; 'w' a
// wait of `after` ms.
struct Ev {
    // Only 'd', 'm' and 'u' send a pen event; 'w' waits and pumps messages without one, and 't'
    // ignores `after` and `x` entirely, because Run takes its 22 ms waits straight from the tick
    // count in `y`.
    char what;
    uint32_t after;
    int x, y;
};

// Setup and expected outcome of one run through Run. The trailing members have defaults, so a
// table entry lists them by position: selected, rows, flags, rowHeight, startOffset, startTick.
// For example "-2, 200, 0, 0, 200" leaves the selection unchecked and starts at offset 200.
struct Scenario {
    const char* name;
    std::vector<Ev> events;
    // Compared as a whole, so it must hold one entry for every tick of every 't' step, in order.
    std::vector<int> offsets;  // after each tick
    int state;
    // Command ids reach the host as 100 plus the row chosen, as the tap scenarios show: a tap on
    // row 1 gives 101.
    std::vector<int> commands;
    std::vector<int> taps;
    int selected = -2;  // -2: not checked
    int rows = 200;     // text rows of 24 pixels in a view of 200
    int flags = 0;
    int rowHeight = 0;  // 0: the standard 24
    int startOffset = 0;
    // Run moves the clock forward by startTick - GetTickCount() in unsigned arithmetic.
    // 0xFFFFFFF0u therefore puts the clock 16 ms before the counter wraps, and 0xFFFFFFE0u 32 ms
    // before.
    uint32_t startTick = 0;  // 0: where the clock stands
};

class TouchListMotion : public TouchListTest {
protected:
    // Builds the list, places it at the start offset without animation, and optionally sets the
    // virtual clock. It then plays the events in order, sampling m_offset after each tick, and
    // finally checks offsets, state, commands, taps and, when asked, the selection.
    void Run(const Scenario& s) {
        Fill(s.rows, s.flags);
        // Both heights are set only when the scenario asks for them. Zero keeps the 24-pixel rows
        // that the pixel arithmetic in most scenarios assumes.
        if (s.rowHeight) list().SetItemHeights(s.rowHeight, s.rowHeight);
        // Cleared before the jump so that the ScrollTo with TRUE places the list at startOffset
        // straight away. The animated-scroll test below shows that FALSE would start an animation
        // instead.
        list().ResetScrollPhysics();
        list().ScrollTo(s.startOffset, TRUE);
        if (s.startTick) clock.Advance(s.startTick - GetTickCount());
        std::vector<int> offsets;
        for (const Ev& e : s.events) {
            if (e.what == 't') {
                // Each tick is a 22 ms wait followed by a sample, so a step of 't' with y = 14
                // yields 14 offsets.
                for (int i = 0; i < e.y; ++i) {
                    Wait(22);
                    offsets.push_back(list().m_offset);
                }
                continue;
            }
            // The wait comes before the event, so `after` is the gap since the previous step, and
            // pen timestamps follow the virtual clock.
            Wait(e.after);
            POINT p{e.x, e.y};
            if (e.what == 'd') list().OnLButtonDown(p);
            if (e.what == 'm') list().OnMouseMove(p);
            if (e.what == 'u') list().OnLButtonUp(p);
            // Lets whatever the list posted during the event be handled before the next step, so
            // host().commands is complete when Run compares it.
            PumpMessages();
        }
        EXPECT_EQ(offsets, s.offsets);
        EXPECT_EQ(list().m_state, s.state);
        EXPECT_EQ(host().commands, s.commands);
        EXPECT_EQ(list().taps, s.taps);
        // -2 is the sentinel meaning "not checked"; -1 can be a real selection value.
        if (s.selected != -2) {
            EXPECT_EQ(list().m_selected, s.selected);
        }
    }
};

using S = CQorTouchList;

// Offsets grow as the finger moves up. In the first entry the drag from 180 to 60 takes the offset
// to 120, then the two ticks add 96 and 93, giving 216 and 309. Taps choose row y / 24 at offset
// 0, so y = 30 picks row 1 and command 101. In the two catching entries a 9-pixel drag plus one
// tick of coasting ends at 13 or 12, and the next touch at y = 50 falls on row (13 + 50) / 24 = 2.
const Scenario kScenarios[] = {
    {"a flick of 120 pixels in 60 ms coasts 96 and then 93 pixels",
     {{'d', 0, 50, 180}, {'m', 30, 50, 120}, {'m', 30, 50, 60}, {'u', 0, 50, 60}, {'t', 0, 0, 2}},
     {216, 309},
     S::Coasting,
     {},
     {}},
    {"a flick faster than 1000 coasts at 1000 at first",
     {{'d', 0, 50, 190}, {'m', 1, 50, 10}, {'u', 0, 50, 10}, {'t', 0, 0, 1}},
     {180 + 966},
     S::Coasting,
     {},
     {}},
    {"a drag of 30 pixels released after a second coasts at 1.5; an equal step does not move",
     {{'d', 0, 50, 100}, {'m', 500, 50, 70}, {'u', 500, 50, 70}, {'t', 0, 0, 2}},
     {31, 31},
     S::Coasting,
     {},
     {}},
    {"a release after a pause without motion does not coast",
     {{'d', 0, 50, 100},
      {'m', 100, 50, 70},
      {'m', 100, 50, 71},
      {'m', 100, 50, 70},
      {'u', 1000, 50, 70},
      {'t', 0, 0, 1}},
     {30},
     S::Idle,
     {},
     {}},
    {"a coasting list reaching the top stops there and stays coasting",
     {{'d', 0, 50, 10}, {'m', 0, 50, 11}, {'m', 10, 50, 150}, {'u', 0, 50, 150}, {'t', 0, 0, 2}},
     {0, 0},
     S::Coasting,
     {},
     {},
     -2,
     200,
     0,
     0,
     200},
    {"a tap chooses the row under it", {{'d', 0, 50, 30}, {'u', 100, 50, 30}}, {}, S::Idle, {101}, {1}, 1},
    {"a tap moved 7 pixels sideways still chooses", {{'d', 0, 50, 30}, {'u', 100, 57, 30}}, {}, S::Idle, {101}, {1}},
    {"a tap moved 8 pixels sideways does not", {{'d', 0, 50, 30}, {'u', 100, 42, 30}}, {}, S::Idle, {}, {}},
    {"a tap moved 7 pixels down still chooses", {{'d', 0, 50, 30}, {'u', 100, 50, 37}}, {}, S::Idle, {101}, {1}},
    {"a tap moved 8 pixels up does not", {{'d', 0, 50, 30}, {'u', 100, 50, 22}}, {}, S::Idle, {}, {}},
    {"a drag back to within 8 pixels released at 699 ms is a tap",
     {{'d', 0, 50, 30}, {'m', 10, 50, 37}, {'u', 689, 50, 37}},
     {},
     S::Idle,
     {101},
     {1}},
    {"the same released at 700 ms is none",
     {{'d', 0, 50, 30}, {'m', 10, 50, 37}, {'u', 690, 50, 37}},
     {},
     S::Idle,
     {},
     {}},
    {"a move of 5 pixels is no drag: the hold fires at 600 ms and the release chooses nothing",
     {{'d', 0, 50, 100}, {'m', 10, 50, 105}, {'w', 589, 0, 0}, {'w', 1, 0, 0}, {'u', 50, 50, 105}},
     {},
     S::Idle,
     {},
     {4},
     4},
    {"a move of 6 pixels is a drag and cancels the hold",
     {{'d', 0, 50, 100}, {'m', 10, 50, 106}, {'w', 700, 0, 0}},
     {},
     S::Dragging,
     {},
     {},
     0,
     200,
     0,
     0,
     100},
    {"a drag released over the soft-key bar ends idle without a flick",
     {{'d', 0, 50, 100}, {'m', 10, 50, 60}, {'u', 10, 50, 300}, {'t', 0, 0, 1}},
     {40},
     S::Idle,
     {},
     {}},
    {"after a release over the soft-key bar a slow drag fires no hold",
     {{'d', 0, 50, 100},
      {'m', 10, 50, 60},
      {'u', 10, 50, 300},
      {'d', 100, 50, 100},
      {'m', 50, 50, 99},
      {'m', 50, 50, 98},
      {'m', 50, 50, 97},
      {'m', 50, 50, 96},
      {'m', 50, 50, 95},
      {'m', 50, 50, 94},
      {'w', 400, 0, 0}},
     {},
     S::Dragging,
     {},
     {}},
    {"touching a list coasting at 4 pixels a tick catches it and selects without choosing",
     {{'d', 0, 50, 100}, {'m', 50, 50, 91}, {'u', 50, 50, 91}, {'t', 0, 0, 1}, {'d', 0, 50, 50}, {'u', 50, 50, 50}},
     {13},
     S::Idle,
     {},
     {},
     (13 + 50) / 24},
    {"touching a list coasting at 3 pixels a tick is an ordinary tap",
     {{'d', 0, 50, 100}, {'m', 60, 50, 91}, {'u', 65, 50, 91}, {'t', 0, 0, 1}, {'d', 0, 50, 50}, {'u', 50, 50, 50}},
     {12},
     S::Idle,
     {100 + (12 + 50) / 24},
     {(12 + 50) / 24}},
    {"the down arrow at offset 100 of a list of 1000 in a view of 200 glides to 200",
     {{'d', 0, 195, 195}, {'u', 50, 195, 195}, {'t', 0, 0, 14}},
     {104, 109, 115, 123, 132, 143, 154, 165, 176, 185, 193, 199, 200, 200},
     S::Idle,
     {},
     {},
     -2,
     40,
     S::Arrows,
     25,
     100},
    {"the up arrow at offset 0 does nothing",
     {{'d', 0, 195, 5}, {'u', 50, 195, 5}, {'t', 0, 0, 1}},
     {0},
     S::Idle,
     {},
     {},
     -2,
     40,
     S::Arrows},
    {"a tap across the wrap of the tick count is a tap",
     {{'d', 0, 50, 30}, {'u', 32, 50, 30}},
     {},
     S::Idle,
     {101},
     {1},
     1,
     200,
     0,
     0,
     0,
     0xFFFFFFF0u},
    {"a flick across the wrap of the tick count coasts as any other",
     {{'d', 0, 50, 180}, {'m', 30, 50, 120}, {'m', 30, 50, 60}, {'u', 0, 50, 60}, {'t', 0, 0, 2}},
     {216, 309},
     S::Coasting,
     {},
     {},
     -2,
     200,
     0,
     0,
     0,
     0xFFFFFFE0u},
};

}  // namespace

// One fixture serves every scenario, so the shared recorders and the catch flag are reset before
// each run, and any touch or timer left over is ended after it.
TEST_F(TouchListMotion, ScenariosOnTheVirtualClock) {
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        host().commands.clear();
        list().taps.clear();
        // Cleared so that a catch in an earlier scenario cannot change how the next one's first
        // touch is treated.
        list().m_caught = 0;
        Run(s);
        // Leave no touch or timer behind for the next scenario.
        list().StopScroll();
        // A release at a point outside the view ends any touch that is still open without landing
        // on a row.
        list().OnLButtonUp(POINT{-1, -1});
        // A long pause, so no press, hold or key timing from this scenario falls within the next
        // one's windows.
        Wait(1000);
    }
}

// The expected steps sum to exactly 300: the ten rising steps give 118, the four steps of 24 give
// 96, the falling run gives 85, and the final 1 makes 300.
TEST_F(TouchListMotion, AnAnimatedScrollFrom0To300FollowsTheStepLawAndEndsExactlyAfter22Ticks) {
    Fill(200);
    list().ScrollTo(300, FALSE);
    EXPECT_EQ(list().m_state, S::Animating);
    std::vector<int> moves;
    int last = 0;
    // Sampling for 25 ticks, three more than the move takes, checks that the offset stays put once
    // the target is reached.
    for (int i = 0; i < 25; ++i) {
        Wait(22);
        // Only changes are recorded, so idle ticks add nothing to the expected list.
        if (list().m_offset != last) moves.push_back(list().m_offset - last);
        last = list().m_offset;
    }
    // The last tick's step of 5 lands beyond 300 and is cut to the target.
    EXPECT_EQ(moves, (std::vector<int>{4, 5, 6, 8, 9, 11, 14, 17, 20, 24, 24, 24, 24, 24, 20, 17, 14, 11, 9, 8, 6, 1}));
    EXPECT_EQ(list().m_offset, 300);
    EXPECT_EQ(list().m_state, S::Idle);
}

TEST_F(TouchListMotion, AnAnimatedScrollUpwardGlidesToItsTargetAndATouchOnTheRowsStopsIt) {
    Fill(200);
    // 200 rows of 24 in a view of 200 allow offsets up to 4600, so 1000 is reached directly before
    // the upward glide starts.
    list().ScrollTo(1000, TRUE);
    list().ScrollTo(0, FALSE);
    // A long way: the step grows through the first third, shrinks through the last and crawls at
    // one pixel a tick at the very end.
    for (int i = 0; i < 200 && list().m_state == S::Animating; ++i) Wait(22);
    EXPECT_EQ(list().m_offset, 0);

    list().ScrollTo(600, FALSE);
    Wait(22);
    Wait(22);
    int reached = list().m_offset;
    list().OnLButtonDown(POINT{50, 100});
    // The release lies 20 pixels below the press, beyond the tap tolerance of 7, so no row is
    // chosen. The touch alone must stop the animation, and the next tick must leave the offset
    // where the glide had got to.
    list().OnLButtonUp(POINT{50, 100 + 20});
    EXPECT_EQ(list().m_state, S::Idle);
    Wait(22);
    EXPECT_EQ(list().m_offset, reached);
}

TEST_F(TouchListMotion, InitKeepingItsItemsStillStopsACoastingList) {
    Fill(200);
    // A 120-pixel flick in 30 ms leaves the list coasting, as the ASSERT confirms, before Init is
    // called.
    list().OnLButtonDown(POINT{50, 180});
    Wait(30);
    list().OnMouseMove(POINT{50, 60});
    list().OnLButtonUp(POINT{50, 60});
    ASSERT_EQ(list().m_state, S::Coasting);
    // The final TRUE keeps the 200 items; elsewhere FALSE is followed by a fresh fill, and a
    // Select on the result fails as empty.
    list().Init(host().window, host().window, GetModuleHandleW(nullptr), 0, TRUE);
    EXPECT_EQ(list().m_state, S::Idle);
    EXPECT_EQ(list().GetCount(), 200);
    int offset = list().m_offset;
    Wait(22);
    Wait(22);
    EXPECT_EQ(list().m_offset, offset);
}

TEST_F(TouchListMotion, TheThumbFollowsTheFingerAndATrackTapJumps) {
    // The total is 50 rows of 24, or 1200. The track spans 184 pixels, so a tap at y = 100 maps to
    // (92 × 1200) / 184 = 600.
    Fill(50, S::Scrollbar);                               // T = 1200, v = 200, column of 8: track 8..192
    EXPECT_EQ(list().OnLButtonDown(POINT{195, 100}), 1);  // the track below the thumb
    EXPECT_EQ(list().m_zone, S::ZoneScrollbar);
    EXPECT_EQ(list().m_offset, ((100 - 8) * 1200) / 184);
    // Points above and below the track clamp to 0 and to 1200 - 200 = 1000.
    list().OnMouseMove(POINT{195, 4});
    EXPECT_EQ(list().m_offset, 0);
    list().OnMouseMove(POINT{195, 196});
    EXPECT_EQ(list().m_offset, 1000);
    // Once the touch is released, OnLButtonUp and later moves return 0, unlike the 1 that the
    // press on the track returned.
    EXPECT_EQ(list().OnLButtonUp(POINT{195, 196}), 0);
    EXPECT_EQ(list().OnMouseMove(POINT{195, 100}), 0) << "the touch is over";
}

TEST_F(TouchListMotion, AThumbDragOnAListExactlyTwoCellsHighKeepsItsOffset) {
    Fill(50, S::Scrollbar);
    // A height of 16 leaves two 8-pixel arrow cells and a track of zero length, so the mapping
    // from finger to offset has no span to divide by.
    list().SetRect(0, 0, 200, 16);  // the arrows meet: the track has no length
    list().ScrollTo(300, TRUE);
    // Putting the list in the thumb zone directly starts a thumb drag without a press.
    list().m_zone = S::ZoneScrollbar;
    list().OnMouseMove(POINT{195, 8});
    EXPECT_EQ(list().m_offset, 300);
    // Below the meeting point the offset clamps to the maximum, 1200 - 16.
    list().OnMouseMove(POINT{195, 20});
    EXPECT_EQ(list().m_offset, list().MaxOffset());
}

// ---- Keys ----

TEST_F(TouchListMotion, KeysMoveTheShownSelectionGlidingOnAPressAndJumpingWhenHeld) {
    // Forty rows of 24 give a total of 960, a view of 200 and a maximum offset of 760.
    Fill(40, S::ShowSelection);
    list().Select(0, TRUE);
    // The pause puts the first press more than 300 ms after anything earlier, so it counts as a
    // single press.
    Wait(400);
    // A single press after a pause glides to keep the row in view.
    for (int i = 0; i < 8; ++i) list().OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(list().m_selected, 8);
    EXPECT_EQ(list().m_state, S::Idle) << "presses within 300 ms jump";
    // The offset is 8 × 24 - 100 = 92, which puts the top of row 8, at 192, 100 pixels down the
    // view.
    EXPECT_EQ(list().m_offset, 8 * 24 - 100) << "the row is brought to the middle of the view";
    // Single presses: rows 9 to 11 are in view; row 12 is not, and the list glides to it.
    for (int row = 9; row <= 12; ++row) {
        // Waiting 301 ms puts each press just outside the 300 ms window, so each one counts as a
        // single press. The view covers 92 to 292, so row 11 (264 to 288) fits, while row 12 (288
        // to 312) does not and starts a glide to 188.
        Wait(301);
        list().OnKeyDown(VK_DOWN, 0);
        EXPECT_EQ(list().m_state, row == 12 ? S::Animating : S::Idle) << row;
    }
    for (int i = 0; i < 40 && list().m_state == S::Animating; ++i) Wait(22);
    EXPECT_EQ(list().m_offset, 12 * 24 - 100);

    list().OnKeyDown(VK_RETURN, 0);
    PumpMessages();
    // Return chooses the selected row 12, giving command 112.
    EXPECT_EQ(host().commands, (std::vector<int>{112}));
    list().OnKeyDown(VK_LEFT, 0);
    // At offset 188, a page up selects the row holding pixel 187, which is row 7.
    EXPECT_EQ(list().m_selected, (188 - 1) / 24) << "a page up selects the row just above the view";
    list().OnKeyDown('A', 0);
    EXPECT_EQ(list().m_selected, (188 - 1) / 24);
}

TEST_F(TouchListMotion, WithoutAShownSelectionAKeyOnlySelectsTheFirstRow) {
    Fill(40);
    // -1 means no selection; the first arrow key then only selects row 0 and moves nothing.
    list().m_selected = -1;
    list().OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(list().m_selected, 0);
    // With the selection hidden, Return chooses nothing, so no command is posted.
    list().m_showSelection = 0;
    list().OnKeyDown(VK_RETURN, 0);
    PumpMessages();
    EXPECT_TRUE(host().commands.empty());
}

// ---- Selection search ----

// Rows from a pattern: 's' selectable text, 'd' disabled text, 'h' header, '-' separator.
void FillPattern(CQorTouchList& list, const char* pattern) {
    // Any other character adds no row, so each pattern's length is the row count only when it uses
    // these four characters.
    for (const char* c = pattern; *c; ++c) {
        if (*c == 's') list.AddTextItem(u"row", 1, 0, 0);
        if (*c == 'd') list.AddTextItem(u"row", 1, QorListItem::Disabled, 0);
        if (*c == 'h') list.AddHeader(u"head");
        if (*c == '-') list.AddSeparator();
    }
}

// Each case starts from an emptied list, with wrap-around set through Init. The start row itself
// counts, so "s" from 0 gives 0. Forward from 2 in "hsd-s" skips the disabled row and the
// separator to reach 4. Backward from 0 finds nothing unless the search wraps, in which case it
// ends on 4. A start outside the rows, such as -1, 5 or 100, is accepted.
TEST_F(TouchListMotion, FindSelectableAlwaysEndsAndFindsTheNearestSelectableRow) {
    struct Case {
        const char* pattern;
        int start;
        bool backward, wrap;
        int expected;
    } cases[] = {
        {"", 0, false, true, -1},
        {"s", 0, false, false, 0},
        {"h", 0, false, true, -1},
        {"hsd-s", 0, false, false, 1},
        {"hsd-s", 2, false, false, 4},
        {"hsd-s", 2, true, false, 1},
        {"hsd-s", 0, true, false, -1},
        {"hsd-s", 0, true, true, 4},
        {"shd-h", 2, false, false, -1},
        {"shd-h", 2, false, true, 0},
        {"shd-s", 5, false, false, -1},
        {"shd-s", 5, false, true, 0},
        {"shd-s", 5, true, false, 4},
        {"shd-s", -1, true, false, -1},
        {"shd-s", -1, true, true, 4},
        {"shd-s", -1, false, false, 0},
        // Forward from before the first row finds the first selectable row with wrap-around too,
        // backward from past the last the last one.
        {"hss", -1, false, true, 1},
        {"ssh", 3, true, true, 1},
        // Nothing selectable, from inside and from outside, with and without wrap-around.
        {"hd-h", 1, false, true, -1},
        {"hd-h", 1, true, true, -1},
        {"hd-h", -1, true, true, -1},
        {"hd-h", -1, false, true, -1},
        {"hd-h", 4, false, true, -1},
        {"hd-h", 100, true, true, -1},
        {"hd-h", -7, false, false, -1},
        {"hd-h", 9, true, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.pattern << "\" from " << c.start << (c.backward ? " back" : "")
                                          << (c.wrap ? " wrapping" : ""));
        // The FALSE drops the previous case's rows, so FillPattern starts each case from row 0.
        list().Init(host().window, host().window, GetModuleHandleW(nullptr), c.wrap ? S::WrapAround : 0, FALSE);
        FillPattern(list(), c.pattern);
        EXPECT_EQ(list().FindSelectable(c.start, c.backward), c.expected);
    }
}

TEST_F(TouchListMotion, MoveSelectionWrapsOnlyWithWrapAroundAndSelectSkipsWhatCannotBeChosen) {
    // In "hss-sd", Select(0) lands on row 1 because the header is skipped. Up from row 1 stays
    // there without wrap-around, and with it reaches row 4, the last selectable row, since row 5
    // is disabled.
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        list().Init(host().window, host().window, GetModuleHandleW(nullptr),
                    S::ShowSelection | (wrap ? S::WrapAround : 0), FALSE);
        FillPattern(list(), "hss-sd");
        EXPECT_EQ(list().Select(0, TRUE), S_OK);
        EXPECT_EQ(list().m_selected, 1);
        list().OnKeyDown(VK_UP, 0);
        EXPECT_EQ(list().m_selected, wrap ? 4 : 1);
        // Row 5 is disabled. Only a search that wraps finds a replacement, which is why the result
        // depends on WrapAround.
        EXPECT_EQ(list().Select(5, TRUE), wrap ? S_OK : E_INVALIDARG);
    }
    list().Init(host().window, host().window, GetModuleHandleW(nullptr), 0, FALSE);
    // E_FAIL covers an empty list; E_INVALIDARG covers rows that exist but none of which can be
    // chosen, and in that case the selection stays at 0.
    EXPECT_EQ(list().Select(0, TRUE), E_FAIL);
    FillPattern(list(), "h-hd");
    EXPECT_EQ(list().Select(0, TRUE), E_INVALIDARG);
    EXPECT_EQ(list().m_selected, 0);
}

TEST_F(TouchListMotion, TapsAndHoldsOnRowsThatCannotBeChosenDoNothing) {
    Fill(0);
    // The separator is one pixel high, so y = 10, 24 and 30 land on the header, the separator and
    // the disabled row.
    FillPattern(list(), "h-ds");  // rows at 0, 24 (one line), 25 and 49
    list().SetRect(0, 0, 200, 200);
    // Each point gets both a quick tap and a 600 ms hold. None may choose, record or select
    // anything, while y = 60 on the selectable row 3 still taps.
    for (int y : {10, 24, 30}) {
        SCOPED_TRACE(y);
        list().OnLButtonDown(POINT{50, y});
        list().OnLButtonUp(POINT{50, y});
        list().OnLButtonDown(POINT{50, y});
        Wait(600);
        list().OnLButtonUp(POINT{50, y});
        PumpMessages();
    }
    EXPECT_TRUE(host().commands.empty());
    EXPECT_TRUE(list().taps.empty());
    EXPECT_EQ(list().m_selected, 0);
    list().OnLButtonDown(POINT{50, 60});
    list().OnLButtonUp(POINT{50, 60});
    PumpMessages();
    EXPECT_EQ(list().taps, (std::vector<int>{3}));
}

TEST_F(TouchListMotion, PageMovesSelectTheRowJustBeyondTheView) {
    // With 40 rows, the maximum offset is 960 - 200 = 760.
    Fill(40);  // T = 960, v = 200
    struct Case {
        int offset;
        bool up;
        int expected;
    } cases[] = {
        {0, true, 0},                                // at the top: the first row
        {1, true, 0},         {100, true, 99 / 24},  // the row holding pixel offset - 1
        {0, false, 200 / 24},                        // the row holding pixel offset + v; 192..216 holds 200
        {96, false, 12},   // 296 is in 288..312; the earlier row wins at a shared edge: 288 is row 11's
        {760, false, 39},  // at the end: the last row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << (c.up ? " up" : " down"));
        list().ScrollTo(c.offset, TRUE);
        EXPECT_EQ(list().PageMove(c.up), c.expected);
    }
    list().ScrollTo(96, TRUE);
    // At offset 96, view pixel 192 is list pixel 288, which ends row 11 and starts row 12; the
    // lower row index is returned. Points outside 0 to 200 give -1.
    EXPECT_EQ(list().ItemAtY(192), 11) << "pixel 288 is shared by rows 11 and 12";
    EXPECT_EQ(list().ItemAtY(201), -1);
    EXPECT_EQ(list().ItemAtY(-1), -1);
}

// ---- Removing and deleting ----

TEST_F(TouchListMotion, RemovingRowsMovesTheSelectionAndKeepsTheOffsetInRange) {
    Fill(0);
    // The selection moves to the new last row. When no selectable row is left it becomes 0, and
    // when the new last row is a header the search goes back past it to row 1.
    FillPattern(list(), "shss");
    list().Select(3, TRUE);
    EXPECT_EQ(list().RemoveItem(3), S_OK);
    EXPECT_EQ(list().m_selected, 2) << "the new last row";
    list().Init(host().window, host().window, GetModuleHandleW(nullptr), 0, FALSE);
    FillPattern(list(), "hsh");
    list().SetRect(0, 0, 200, 200);
    EXPECT_EQ(list().RemoveItem(1), S_OK);
    EXPECT_EQ(list().m_selected, 0) << "no selectable row is left";
    list().Init(host().window, host().window, GetModuleHandleW(nullptr), 0, FALSE);
    FillPattern(list(), "sshs");
    EXPECT_EQ(list().RemoveItem(3), S_OK);
    EXPECT_EQ(list().m_selected, 1) << "the search looks back past the header for the new last row";

    Fill(20);  // T = 480, M = 280
    list().m_selected = -1;
    list().ScrollTo(280, TRUE);
    // Removing five rows leaves 360 pixels, so the offset of 280 is cut to the new maximum of 160.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(list().RemoveItem(0), S_OK);
    EXPECT_EQ(list().TotalHeight(), 15 * 24);
    EXPECT_EQ(list().m_offset, 15 * 24 - 200);
    // Valid indices now run from 0 to 14, so both 15 and -1 are refused.
    EXPECT_EQ(list().RemoveItem(15), E_INVALIDARG);
    EXPECT_EQ(list().RemoveItem(-1), E_INVALIDARG);
}

// Counts the delete-callback calls made through CountingDelete, so tests can check that each
// item's data is freed exactly once.
int deletions = 0;
// The third argument must be the data pointer itself, after which the real DeleteItemData frees
// it.
void CountingDelete(void* data, int, void* same) {
    EXPECT_EQ(data, same);
    ++deletions;
    DeleteItemData(data, 0, nullptr);
}

TEST_F(TouchListMotion, DeleteItemFreesOnceEmptiesTheSlotAndRefusesAnIndexWithoutAnItem) {
    Fill(0);
    list().SetDeleteCallback(&CountingDelete);
    EXPECT_EQ(list().AddCustomItem(new int(7), 5, 0, 0), S_OK);
    EXPECT_EQ(list().AddCustomItem(new int(8), 6, 0, 0), S_OK);
    deletions = 0;
    // Deleting frees the data through the callback but keeps the slot: the count stays 2 and the
    // slot reads null. A second delete of the same index is then refused, and the selection search
    // skips the empty slot to reach 1.
    EXPECT_EQ(list().DeleteItem(0), S_OK);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(list().GetItem(0), nullptr);
    EXPECT_EQ(list().GetCount(), 2);
    EXPECT_EQ(list().DeleteItem(0), E_INVALIDARG) << "a slot already emptied";
    EXPECT_EQ(list().DeleteItem(2), E_INVALIDARG);
    EXPECT_EQ(list().FindSelectable(0, FALSE), 1);
    // Clear calls the callback only for the remaining item, bringing the total to two frees for
    // two items.
    EXPECT_EQ(list().Clear(), S_OK);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(list().GetCount(), 0);
}
