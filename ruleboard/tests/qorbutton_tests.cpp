// The drawn button: the pen and what it posts, its creation and failures, the twelve styles read
// pixel by pixel at both depths, the caption's press, and the three gradient routines; with a
// screenshot of every style, normal and pressed.
#include "ruleboard/qorbutton.h"

#include <hostce/kernel.h>

#include <devicetest.h>
#include <inputinjector.h>
#include <pixels.h>
#include <screenink.h>
#include <testfont.h>

#include <filesystem>
#include <string>

#include "framework/qordraw.h"
#include "gdi/surface.h"
#include "ruleboard/qorgradients.h"

using namespace hostce::test;

namespace {

// The program's face colours.
constexpr COLORREF kC1 = 0xC3C3C3, kC2 = 0x5C5D5C, kC3 = 0x121312, kC4 = 0x8A8C8A;
constexpr COLORREF kKey = 0xF800F8;
constexpr UINT kPosted = WM_USER + 77;

// Each channel (x x (255 - u) + y x u) >> 8, the blend every gradient writes.
COLORREF Mix(COLORREF x, COLORREF y, unsigned u) {
    auto m = [u](unsigned a, unsigned b) { return (a * (255 - u) + b * u) >> 8; };
    return RGB(m(GetRValue(x), GetRValue(y)), m(GetGValue(x), GetGValue(y)), m(GetBValue(x), GetBValue(y)));
}
// The step of row y of a gradient over rows top to bottom - 1 (bottom row 0).
unsigned Step(int y, int top, int bottom) {
    int n = bottom - top, i = bottom - 1 - y;
    return unsigned(int(255.0f * (1.0f - float(i) / float(n))));
}
// What a 16-bit pixel keeps of a colour.
COLORREF At16(COLORREF c) { return c & 0xF8FCF8; }

class Button : public DeviceTest {
protected:
    void SetUp() override { Screen(240, 320, 16); }
    void TearDown() override {
        if (m_owner) DestroyWindow(m_owner);
        QorForgetDisplayBpp();
    }
    void Screen(int w, int h, int bpp) {
        UseScreen(w, h);
        SetScreenFormat(w, h, bpp);
        QorForgetDisplayBpp();
    }
    HWND Owner() {
        if (!m_owner) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = u"ButtonOwner";
            RegisterClassW(&wc);
            m_owner = CreateWindowExW(0, u"ButtonOwner", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        }
        return m_owner;
    }
    // Posts of the button's message now waiting for the owner, taken off the queue.
    int Posted(WPARAM* wParam = nullptr, LPARAM* lParam = nullptr) {
        int n = 0;
        MSG msg;
        while (PeekMessageW(&msg, m_owner, kPosted, kPosted, PM_REMOVE)) {
            ++n;
            if (wParam) *wParam = msg.wParam;
            if (lParam) *lParam = msg.lParam;
        }
        return n;
    }
    HWND m_owner = nullptr;
};

}  // namespace

