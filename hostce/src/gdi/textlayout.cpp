// Lines laid out as they are drawn: the fast path of simple text, and for the rest the
// bidirectional levels (FriBidi), runs of one level, script and face, shaping (HarfBuzz) and the
// runs put in visual order.
#include <fribidi.h>
#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

#include "gdi/fontface.h"

namespace hostce {

namespace {

// Code points drawn one glyph each from left to right: Latin, Greek and Cyrillic letters without
// combining marks, and the common punctuation, signs and symbols.
bool IsSimplePoint(char32_t c) {
    if (c < 0x0300) return true;
    if (c < 0x0370) return false;  // combining diacritical marks
    if (c < 0x0483) return true;   // Greek and Coptic, Cyrillic
    if (c < 0x048A) return false;  // Cyrillic combining marks
    if (c < 0x0530) return true;
    if (c >= 0x1D00 && c < 0x1DC0) return true;  // phonetic extensions
    if (c >= 0x1E00 && c < 0x2000) return true;  // Latin extended additional, Greek extended
    if (c >= 0x2000 && c < 0x200B) return true;  // spaces
    if (c >= 0x2010 && c < 0x2028) return true;  // dashes, quotation marks, bullets, the ellipsis
    if (c >= 0x2030 && c < 0x2060) return true;
    if (c >= 0x2070 && c < 0x20D0) return true;  // super- and subscripts, currency signs
    if (c >= 0x2100 && c < 0x2C00) return true;  // letterlike signs, arrows, mathematical and technical signs
    if (c >= 0x2C60 && c < 0x2C80) return true;  // Latin extended C
    if (c >= 0xA720 && c < 0xA800) return true;  // Latin extended D
    if (c >= 0xFB00 && c < 0xFB07) return true;  // Latin ligatures
    return false;
}

bool IsMark(char32_t c) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
            return true;
        default:
            return false;
    }
}

// Joiners and variation selectors belong to the character before them.
bool Clings(char32_t c) {
    return IsMark(c) || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c < 0xFE10) || (c >= 0xE0100 && c < 0xE01F0);
}

// Characters no face needs to have: controls, joiners, direction marks and other invisible signs,
// which shaping hides.
bool IsInvisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == 0x34F || c == 0x61C ||
           (c >= 0x180B && c < 0x1810) || (c >= 0x200B && c < 0x2010) || (c >= 0x2028 && c < 0x202F) ||
           (c >= 0x2060 && c < 0x2070) || (c >= 0xFE00 && c < 0xFE10) || c == 0xFEFF || (c >= 0xE0000 && c < 0xE1000);
}

// Han, kana, Bopomofo, the CJK signs and the full-width forms: lines break beside them.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00) || (c >= 0xFE30 && c < 0xFE50) ||
           (c >= 0xFF00 && c < 0xFFF0) || (c >= 0x20000 && c < 0x40000);
}

bool Shared(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN || s == HB_SCRIPT_INVALID;
}

// The code point that starts at unit i, and its length in units.
char32_t PointAt(std::u16string_view text, size_t i, size_t* units = nullptr) {
    char32_t c = text[i];
    size_t n = 1;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        n = 2;
    }
    if (units) *units = n;
    return c;
}

// The code point that ends just before unit i.
char32_t PointBefore(std::u16string_view text, size_t i) {
    if (i >= 2 && text[i - 1] >= 0xDC00 && text[i - 1] < 0xE000 && text[i - 2] >= 0xD800 && text[i - 2] < 0xDC00)
        return PointAt(text, i - 2);
    return text[i - 1];
}

// Lines kept per instance: every row of a few lists, with the cuts an ellipsis tried.
constexpr size_t kKeptLayouts = 1024;

// One run of the line: logical range, level, script and face, and its glyphs once shaped.
struct Run {
    size_t begin, end;
    FriBidiLevel level;
    hb_script_t script;
    int face;
    std::vector<PlacedGlyph> glyphs;  // x relative to the run's start
    int width = 0;
};

}  // namespace

