// The runtime's wide text-to-number conversions, with the phone's 32-bit LONG and ULONG.
#include <hostce/crt.h>
#include <cerrno>
#include <cstdint>

namespace {

constexpr uint64_t kMagnitudeCap = uint64_t(1) << 33;  // beyond every 32-bit result

// The value of a digit in bases up to 36, or 36 for a unit that is no digit at all.
int DigitValue(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 36;
}

// What the text says before the result is fitted to its type: sign and magnitude, the magnitude
// held at kMagnitudeCap once it passes every 32-bit value.
struct Parsed {
    bool digits = false;
    bool negative = false;
    uint64_t magnitude = 0;
};

// White space, an optional sign, then digits in the base; base 0 reads a "0x" prefix as hexadecimal
// and a leading 0 as octal. "0x" without a hexadecimal digit after it is the number 0 ending at 'x'.
// end is set past the last digit, or to s when there were none.
Parsed ParseNumber(const WCHAR* s, WCHAR** end, int base) {
    Parsed result;
    const WCHAR* p = s;
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        if (end != nullptr) *end = const_cast<WCHAR*>(s);
        return result;
    }
    while (iswspace(*p)) ++p;
    if (*p == u'+' || *p == u'-') result.negative = *p++ == u'-';
    bool hexPrefix = p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16;
    if ((base == 0 || base == 16) && hexPrefix) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    for (int d; (d = DigitValue(*p)) < base; ++p) {
        result.digits = true;
        result.magnitude = result.magnitude * base + d;
        if (result.magnitude > kMagnitudeCap) result.magnitude = kMagnitudeCap;
    }
    if (end != nullptr) *end = const_cast<WCHAR*>(result.digits ? p : s);
    return result;
}

}  // namespace

LONG wcstol(const WCHAR* s, WCHAR** end, int base) {
    Parsed n = ParseNumber(s, end, base);
    if (n.negative) {
        if (n.magnitude > uint64_t(INT32_MAX) + 1) {
            errno = ERANGE;
            return INT32_MIN;
        }
        return LONG(-int64_t(n.magnitude));
    }
    if (n.magnitude > uint64_t(INT32_MAX)) {
        errno = ERANGE;
        return INT32_MAX;
    }
    return LONG(n.magnitude);
}

// As the standard says, a minus sign negates the unsigned value: "-1" is ULONG's largest value.
ULONG wcstoul(const WCHAR* s, WCHAR** end, int base) {
    Parsed n = ParseNumber(s, end, base);
    if (n.magnitude > UINT32_MAX) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    ULONG value = ULONG(n.magnitude);
    return n.negative ? ULONG(0u - value) : value;
}

int _wtoi(const WCHAR* s) { return s != nullptr ? int(wcstol(s, nullptr, 10)) : 0; }

LONG _wtol(const WCHAR* s) { return s != nullptr ? wcstol(s, nullptr, 10) : 0; }
