// Text in every script a name can be written in: the faces that draw what Tahoma lacks, shaping
// (joined Arabic, Devanagari conjuncts), right-to-left and mixed lines in visual order, and lines
// that measure what they draw; read from the glyphs drawn and from the pixels.
#include <devicetest.h>
#include <ft2build.h>
#include <pixels.h>
#include FT_FREETYPE_H
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gdi/fonts.h"
#include "gdi_fixture.h"

using gditest::DibDc;

namespace {

const COLORREF kInk = 0xFFFFFF;

LOGFONTW Tahoma(LONG height, LONG weight = FW_NORMAL) {
    LOGFONTW log{};
    log.lfHeight = height;
    log.lfWeight = weight;
    log.lfQuality = CLEARTYPE_QUALITY;
    std::char_traits<char16_t>::copy(log.lfFaceName, u"Tahoma", 7);
    return log;
}

// The glyph index a face's own character map gives a character: what the character looks like
// alone, unshaped.
class FaceFile {
public:
    explicit FaceFile(const std::string& path) {
        FT_Init_FreeType(&library_);
        if (FT_New_Face(library_, path.c_str(), 0, &face_)) face_ = nullptr;
    }
    ~FaceFile() {
        if (face_) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    unsigned Index(char32_t c) const { return face_ ? FT_Get_Char_Index(face_, c) : 0; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// The glyph indices of a layout, left to right.
std::vector<unsigned> Indices(const hostce::TextLayout& layout) {
    std::vector<unsigned> out;
    for (const auto& placed : layout.glyphs) out.push_back(placed.glyph->index);
    return out;
}

// The columns and rows that hold ink: {left, top, right, bottom}, empty when none.
RECT InkBox(const DibDc& d) {
    RECT box{d.width, d.height, 0, 0};
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (GetPixel(d.dc, x, y) != 0) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box.right ? box : RECT{};
}

std::string Pixels(const DibDc& d) {
    std::string out;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) out += char(GetPixel(d.dc, x, y) & 0xFF);
    return out;
}

}  // namespace

class GdiScripts : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        log = Tahoma(-14);
        font = CreateFontIndirectW(&log);
        old = SelectObject(d.dc, font);
        SetTextColor(d.dc, kInk);
        SetBkMode(d.dc, TRANSPARENT);
        instance = hostce::FontInstance::For(log);
        ASSERT_TRUE(instance);
    }
    void TearDown() override {
        SelectObject(d.dc, old);
        DeleteObject(font);
    }
    // Draws a line at (x, 4) on black and gives its pixels.
    std::string Draw(std::u16string_view text, int x = 4) {
        d.Fill(0);
        ExtTextOutW(d.dc, x, 4, 0, nullptr, text.data(), UINT(text.size()), nullptr);
        return Pixels(d);
    }
    int Extent(std::u16string_view text) {
        SIZE size{};
        GetTextExtentPoint32W(d.dc, text.data(), int(text.size()), &size);
        return int(size.cx);
    }

    DibDc d{240, 32, 16};
    LOGFONTW log{};
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
    std::shared_ptr<hostce::FontInstance> instance;
};

