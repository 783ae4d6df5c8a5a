// The bitmap font: the strip cut by its marker row, rescaled once when asked, and text blended
// glyph by glyph from the one glyph surface.
#include "framework/qorgiffont.h"

#include <climits>
#include <cstdint>
#include <new>

#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qorstringhelper.h"

namespace {

constexpr int kFirstCode = 32;  // glyph 0 is the space

}  // namespace

CQorGifFont::CQorGifFont() : m_strings(CQorStringHelper::Instance()), m_glyphs(0, 8) {}

CQorGifFont::~CQorGifFont() {
    Clear();
    m_glyphs.FreeStorage();
}

int CQorGifFont::Clear() {
    m_glyphs.DeleteAll<Glyph>();
    m_surface.Destroy();
    return 1;
}

bool CQorGifFont::Load(UINT id, HWND window, HINSTANCE instance, int height) {
    Clear();
    CQorSurface strip;
    if (FAILED(QorLoadGif(&strip, id, window, instance, TRUE))) return false;
    if (!strip.dc || !strip.pixels || strip.Width() <= 0 || strip.Height() <= 0) return false;
    int stripHeight = strip.Height();
    bool ready = Cut(strip) && (height == -1 || height == stripHeight - 1 || Rescale(height, stripHeight));
    if (!ready) Clear();
    return ready;
}

bool CQorGifFont::Cut(const CQorSurface& strip) {
    int width = strip.Width();
    // A column of the marker row belongs to a glyph when it is black and, with a mask, not
    // transparent; every run of such columns is one glyph.
    int runStart = -1;
    for (int x = 0; x <= width; x++) {
        bool marked = x < width && strip.GetPixel(x, 0) == 0 && (!strip.alpha || strip.GetAlpha(x, 0) != 0);
        if (marked && runStart < 0) runStart = x;
        if (!marked && runStart >= 0) {
            if (Glyph* glyph = new (std::nothrow) Glyph{x - runStart, runStart}) {
                if (FAILED(m_glyphs.Add(glyph))) delete glyph;
            }
            runStart = -1;
        }
    }
    // A strip that marks no glyph is no font: refuse it rather than load a font that draws nothing.
    if (m_glyphs.GetCount() == 0) return false;

    if (FAILED(m_surface.CreateSize(strip.dc, width, strip.Height() - 1, FALSE, TRUE, FALSE, -1))) return false;
    if (strip.alpha && FAILED(m_surface.EnsureAlpha(TRUE))) return false;
    return SUCCEEDED(m_surface.Blit(0, 0, width, strip.Height() - 1, strip, 0, 1, 2, 255));
}

bool CQorGifFont::Rescale(int height, int stripHeight) {
    // The factor divides by the strip's full height, marker row included.
    int64_t width = int64_t(m_surface.Width()) * height / stripHeight;
    if (height <= 0 || width <= 0 || width > INT_MAX) return false;
    CQorSurface scaled;
    if (FAILED(QorScaleSurface(&m_surface, &scaled, int(width), height, FALSE, 0))) return false;
    if (FAILED(scaled.EnsureDib()) || FAILED(m_surface.TakeOver(scaled))) return false;
    double factor = double(height) / stripHeight;
    for (int i = 0; i < m_glyphs.GetCount(); i++) {
        Glyph* glyph = static_cast<Glyph*>(m_glyphs.GetAt(i));
        glyph->width = int(glyph->width * factor);
        glyph->x = int(glyph->x * factor + 0.5);
    }
    return true;
}

const CQorGifFont::Glyph* CQorGifFont::GlyphOf(WCHAR c) const {
    return c >= kFirstCode ? GlyphAt(int(c) - kFirstCode) : nullptr;
}

void CQorGifFont::DrawText(CQorSurface* destination, const WCHAR* text, const RECT& rect, UINT alignment, BYTE alpha) {
    if (!m_surface.dc || !text || !text[0] || !destination || !destination->pixels) return;
    int length = m_strings ? m_strings->Length(text) : CQorStringHelper::Length(text);
    int total = 0;
    for (int i = 0; i < length; i++)
        if (const Glyph* glyph = GlyphOf(text[i])) total += glyph->width;
    if (total == 0) return;

    int x = rect.left;
    if (alignment & kQorGifAlignCentre)
        x = rect.left + (rect.right - rect.left) / 2 - total / 2;
    else if (alignment & kQorGifAlignRight)
        x = rect.right - total;
    int top = rect.top, height = m_surface.Height();
    if (alignment & kQorGifAlignMiddle)
        top = rect.top + (rect.bottom - rect.top - height) / 2;
    else if (alignment != 0 && !(alignment & (kQorGifAlignCentre | kQorGifAlignRight)))
        height = rect.bottom - rect.top;

    for (int i = 0; i < length; i++) {
        const Glyph* glyph = GlyphOf(text[i]);
        if (!glyph) continue;
        // Only the part of a glyph right of the rectangle's left edge is drawn, in its place.
        int cut = x < rect.left ? rect.left - x : 0;
        if (cut < glyph->width)
            destination->Blit(x + cut, top, glyph->width - cut, height, m_surface, glyph->x + cut, 0, 1, alpha);
        x += glyph->width;
    }
}
