// The quality scaler and the nearest-neighbour resizer.
#include "framework/qorscale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/qorsurfacerows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The source's pixels and sizes checked, and the DIB it must have for the work.
HRESULT Prepare(CQorSurface* source, CQorSurface* destination, int width, int height) {
    if (!source || !destination || !source->dc || width <= 0 || height <= 0) return E_INVALIDARG;
    if (source->Width() <= 0 || source->Height() <= 0) return E_INVALIDARG;
    return source->pixels ? S_OK : source->EnsureDib();
}

// A copy of the source as a DIB of the depth, key-coloured pixels made black when asked.
HRESULT WorkingCopy(const CQorSurface& source, int bpp, BOOL useKey, COLORREF key, CQorSurface& copy) {
    HRESULT hr = copy.CreateSize(source.dc, source.Width(), source.Height(), TRUE, TRUE, FALSE, bpp);
    if (FAILED(hr) || !useKey) return hr;
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            if (source.GetPixel(x, y) == key) copy.SetPixel(x, y, 0);
    return S_OK;
}

// The source's rows in 24 bits as its working copy would hold them, converted as they are read
// (16 bits widened with zero low bits, 32 bits without their fourth byte, key-coloured pixels
// black when asked); a 24-bit source without the key is read in place. The last two rows read
// are kept, which is all either scaler reads again.
class SourceRows {
public:
    SourceRows(const CQorSurface& source, BOOL useKey, COLORREF key)
        : source_(source), useKey_(useKey), key_(key), inPlace_(source.Bpp() == 24 && !useKey) {
        if (inPlace_) return;
        for (Kept& kept : kept_) kept.row.resize(size_t(source.Width()) * 3);
    }

    const BYTE* operator()(int y) {
        if (inPlace_) return PixelRow(source_, y);
        for (Kept& kept : kept_)
            if (kept.y == y) return kept.row.data();
        Kept& kept = kept_[next_];
        next_ ^= 1;
        kept.y = y;
        BYTE* to = kept.row.data();
        const BYTE* from = PixelRow(source_, y);
        int w = source_.Width();
        switch (source_.Bpp()) {
            case 16:
                for (int x = 0; x < w; ++x, from += 2, to += 3) {
                    unsigned word = unsigned(from[0]) | unsigned(from[1]) << 8;
                    to[0] = BYTE((word << 3) & 0xF8), to[1] = BYTE((word >> 3) & 0xFC),
                    to[2] = BYTE((word >> 8) & 0xF8);
                }
                break;
            case 32:
                for (int x = 0; x < w; ++x, from += 4, to += 3) to[0] = from[0], to[1] = from[1], to[2] = from[2];
                break;
            default:
                std::memcpy(to, from, size_t(w) * 3);
        }
        if (useKey_) {
            BYTE* row = kept.row.data();
            for (int x = 0; x < w; ++x)
                if (source_.GetPixel(x, y) == key_) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0;
        }
        return kept.row.data();
    }

private:
    struct Kept {
        int y = -1;
        std::vector<BYTE> row;
    };
    const CQorSurface& source_;
    BOOL useKey_;
    COLORREF key_;
    bool inPlace_;
    Kept kept_[2];
    int next_ = 0;
};

// How one source column (or row) shares out over the destination cells when shrinking: `keep`
// thousandths to its cell and `next` to the following one when a cell boundary cuts it.
struct Share {
    int cell, keep, next;
};

std::vector<Share> Shares(int length, int cells, float ratio) {
    std::vector<Share> shares(static_cast<size_t>(length));
    int cell = 0;
    float boundary = ratio;
    for (int j = 0; j < length; ++j) {
        float end = float(j + 1);
        // The last cell takes the rest of the source: nothing is carried beyond it, even when the
        // rounded boundary falls a little short of the source's end.
        bool last = cell == cells - 1;
        if (!last && end > boundary) {
            int next = int((end - boundary) * 1000);
            shares[size_t(j)] = {cell, 1000 - next, next};
        } else {
            shares[size_t(j)] = {cell, 1000, 0};
        }
        if (!last && end >= boundary) {
            ++cell;
            boundary = float(cell + 1) * ratio;
        }
    }
    return shares;
}