TEST_F(Button, PostsOnceOnlyWhenPressedAndReleasedInside) {
    struct Case {
        const char* name;
        POINT down, move, up;
        bool moves;
        int posts;
    } const cases[] = {
        {"down and up inside", {20, 20}, {}, {30, 25}, false, 1},
        {"down inside, up outside", {20, 20}, {}, {200, 200}, false, 0},
        {"down outside, up inside", {200, 200}, {}, {20, 20}, false, 0},
        {"a move out, then up inside", {20, 20}, {200, 20}, {20, 20}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQorButton button;
        button.SetColors(kC1, kC2, kC3, kC4);
        ASSERT_EQ(button.Create(10, 10, 70, 34, u"Add", Owner(), kPosted, 1224, kButtonBands), S_OK);
        Posted();
        bool inside = c.down.x < 70;
        EXPECT_EQ(button.OnPenDown(c.down), inside ? 1 : 0);
        EXPECT_EQ(button.m_pressed, inside ? 1 : 0) << "the pressed face shows";
        if (c.moves) {
            EXPECT_EQ(button.OnPenMove(c.move), 1);
        }
        button.OnPenUp(c.up);
        EXPECT_EQ(button.m_pressed, 0) << "released";
        WPARAM w = 0;
        LPARAM l = -1;
        EXPECT_EQ(Posted(&w, &l), c.posts);
        if (c.posts) {
            EXPECT_EQ(w, WPARAM(1224));
            EXPECT_EQ(l, 0);
        }
    }
}

TEST_F(Button, CreateRefusesWithoutAnOwnerAndFailsAnEmptyRender) {
    CQorButton button;
    EXPECT_EQ(button.Create(0, 0, 60, 24, u"Add", nullptr, kPosted, 0, kButtonBands), E_INVALIDARG);
    EXPECT_EQ(button.m_faces.dc, nullptr) << "nothing rendered";
    // No caption is no failure: the button draws its faces only.
    EXPECT_EQ(button.Create(0, 0, 60, 24, nullptr, Owner(), kPosted, 0, kButtonBands), S_OK);
    EXPECT_EQ(button.m_caption, nullptr);
    EXPECT_EQ(button.m_faces.Width(), 120);
    EXPECT_EQ(button.m_faces.Height(), 24);
    EXPECT_EQ(button.SetCaption(u""), E_INVALIDARG);
    // An empty or inverted rectangle renders nothing and says so, whatever the last error was.
    for (RECT r : {RECT{10, 10, 10, 30}, RECT{10, 10, 40, 5}, RECT{50, 10, 20, 40}}) {
        SetLastError(0);
        HRESULT hr = button.Create(r.left, r.top, r.right, r.bottom, u"Add", Owner(), kPosted, 0, kButtonBands);
        EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
        EXPECT_EQ(button.m_faces.dc, nullptr);
    }
}

// Style x depth x point -> colour, on a button of 60 x 24 (faces 120 x 24) with the program's
// colours; x of the pressed face is x + 60.
TEST_F(Button, EachStyleDrawsItsFacesAtBothDepths) {
    const COLORREF light15 = RGB(0x74, 0x75, 0x74), light20 = RGB(0x7C, 0x7D, 0x7C);
    struct Probe {
        int style, x, y;
        COLORREF colour;
    } const probes[] = {
        // 0: c1 around a diagonal gradient, two lines of c2 along the left and top (right and
        // bottom when pressed).
        {0, 1, 12, kC2},
        {0, 30, 1, kC2},
        {0, 58, 12, kC1},
        {0, 119, 12, kC2},
        {0, 90, 23, kC2},
        {0, 61, 12, kC1},
        // 1: a frame in c3 filled with c1, pressed with c2.
        {1, 0, 12, kC3},
        {1, 30, 12, kC1},
        {1, 90, 12, kC2},
        // 2: a gradient c1 to c2 inside a frame, pressed c2 to c1.
        {2, 30, 12, Mix(kC1, kC2, Step(12, 0, 24))},
        {2, 90, 12, Mix(kC2, kC1, Step(12, 0, 24))},
        {2, 30, 23, kC3},
        // 3: rounded, the corners left transparent.
        {3, 30, 12, Mix(kC1, kC2, Step(12, 0, 24))},
        {3, 90, 12, Mix(kC2, kC1, Step(12, 0, 24))},
        {3, 0, 0, kKey},
        {3, 30, 0, kC3},
        // 4: a pill on a shadow one pixel down and in.
        {4, 30, 12, Mix(kC1, kC2, Step(12, 0, 23))},
        {4, 30, 23, kC4},
        {4, 90, 12, Mix(kC2, kC1, Step(12, 0, 23))},
        {4, 0, 0, kKey},
        // 5: the layers c1, c4, c2 and c3, the pressed ones a pixel lower.
        {5, 1, 12, kC1},
        {5, 30, 6, kC3},
        {5, 30, 19, kC2},
        {5, 90, 4, kC4},
        {5, 90, 18, kC2},
        // 6 and 7: the bands on c4, 2 pixels in; style 7 lightens nothing.
        {6, 1, 12, kC4},
        {6, 30, 11, Mix(kC1, light20, Step(11, 2, 12))},
        {6, 30, 18, kC2},
        {6, 90, 18, kC1},
        {7, 30, 11, Mix(kC1, kC2, Step(11, 2, 12))},
        {7, 30, 21, kC2},
        {7, 30, 22, kC4},
        // 8: a rounded body c1 to c2 under a highlight c2 to c1.
        {8, 30, 22, Mix(kC1, kC2, Step(22, 0, 24))},
        {8, 90, 22, Mix(kC1, kC2, Step(22, 0, 24))},
        {8, 0, 0, kKey},
        // 9: the program's buttons: light above, dark below; pressed the other way round.
        {9, 0, 0, kC3},
        {9, 30, 1, Mix(kC1, light15, Step(1, 1, 12))},
        {9, 30, 11, Mix(kC1, light15, Step(11, 1, 12))},
        {9, 30, 12, kC2},
        {9, 30, 22, kC2},
        {9, 90, 1, Mix(light15, kC1, Step(1, 1, 12))},
        {9, 90, 20, kC1},
        {9, 90, 22, kKey},
        // 10: two blends, c1 to c2 above the middle and c3 to c4 below.
        {10, 30, 4, Mix(kC1, kC2, 106)},
        {10, 30, 20, Mix(kC3, kC4, 191)},
        {10, 0, 0, kKey},
        // 11: an outer gradient c4 to c3 (pressed c3 to c4) around an inner one c1 to c2.
        {11, 0, 12, Mix(kC4, kC3, Step(12, 0, 24))},
        {11, 60, 12, Mix(kC3, kC4, Step(12, 0, 24))},
        {11, 30, 12, Mix(kC1, kC2, Step(12, 2, 22))},
        {11, 90, 12, Mix(kC1, kC2, Step(12, 2, 22))},
    };
    ASSERT_EQ(Mix(kC1, light15, 255), COLORREF(0x737473)) << "the bottom of the normal face's gradient band";
    for (int bpp : {16, 24}) {
        Screen(240, 320, bpp);
        for (const Probe& p : probes) {
            SCOPED_TRACE(::testing::Message()
                         << "style " << p.style << " at " << bpp << " bits, " << p.x << "," << p.y);
            CQorButton button;
            button.SetColors(kC1, kC2, kC3, kC4);
            ASSERT_EQ(button.Create(0, 0, 60, 24, u"Ok", Owner(), kPosted, 0, p.style), S_OK);
            ASSERT_EQ(button.m_faces.Bpp(), bpp);
            COLORREF expected = bpp == 16 && p.colour != kKey ? At16(p.colour) : p.colour;
            EXPECT_EQ(button.m_faces.GetPixel(p.x, p.y), expected) << std::hex << button.m_faces.GetPixel(p.x, p.y);
        }
    }
}

TEST_F(Button, StyleNineAtSixteenBitsKeepsTheNarrowedGradient) {
    CQorButton button;
    button.SetColors(kC1, kC2, kC3, kC4);
    ASSERT_EQ(button.Create(0, 0, 60, 24, u"Ok", Owner(), kPosted, 0, kButtonBands), S_OK);
    COLORREF bottom = button.m_faces.GetPixel(30, 11);
    EXPECT_EQ(GetRValue(bottom) >> 3, 14);
    EXPECT_EQ(GetGValue(bottom) >> 2, 29);
    EXPECT_EQ(GetBValue(bottom) >> 3, 14);
}

TEST_F(Button, StylesSixAndSevenLightenEqualColoursForGood) {
    for (int style : {kButtonBandsLight, kButtonBandsPlain}) {
        CQorButton button;
        button.SetColors(0x404040, 0x404040, kC3, kC4);
        ASSERT_EQ(button.Create(0, 0, 60, 24, u"Ok", Owner(), kPosted, 0, style), S_OK);
        EXPECT_EQ(button.m_c1, COLORREF(0xCFCFCF)) << "moved 75 % toward white";
        EXPECT_EQ(button.m_c2, COLORREF(0x404040));
        EXPECT_EQ(button.m_faces.GetPixel(90, 20), At16(button.m_c1)) << "the pressed face's lower band";
    }
}

// 0xFF00FF as the pill's shadow colour means no shadow: nothing of it shows at 24 bits, where it
// is not the key colour.
TEST_F(Button, APillWhoseShadowColourIsNoneHasNoShadow) {
    Screen(240, 320, 24);
    CQorButton button;
    button.SetColors(kC1, kC2, kC3, 0xFF00FF);
    ASSERT_EQ(button.Create(0, 0, 60, 24, u"Ok", Owner(), kPosted, 0, kButtonPill), S_OK);
    int magenta = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x) magenta += button.m_faces.GetPixel(x, y) == 0xFF00FF;
    EXPECT_EQ(magenta, 0);
    EXPECT_EQ(button.m_faces.GetPixel(0, 0), kKey);
    EXPECT_EQ(button.m_faces.GetPixel(30, 23), kC3) << "the pill reaches the bottom row";
}

