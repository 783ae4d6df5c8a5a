// Font files by face name, the fallback chain of faces, and FreeType faces at a size with their
// glyph caches.
#include "gdi/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include "core/utf.h"
#include "gdi/fontface.h"

namespace hostce {

std::mutex& FontLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

namespace {

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made)) made = nullptr;
        return made;
    }();
    return library;
}

std::u16string Folded(std::u16string_view face) {
    std::u16string folded(face);
    for (auto& c : folded)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return folded;
}

struct Registered {
    std::string regular, bold;
};

std::map<std::u16string, Registered>& Registry() {
    static auto* registry = new std::map<std::u16string, Registered>;
    return *registry;
}

bool Exists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (Exists(p)) return p;
    return {};
}

std::string SystemFace(bool bold) {
    std::string tahoma =
        bold ? FirstExisting({"/usr/share/wine/fonts/tahomabd.ttf", "/usr/share/fonts/truetype/wine/tahomabd.ttf",
                              "/usr/share/fonts/wine/tahomabd.ttf"})
             : FirstExisting({"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf",
                              "/usr/share/fonts/wine/tahoma.ttf"});
    if (!tahoma.empty()) return tahoma;
    return bold ? FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
                : FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
}

// One file of the fallback chain, with its bold sibling when there is one.
struct ChainFile {
    std::string regular, bold;
    hb_script_t script;  // the one script the file is asked for; HB_SCRIPT_INVALID: any character
};

