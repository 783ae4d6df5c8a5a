// The picture checker: every program's built pictures keep the rules, and each kind of broken
// picture is named with the rule it breaks.
#include <gtest/gtest.h>
#include <testpictures.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "framework/qortheme.h"
#include "picturecheck.h"
#include "picturelist.h"
#include "pngio.h"

namespace fs = std::filesystem;
using namespace pictures;

namespace {

// The ids a remap row can give, in every scheme at both resolutions.
void AddRow(std::set<unsigned>* ids, const QorThemeRow* rows, int count, UINT key, int schemes = 6) {
    for (int t = 0; t < schemes; ++t)
        for (BOOL hi : {FALSE, TRUE}) ids->insert(QorRemapThemeId(rows, count, t, hi, key));
}

// The pictures the framework loads in each program: the skin painter's backdrop, the popup menu's
// frame and the touch lists' glyph strip and selection skin through the program's remap.
std::map<std::string, std::set<unsigned>> FrameworkPictures() {
    std::map<std::string, std::set<unsigned>> loads;
    auto& contacts = loads["contacts"];
    contacts = {160, 161, 162, 173, 174, 175};  // backdrop, row selection, letter bubble font, menu frame
    contacts.insert(170);                       // the Contacts pane's letter bubble
    contacts.insert({311, 312});                // the History rows' icons
    AddRow(&contacts, kContactsThemeTable, 8, 176);
    AddRow(&contacts, kContactsThemeTable, 8, 178);
    // The tab bar: the highlights, the tabs' icons, the scheme's marks and the focus glow.
    contacts.insert({130, 131, 132, 133, 134, 135});
    for (UINT key : {255u, 256u, 136u}) AddRow(&contacts, kContactsThemeTable, 8, key);
    // The Favourites pane: its skins and pictures, and the selection frame through the remap.
    contacts.insert({138, 139, 141, 307, 142, 308, 143, 144, 145, 309, 147, 310, 148, 305, 149, 300});
    contacts.insert({150, 301, 151, 302, 153, 303, 154, 304});
    AddRow(&contacts, kContactsThemeTable, 8, 146);
    // The contact card's rows: plain, and selected in the scheme.
    contacts.insert({157, 274});
    AddRow(&contacts, kContactsThemeTable, 8, 156);
    // The phone server keeps scheme 0: its glyph strip pair and one selection skin.
    const QorThemeRow ringhost[] = {{{244, 245, 251, 252, 258, 259, 265, 266, 272, 273, 279, 280}}};
    loads["ringhost"] = {131, 132, 237, 246};
    AddRow(&loads["ringhost"], ringhost, 1, 244, 1);
    // The incoming-call and post-call screens: panels, caller picture, buttons, slider, arrows and
    // the status strip, each a low- and a high-resolution picture; the globe strip for both.
    for (unsigned low : {136u, 138u, 140u, 145u, 147u, 149u, 157u, 159u, 161u, 163u, 165u})
        loads["ringhost"].insert({low, low + 1});
    loads["ringhost"].insert({144, 151, 152, 153, 154, 155, 156});
    // The call options program: backdrop, menu frame, normal-row skin and row arrow, and through
    // its remap the selected-row skin, the back arrow, the popup selection skin and the glyph strip.
    loads["ruleboard"] = {137, 138, 141, 142, 143, 186, 187};
    for (UINT key : {149u, 147u, 146u, 144u}) AddRow(&loads["ruleboard"], kRuleboardThemeTable, 4, key);
    // The area-code program: backdrop, menu frame, keys and buttons normal and pressed, panels,
    // the globe strip, and its glyph strip and selection skin through its remap.
    loads["codeatlas"] = {106, 107, 110, 111, 131, 132, 133, 135, 136, 137};
    AddRow(&loads["codeatlas"], kCodeatlasThemeTable, 2, 144);
    AddRow(&loads["codeatlas"], kCodeatlasThemeTable, 2, 146);
    return loads;
}

TEST(PictureCheck, EveryProgramsPicturesKeepTheRules) {
    for (const auto& [program, ids] : FrameworkPictures()) {
        auto problems = CheckPictures(std::string(VESK_RESOURCES) + "/" + program + "/resources.manifest",
                                      std::string(VESK_PICTURES) + "/" + program, ids);
        std::string all;
        for (const auto& p : problems) all += "  " + p + "\n";
        EXPECT_TRUE(problems.empty()) << program << ":\n" << all;
    }
}

class PictureCheckOnBadPictures : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vesk-piccheck-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A picture of one colour with alpha, then the given pixels changed.
    void Write(unsigned id, int w, int h, uint32_t rgba, std::map<std::pair<int, int>, uint32_t> pixels = {}) {
        Rgba p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                auto found = pixels.find({x, y});
                uint32_t c = found == pixels.end() ? rgba : found->second;
                uint8_t* q = p.At(x, y);
                q[0] = uint8_t(c >> 24), q[1] = uint8_t(c >> 16), q[2] = uint8_t(c >> 8), q[3] = uint8_t(c);
            }
        ASSERT_EQ(WritePng((dir / (std::to_string(id) + ".png")).string(), p), "");
    }
    std::vector<std::string> Check(const std::string& manifest, const std::set<unsigned>& loaded) {
        std::ofstream(dir / "resources.manifest") << manifest;
        return CheckPictures((dir / "resources.manifest").string(), dir.string(), loaded);
    }
    fs::path dir;
};

