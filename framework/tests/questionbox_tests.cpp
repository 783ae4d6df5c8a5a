// The question box: the answer for each mode and input, its text area at both screen profiles, and
// a long question wrapped inside it, written to build/screenshots.
#include "framework/questionbox.h"

#include <devicetest.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <pixels.h>
#include <virtualclock.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/qorskinpainter.h"

using namespace hostce::test;

namespace {

// The contacts program's empty page template (183) and its page backdrop as the build drew it.
void RegisterResources() {
    // These are static so the pointers registered in table outlive the function. A non-empty table
    // marks registration as done, so each later SetUp returns here.
    static std::vector<WORD> dialog;
    static std::string low, high;
    static std::vector<HostceEmbeddedResource> table;
    if (!table.empty()) return;
    // The same layout as the window tests: nine WORDs for the 18-byte header, then menu, class,
    // title, point size and face name.
    dialog.resize(9);
    DLGTEMPLATE header{0x80080048, 0, 0, 0, 0, 200, 205};
    std::memcpy(dialog.data(), &header, sizeof header);
    for (WORD w : {0, 0, 0, 8}) dialog.push_back(w);
    for (char16_t c : std::u16string_view(u"MS Shell Dlg")) dialog.push_back(WORD(c));
    dialog.push_back(0);
    // Reads a whole picture file as bytes; if the file does not open, the result is an empty
    // string.
    auto read = [](UINT id) {
        std::ifstream in(std::string(VESK_PICTURES) + "/contacts/" + std::to_string(id) + ".png", std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    };
    low = read(kQorContactsSkin.low);
    high = read(kQorContactsSkin.high);
    // The template size is in bytes, two per WORD. The pictures are registered under their skin
    // ids at their byte lengths.
    table = {
        {nullptr, 5, nullptr, 183, reinterpret_cast<const unsigned char*>(dialog.data()), DWORD(dialog.size() * 2)},
        {u"GIF", 0, nullptr, WORD(kQorContactsSkin.low), reinterpret_cast<const unsigned char*>(low.data()),
         DWORD(low.size())},
        {u"GIF", 0, nullptr, WORD(kQorContactsSkin.high), reinterpret_cast<const unsigned char*>(high.data()),
         DWORD(high.size())},
    };
    HostceRegisterResources(table.data(), table.size());
}

// White as a 16-bit screen keeps it.
bool IsWhite(COLORREF c) { return GetRValue(c) >= 0xF0 && GetGValue(c) >= 0xF0 && GetBValue(c) >= 0xF0; }

// Each value is one scripted input; AskAgain calls Ask instead of injecting a key or a tap.
enum Input { F1, F2, F3, Escape, TapLeft, TapRight, TapContent, AskAgain };

// A box that, once running, gives itself one input per tick of a timer and ends with kStillOpen
// when every input has been handled and it still runs; on its first tick it can leave a picture
// of itself.
class ScriptedBox : public CQuestionBox {
public:
    // -99 differs from every answer the modes give here (1, 6, 7), so it can only mean the script
    // ran out with the box still open.
    static constexpr INT_PTR kStillOpen = -99;
    static constexpr UINT_PTR kTimer = 77;
    std::vector<Input> inputs;
    std::string screenshot;
    size_t next = 0;
    bool started = false;
    // Stays -1 unless an AskAgain input ran.
    INT_PTR askedAgain = -1;

    LRESULT OnActivate(HWND w, WPARAM wParam, LPARAM lParam) override {
        // The base runs first and its result is passed on unchanged.
        LRESULT r = CQuestionBox::OnActivate(w, wParam, lParam);
        if (LOWORD(wParam) == WA_ACTIVE && !started) {
            started = true;
            // The timer starts on the first activation only, so inputs arrive once the modal loop
            // is running, one per 10 ms tick.
            SetTimer(w, kTimer, 10, nullptr);
        }
        return r;
    }
    LRESULT OnTimer(HWND w, WPARAM, LPARAM) override {
        // The picture is taken on the first tick, before any input. UpdateWindow first flushes the
        // pending paint, so the picture shows the drawn box.
        if (!screenshot.empty()) {
            UpdateWindow(w);
            HDC dc = GetDC(w);
            SavePng(dc, screenshot);
            ReleaseDC(w, dc);
            screenshot.clear();
        }
        // Every input has been handled and the box still runs, so it ends itself with kStillOpen.
        // An input that closed the box leaves no further tick.
        if (next == inputs.size()) {
            KillTimer(w, kTimer);
            EndModal(kStillOpen);
            return 1;
        }
        // Taps go 5 px above the bottom edge, 10 px in from each side, or to the screen centre.
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        InputInjector input;
        switch (inputs[next++]) {
            case F1:
                input.Key(VK_F1);
                break;
            case F2:
                input.Key(VK_F2);
                break;
            case F3:
                input.Key(VK_F3);
                break;
            case Escape:
                input.Key(VK_ESCAPE);
                break;
            case TapLeft:
                input.Tap(10, height - 5);
                break;
            case TapRight:
                input.Tap(width - 10, height - 5);
                break;
            case TapContent:
                input.Tap(width / 2, height / 2);
                break;
            case AskAgain:
                // Asked again while it runs: not run, and the running box keeps its mode.
                askedAgain = Ask(u"Something else?", nullptr, GetModuleHandleW(nullptr), 0);
                break;
        }
        return 1;
    }
};

class QuestionBox : public DeviceTest {
protected:
    void SetUp() override {
        RegisterResources();
        // The cached display depth is forgotten so each test reads it again from its own screen.
        QorForgetDisplayBpp();
        Profile(240);
    }
    void TearDown() override { QorForgetDisplayBpp(); }
    void Profile(int width) {
        // Screens are 3:4 portrait: 240 gives 320 rows and 480 gives 640. The back surface and
        // painter are rebuilt for the new size.
        UseScreen(width, width * 4 / 3);
        m_back.Destroy();
        m_painter.Reset();
        ASSERT_EQ(m_painter.Attach(GetDesktopWindow(), GetModuleHandleW(nullptr)), S_OK);
    }
    INT_PTR Run(ScriptedBox& box, int yesNo, const char16_t* text = u"Delete this entry?") {
        EXPECT_EQ(box.SetSkin(&m_back, &m_painter, TRUE, TRUE), 1);
        // Ask blocks in the box's modal loop until the script or an input ends it.
        return box.Ask(text, nullptr, GetModuleHandleW(nullptr), yesNo);
    }

    VirtualClock m_clock;
    CQorSurface m_back;
    CQorSkinPainter m_painter;
};

}  // namespace

TEST_F(QuestionBox, EachModeAnswersItsInputs) {
    constexpr INT_PTR open = ScriptedBox::kStillOpen;
    struct Case {
        int yesNo;
        std::vector<Input> inputs;
        // 6 and 7 are the IDYES and IDNO values, 1 is IDOK.
        INT_PTR result;
    } cases[] = {
        {1, {F1}, 6},
        {1, {TapLeft}, 6},
        {1, {F2}, 7},
        {1, {TapRight}, 7},
        {1, {Escape}, 7},
        {1, {F3, TapContent}, open},
        {2, {F1}, 6},  // any non-zero mode asks Yes or No
        {2, {Escape}, 7},
        {0, {F1}, 1},
        {0, {TapLeft}, 1},
        {0, {F2}, 1},
        {0, {Escape}, 1},
        {0, {TapRight}, open},  // no caption there
        {0, {F3, TapContent}, open},
        {1, {AskAgain, F1}, 6},
        {1, {AskAgain, Escape}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.yesNo << ", " << c.inputs.size() << " inputs from " << int(c.inputs[0]));
        ScriptedBox box;
        box.inputs = c.inputs;
        EXPECT_EQ(Run(box, c.yesNo), c.result);
        // next reaching the end shows no input was left unused when the box ended.
        EXPECT_EQ(box.next, c.inputs.size()) << "the box ended on the last input";
        EXPECT_EQ(box.window, nullptr);
        if (c.inputs[0] == AskAgain) {
            EXPECT_EQ(box.askedAgain, 0);
            EXPECT_EQ(std::u16string(box.m_text), u"Delete this entry?");
        }
    }
}

TEST_F(QuestionBox, WithoutItsSkinTheBoxAnswers0AtOnce) {
    CQuestionBox box;
    // Ask runs no dialog until SetSkin has been called, and answers 0.
    EXPECT_EQ(box.Ask(u"Delete?", nullptr, GetModuleHandleW(nullptr), 1), 0);
    EXPECT_EQ(box.window, nullptr);
}

TEST_F(QuestionBox, TheTextAreaIsSixLinesHighCentredAndAnIconInFromEachSide) {
    struct Case {
        int width;
        RECT text;  // six lines of the font's asked height
    } cases[] = {{240, {32, 112, 208, 208}}, {480, {64, 224, 416, 416}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Profile(c.width);
        CQuestionBox box;
        box.SetSkin(&m_back, &m_painter, TRUE, TRUE);
        // Called directly with a null window; lParam carries the screen width and height.
        EXPECT_EQ(box.OnSize(nullptr, 0, MAKELPARAM(c.width, c.width * 4 / 3)), 1);
        ASSERT_NE(box.m_textFont, nullptr);
        // A font whose lines take more than the asked height gets six of its own lines.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, box.m_textFont);
        TEXTMETRICW metrics{};
        ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
        SelectObject(dc, old);
        DeleteDC(dc);
        // If the font's line were 18 at 240, the area would be 108 high and its top (320 - 108) /
        // 2 = 106.
        int line = std::max<int>(metrics.tmHeight + metrics.tmExternalLeading, (c.text.bottom - c.text.top) / 6);
        int height = c.width * 4 / 3;
        const RECT& r = box.m_textRect;
        EXPECT_EQ(r.left, c.text.left);
        EXPECT_EQ(r.right, c.text.right);
        EXPECT_EQ(r.bottom - r.top, 6 * line);
        EXPECT_EQ(r.top, (height - 6 * line) / 2);
    }
}

// The longest question the suite asks fills all six lines, and its last line shows whole.
TEST_F(QuestionBox, ASixLineQuestionShowsItsLastLineWhole) {
    const char16_t* question =
        u"Veduv Zelkin is not currently set to handle ringtone playback.  Would you like to set Veduv Zelkin to "
        u"handle ringtones right now?";
    for (int width : {240, 480}) {
        SCOPED_TRACE(width);
        Profile(width);
        ScriptedBox box;
        // With no inputs, the first tick ends the box, so its rectangle and font come from a real
        // layout.
        EXPECT_EQ(Run(box, 1, question), ScriptedBox::kStillOpen);
        const RECT& area = box.m_textRect;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, box.m_textFont);
        // The rectangle starts with zero height at the area's top; DT_CALCRECT moves its bottom to
        // what the wrapped text needs at the area's width.
        RECT needed{area.left, area.top, area.right, area.top};
        DrawTextW(dc, question, -1, &needed, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_LE(needed.bottom, area.bottom) << "the wrapped question fits its area";
    }
}

// A long question wraps inside the text area; nothing of it is drawn beside the area.
TEST_F(QuestionBox, ALongQuestionWrapsInsideItsAreaAtBothProfiles) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    const char16_t* question =
        u"Delete all text messages? Every message in the inbox, the outbox and the sent items goes, and this "
        u"cannot be undone.";
    for (int yesNo : {1, 0}) {
        for (int width : {240, 480}) {
            int height = width * 4 / 3, icon = width == 240 ? 32 : 64;
            SCOPED_TRACE(::testing::Message() << width << (yesNo ? " Yes/No" : " Ok"));
            Profile(width);
            ScriptedBox box;
            std::string path = std::string(VESK_SCREENSHOT_DIR) + "/questionbox_" + (yesNo ? "yesno_" : "ok_") +
                               std::to_string(width) + "x" + std::to_string(height) + ".png";
            // The file is removed first, so the exists check below proves this run wrote it.
            std::filesystem::remove(path);
            box.screenshot = path;
            EXPECT_EQ(Run(box, yesNo, question), ScriptedBox::kStillOpen);
            ASSERT_TRUE(std::filesystem::exists(path));

            // White is only the text and the captions: find the rows and columns it covers above the
            // soft-key bar.
            const RECT& area = box.m_textRect;
            int top = height, bottom = -1, left = width, right = -1;
            // Only rows above the soft-key bar are scanned, because the white captions sit in the
            // bar.
            for (int y = 0; y < box.m_softKeyRect.top; ++y)
                for (int x = 0; x < width; ++x)
                    if (IsWhite(m_back.GetPixel(x, y))) {
                        top = std::min(top, y), bottom = std::max(bottom, y);
                        left = std::min(left, x), right = std::max(right, x);
                    }
            EXPECT_GE(top, area.top);
            EXPECT_LT(bottom, area.bottom);
            EXPECT_GE(left, icon);
            EXPECT_LT(right, width - icon);
            // At 240 text lines are about icon / 2 = 16 px, so a white span over 48 px means more
            // than three lines.
            EXPECT_GT(bottom - top, 3 * (icon / 2)) << "wrapped over four lines or more";
            // The midpoint of the white columns must be within icon / 4 of the screen centre, 8 px
            // at 240 and 16 at 480.
            EXPECT_LT(std::abs((left + right) / 2 - width / 2), icon / 4) << "centred";
        }
    }
}