// The faces that draw what the requested face lacks, in the order they are asked: DejaVu Sans, the
// Noto Sans faces of the living scripts, the symbol faces, and Droid Sans Fallback for Han, Hangul
// and kana. Only the files that are installed.
const std::vector<ChainFile>& FallbackChain() {
    static const auto* chain = [] {
        auto* made = new std::vector<ChainFile>;
        auto add = [&](std::string regular, std::string bold, hb_script_t script) {
            if (!Exists(regular)) return;
            made->push_back({std::move(regular), Exists(bold) ? std::move(bold) : std::string(), script});
        };
        const std::string dejavu = "/usr/share/fonts/truetype/dejavu/", noto = "/usr/share/fonts/truetype/noto/";
        add(dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSans-Bold.ttf", HB_SCRIPT_INVALID);
        static const struct {
            const char* name;
            hb_script_t script;
        } kNoto[] = {
            {"NotoSans", HB_SCRIPT_INVALID},
            {"NotoSansArabic", HB_SCRIPT_ARABIC},
            {"NotoSansHebrew", HB_SCRIPT_HEBREW},
            {"NotoSansArmenian", HB_SCRIPT_ARMENIAN},
            {"NotoSansGeorgian", HB_SCRIPT_GEORGIAN},
            {"NotoSansDevanagari", HB_SCRIPT_DEVANAGARI},
            {"NotoSansBengali", HB_SCRIPT_BENGALI},
            {"NotoSansGurmukhi", HB_SCRIPT_GURMUKHI},
            {"NotoSansGujarati", HB_SCRIPT_GUJARATI},
            {"NotoSansOriya", HB_SCRIPT_ORIYA},
            {"NotoSansTamil", HB_SCRIPT_TAMIL},
            {"NotoSansTelugu", HB_SCRIPT_TELUGU},
            {"NotoSansKannada", HB_SCRIPT_KANNADA},
            {"NotoSansMalayalam", HB_SCRIPT_MALAYALAM},
            {"NotoSansSinhala", HB_SCRIPT_SINHALA},
            {"NotoSansThai", HB_SCRIPT_THAI},
            {"NotoSansLao", HB_SCRIPT_LAO},
            {"NotoSansKhmer", HB_SCRIPT_KHMER},
            {"NotoSansMyanmar", HB_SCRIPT_MYANMAR},
            {"NotoSansEthiopic", HB_SCRIPT_ETHIOPIC},
            {"NotoSansCherokee", HB_SCRIPT_CHEROKEE},
            {"NotoSansCanadianAboriginal", HB_SCRIPT_CANADIAN_SYLLABICS},
            {"NotoSansSyriac", HB_SCRIPT_SYRIAC},
            {"NotoSansThaana", HB_SCRIPT_THAANA},
            {"NotoSansMongolian", HB_SCRIPT_MONGOLIAN},
            {"NotoSansTifinagh", HB_SCRIPT_TIFINAGH},
            {"NotoSansNKo", HB_SCRIPT_NKO},
            {"NotoSansAdlam", HB_SCRIPT_ADLAM},
            {"NotoSansOlChiki", HB_SCRIPT_OL_CHIKI},
            {"NotoSansJavanese", HB_SCRIPT_JAVANESE},
            {"NotoSansBalinese", HB_SCRIPT_BALINESE},
            {"NotoSansSundanese", HB_SCRIPT_SUNDANESE},
            {"NotoSansVai", HB_SCRIPT_VAI},
            {"NotoSansYi", HB_SCRIPT_YI},
            {"NotoSansSymbols", HB_SCRIPT_INVALID},
            {"NotoSansSymbols2", HB_SCRIPT_INVALID},
            {"NotoSansMath", HB_SCRIPT_INVALID},
        };
        for (const auto& face : kNoto)
            add(noto + face.name + "-Regular.ttf", noto + face.name + "-Bold.ttf", face.script);
        // The package's smaller file has every Hangul syllable, the full one more rare Han.
        add("/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf", "", HB_SCRIPT_INVALID);
        add("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", "", HB_SCRIPT_INVALID);
        return made;
    }();
    return *chain;
}

// Instances are shared by every logical font with the same file, size and rendering, and kept for
// the program's life, so a font made again finds its glyphs rendered.
struct InstanceKey {
    std::string path;
    LONG height;
    bool mono;
    bool widened;  // bold asked of a file with its family's regular outlines
    bool operator<(const InstanceKey& o) const {
        return std::tie(path, height, mono, widened) < std::tie(o.path, o.height, o.mono, o.widened);
    }
};

std::map<InstanceKey, std::shared_ptr<FontInstance>>& Instances() {
    static auto* instances = new std::map<InstanceKey, std::shared_ptr<FontInstance>>;
    return *instances;
}

int Ceil64(long v) { return int((v + 63) >> 6); }

// Whether a bold file carries its family's regular outlines (only its advances are bold): a few
// glyphs have the regular file's point counts and outline boxes in font units. Asked once per pair
// of files; called with the font lock held.
bool HasRegularOutlines(const std::string& bold, const std::string& regular) {
    static auto* known = new std::map<std::pair<std::string, std::string>, bool>;
    auto [it, fresh] = known->emplace(std::pair(bold, regular), false);
    if (!fresh || bold == regular || regular.empty() || !Library()) return it->second;
    FT_Face faces[2] = {};
    bool same = !FT_New_Face(Library(), bold.c_str(), 0, &faces[0]) &&
                !FT_New_Face(Library(), regular.c_str(), 0, &faces[1]) && FT_IS_SCALABLE(faces[0]) &&
                FT_IS_SCALABLE(faces[1]) && faces[0]->units_per_EM == faces[1]->units_per_EM;
    for (char32_t c : U"Kagmw") {
        if (!same || !c) break;
        FT_BBox box[2];
        short points[2];
        for (int i = 0; i < 2 && same; ++i) {
            FT_UInt index = FT_Get_Char_Index(faces[i], c);
            same = index && !FT_Load_Glyph(faces[i], index, FT_LOAD_NO_SCALE) &&
                   faces[i]->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
            if (!same) break;
            FT_Outline_Get_CBox(&faces[i]->glyph->outline, &box[i]);
            points[i] = faces[i]->glyph->outline.n_points;
        }
        same = same && points[0] == points[1] && box[0].xMin == box[1].xMin && box[0].xMax == box[1].xMax &&
               box[0].yMin == box[1].yMin && box[0].yMax == box[1].yMax;
    }
    for (FT_Face f : faces)
        if (f) FT_Done_Face(f);
    return it->second = same;
}

}  // namespace

size_t CodePointsInto(std::u16string_view text, char32_t* out) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out[n++] = c;
    }
    return n;
}

std::u32string CodePoints(std::u16string_view text) {
    std::u32string out(text.size(), U'\0');
    out.resize(CodePointsInto(text, out.data()));
    return out;
}