TEST_F(PictureCheckOnBadPictures, EachBrokenPictureIsNamedWithItsRule) {
    const uint32_t grey = 0x606060FF, clear = 0x60606000, black = 0x000000FF, red = 0xFF0000FF;
    Write(10, 4, 4, grey);  // a nine-slice of even size
    Write(11, 7, 7, grey);
    Write(20, 5, 5, grey);  // its twin twice the size, not twice the corners
    Write(21, 10, 10, grey);
    Write(30, 5, 5, grey);  // a backdrop without a see-through pixel
    Write(40, 3, 3, grey, {{{1, 1}, 0xF800F8FF}});
    Write(41, 3, 3, grey, {{{1, 1}, 0xFA02FCFF}});  // the key once narrowed to 16 bits, and meant
    Write(50, 6, 6, red, {{{2, 0}, 0x010000FF}, {{3, 0}, black}, {{0, 3}, black}});
    Write(51, 6, 6, red, {{{1, 0}, black}, {{0, 3}, black}});  // no marker right after the corner
    Write(52, 6, 6, red, {{{3, 0}, black}, {{0, 3}, black}});  // a good marker skin
    Write(55, 4, 3, clear, {{{0, 0}, black}, {{1, 0}, 0x00000080}});
    Write(56, 4, 3, clear, {{{0, 0}, black}, {{2, 0}, black}});  // two glyphs
    Write(80, 3, 3, grey);
    Write(90, 3, 3, grey, {{{0, 0}, clear}});
    Write(91, 5, 5, grey, {{{0, 0}, clear}});
    for (unsigned id : {100, 101, 102, 103, 104, 105}) Write(id, 2, 2, id == 103 ? red : grey);  // themed, mostly alike
    Write(95, 6, 3, grey);  // a strip of 3 x 3 cells, then one of 4 x 3
    Write(96, 8, 3, grey);
    auto opaque = hostce::test::SolidPng(2, 2, 0x808080);
    std::ofstream(dir / "97.png", std::ios::binary) << opaque;
    auto problems = Check(
        "picture 10/11 4x4 a.svg nineslice\n"
        "picture 20/21 5x5 a.svg nineslice\n"
        "picture 30 5x5 a.svg backdrop nineslice\n"
        "picture 40 3x3 a.svg\n"
        "picture 41 3x3 a.svg key\n"
        "picture 50 6x6 a.svg markers\n"
        "picture 51 6x6 a.svg markers\n"
        "picture 52 6x6 a.svg markers\n"
        "picture 55 4x3 a.svg font\n"
        "picture 56 4x3 a.svg font\n"
        "picture 60 2x2 a.svg\n"
        "picture 80 3x3 a.svg\n"
        "picture 80 3x3 a.svg\n"
        "picture 90/91 3x3 a.svg nineslice backdrop\n"
        "picture 95 6x3 a.svg strip\n"
        "picture 96 8x3 a.svg strip\n"
        "picture 97 2x2 a.svg\n"
        "themed 100 101 102 103 104 105 2x2 a.svg\n",
        {90, 70});
    std::map<std::string, std::string> expected = {
        {"10", "odd sides"},          {"21", "should be 9x9"},      {"30", "real alpha"},
        {"40", "key colour"},         {"50", "not exactly black"},  {"51", "cannot be cut"},
        {"55", "not exactly black"},  {"60", "not built"},          {"70", "manifest lacks it"},
        {"80", "listed twice"},       {"96", "multiple of height"}, {"97", "not an 8-bit RGBA"},
        {"101", "same as the first"}, {"102", "same as the first"}, {"104", "same as the first"},
        {"105", "same as the first"},
    };
    std::map<std::string, std::string> found;
    for (const auto& p : problems) found[p.substr(0, p.find(':'))] += p + "\n";
    for (const auto& [id, rule] : expected) {
        EXPECT_NE(found[id].find(rule), std::string::npos)
            << id << " should break '" << rule << "', got: " << found[id];
        found.erase(id);
    }
    for (const auto& [id, text] : found) ADD_FAILURE() << "unexpected: " << text;
}