bool FontInstance::IsSimple(std::u16string_view text) {
    for (char16_t c : text)
        if (c >= 0x0300 && !IsSimplePoint(c)) return false;
    return true;
}

bool IsCharacterStart(std::u16string_view text, size_t i) {
    if (i == 0 || i >= text.size()) return true;
    if (text[i] >= 0xDC00 && text[i] < 0xE000 && text[i - 1] >= 0xD800 && text[i - 1] < 0xDC00) return false;
    if (IsSimplePoint(text[i])) return true;
    return !Clings(PointAt(text, i));
}

bool BreaksWithoutBlank(std::u16string_view text, size_t i) {
    if (i == 0 || i >= text.size() || !IsCharacterStart(text, i)) return false;
    return IsCjk(PointAt(text, i)) || IsCjk(PointBefore(text, i));
}

std::shared_ptr<const TextLayout> FontInstance::Layout(std::u16string_view text) {
    std::lock_guard lock(FontLock());
    std::u16string key(text);
    auto found = impl_->layouts.find(key);
    if (found != impl_->layouts.end()) return found->second;
    auto made = std::make_shared<TextLayout>();
    if (IsSimple(text)) {
        for (char32_t c : CodePoints(text)) {
            const Glyph& g = impl_->Cached(c);
            made->glyphs.push_back({&g, made->width, 0});
            made->width += g.advance;
        }
    } else {
        impl_->Shape(text, *made);
    }
    if (impl_->layouts.size() >= kKeptLayouts) impl_->layouts.clear();
    impl_->layouts.emplace(std::move(key), made);
    return made;
}