TEST_F(Button, PaintLeavesTheKeyColourTransparentAndThePressedCaptionDrops) {
    InstallTestFont();
    HFONT font = QorCreateFont(10, 400, FALSE, kTestFontFace, 0, 0, FALSE);
    for (auto [w, h] : {std::pair{240, 320}, {480, 640}}) {
        SCOPED_TRACE(w);
        Screen(w, h, 16);
        CQorSurface target;
        ASSERT_EQ(target.CreateSize(nullptr, 100, 50, FALSE, TRUE, FALSE, -1), S_OK);
        CQorButton button;
        button.SetColors(kC1, kC2, kC3, kC4);
        button.SetTextColors(0x0000FF);
        ASSERT_EQ(button.Create(10, 10, 70, 34, u"Ok", Owner(), kPosted, 0, kButtonRounded), S_OK);
        auto inkTop = [&] {
            target.FillRect(RECT{0, 0, 100, 50}, 0x00FF00);
            EXPECT_EQ(button.Paint(font, target.dc), S_OK);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 100; ++x)
                    if (target.GetPixel(x, y) == 0x0000F8) return y;
            return -1;
        };
        int released = inkTop();
        EXPECT_EQ(target.GetPixel(10, 10), COLORREF(0x00FC00)) << "the rounded corner shows what lies below";
        EXPECT_EQ(target.GetPixel(15, 22), At16(Mix(kC1, kC2, Step(12, 0, 24))));
        EXPECT_EQ(released, 10 + (24 - kTestFontHeight) / 2 + kTestFontHeight - kTestFontAscent - 0 * 1 -
                                (kTestFontHeight - kTestFontAscent));
        button.OnPenDown(POINT{20, 20});
        EXPECT_EQ(inkTop() - released, GetSystemMetrics(SM_CXSMICON) / 16);
        EXPECT_EQ(target.GetPixel(15, 22), At16(Mix(kC2, kC1, Step(12, 0, 24)))) << "the pressed face";
    }
    EXPECT_EQ(CQorButton().Paint(font, nullptr), E_INVALIDARG);
    DeleteObject(font);
}