// Takes the result's rows as they are finished, in 24 bits, and stores each in the result at its
// own depth as a block copy converts it (16 bits keep each channel's high bits, 32 bits add a zero
// byte), after putting the key colour back where the nearest source pixel has it.
class RowStore {
public:
    RowStore(const CQorSurface& source, CQorSurface& made, BOOL useKey, COLORREF key, float xr, float yr)
        : source_(source), made_(made), useKey_(useKey), key_(key), yr_(yr), stored_(size_t(made.Height())) {
        if (!useKey) return;
        int sw = source.Width();
        keyColumns_.resize(size_t(made.Width()));
        // The nearest source pixel, taken inside the source so that enlarging leaves no
        // key-coloured seam along the right and bottom edges.
        for (int x = 0; x < made.Width(); ++x) keyColumns_[size_t(x)] = std::min(int(float(x) * xr + 0.5f), sw - 1);
    }

    // row: the result's row y in 24 bits, with a byte more after its last pixel.
    void operator()(int y, BYTE* row) {
        int w = made_.Width();
        if (useKey_) {
            int sy = std::min(int(float(y) * yr_ + 0.5f), source_.Height() - 1);
            for (int x = 0; x < w; ++x)
                if (source_.GetPixel(keyColumns_[size_t(x)], sy) == key_) {
                    row[3 * x] = GetBValue(key_), row[3 * x + 1] = GetGValue(key_), row[3 * x + 2] = GetRValue(key_);
                }
        }
        BYTE* to = PixelRow(made_, y);
        switch (made_.Bpp()) {
            case 16:
                // A pixel read four bytes at a time (the scalers' rows have one byte more): blue,
                // green and red in the low three, each shifted to its place in the word.
                for (int x = 0; x < w; ++x, row += 3, to += 2) {
                    uint32_t v;
                    std::memcpy(&v, row, 4);
                    auto word = uint16_t((v >> 8 & 0xF800) | (v >> 5 & 0x07E0) | (v >> 3 & 0x001F));
                    std::memcpy(to, &word, 2);
                }
                break;
            case 32:
                for (int x = 0; x < w; ++x, row += 3, to += 4)
                    to[0] = row[0], to[1] = row[1], to[2] = row[2], to[3] = 0;
                break;
            default:
                std::memcpy(to, row, size_t(w) * 3);
        }
        stored_[size_t(y)] = 1;
    }

    // A row the scaler left out stays black, as a new surface is.
    void Finish() {
        std::vector<BYTE> black(size_t(made_.Width()) * 3 + 1);
        for (int y = 0; y < made_.Height(); ++y)
            if (!stored_[size_t(y)]) (*this)(y, black.data());
    }

private:
    const CQorSurface& source_;
    CQorSurface& made_;
    BOOL useKey_;
    COLORREF key_;
    float yr_;
    std::vector<int> keyColumns_;
    std::vector<char> stored_;
};

