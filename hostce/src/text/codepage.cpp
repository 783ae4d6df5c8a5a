// MultiByteToWideChar and WideCharToMultiByte over Windows-1252 (the phone's ANSI code page) and
// UTF-8, and the runtime's wcstombs/mbstowcs through Windows-1252.
#include <hostce/crt.h>
#include <hostce/kernel.h>
#include <cstring>

#include "text/cp1252.h"

namespace {

enum class Page { Ansi, Utf8, Unknown };

// The device has one 8-bit code page, so the ANSI and OEM pages are both Windows-1252.
Page PageOf(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_1252:
            return Page::Ansi;
        case CP_UTF8:
            return Page::Utf8;
        default:
            return Page::Unknown;
    }
}

// A destination of `capacity` elements, or a measure of the size needed when capacity is 0.
// Put writes a whole character or nothing: a character that does not fit marks the output full.
template <typename T>
struct Output {
    T* dst;
    size_t capacity;
    size_t count = 0;
    bool full = false;

    void Put(const T* items, size_t n) {
        if (capacity == 0) {
            count += n;
            return;
        }
        if (full || capacity - count < n) {
            full = true;
            return;
        }
        std::memcpy(dst + count, items, n * sizeof(T));
        count += n;
    }
};

// The result of a conversion: its size, or 0 and the last error when the destination is too small.
template <typename T>
int Finish(const Output<T>& out) {
    if (out.full) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return int(out.count);
}

constexpr char32_t kReplacement = 0xFFFD;

// One code point from UTF-8 at text[i], moving i past it. A malformed sequence (a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut-off sequence)
// gives U+FFFD for its longest valid-looking start, so decoding goes on with the next byte.
char32_t DecodeUtf8(const unsigned char* text, size_t size, size_t& i) {
    unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    size_t extra;
    char32_t c;
    unsigned char low = 0x80, high = 0xBF;  // the range the first continuation byte must fall in
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return kReplacement;
    }
    for (size_t k = 0; k < extra; ++k) {
        if (i >= size) return kReplacement;
        unsigned char b = text[i];
        if (k == 0 ? (b < low || b > high) : (b & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    return c;
}

void PutUtf16(Output<WCHAR>& out, char32_t c) {
    if (c < 0x10000) {
        WCHAR unit = WCHAR(c);
        out.Put(&unit, 1);
        return;
    }
    c -= 0x10000;
    WCHAR pair[2] = {WCHAR(0xD800 + (c >> 10)), WCHAR(0xDC00 + (c & 0x3FF))};
    out.Put(pair, 2);
}

void PutUtf8(Output<char>& out, char32_t c) {
    char bytes[4];
    size_t n;
    if (c < 0x80) {
        bytes[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = char(0xC0 | (c >> 6));
        bytes[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = char(0xE0 | (c >> 12));
        bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = char(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = char(0xF0 | (c >> 18));
        bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = char(0x80 | (c & 0x3F));
        n = 4;
    }
    out.Put(bytes, n);
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// One character of UTF-16 at text[i], moving i past it: a surrogate pair is one character, an
// unpaired surrogate is returned as it is (and nothing can encode it).
char32_t DecodeUtf16(const WCHAR* text, size_t size, size_t& i) {
    WCHAR u = text[i++];
    if (IsHighSurrogate(u) && i < size && IsLowSurrogate(text[i])) {
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    return u;
}

// The Windows-1252 byte of a character, or -1 when the page has none for it.
int AnsiByteOf(char32_t c) { return c <= 0xFFFF ? hostce::WideToCp1252(WCHAR(c)) : -1; }

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcCount, WCHAR* dst, int dstCount) {
    Page page = PageOf(codePage);
    if (page == Page::Unknown || src == nullptr || srcCount == 0 || srcCount < -1 || dstCount < 0 ||
        (dstCount > 0 && dst == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t size = srcCount == -1 ? std::strlen(src) + 1 : size_t(srcCount);
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
    Output<WCHAR> out{dst, size_t(dstCount)};
    for (size_t i = 0; i < size && !out.full;) {
        if (page == Page::Ansi) {
            WCHAR unit = hostce::Cp1252ToWide(bytes[i++]);
            out.Put(&unit, 1);
        } else {
            PutUtf16(out, DecodeUtf8(bytes, size, i));
        }
    }
    return Finish(out);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcCount, char* dst, int dstCount,
                        const char* defaultChar, BOOL* usedDefault) {
    Page page = PageOf(codePage);
    bool badDefault = page == Page::Utf8 && (defaultChar != nullptr || usedDefault != nullptr);
    if (page == Page::Unknown || badDefault || src == nullptr || srcCount == 0 || srcCount < -1 || dstCount < 0 ||
        (dstCount > 0 && dst == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t size = srcCount == -1 ? wcslen(src) + 1 : size_t(srcCount);
    char fallback = defaultChar != nullptr ? *defaultChar : '?';
    if (usedDefault != nullptr) *usedDefault = FALSE;
    Output<char> out{dst, size_t(dstCount)};
    for (size_t i = 0; i < size && !out.full;) {
        char32_t c = DecodeUtf16(src, size, i);
        if (page == Page::Utf8) {
            PutUtf8(out, IsHighSurrogate(c) || IsLowSurrogate(c) ? kReplacement : c);
            continue;
        }
        int byte = AnsiByteOf(c);
        char ansi = byte >= 0 ? char(byte) : fallback;
        if (byte < 0 && usedDefault != nullptr) *usedDefault = TRUE;
        out.Put(&ansi, 1);
    }
    return Finish(out);
}

// With no destination both return the size the whole conversion needs. A surrogate pair is one
// character, so it becomes one '?'.
size_t wcstombs(char* dst, const WCHAR* src, size_t count) {
    if (src == nullptr) return size_t(-1);
    size_t size = wcslen(src);
    size_t written = 0;
    for (size_t i = 0; i < size && (dst == nullptr || written < count); ++written) {
        int byte = AnsiByteOf(DecodeUtf16(src, size, i));
        if (dst != nullptr) dst[written] = byte >= 0 ? char(byte) : '?';
    }
    if (dst != nullptr && written < count) dst[written] = 0;
    return written;
}

size_t mbstowcs(WCHAR* dst, const char* src, size_t count) {
    if (src == nullptr) return size_t(-1);
    size_t size = std::strlen(src);
    if (dst == nullptr) return size;
    size_t written = 0;
    for (; written < size && written < count; ++written) {
        dst[written] = hostce::Cp1252ToWide(static_cast<unsigned char>(src[written]));
    }
    if (written < count) dst[written] = 0;
    return written;
}
