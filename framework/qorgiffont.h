// CQorGifFont: text drawn with glyphs cut from one picture, a glyph strip holding the characters
// from the space upwards side by side under a marker row that tells where each glyph begins and
// how wide it is. Glyphs are blended by their alpha, so the strip may be anti-aliased.
#pragma once

#include <hostce/win.h>

#include "framework/qorptrarray.h"
#include "framework/qorsurface.h"

class CQorStringHelper;

// DrawText's alignment: left (0), centred or right; centred vertically may be added to any.
inline constexpr UINT kQorGifAlignCentre = 1;  // wins over right
inline constexpr UINT kQorGifAlignRight = 2;
inline constexpr UINT kQorGifAlignMiddle = 4;

class CQorGifFont {
public:
    // One glyph of the strip: its width and the x of its first column in the glyph surface.
    struct Glyph {
        int width;
        int x;
    };

    CQorGifFont();
    ~CQorGifFont();
    CQorGifFont(const CQorGifFont&) = delete;
    CQorGifFont& operator=(const CQorGifFont&) = delete;

    // Clears the font, loads picture id and cuts it; height -1 keeps the strip's own glyph height,
    // any other rescales the strip once. False, with the font left empty, when the picture cannot
    // be loaded, is empty, marks no glyph or cannot be rescaled.
    bool Load(UINT id, HWND window, HINSTANCE instance, int height);
    bool IsLoaded() const { return m_surface.dc != nullptr; }
    // Draws the characters that have a glyph from the rectangle's left, centred in it or ending at
    // its right; nothing left of the rectangle is drawn. Blended with the global alpha.
    void DrawText(CQorSurface* destination, const WCHAR* text, const RECT& rect, UINT alignment, BYTE alpha);
    // Frees every glyph and the glyph surface; returns 1.
    int Clear();

    int GlyphCount() const { return m_glyphs.GetCount(); }
    // Glyph k draws the character 32 + k; null outside the strip.
    const Glyph* GlyphAt(int index) const { return static_cast<const Glyph*>(m_glyphs.GetAt(index)); }
    const CQorSurface& Surface() const { return m_surface; }

private:
    bool Cut(const CQorSurface& strip);
    bool Rescale(int height, int stripHeight);
    const Glyph* GlyphOf(WCHAR c) const;

    CQorStringHelper* m_strings;
    CQorPtrArray m_glyphs;
    CQorSurface m_surface;  // the strip without its marker row
};