void FontInstance::Impl::Shape(std::u16string_view text, TextLayout& layout) {
    std::u32string points = CodePoints(text);
    const size_t n = points.size();
    if (!n) return;
    const auto* chars = reinterpret_cast<const FriBidiChar*>(points.data());

    // Levels by the bidirectional algorithm; the paragraph takes the direction of its first
    // strong character, left to right when it has none.
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n, 0);
    fribidi_get_bidi_types(chars, FriBidiStrIndex(n), types.data());
    fribidi_get_bracket_types(chars, FriBidiStrIndex(n), types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &direction,
                                             levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));

    // Scripts: signs every script shares and marks take the script of the letters before them
    // (at the start, of the first letters after them).
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> own(n), scripts(n);
    hb_script_t last = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < n; ++i) {
        own[i] = hb_unicode_script(unicode, points[i]);
        if (!Shared(own[i])) last = own[i];
        scripts[i] = last;
    }
    hb_script_t next = HB_SCRIPT_COMMON;
    for (size_t i = n; i-- > 0;) {
        if (scripts[i] == HB_SCRIPT_INVALID)
            scripts[i] = next;
        else
            next = scripts[i];
    }

    // Faces: a run of one level and script is drawn by the first face that has all of it, so its
    // letters shape together; else each character with its marks by the first face that has them,
    // a shared sign staying with the face before it when that face has it.
    std::vector<int> faceOf(n, 0);
    auto hasAll = [&](int face, size_t b, size_t e) {
        for (size_t i = b; i < e; ++i)
            if (!IsInvisible(points[i]) && !Has(face, points[i])) return false;
        return true;
    };
    for (size_t b = 0; b < n;) {
        size_t e = b + 1;
        while (e < n && levels[e] == levels[b] && scripts[e] == scripts[b]) ++e;
        int whole = -1;
        for (int f = 0; size_t(f) < faces.size() && whole < 0; ++f)
            if (Serves(f, scripts[b]) && hasAll(f, b, e)) whole = f;
        if (whole >= 0) {
            std::fill(faceOf.begin() + ptrdiff_t(b), faceOf.begin() + ptrdiff_t(e), whole);
        } else {
            for (size_t cb = b; cb < e;) {
                size_t ce = cb + 1;
                while (ce < e && Clings(points[ce])) ++ce;
                int chosen = -1;
                if (cb > b && Shared(own[cb]) && hasAll(faceOf[cb - 1], cb, ce)) chosen = faceOf[cb - 1];
                for (int f = 0; size_t(f) < faces.size() && chosen < 0; ++f)
                    if (Serves(f, scripts[b]) && hasAll(f, cb, ce)) chosen = f;
                if (chosen < 0) chosen = FaceFor(points[cb]);
                std::fill(faceOf.begin() + ptrdiff_t(cb), faceOf.begin() + ptrdiff_t(ce), chosen);
                cb = ce;
            }
        }
        b = e;
    }

    // Runs of one level, script and face, each shaped in its direction with the whole line as its
    // context, so letters join across a change of face.
    std::vector<Run> runs;
    for (size_t b = 0; b < n;) {
        size_t e = b + 1;
        while (e < n && levels[e] == levels[b] && scripts[e] == scripts[b] && faceOf[e] == faceOf[b]) ++e;
        runs.push_back({b, e, levels[b], scripts[b], faceOf[b], {}, 0});
        b = e;
    }
    hb_buffer_t* buffer = hb_buffer_create();
    // Latin, Greek and Cyrillic in a shaped line look as they do alone: without kerning or ligatures.
    static const hb_feature_t kPlain[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    for (Run& run : runs) {
        hb_font_t* font = Shaper(run.face);
        if (!font) continue;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(points.data()), int(n), unsigned(run.begin),
                            int(run.end - run.begin));
        hb_buffer_set_direction(buffer, run.level & 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        bool plain = run.script == HB_SCRIPT_LATIN || run.script == HB_SCRIPT_GREEK ||
                     run.script == HB_SCRIPT_CYRILLIC || run.script == HB_SCRIPT_COMMON;
        hb_shape(font, buffer, plain ? kPlain : nullptr, plain ? unsigned(std::size(kPlain)) : 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const ChainFace& chained = faces[size_t(run.face)];
        // A bitmap face's glyphs keep their own advances; HarfBuzz scales only outlines.
        bool bitmap = !FT_IS_SCALABLE(chained.face);
        for (unsigned k = 0; k < count; ++k) {
            const Glyph& g = ByIndex(run.face, infos[k].codepoint);
            int advance, dx = 0, dy = 0;
            if (bitmap) {
                advance = g.advance;
            } else {
                hb_position_t a = positions[k].x_advance;
                if (chained.synthetic && a) a += hb_position_t(chained.embolden);
                advance = int((a + 32) >> 6);
                dx = int((positions[k].x_offset + 32) >> 6);
                dy = -int((positions[k].y_offset + 32) >> 6);
            }
            run.glyphs.push_back({&g, run.width + dx, dy});
            run.width += advance;
        }
    }
    hb_buffer_destroy(buffer);

    // Visual order: from the highest level down to the lowest odd one, every stretch of runs at
    // that level or above is reversed.
    std::vector<size_t> order(runs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    FriBidiLevel highest = 0, lowestOdd = std::numeric_limits<FriBidiLevel>::max();
    for (const Run& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level & 1) lowestOdd = std::min(lowestOdd, run.level);
    }
    for (int level = highest; level >= int(lowestOdd) && level > 0; --level)
        for (size_t i = 0; i < order.size();) {
            if (runs[order[i]].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < order.size() && runs[order[j]].level >= level) ++j;
            std::reverse(order.begin() + ptrdiff_t(i), order.begin() + ptrdiff_t(j));
            i = j;
        }
    for (size_t r : order) {
        for (PlacedGlyph placed : runs[r].glyphs) {
            placed.x += layout.width;
            layout.glyphs.push_back(placed);
        }
        layout.width += runs[r].width;
    }
}

}  // namespace hostce
