// CQorStringHelper: the string operations over the phone's wide C runtime, every destination write
// cut to its capacity and terminated.
#include "framework/qorstringhelper.h"

#include <hostce/crt.h>
#include <hostce/resource.h>
#include <cstdarg>
#include <cstring>
#include <new>

namespace {

// Holds the singleton made by Instance; DestroyInstance deletes it and sets it back to null.
CQorStringHelper* g_stringHelper = nullptr;

// A zero-filled heap string of n units plus its terminator, or null.
WCHAR* NewWide(size_t n) { return new (std::nothrow) WCHAR[n + 1](); }
char* NewNarrow(size_t n) { return new (std::nothrow) char[n + 1](); }

// Writes n units of src (which may overlap dst) into dst, cut to the capacity, and terminates.
void Put(WCHAR* dst, size_t capacity, const WCHAR* src, size_t n) {
    // The caller must pass a capacity of at least 1. For example, capacity 5 with n = 8 keeps 4
    // units and puts the terminator at index 4.
    if (n > capacity - 1) n = capacity - 1;
    std::memmove(dst, src, n * sizeof(WCHAR));
    dst[n] = 0;
}

// The length of the text in a buffer of `capacity` units, or capacity when it holds no terminator.
size_t LengthIn(const WCHAR* s, size_t capacity) { return wcsnlen(s, capacity); }

// The bytes before the terminator, at most maxCount.
size_t NarrowLength(const char* s, size_t maxCount) {
    // The count stops at maxCount, so a source with no terminator is never read beyond it.
    size_t n = 0;
    while (n < maxCount && s[n]) n++;
    return n;
}

}  // namespace

CQorStringHelper* CQorStringHelper::Instance() {
    // Because the allocation is nothrow, a failure returns null and leaves the pointer null, so
    // the next call tries again.
    if (!g_stringHelper) g_stringHelper = new (std::nothrow) CQorStringHelper();
    return g_stringHelper;
}

void CQorStringHelper::DestroyInstance() {
    delete g_stringHelper;
    g_stringHelper = nullptr;
}

HRESULT CQorStringHelper::SetInstance(HINSTANCE instance) {
    if (!instance) return E_INVALIDARG;
    m_instance = instance;
    return S_OK;
}

HRESULT CQorStringHelper::Copy(WCHAR* dst, size_t capacity, const WCHAR* src) {
    if (!dst || !src || capacity == 0) return E_INVALIDARG;
    // The source is measured only up to capacity - 1, so it is never read beyond what can be
    // written; for example, capacity 4 and "hello" give "hel".
    Put(dst, capacity, src, wcsnlen(src, capacity - 1));
    return S_OK;
}