void RegisterFontFile(std::u16string_view face, bool bold, const std::string& path) {
    std::lock_guard lock(FontLock());
    auto& entry = Registry()[Folded(face)];
    (bold ? entry.bold : entry.regular) = path;
}

std::string FontFileFor(std::u16string_view face, bool bold) {
    {
        std::lock_guard lock(FontLock());
        auto it = Registry().find(Folded(face));
        if (it != Registry().end()) {
            const std::string& wanted = bold && !it->second.bold.empty() ? it->second.bold : it->second.regular;
            if (Exists(wanted)) return wanted;
            if (Exists(it->second.bold)) return it->second.bold;
        }
    }
    return SystemFace(bold);
}

namespace {

// Drops the blank columns at either side of a glyph's bitmap: widened outlines reach past their ink
// at sharp corners, and the bitmap's box is what tells where the ink begins and ends.
void TrimBlankColumns(Glyph& glyph) {
    auto blank = [&](int x) {
        for (int y = 0; y < glyph.rows; ++y)
            if (glyph.coverage[size_t(y) * glyph.width + x]) return false;
        return true;
    };
    int first = 0, last = glyph.width;
    while (first < last && blank(first)) ++first;
    while (last > first && blank(last - 1)) --last;
    if (first == 0 && last == glyph.width) return;
    std::vector<uint8_t> kept(size_t(last - first) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y)
        std::copy_n(glyph.coverage.begin() + ptrdiff_t(y) * glyph.width + first, last - first,
                    kept.begin() + ptrdiff_t(y) * (last - first));
    glyph.left += first;
    glyph.width = last - first;
    glyph.coverage = std::move(kept);
}

}  // namespace

FontInstance::Impl::~Impl() {
    for (auto& chained : faces) {
        if (chained.shaper) hb_font_destroy(chained.shaper);
        if (chained.face) FT_Done_Face(chained.face);
    }
    if (regular) FT_Done_Face(regular);
}

FT_Face FontInstance::Impl::Face(int i) {
    if (i < 0 || size_t(i) >= faces.size()) return nullptr;
    ChainFace& chained = faces[size_t(i)];
    if (chained.opened) return chained.face;
    chained.opened = true;
    if (!Library() || FT_New_Face(Library(), chained.path.c_str(), 0, &chained.face)) {
        chained.face = nullptr;
        return nullptr;
    }
    if (FT_IS_SCALABLE(chained.face))
        FT_Set_Pixel_Sizes(chained.face, 0, ppem);
    else if (chained.face->num_fixed_sizes > 0)
        FT_Select_Size(chained.face, 0);
    return chained.face;
}

bool FontInstance::Impl::Serves(int i, hb_script_t script) const {
    hb_script_t own = faces[size_t(i)].script;
    return own == HB_SCRIPT_INVALID || own == script || script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN || script == HB_SCRIPT_INVALID;
}

int FontInstance::Impl::FaceFor(char32_t c) {
    if (Has(0, c)) return 0;
    hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
    for (int i = 1; size_t(i) < faces.size(); ++i)
        if (Serves(i, script) && Has(i, c)) return i;
    return 0;
}

const Glyph& FontInstance::Impl::Cached(char32_t c) {
    if (c < first.size() && first[c]) return *first[c];
    auto it = cache.find(c);
    if (it == cache.end()) {
        int i = FaceFor(c);
        FT_Face f = Face(i);
        Glyph glyph;
        FT_UInt index = f ? FT_Get_Char_Index(f, c) : 0;
        if (f && Load(i, index, c, true)) glyph = FromSlot(i);
        glyph.face = i;
        glyph.index = index;
        it = cache.emplace(c, std::move(glyph)).first;
    }
    if (c < first.size()) first[c] = &it->second;
    return it->second;
}

const Glyph& FontInstance::Impl::ByIndex(int i, FT_UInt index) {
    auto& glyphs = faces[size_t(i)].byIndex;
    auto it = glyphs.find(index);
    if (it != glyphs.end()) return it->second;
    Glyph glyph;
    if (Face(i) && Load(i, index, 0, true)) glyph = FromSlot(i);
    glyph.face = i;
    glyph.index = index;
    return glyphs.emplace(index, std::move(glyph)).first->second;
}