// Area averaging of the source's rows in 24 bits into the result's rows. Two rows of 64-bit
// accumulators: the current destination row and the next, which gets the shares of a cut row.
void AreaAverage(const CQorSurface& source, SourceRows& k, int w, int h, float xr, float yr, RowStore& store) {
    int sw = source.Width(), sh = source.Height();
    std::vector<Share> cols = Shares(sw, w, xr), rows = Shares(sh, h, yr);
    int64_t divisor = std::max<int64_t>(1, int64_t(xr * yr * 1000));
    std::vector<int64_t> current(size_t(w) * 3), next(size_t(w) * 3);
    std::vector<BYTE> out(size_t(w) * 3 + 1);  // a byte more, for the store's four-byte reads
    auto add = [](std::vector<int64_t>& acc, int cell, int64_t weight, const BYTE* p) {
        int64_t* a = &acc[size_t(cell) * 3];
        a[0] += p[0] * weight, a[1] += p[1] * weight, a[2] += p[2] * weight;
    };
    // Each column's weights for a row's share, worked out again only when the share changes (most
    // rows keep all of theirs).
    struct Weights {
        int share = -1;
        std::vector<int64_t> keep, next;
        void For(const std::vector<Share>& columns, int rowShare) {
            if (rowShare == share) return;
            share = rowShare;
            keep.resize(columns.size());
            next.resize(columns.size());
            for (size_t j = 0; j < columns.size(); ++j) {
                keep[j] = int64_t(columns[j].keep) * rowShare / 1000;
                next[j] = int64_t(columns[j].next) * rowShare / 1000;
            }
        }
    } kept, carried;
    for (int i = 0; i < sh; ++i) {
        const Share& r = rows[size_t(i)];
        const BYTE* p = k(i);
        kept.For(cols, r.keep);
        if (r.next) carried.For(cols, r.next);
        for (int j = 0; j < sw; ++j, p += 3) {
            const Share& c = cols[size_t(j)];
            add(current, c.cell, kept.keep[size_t(j)], p);
            if (c.next) add(current, c.cell + 1, kept.next[size_t(j)], p);
            if (r.next) {
                add(next, c.cell, carried.keep[size_t(j)], p);
                if (c.next) add(next, c.cell + 1, carried.next[size_t(j)], p);
            }
        }
        if (i + 1 < sh && rows[size_t(i) + 1].cell == r.cell) continue;
        for (size_t n = 0; n < current.size(); ++n) out[n] = BYTE(std::min<int64_t>(current[n] / divisor, 255));
        store(r.cell, out.data());
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
}

// Bilinear: each channel mixed vertically, then horizontally, in single precision.
void Bilinear(const CQorSurface& source, SourceRows& k, int w, int h, float xr, float yr, RowStore& store) {
    int sw = source.Width(), sh = source.Height();
    // Each destination column's two source columns (their first channel) and their shares, the
    // same for every row.
    struct Column {
        int x0, x1;
        float keep, ax;
    };
    std::vector<Column> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        float fx = float(x) * xr;
        int x0 = std::min(int(fx), sw - 1), x1 = std::min(x0 + 1, sw - 1);
        float ax = fx - float(x0);
        columns[size_t(x)] = {3 * x0, 3 * x1, 1 - ax, ax};
    }
    // One float and one byte more than the channels: a pixel is read and written four at a time.
    std::vector<float> mixed(size_t(sw) * 3 + 1);
    std::vector<BYTE> out(size_t(w) * 3 + 1);
    for (int y = 0; y < h; ++y) {
        float fy = float(y) * yr;
        int y0 = std::min(int(fy), sh - 1), y1 = std::min(y0 + 1, sh - 1);
        float ay = fy - float(y0);
        const BYTE *r0 = k(y0), *r1 = k(y1);
        // The row mixed vertically once; each destination pixel then mixes two of its entries.
        for (size_t n = 0; n + 1 < mixed.size(); ++n) mixed[n] = (1 - ay) * r0[n] + ay * r1[n];
        BYTE* o = out.data();
        for (const Column& col : columns) {
#if defined(__SSE2__)
            // The three channels at once, each lane the same products and sum as one channel
            // alone; the conversion truncates and the packing clamps to 0..255.
            __m128 mix = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(col.keep), _mm_loadu_ps(&mixed[size_t(col.x0)])),
                                    _mm_mul_ps(_mm_set1_ps(col.ax), _mm_loadu_ps(&mixed[size_t(col.x1)])));
            __m128i levels = _mm_cvttps_epi32(mix);
            levels = _mm_packs_epi32(levels, levels);
            levels = _mm_packus_epi16(levels, levels);
            uint32_t four = uint32_t(_mm_cvtsi128_si32(levels));
            std::memcpy(o, &four, 4);
            o += 3;
#else
            for (int c = 0; c < 3; ++c)
                *o++ = BYTE(
                    std::clamp(int(col.keep * mixed[size_t(col.x0 + c)] + col.ax * mixed[size_t(col.x1 + c)]), 0, 255));
#endif
        }
        store(y, out.data());
    }
}

// One destination row of the nearest source pixels: columns gives each one's source column.
template <int Bytes>
void CopyColumns(const BYTE* from, BYTE* to, const std::vector<int>& columns) {
    for (int column : columns) {
        std::memcpy(to, from + size_t(column) * Bytes, Bytes);
        to += Bytes;
    }
}

}  // namespace