// Two names of one length in each script draw as two different pictures made of real letters: no
// glyph is a face's box, and each line's ink stays within the width it measures, so a right-aligned
// name ends at the rectangle's edge.
TEST_F(GdiScripts, NamesOfEveryScriptDrawTheirOwnLettersAndMeasureWhatTheyDraw) {
    struct Case {
        const char* script;
        const char16_t* names[2];
    } cases[] = {
        {"Greek", {u"Σοφία", u"Ελένη"}},   {"Hebrew", {u"דוד כהן", u"שרה לוי"}}, {"Arabic", {u"أحمد", u"محمد"}},
        {"Han", {u"王小明", u"李大伟"}},   {"Hangul", {u"김민준", u"이서연"}},   {"Thai", {u"สมชาย", u"วิชัย"}},
        {"Devanagari", {u"अनिल", u"सुमन"}},
    };
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    DibDc sheet(240, 24 * int(std::size(cases)), 16);
    SelectObject(sheet.dc, font);
    SetTextColor(sheet.dc, kInk);
    SetBkMode(sheet.dc, TRANSPARENT);
    for (size_t row = 0; row < std::size(cases); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.script);
        std::u16string_view a = c.names[0], b = c.names[1];
        ASSERT_EQ(a.size(), b.size());
        auto layoutA = instance->Layout(a), layoutB = instance->Layout(b);
        for (const auto* layout : {layoutA.get(), layoutB.get()}) {
            ASSERT_FALSE(layout->glyphs.empty());
            for (const auto& placed : layout->glyphs) EXPECT_NE(placed.glyph->index, 0u) << "a box";
        }
        EXPECT_NE(Indices(*layoutA), Indices(*layoutB));
        EXPECT_TRUE(Draw(a) != Draw(b)) << "the two names draw the same picture";
        for (std::u16string_view name : {a, b}) {
            int extent = Extent(name);
            EXPECT_EQ(extent, instance->Layout(name)->width);
            Draw(name, 20);
            RECT ink = InkBox(d);
            EXPECT_GT(ink.right, ink.left);
            EXPECT_GE(ink.left, 20 - 1);
            EXPECT_LE(ink.right, 20 + extent + 1);
            RECT calc{0, 0, 1, 1};
            DrawTextW(d.dc, name.data(), int(name.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            EXPECT_EQ(calc.right, extent);
            d.Fill(0);
            RECT box{0, 0, 200, 30};
            DrawTextW(d.dc, name.data(), int(name.size()), &box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
            ink = InkBox(d);
            EXPECT_LE(ink.right, 200);
            EXPECT_GE(ink.right, 200 - 3);
        }
        RECT line{4, int(row) * 24, 236, int(row + 1) * 24};
        std::u16string both = std::u16string(a) + u"  " + std::u16string(b);
        DrawTextW(sheet.dc, both.c_str(), -1, &line, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    hostce::test::SavePng(sheet.dc, std::string(VESK_SCREENSHOT_DIR) + "/scripts-tahoma-14.png");
}

// An Arabic word is drawn in its joined forms, right to left: "محمد" is an initial meem, a medial
// hah, a medial meem and a final dal, the glyphs of those forms in the face that draws it, and not
// the letters' isolated glyphs; its last letter stands on the left.
TEST_F(GdiScripts, ArabicJoinsItsLettersAndRunsRightToLeft) {
    auto layout = instance->Layout(u"محمد");
    ASSERT_EQ(layout->glyphs.size(), 4u);
    FaceFile face(instance->FaceFile(layout->glyphs[0].glyph->face));
    const char32_t joined[] = {0xFEAA, 0xFEE4, 0xFEA4, 0xFEE3};    // left to right as seen
    const char32_t isolated[] = {0x062F, 0x0645, 0x062D, 0x0645};  // the same letters alone
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout->glyphs[i].glyph->index, face.Index(joined[i]));
        EXPECT_NE(layout->glyphs[i].glyph->index, face.Index(isolated[i]));
        if (i > 0) {
            EXPECT_GT(layout->glyphs[i].x, layout->glyphs[i - 1].x);
        }
    }
}

// A Hebrew name with digits reads right to left with the number kept left to right: "שלום 123"
// shows "123", the blank, then the letters from the last to the first. A Latin line with a Hebrew
// word keeps its own order around the word, which reads right to left.
TEST_F(GdiScripts, MixedLinesAreDrawnInVisualOrder) {
    struct Case {
        const char16_t* logical;
        const char16_t* visual;  // the characters as they stand from left to right
    } cases[] = {
        {u"שלום 123", u"123 םולש"},
        {u"Call דני now", u"Call ינד now"},
        {u"Acme: דוד כהן", u"Acme: ןהכ דוד"},
    };
    for (const auto& c : cases) {
        auto layout = instance->Layout(c.logical);
        std::u32string visual = hostce::CodePoints(c.visual);
        ASSERT_EQ(layout->glyphs.size(), visual.size());
        for (size_t i = 0; i < visual.size(); ++i) {
            const hostce::Glyph& g = *layout->glyphs[i].glyph;
            FaceFile face(instance->FaceFile(g.face));
            EXPECT_EQ(g.index, face.Index(visual[i])) << "glyph " << i;
            if (i > 0) {
                EXPECT_GE(layout->glyphs[i].x, layout->glyphs[i - 1].x);
            }
        }
    }
}

// Devanagari takes its conjuncts: "क्ष" is fewer glyphs than its three characters. A character no
// face has is one box, also when it takes two UTF-16 units.
TEST_F(GdiScripts, ShapingJoinsConjunctsAndAMissingCharacterIsOneBox) {
    EXPECT_LT(instance->Layout(u"क्ष")->glyphs.size(), 3u);
    auto box = instance->Layout(u"\U0010FFFD");
    ASSERT_EQ(box->glyphs.size(), 1u);
    EXPECT_EQ(box->glyphs[0].glyph->index, 0u);
    EXPECT_EQ(box->glyphs[0].glyph->face, 0);
}

// Han text has no blanks between its words: a line too long for the rectangle breaks between
// characters.
TEST_F(GdiScripts, HanTextBreaksBetweenCharacters) {
    const std::u16string text = u"今天下午三点在公司开会请准时参加";
    RECT r{0, 0, 80, 200};
    TEXTMETRICW tm{};
    GetTextMetricsW(d.dc, &tm);
    int height = DrawTextW(d.dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_GT(height, tm.tmHeight);
    EXPECT_LE(r.right, 80);
}