FT_Int32 FontInstance::Impl::LoadFlags(int i, bool hinted) const {
    FT_Face f = faces[size_t(i)].face;
    FT_Int32 flags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (!hinted) flags |= FT_LOAD_NO_HINTING;
    // Scalable faces may carry one-bit strikes for small sizes; smooth text comes from the outlines.
    if (!mono && f && FT_IS_SCALABLE(f)) flags |= FT_LOAD_NO_BITMAP;
    return flags;
}

hb_font_t* FontInstance::Impl::Shaper(int i) {
    FT_Face f = Face(i);
    if (!f) return nullptr;
    ChainFace& chained = faces[size_t(i)];
    if (!chained.shaper) {
        chained.shaper = hb_ft_font_create_referenced(f);
        hb_ft_font_set_load_flags(chained.shaper, LoadFlags(i, true));
    }
    return chained.shaper;
}

bool FontInstance::Impl::Load(int i, FT_UInt index, char32_t c, bool hinted, bool upright) {
    const ChainFace& chained = faces[size_t(i)];
    FT_Face f = chained.face;
    if (!f || FT_Load_Glyph(f, index, LoadFlags(i, hinted))) return false;
    // Widened to the right, the left bearing and the advance stay the file's own. Turned text
    // is widened evenly, its strokes running every way across the screen.
    if (chained.embolden && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The bold file's glyphs have the regular file's outlines, so the same character, or the
        // same index where the character is not known, is the regular glyph of the same shape.
        if (upright && !chained.synthetic && regular) Stretch(f, c ? FT_Get_Char_Index(regular, c) : index);
        FT_Outline_EmboldenXY(&f->glyph->outline, chained.embolden, upright ? 0 : chained.embolden);
    }
    if (f->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(f->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL))
        return false;
    return true;
}

// A glyph whose bold advance outgrows its regular one by more than the widening plus as much
// again (the slash, "w") is drawn wider from its left bearing, so it does not stand in a gap
// of its own: the space the widened ink leaves on its right is then the widening's.
void FontInstance::Impl::Stretch(FT_Face face, FT_UInt regularIndex) {
    FT_Pos embolden = faces[0].embolden;
    FT_Fixed regularUnits = 0;
    if (!regularIndex || FT_Get_Advance(regular, regularIndex, FT_LOAD_NO_SCALE, &regularUnits) ||
        !regular->units_per_EM)
        return;
    FT_Pos regularAdvance = FT_MulDiv(regularUnits, FT_Long(face->size->metrics.x_ppem) * 64, regular->units_per_EM);
    FT_Pos boldAdvance = face->glyph->linearHoriAdvance >> 10;
    FT_Pos slack = boldAdvance - regularAdvance - embolden;
    if (slack <= embolden) return;
    FT_Outline& outline = face->glyph->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    FT_Pos ink = box.xMax - box.xMin;
    if (ink <= 0) return;
    FT_Matrix wider{FT_DivFix(ink + slack - embolden, ink), 0, 0, 0x10000};
    FT_Outline_Translate(&outline, -box.xMin, 0);
    FT_Outline_Transform(&outline, &wider);
    FT_Outline_Translate(&outline, box.xMin, 0);
}

Glyph FontInstance::Impl::FromSlot(int i) const {
    const ChainFace& chained = faces[size_t(i)];
    FT_GlyphSlot slot = chained.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    FT_Pos advance = slot->advance.x + (chained.synthetic && slot->advance.x ? chained.embolden : 0);
    glyph.advance = int((advance + 32) >> 6);
    glyph.coverage.resize(size_t(glyph.width) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y) {
        const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            uint8_t v;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1)
                v = uint8_t(row[x] * 255 / (bitmap.num_grays - 1));
            else
                v = 0;
            glyph.coverage[size_t(y) * glyph.width + x] = v;
        }
    }
    if (chained.embolden) TrimBlankColumns(glyph);
    return glyph;
}