HRESULT QorScaleSurface(CQorSurface* source, CQorSurface* destination, int width, int height, BOOL useKey,
                        COLORREF key) {
    HRESULT hr = Prepare(source, destination, width, height);
    if (FAILED(hr)) return hr;
    const CQorSurface& s = *source;
    int sw = s.Width(), sh = s.Height();
    CQorSurface made;
    // The result is made at the source's depth (a surface has 16, 24 or 32 bits), each row stored
    // as it is finished.
    if (s.Bpp() != 16 && s.Bpp() != 24 && s.Bpp() != 32) return E_INVALIDARG;
    hr = made.CreateSize(s.dc, width, height, FALSE, TRUE, FALSE, s.Bpp());
    if (SUCCEEDED(hr) && made.Bpp() != s.Bpp()) hr = E_INVALIDARG;
    if (FAILED(hr)) return hr;
    float xr = float(sw) / float(width), yr = float(sh) / float(height);
    SourceRows rows(s, useKey, key);
    RowStore store(s, made, useKey, key, xr, yr);
    if (width < sw && height < sh)
        AreaAverage(s, rows, width, height, xr, yr, store);
    else
        Bilinear(s, rows, width, height, xr, yr, store);
    store.Finish();
    if (s.alpha) {
        hr = made.EnsureAlpha(TRUE);
        if (FAILED(hr)) return hr;
        std::vector<int> columns(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) columns[size_t(x)] = int(std::min(float(x) * xr, float(sw - 1)));
        // An enlarged row of the mask that takes the same source row as the one before is a copy of it.
        for (int y = 0, last = -1; y < height; ++y) {
            int sy = int(std::min(float(y) * yr, float(sh - 1)));
            const BYTE* from = MaskRow(s, sy);
            BYTE* to = MaskRow(made, y);
            if (sy == last)
                std::memcpy(to, to + width, size_t(width));
            else
                for (int x = 0; x < width; ++x) to[x] = from[columns[size_t(x)]];
            last = sy;
        }
    }
    return destination->TakeOver(made);
}

HRESULT QorResizeSurfaceNearest(CQorSurface* source, CQorSurface* destination, int width, int height, BOOL useKey,
                                COLORREF key) {
    HRESULT hr = Prepare(source, destination, width, height);
    if (FAILED(hr)) return hr;
    const CQorSurface& s = *source;
    int sw = s.Width(), sh = s.Height(), bytes = s.Bpp() / 8;
    // Key-coloured pixels are taken from a copy where they are black; otherwise the source is read
    // as it is.
    CQorSurface k, made;
    if (useKey) hr = WorkingCopy(s, s.Bpp(), useKey, key, k);
    if (SUCCEEDED(hr)) hr = made.CreateSize(s.dc, width, height, FALSE, TRUE, FALSE, s.Bpp());
    if (SUCCEEDED(hr) && !useKey) hr = made.EnsureAlpha(TRUE);
    if (FAILED(hr)) return hr;
    const CQorSurface& from = useKey ? k : s;
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns[size_t(x)] = int(int64_t(x) * sw / width);
    for (int y = 0; y < height; ++y) {
        int sy = int(int64_t(y) * sh / height);
        const BYTE* in = PixelRow(from, sy);
        BYTE* to = PixelRow(made, y);
        if (y > 0 && sy == int(int64_t(y - 1) * sh / height)) {
            // The same source row as the row above: a copy of that one.
            std::memcpy(to, PixelRow(made, y - 1), size_t(width) * size_t(bytes));
            if (!useKey) std::memcpy(MaskRow(made, y), MaskRow(made, y - 1), size_t(width));
            continue;
        }
        switch (bytes) {
            case 2:
                CopyColumns<2>(in, to, columns);
                break;
            case 3:
                CopyColumns<3>(in, to, columns);
                break;
            case 4:
                CopyColumns<4>(in, to, columns);
                break;
            default:
                for (int column : columns) to = std::copy_n(in + size_t(column) * bytes, bytes, to);
        }
        if (useKey) continue;
        // A source without a mask is opaque.
        BYTE* mask = MaskRow(made, y);
        if (!s.alpha) {
            std::memset(mask, 255, size_t(width));
            continue;
        }
        const BYTE* sourceMask = MaskRow(s, sy);
        for (int x = 0; x < width; ++x) mask[x] = sourceMask[columns[size_t(x)]];
    }
    return destination->TakeOver(made);
}
