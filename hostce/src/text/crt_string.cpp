// The runtime's wide string routines over char16_t: length, copy, comparison, search and tokens.
#include <hostce/crt.h>
#include <cstdlib>

size_t wcslen(const WCHAR* s) {
    const WCHAR* p = s;
    while (*p) ++p;
    return size_t(p - s);
}

size_t wcsnlen(const WCHAR* s, size_t maxCount) {
    size_t n = 0;
    while (n < maxCount && s[n]) ++n;
    return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    WCHAR* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

// Copies at most count units and fills the rest of the count with terminators, as the standard
// routine does; a source of count units or more leaves dst unterminated.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i]; ++i) dst[i] = src[i];
    for (; i < count; ++i) dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

// Appends at most count units of src, then always a terminator.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count) {
    WCHAR* d = dst + wcslen(dst);
    size_t i = 0;
    for (; i < count && src[i]; ++i) d[i] = src[i];
    d[i] = 0;
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, size_t(-1)); }

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) break;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, size_t(-1)); }

// Each unit is folded to lower case on its own, so the result is the difference of the first
// folded units that differ.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        WCHAR fa = towlower(a[i]);
        WCHAR fb = towlower(b[i]);
        if (fa != fb) return int(fa) - int(fb);
        if (fa == 0) break;
    }
    return 0;
}

WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }

// The terminator is part of the string: searching for 0 finds it.
const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (*s == 0) return found;
    }
}

WCHAR* wcsstr(WCHAR* s, const WCHAR* sub) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), sub)); }

// An empty sub-string is found at the start.
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub) {
    if (*sub == 0) return s;
    for (; *s; ++s) {
        size_t i = 0;
        while (sub[i] && s[i] == sub[i]) ++i;
        if (sub[i] == 0) return s;
    }
    return nullptr;
}

size_t wcsspn(const WCHAR* s, const WCHAR* accept) {
    size_t n = 0;
    while (s[n] && wcschr(accept, s[n])) ++n;
    return n;
}

size_t wcscspn(const WCHAR* s, const WCHAR* reject) {
    size_t n = 0;
    while (s[n] && !wcschr(reject, s[n])) ++n;
    return n;
}

namespace {
// Where the next wcstok call without a string goes on; each thread tokenizes its own text.
thread_local WCHAR* tokenNext = nullptr;
}  // namespace

WCHAR* wcstok(WCHAR* s, const WCHAR* delimiters) {
    if (delimiters == nullptr) return nullptr;
    WCHAR* p = s != nullptr ? s : tokenNext;
    if (p == nullptr) return nullptr;
    p += wcsspn(p, delimiters);
    if (*p == 0) {
        tokenNext = nullptr;
        return nullptr;
    }
    WCHAR* end = p + wcscspn(p, delimiters);
    if (*end != 0) *end++ = 0;
    tokenNext = end;
    return p;
}

WCHAR* _wcsdup(const WCHAR* s) {
    if (s == nullptr) return nullptr;
    size_t bytes = (wcslen(s) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
    if (copy != nullptr) wcscpy(copy, s);
    return copy;
}

WCHAR* _wcslwr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p) *p = towlower(*p);
    return s;
}

WCHAR* _wcsupr(WCHAR* s) {
    for (WCHAR* p = s; *p; ++p) *p = towupper(*p);
    return s;
}