std::shared_ptr<FontInstance> FontInstance::For(const LOGFONTW& font) {
    std::u16string_view face(font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName) < LF_FACESIZE
                                                  ? std::char_traits<char16_t>::length(font.lfFaceName)
                                                  : LF_FACESIZE);
    bool bold = font.lfWeight >= FW_SEMIBOLD;
    std::string path = FontFileFor(face, bold);
    if (path.empty()) return nullptr;
    std::string regular = bold ? FontFileFor(face, false) : path;
    std::lock_guard lock(FontLock());
    InstanceKey key{path, font.lfHeight == 0 ? -12 : font.lfHeight, font.lfQuality == NONANTIALIASED_QUALITY,
                    bold && HasRegularOutlines(path, regular)};
    if (const auto& existing = Instances()[key]) return existing;
    if (!Library()) return nullptr;
    std::shared_ptr<FontInstance> made(new FontInstance);
    made->impl_ = std::make_unique<Impl>();
    Impl& impl = *made->impl_;
    impl.mono = key.mono;
    impl.bold = bold;
    impl.faces.resize(1);
    ChainFace& primary = impl.faces[0];
    primary.path = path;
    primary.opened = true;
    if (FT_New_Face(Library(), path.c_str(), 0, &primary.face)) {
        primary.face = nullptr;
        return nullptr;
    }
    FT_Face f = primary.face;
    TEXTMETRICW& tm = made->metrics_;
    if (FT_IS_SCALABLE(f)) {
        // A negative height is the em size in pixels; a positive one the cell height, ascent plus
        // descent by the font's own line metrics.
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        double ascender = os2 && os2->usWinAscent ? os2->usWinAscent : f->ascender;
        double descender = os2 && os2->usWinAscent ? os2->usWinDescent : -f->descender;
        double height = key.height;
        double em = height < 0 ? -height : height * f->units_per_EM / (ascender + descender);
        // Sizes beyond what a screen can show are drawn at the largest one that makes sense.
        FT_UInt ppem = FT_UInt(std::clamp(std::round(em), 1.0, 2048.0));
        FT_Set_Pixel_Sizes(f, 0, ppem);
        impl.ppem = ppem;
        if (key.widened) {
            primary.embolden = std::max<FT_Pos>(1, FT_Pos(ppem) * 64 / 24);
            if (FT_New_Face(Library(), regular.c_str(), 0, &impl.regular)) impl.regular = nullptr;
        }
        tm.tmAscent = LONG(std::ceil(ascender * ppem / f->units_per_EM));
        tm.tmDescent = LONG(std::ceil(descender * ppem / f->units_per_EM));
        tm.tmInternalLeading = tm.tmAscent + tm.tmDescent - LONG(ppem);
    } else {
        // Bitmap fonts come at fixed sizes: the strike nearest the asked height.
        int best = 0, wanted = int(std::min<int64_t>(std::abs(int64_t(key.height)), 1 << 16));
        for (int i = 1; i < f->num_fixed_sizes; ++i)
            if (std::abs(f->available_sizes[i].height - wanted) < std::abs(f->available_sizes[best].height - wanted))
                best = i;
        if (f->num_fixed_sizes > 0) FT_Select_Size(f, best);
        tm.tmAscent = Ceil64(f->size->metrics.ascender);
        tm.tmDescent = Ceil64(-f->size->metrics.descender);
        tm.tmInternalLeading = 0;
        impl.ppem = std::max<FT_UInt>(1, f->size->metrics.y_ppem);
    }
    // The fallback faces, opened when a character first needs them. Bold comes from a face's bold
    // file, else from its regular outlines widened as a widened bold file's are.
    for (const ChainFile& file : FallbackChain()) {
        ChainFace chained;
        chained.path = bold && !file.bold.empty() ? file.bold : file.regular;
        chained.script = file.script;
        if (bold && file.bold.empty()) {
            chained.embolden = std::max<FT_Pos>(1, FT_Pos(impl.ppem) * 64 / 24);
            chained.synthetic = true;
        }
        impl.faces.push_back(std::move(chained));
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = u'?';
    tm.tmBreakChar = u' ';
    tm.tmCharSet = DEFAULT_CHARSET;
    tm.tmItalic = font.lfItalic;
    if (impl.Load(0, FT_Get_Char_Index(f, U'x'), U'x', true)) tm.tmAveCharWidth = LONG((f->glyph->advance.x + 32) >> 6);
    if (impl.Load(0, FT_Get_Char_Index(f, U'W'), U'W', true)) tm.tmMaxCharWidth = LONG((f->glyph->advance.x + 32) >> 6);
    Instances()[key] = made;
    return made;
}