HRESULT CQorStringHelper::CopyNarrow(char* dst, size_t capacity, const char* src) {
    if (!dst || !src || capacity == 0) return E_INVALIDARG;
    // This is the same bounded copy for 8-bit text, using memmove so that the buffers may overlap.
    size_t n = NarrowLength(src, capacity - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
    return S_OK;
}

HRESULT CQorStringHelper::MakeEmpty(WCHAR* buffer) {
    if (!buffer) return E_INVALIDARG;
    buffer[0] = 0;
    return S_OK;
}

HRESULT CQorStringHelper::MakeEmptyNarrow(char* buffer) {
    if (!buffer) return E_INVALIDARG;
    buffer[0] = 0;
    return S_OK;
}

int CQorStringHelper::Append(WCHAR* dst, size_t capacity, const WCHAR* src) {
    if (!dst || !src) return 0;
    // A destination with no terminator within its capacity is rejected with 0 and left unchanged.
    size_t have = LengthIn(dst, capacity);
    if (have >= capacity) return 0;
    // The room counts the free units before the terminator. For example, capacity 10 holding "abc"
    // gives have = 3 and room = 6, so at most 6 units are added and the terminator lands at index
    // 9.
    size_t room = capacity - 1 - have;
    Put(dst + have, room + 1, src, wcsnlen(src, room));
    return 1;
}

int CQorStringHelper::AppendChar(WCHAR* dst, size_t capacity, WCHAR c) {
    if (!dst) return 0;
    size_t have = LengthIn(dst, capacity);
    if (have >= capacity) return 0;
    // A zero character, or a buffer with no room for one more unit and a terminator, writes
    // nothing but still returns 1.
    if (c != 0 && have + 1 < capacity) {
        dst[have] = c;
        dst[have + 1] = 0;
    }
    return 1;
}

int CQorStringHelper::Length(const WCHAR* s) { return s ? int(wcslen(s)) : 0; }

int CQorStringHelper::LengthNarrow(const char* s) { return s ? int(std::strlen(s)) : 0; }

// A null pointer counts as empty.
int CQorStringHelper::IsEmpty(const WCHAR* s) { return !s || s[0] == 0 ? 1 : 0; }

WCHAR CQorStringHelper::FirstChar(const WCHAR* s) { return s ? s[0] : 0; }

WCHAR* CQorStringHelper::Duplicate(const WCHAR* src) {
    if (!src) return nullptr;
    // The copy is zero-filled, so copying the n units leaves its terminator in place; the caller
    // releases it with Free.
    size_t n = wcslen(src);
    WCHAR* copy = NewWide(n);
    if (copy) std::memcpy(copy, src, n * sizeof(WCHAR));
    return copy;
}

char* CQorStringHelper::DuplicateA(const char* src) {
    if (!src) return nullptr;
    size_t n = std::strlen(src);
    char* copy = NewNarrow(n);
    if (copy) std::memcpy(copy, src, n);
    return copy;
}

int CQorStringHelper::Free(WCHAR** string) {
    // Returns 0 for a null holder or a null string. Because the pointer is set to null, a second
    // Free on it returns 0.
    if (!string || !*string) return 0;
    delete[] * string;
    *string = nullptr;
    return 1;
}

int CQorStringHelper::Free(char** string) {
    if (!string || !*string) return 0;
    delete[] * string;
    *string = nullptr;
    return 1;
}

int CQorStringHelper::Compare(const WCHAR* a, const WCHAR* b) {
    // The -1 for a null argument is also the sign of an ordinary "less than" result, so the two
    // cannot be told apart.
    if (!a || !b) return -1;
    return wcscmp(a, b);
}

int CQorStringHelper::CompareAlt(const WCHAR* a, const WCHAR* b) {
    if (!a || !b) return -1;
    // This comparison ignores case, as the runtime's _wcsicmp does.
    return _wcsicmp(a, b);
}

int CQorStringHelper::Find(const WCHAR* s, const WCHAR* sub) { return FindFrom(s, sub, 0); }

int CQorStringHelper::FindFrom(const WCHAR* s, const WCHAR* sub, int start) {
    // A start equal to the length is allowed and searches the empty tail. An empty substring is
    // found at start, so Find("abc", "") is 0.
    if (!s || !sub || start < 0 || size_t(start) > wcslen(s)) return -1;
    const WCHAR* found = wcsstr(s + start, sub);
    // The index is counted from the beginning of s, not from start.
    return found ? int(found - s) : -1;
}

int CQorStringHelper::FindNarrowFrom(const char* s, const char* sub, int start) {
    if (!s || !sub || start < 0 || size_t(start) > std::strlen(s)) return -1;
    const char* found = std::strstr(s + start, sub);
    return found ? int(found - s) : -1;
}

// Only the last occurrence of the substring's first character is tried, as the system's reverse
// character search finds it.
int CQorStringHelper::FindInNarrow(const char* s, const char* sub) {
    if (!s || !sub) return -1;
    // Because only the last occurrence is tried, FindInNarrow("abcab", "ab") gives 3 but
    // FindInNarrow("abca", "ab") gives -1: the last 'a' is at 3 and does not start "ab".
    const char* last = std::strrchr(s, sub[0]);
    if (!last || std::strncmp(last, sub, std::strlen(sub)) != 0) return -1;
    return int(last - s);
}

int CQorStringHelper::FindNarrow(const WCHAR* s, const WCHAR* sub) {
    if (!s || !sub) return -1;
    size_t sLength = wcslen(s), subLength = wcslen(sub);
    // Each buffer holds one byte per wide unit plus a terminator, which matches what ToNarrow
    // writes.
    char* narrowS = NewNarrow(sLength);
    char* narrowSub = NewNarrow(subLength);
    int result = -1;
    // The result stays -1 when an allocation fails. ToNarrow returns S_OK for any non-null
    // arguments.
    if (narrowS && narrowSub && ToNarrow(narrowS, sLength + 1, s) == S_OK &&
        ToNarrow(narrowSub, subLength + 1, sub) == S_OK) {
        result = FindInNarrow(narrowS, narrowSub);
    }
    delete[] narrowS;
    delete[] narrowSub;
    return result;
}

HRESULT CQorStringHelper::Mid(WCHAR* dst, size_t capacity, const WCHAR* src, int start, int count) {
    if (!dst || !src || start < 0 || count < 0 || capacity == 0) return E_INVALIDARG;
    // The range must lie inside the source; for "hello", start 3 with count 2 passes and count 3
    // returns E_INVALIDARG.
    if (size_t(start) + size_t(count) > wcslen(src)) return E_INVALIDARG;
    // The working copy lets destination and source be the same buffer.
    WCHAR* work = NewWide(size_t(count));
    if (!work) return E_OUTOFMEMORY;
    std::memcpy(work, src + start, size_t(count) * sizeof(WCHAR));
    // A range longer than the capacity is cut to fit, with a terminator.
    Put(dst, capacity, work, size_t(count));
    delete[] work;
    return S_OK;
}

int CQorStringHelper::Left(WCHAR* dst, size_t capacity, const WCHAR* src, int n) {
    if (!dst || !src || capacity == 0) return 0;
    size_t length = wcslen(src);
    // n is clamped to between 0 and the length, so n = 10 on "abc" takes 3 units and a negative n
    // gives an empty result.
    size_t take = n < 0 ? 0 : (size_t(n) < length ? size_t(n) : length);
    Put(dst, capacity, src, take);
    return 1;
}

int CQorStringHelper::Right(WCHAR* dst, size_t capacity, const WCHAR* src, int n) {
    if (!dst || !src || capacity == 0) return 0;
    size_t length = wcslen(src);
    size_t take = n < 0 ? 0 : (size_t(n) < length ? size_t(n) : length);
    // The units are taken from the end of the source; for example, "hello" with n = 2 gives "lo".
    Put(dst, capacity, src + (length - take), take);
    return 1;
}

WCHAR* CQorStringHelper::SubString(const WCHAR* src, int start, int count) {
    if (!src || start < 0 || count < 0) return nullptr;
    // Returns null for a bad range or a failed allocation; otherwise the copy is released with
    // Free.
    if (size_t(start) + size_t(count) > wcslen(src)) return nullptr;
    WCHAR* copy = NewWide(size_t(count));
    if (copy) std::memcpy(copy, src + start, size_t(count) * sizeof(WCHAR));
    return copy;
}

HRESULT CQorStringHelper::Insert(WCHAR* dst, size_t capacity, const WCHAR* text, int position) {
    if (!dst || !text || position < 0) return E_INVALIDARG;
    size_t length = LengthIn(dst, capacity);
    if (length >= capacity) return E_INVALIDARG;
    // A position at or past the end appends instead, so inserting at 10 into "abc" gives "abc"
    // followed by the text.
    if (size_t(position) >= length) {
        Append(dst, capacity, text);
        return S_OK;
    }
    // Left part, text and right part are built in a working buffer and copied back.
    size_t textLength = wcslen(text);
    WCHAR* work = NewWide(length + textLength);
    if (!work) return E_OUTOFMEMORY;
    std::memcpy(work, dst, size_t(position) * sizeof(WCHAR));
    std::memcpy(work + position, text, textLength * sizeof(WCHAR));
    std::memcpy(work + position + textLength, dst + position, (length - size_t(position)) * sizeof(WCHAR));
    // The result is cut to the capacity, which loses the tail of the original. For example,
    // capacity 6 with "abcd" and "XY" inserted at 1 builds "aXYbcd" and keeps "aXYbc".
    Put(dst, capacity, work, length + textLength);
    delete[] work;
    return S_OK;
}

void CQorStringHelper::Delete(int position, int count, WCHAR* s) {
    // A count of zero or less changes nothing, and a negative position is treated as 0.
    if (!s || count <= 0) return;
    size_t length = wcslen(s);
    size_t at = position < 0 ? 0 : size_t(position);
    if (at >= length) return;
    // The count is clamped to the rest of the string; for example, "hello" with position 1 and
    // count 10 removes 4 units and leaves "h".
    size_t n = size_t(count) < length - at ? size_t(count) : length - at;
    // The + 1 also moves the terminator.
    std::memmove(s + at, s + at + n, (length - at - n + 1) * sizeof(WCHAR));
}

HRESULT CQorStringHelper::TrimLeft(WCHAR* s) {
    // An empty string is reported as E_INVALIDARG, just as a null pointer is.
    if (!s || !s[0]) return E_INVALIDARG;
    size_t skip = 0;
    while (s[skip] && iswspace(s[skip])) skip++;
    // The remaining text, terminator included, is moved to the front.
    if (skip > 0) std::memmove(s, s + skip, (wcslen(s + skip) + 1) * sizeof(WCHAR));
    return S_OK;
}

HRESULT CQorStringHelper::TrimRight(WCHAR* s) {
    if (!s || !s[0]) return E_INVALIDARG;
    size_t end = wcslen(s);
    while (end > 0 && iswspace(s[end - 1])) end--;
    s[end] = 0;
    return S_OK;
}

void CQorStringHelper::Trim(WCHAR* s) {
    // TrimRight runs first. An all-space string is empty after it, so TrimLeft then returns
    // E_INVALIDARG, which is ignored here.
    if (TrimRight(s) == S_OK) TrimLeft(s);
}

HRESULT CQorStringHelper::ToUpperAscii(WCHAR* s) {
    if (!s || !s[0]) return E_INVALIDARG;
    for (; *s; s++) {
        // Only the ASCII letters a to z change; every other unit is kept as it is.
        if (*s >= u'a' && *s <= u'z') *s = WCHAR(*s - (u'a' - u'A'));
    }
    return S_OK;
}

HRESULT CQorStringHelper::Format(WCHAR* dst, size_t capacity, const WCHAR* format, ...) {
    if (!dst || !format || capacity == 0) return E_INVALIDARG;
    // The destination is emptied first, so it holds a terminated string whatever the print does.
    dst[0] = 0;
    va_list args;
    va_start(args, format);
    // An output longer than the capacity comes back cut and terminated, and is a failed print.
    int printed = _vsnwprintf(dst, capacity, format, args);
    va_end(args);
    return printed < 0 ? E_INVALIDARG : S_OK;
}

void CQorStringHelper::PrintInt(WCHAR* buffer, size_t capacity, int value) {
    if (!buffer || capacity == 0) return;
    // At most 16 units are written, which is room for the longest int, "-2147483648", and its
    // terminator.
    _snwprintf(buffer, capacity < 16 ? capacity : 16, u"%i", value);
}

// Leading spaces and a sign are accepted and parsing stops at the first non-digit, so text with no
// digits gives 0; a null pointer gives -1.
LONG CQorStringHelper::ToInt(const WCHAR* s) { return s ? wcstol(s, nullptr, 10) : -1; }

// Windows-1252 holds one byte per UTF-16 unit, so n units need n bytes.
HRESULT CQorStringHelper::ToNarrow(char* dst, size_t capacity, const WCHAR* src) {
    if (!dst || !src || capacity == 0) return E_INVALIDARG;
    dst[0] = 0;
    size_t n = wcsnlen(src, capacity - 1);
    // A failed conversion returns 0, which leaves the destination empty.
    int written = n > 0 ? WideCharToMultiByte(CP_1252, 0, src, int(n), dst, int(n), nullptr, nullptr) : 0;
    dst[written > 0 ? written : 0] = 0;
    return S_OK;
}

HRESULT CQorStringHelper::CopyFromA(WCHAR* dst, size_t capacity, const char* src) {
    if (!dst || !src || capacity == 0) return E_INVALIDARG;
    dst[0] = 0;
    size_t n = NarrowLength(src, capacity - 1);
    // This is the same bounded conversion in the other direction, with one wide unit for each
    // byte.
    int written = n > 0 ? MultiByteToWideChar(CP_1252, 0, src, int(n), dst, int(n)) : 0;
    dst[written > 0 ? written : 0] = 0;
    return S_OK;
}

WCHAR* CQorStringHelper::Tokenize(WCHAR* s, const WCHAR* delimiters) {
    if (!delimiters) return nullptr;
    // As in the C runtime, a null s continues the previous string, the delimiters found are
    // overwritten with terminators, and the position is kept between calls.
    return wcstok(s, delimiters);
}

char* CQorStringHelper::TokenizeNarrow(char* s, const char* delimiters) {
    if (!delimiters) return nullptr;
    return std::strtok(s, delimiters);
}

int CQorStringHelper::LoadText(WCHAR* buffer, UINT id, int length, HINSTANCE instance) {
    if (!buffer || !instance || length <= 0) return 0;
    // The text is loaded from the given module, not from the one stored by SetInstance.
    return LoadStringW(instance, id, buffer, length);
}
