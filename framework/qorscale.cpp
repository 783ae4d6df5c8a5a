// The quality scaler and the nearest-neighbour resizer.
#include "framework/qorscale.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

inline BYTE* Row(const CQorSurface& s, int y) { return s.pixels + size_t(s.Height() - 1 - y) * s.Stride(); }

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

// Area averaging of the 24-bit working copy into the 24-bit destination. Two rows of 64-bit
// accumulators: the current destination row and the next, which gets the shares of a cut row.
void AreaAverage(const CQorSurface& k, CQorSurface& out, float xr, float yr) {
    int sw = k.Width(), sh = k.Height(), w = out.Width(), h = out.Height();
    std::vector<Share> cols = Shares(sw, w, xr), rows = Shares(sh, h, yr);
    int64_t divisor = std::max<int64_t>(1, int64_t(xr * yr * 1000));
    std::vector<int64_t> current(size_t(w) * 3), next(size_t(w) * 3);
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
        const BYTE* p = Row(k, i);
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
        BYTE* o = Row(out, r.cell);
        for (size_t n = 0; n < current.size(); ++n) o[n] = BYTE(std::min<int64_t>(current[n] / divisor, 255));
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
}

// Bilinear: each channel mixed vertically, then horizontally, in single precision.
void Bilinear(const CQorSurface& k, CQorSurface& out, float xr, float yr) {
    int sw = k.Width(), sh = k.Height(), w = out.Width(), h = out.Height();
    // Each destination column's two source columns and mix, the same for every row.
    struct Column {
        int x0, x1;
        float ax;
    };
    std::vector<Column> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        float fx = float(x) * xr;
        int x0 = std::min(int(fx), sw - 1), x1 = std::min(x0 + 1, sw - 1);
        columns[size_t(x)] = {3 * x0, 3 * x1, fx - float(x0)};
    }
    std::vector<float> mixed(size_t(sw) * 3);
    for (int y = 0; y < h; ++y) {
        float fy = float(y) * yr;
        int y0 = std::min(int(fy), sh - 1), y1 = std::min(y0 + 1, sh - 1);
        float ay = fy - float(y0);
        const BYTE *r0 = Row(k, y0), *r1 = Row(k, y1);
        // The row mixed vertically once; each destination pixel then mixes two of its entries.
        for (size_t n = 0; n < mixed.size(); ++n) mixed[n] = (1 - ay) * r0[n] + ay * r1[n];
        BYTE* o = Row(out, y);
        for (const Column& col : columns) {
            float ax = col.ax;
            for (int c = 0; c < 3; ++c)
                *o++ = BYTE(std::clamp(int((1 - ax) * mixed[size_t(col.x0 + c)] + ax * mixed[size_t(col.x1 + c)]), 0, 255));
        }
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
    CQorSurface k, made;
    hr = WorkingCopy(s, 24, useKey, key, k);
    if (SUCCEEDED(hr)) hr = made.CreateSize(s.dc, width, height, FALSE, TRUE, FALSE, 24);
    if (FAILED(hr)) return hr;
    float xr = float(sw) / float(width), yr = float(sh) / float(height);
    if (width < sw && height < sh)
        AreaAverage(k, made, xr, yr);
    else
        Bilinear(k, made, xr, yr);
    if (useKey) {
        // The nearest source pixel decides; it is taken inside the source, so enlarging leaves no
        // key-coloured seam along the right and bottom edges.
        for (int y = 0; y < height; ++y) {
            int sy = std::min(int(float(y) * yr + 0.5f), sh - 1);
            for (int x = 0; x < width; ++x) {
                int sx = std::min(int(float(x) * xr + 0.5f), sw - 1);
                if (s.GetPixel(sx, sy) == key) made.SetPixel(x, y, key);
            }
        }
    }
    if (s.alpha) {
        hr = made.EnsureAlpha(TRUE);
        if (FAILED(hr)) return hr;
        std::vector<int> columns(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) columns[size_t(x)] = int(std::min(float(x) * xr, float(sw - 1)));
        for (int y = 0; y < height; ++y) {
            int sy = int(std::min(float(y) * yr, float(sh - 1)));
            const BYTE* from = s.alpha + size_t(sh - 1 - sy) * size_t(sw);
            BYTE* to = made.alpha + size_t(height - 1 - y) * size_t(width);
            for (int x = 0; x < width; ++x) to[x] = from[columns[size_t(x)]];
        }
    }
    hr = made.ConvertDepth(s.Bpp());
    if (FAILED(hr)) return hr;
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
    auto maskRow = [](const CQorSurface& m, int y) { return m.alpha + size_t(m.Height() - 1 - y) * size_t(m.Width()); };
    for (int y = 0; y < height; ++y) {
        int sy = int(int64_t(y) * sh / height);
        const BYTE* in = Row(from, sy);
        BYTE* to = Row(made, y);
        if (y > 0 && sy == int(int64_t(y - 1) * sh / height)) {
            // The same source row as the row above: a copy of that one.
            std::memcpy(to, Row(made, y - 1), size_t(width) * size_t(bytes));
            if (!useKey) std::memcpy(maskRow(made, y), maskRow(made, y - 1), size_t(width));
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
        // The mask in the DIB's bottom-up row order; a source without one is opaque.
        BYTE* mask = maskRow(made, y);
        if (!s.alpha) {
            std::memset(mask, 255, size_t(width));
            continue;
        }
        const BYTE* sourceMask = maskRow(s, sy);
        for (int x = 0; x < width; ++x) mask[x] = sourceMask[columns[size_t(x)]];
    }
    return destination->TakeOver(made);
}