TEST_F(Button, TheGradientsFillOnlyTheHollowInsideTheirOutline) {
    for (int bpp : {16, 24}) {
        SCOPED_TRACE(bpp);
        const COLORREF ground = 0x3060A0;
        CQorSurface s;
        ASSERT_EQ(s.CreateSize(nullptr, 20, 16, FALSE, TRUE, FALSE, bpp), S_OK);
        const RECT r{3, 2, 17, 14};
        auto outside = [&](int x, int y) { return x < r.left || x >= r.right || y < r.top || y >= r.bottom; };
        auto check = [&](const char* what) {
            SCOPED_TRACE(what);
            int hollow = 0, touched = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x) {
                    COLORREF c = s.GetPixel(x, y);
                    hollow += c == (bpp == 16 ? At16(kQorHollowColor) : kQorHollowColor);
                    touched += outside(x, y) && c != (bpp == 16 ? At16(ground) : ground);
                }
            EXPECT_EQ(hollow, 0);
            EXPECT_EQ(touched, 0);
        };
        s.FillRect(RECT{0, 0, 20, 16}, ground);
        EXPECT_EQ(RoundedGradient(s, r, 0x000000, 6, 6, 0xFFFFFF, 0x0000FF), 1);
        check("RoundedGradient");
        EXPECT_EQ(s.GetPixel(10, 13), 0x000000u) << "the outline stays";
        COLORREF bottomRow = Mix(0xFFFFFF, 0x0000FF, Step(12, 2, 14));
        EXPECT_EQ(s.GetPixel(10, 12), bpp == 16 ? At16(bottomRow) : bottomRow);
        EXPECT_EQ(s.GetPixel(3, 2), bpp == 16 ? At16(ground) : ground) << "outside the rounded corner";

        s.FillRect(RECT{0, 0, 20, 16}, ground);
        EXPECT_EQ(RoundedGradient4(s, r, 0x000000, 6, 6, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF), 1);
        check("RoundedGradient4");
        // 12 rows: row 6 (i = 7) is the upper half's last, row 7 (i = 6) the lower half's first.
        COLORREF upper = Mix(0xFF0000, 0x00FF00, 212), lower = Mix(0x0000FF, 0xFFFFFF, 0);
        EXPECT_EQ(s.GetPixel(10, 6), bpp == 16 ? At16(upper) : upper);
        EXPECT_EQ(s.GetPixel(10, 7), bpp == 16 ? At16(lower) : lower);

        s.FillRect(RECT{0, 0, 20, 16}, ground);
        EXPECT_EQ(DiagonalGradient(s, r, 0xFFFFFF, 0x000000), S_OK);
        int shifted = 0;
        for (int y = r.top; y + 1 < r.bottom; ++y)
            for (int x = r.left; x + 1 < r.right; ++x) shifted += s.GetPixel(x + 1, y) != s.GetPixel(x, y + 1);
        EXPECT_EQ(shifted, 0) << "one step per column";
        EXPECT_NE(s.GetPixel(r.left, r.top), s.GetPixel(r.right - 1, r.bottom - 1));
        check("DiagonalGradient");
    }
    // A surface without pixels of its own is refused.
    CQorSurface bitmap, empty;
    ASSERT_EQ(bitmap.CreateSize(nullptr, 8, 8, FALSE, FALSE, FALSE, -1), S_OK);
    for (CQorSurface* s : {&bitmap, &empty}) {
        EXPECT_EQ(RoundedGradient(*s, RECT{0, 0, 8, 8}, 0, 2, 2, 0, 0), E_INVALIDARG);
        EXPECT_EQ(RoundedGradient4(*s, RECT{0, 0, 8, 8}, 0, 2, 2, 0, 0, 0, 0), E_INVALIDARG);
        EXPECT_EQ(DiagonalGradient(*s, RECT{0, 0, 8, 8}, 0, 0), E_INVALIDARG);
    }
}