// A written picture reads back byte for byte, colours under full transparency and partial alpha
// included, as an 8-bit RGBA file; writing the same pixels again leaves the file as it was, and a
// file cut short is refused with its name.
TEST_F(PictureCheckOnBadPictures, AWrittenPictureReadsBackAsItWasAndIsNotRewritten) {
    Rgba p(37, 5);
    for (size_t i = 0; i < p.bytes.size(); ++i) p.bytes[i] = uint8_t(i * 7919 % 251);
    for (int x = 0; x < 37; x += 3) p.At(x, 2)[3] = 0;
    std::string path = (dir / "picture.png").string();
    ASSERT_EQ(WritePng(path, p), "");
    Rgba read;
    PngFormat format;
    ASSERT_EQ(ReadPng(path, &read, &format), "");
    EXPECT_EQ(read.width, 37);
    EXPECT_EQ(read.height, 5);
    EXPECT_TRUE(read.bytes == p.bytes);
    EXPECT_TRUE(format.rgba);
    EXPECT_EQ(format.bitDepth, 8);

    auto old = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, old);
    ASSERT_EQ(WritePng(path, p), "");
    EXPECT_EQ(fs::last_write_time(path), old) << "the same bytes are not written again";

    fs::resize_file(path, fs::file_size(path) / 2);
    std::string error = ReadPng(path, &read, nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(PictureCheckOnBadPictures, ABrokenManifestLineIsReportedWithItsLine) {
    auto problems = Check("# pictures\npicture 5/x 3x3 a.svg\n", {});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("resources.manifest:2:"), std::string::npos) << problems[0];
    problems = Check("themed 1/2 3/4 3x3 a.svg\n", {});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("six id groups"), std::string::npos) << problems[0];
    problems = Check("picture 1 3x3 a.svg sparkly\n", {});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("unknown flag"), std::string::npos) << problems[0];
}

// A source is found beside its manifest, from the resources root (the nearest folder holding the
// palette) where it begins with //, or at its absolute path; with no root above, a //-source
// names nothing.
TEST_F(PictureCheckOnBadPictures, SourcesAreFoundBesideTheManifestOrFromTheResourcesRoot) {
    fs::create_directories(dir / "root" / "program");
    std::ofstream(dir / "root" / "palette.txt") << "";
    fs::path manifest = dir / "root" / "program" / "resources.manifest";
    EXPECT_EQ(SourcePath(manifest, "art/a.svg"), dir / "root" / "program" / "art/a.svg");
    EXPECT_EQ(SourcePath(manifest, "//shared/art/b.svg"), dir / "root" / "shared/art/b.svg");
    EXPECT_EQ(SourcePath(dir / "root" / "resources.manifest", "//shared/b.svg"), dir / "root" / "shared/b.svg");
    EXPECT_EQ(SourcePath(manifest, "/usr/share/c.jpg"), fs::path("/usr/share/c.jpg"));
    fs::remove(dir / "root" / "palette.txt");
    EXPECT_EQ(SourcePath(manifest, "//shared/art/b.svg"), fs::path());
}

}  // namespace