FontInstance::~FontInstance() {
    std::lock_guard lock(FontLock());
    impl_.reset();
}

std::string FontInstance::FaceFile(int face) const {
    return face >= 0 && size_t(face) < impl_->faces.size() ? impl_->faces[size_t(face)].path : std::string();
}

const Glyph& FontInstance::Upright(char32_t c) {
    std::lock_guard lock(FontLock());
    return impl_->Cached(c);
}

void FontInstance::Upright(const char32_t* points, size_t count, const Glyph** glyphs) {
    std::lock_guard lock(FontLock());
    for (size_t i = 0; i < count; ++i) glyphs[i] = &impl_->Cached(points[i]);
}

int FontInstance::Advance(char32_t c) { return Upright(c).advance; }

namespace {

// Turns an upright glyph counter-clockwise about its pen position, each turned pixel taking the
// upright pixel under its centre. Bitmap fonts are turned this way; outlines turn in FreeType.
Glyph Turned(const Glyph& upright, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    auto snap = [](double v) { return std::abs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (int corner = 0; corner < 4; ++corner) {
        double x = upright.left + (corner & 1 ? upright.width : 0);
        double y = -upright.top + (corner & 2 ? upright.rows : 0);
        double u = snap(x * c + y * s), v = snap(-x * s + y * c);
        minX = std::min(minX, u), maxX = std::max(maxX, u), minY = std::min(minY, v), maxY = std::max(maxY, v);
    }
    Glyph turned;
    turned.left = int(std::floor(minX));
    turned.top = -int(std::floor(minY));
    turned.width = int(std::ceil(maxX)) - turned.left;
    turned.rows = int(std::ceil(maxY)) + turned.top;
    turned.advance = upright.advance;
    turned.coverage.assign(size_t(std::max(0, turned.width)) * std::max(0, turned.rows), 0);
    for (int j = 0; j < turned.rows; ++j)
        for (int i = 0; i < turned.width; ++i) {
            double u = turned.left + i + 0.5, v = -turned.top + j + 0.5;
            int x = int(std::floor(u * c - v * s)) - upright.left;
            int y = int(std::floor(u * s + v * c)) + upright.top;
            if (x >= 0 && y >= 0 && x < upright.width && y < upright.rows)
                turned.coverage[size_t(j) * turned.width + i] = upright.coverage[size_t(y) * upright.width + x];
        }
    return turned;
}

}  // namespace

Glyph FontInstance::Render(char32_t c, int escapement, long& ax, long& ay) {
    double angle = escapement / 10.0 * M_PI / 180.0;
    std::unique_lock lock(FontLock());
    int i = impl_->FaceFor(c);
    FT_Face f = impl_->Face(i);
    if (!f || !FT_IS_SCALABLE(f)) {
        Glyph turned = Turned(impl_->Cached(c), angle);
        ax = std::lround(turned.advance * 64 * std::cos(angle));
        ay = std::lround(turned.advance * 64 * std::sin(angle));
        return turned;
    }
    FT_Matrix matrix{FT_Fixed(std::cos(angle) * 0x10000), FT_Fixed(-std::sin(angle) * 0x10000),
                     FT_Fixed(std::sin(angle) * 0x10000), FT_Fixed(std::cos(angle) * 0x10000)};
    FT_Set_Transform(f, &matrix, nullptr);
    Glyph glyph;
    ax = ay = 0;
    FT_UInt index = FT_Get_Char_Index(f, c);
    if (impl_->Load(i, index, c, false, escapement % 3600 == 0)) {
        glyph = impl_->FromSlot(i);
        ax = f->glyph->advance.x;
        ay = f->glyph->advance.y;
    }
    glyph.face = i;
    glyph.index = index;
    FT_Set_Transform(f, nullptr, nullptr);
    return glyph;
}

}  // namespace hostce