TEST_F(Button, TheTwelveStylesAsAPersonSeesThem) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    InstallTestFont();
    for (auto [w, h] : {std::pair{240, 320}, {480, 640}}) {
        Screen(w, h, 16);
        int icon = GetSystemMetrics(SM_CXICON), bw = w / 2 - icon / 4, bh = icon * 3 / 4 + 2;
        HFONT font = QorCreateFont(icon * 4 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE);
        CQorSurface sheet;
        ASSERT_EQ(sheet.CreateSize(nullptr, w, 12 * (bh + 2) + 4, FALSE, TRUE, FALSE, -1), S_OK);
        const COLORREF ground = 0x303030;
        sheet.FillRect(RECT{0, 0, sheet.Width(), sheet.Height()}, ground);
        RECT faces[12][2]{};
        for (int style = 0; style < 12; ++style)
            for (int pressed : {0, 1}) {
                CQorButton button;
                button.SetColors(kC1, kC2, kC3, style == kButtonPill ? 0x202020 : kC4);
                int x = 4 + pressed * (w / 2), y = 4 + style * (bh + 2);
                ASSERT_EQ(button.Create(x, y, x + bw - 4, y + bh, u"Style", Owner(), kPosted, 0, style), S_OK);
                button.m_pressed = pressed;
                button.Paint(font, sheet.dc);
                faces[style][pressed] = button.m_rect;
            }
        EXPECT_TRUE(SavePng(sheet.dc, std::string(VESK_SCREENSHOT_DIR) + "/ruleboard_buttons_" + std::to_string(w) +
                                          "x" + std::to_string(h) + ".png"));
        // Each face is drawn over its whole rectangle but the corners the rounded styles leave to
        // what lies beneath, with its caption; the pressed face is another picture.
        auto shot = PictureOf(sheet.dc);
        ASSERT_TRUE(shot);
        for (int style = 0; style < 12; ++style) {
            bool rounded = style == kButtonRounded || style == kButtonPill || style == kButtonLayered ||
                           style == kButtonGlossy || style == kButtonRounded4 || style == kButtonRingedGradient;
            for (int pressed : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << w << ", style " << style << (pressed ? ", pressed" : ""));
                const RECT& r = faces[style][pressed];
                EXPECT_NE(ColourAt(*shot, r.left + 2, (r.top + r.bottom) / 2), ground) << "the face's left edge";
                EXPECT_NE(ColourAt(*shot, r.right - 3, (r.top + r.bottom) / 2), ground) << "the face's right edge";
                EXPECT_EQ(ColourAt(*shot, r.left, r.top) == ground, rounded) << "the top left corner";
                RECT caption{r.left + (r.right - r.left) / 4, r.top, r.right - (r.right - r.left) / 4, r.bottom};
                EXPECT_TRUE(HoldsText(*shot, caption)) << "the caption";
            }
            EXPECT_GT(DifferingPixels(*shot, faces[style][0], *shot, POINT{faces[style][1].left, faces[style][1].top}),
                      0)
                << "style " << style << " pressed";
        }
        DeleteObject(font);
    }
}
