// The runtime's wide formatted print: one formatting core behind every entry point, from the
// bounded _vsnwprintf to the system's wsprintfW with its 1024-unit buffer.
#include <hostce/crt.h>
#include <climits>
#include <cstdint>
#include <cstring>

#include "text/cp1252.h"

namespace {

// The system's wsprintfW never writes more than this many units, the terminator included.
constexpr size_t kWsprintfUnits = 1024;

// Where the output goes: at most `capacity` units into `buffer`, while `length` counts every unit
// the whole output needs, so a cut or measuring print still learns its full size.
struct Sink {
    WCHAR* buffer;
    size_t capacity;
    size_t length = 0;

    void Put(WCHAR unit) {
        if (length < capacity) buffer[length] = unit;
        ++length;
    }
    void Repeat(WCHAR unit, size_t n) {
        size_t room = length < capacity ? capacity - length : 0;
        for (size_t i = 0; i < n && i < room; ++i) buffer[length + i] = unit;
        length += n;
    }
};

// One conversion's flags, width and precision as the format gives them.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    size_t width = 0;
    long precision = -1;  // -1: none given
};

// The size prefix. On the phone int and long are both 32 bits, so l changes only strings and
// characters (to wide); ll and I64 are 64 bits; I, z and t are pointer-sized.
enum class Size { Default, Char, Short, Long, LongLong, Pointer };

void PadTo(Sink& out, const Spec& spec, size_t used, WCHAR pad) {
    if (spec.width > used) out.Repeat(pad, spec.width - used);
}

// An integer: sign or "0x" prefix, zeros up to the precision, the digits; padded to the width with
// spaces, or with zeros after the prefix for the 0 flag when no precision is given.
void PutInteger(Sink& out, const Spec& spec, uint64_t magnitude, bool negative, bool isSigned, unsigned base,
                bool upper) {
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[24];
    size_t count = 0;
    for (uint64_t v = magnitude; v != 0; v /= base) digits[count++] = digitSet[v % base];

    size_t precision = spec.precision < 0 ? 1 : size_t(spec.precision);
    // The # flag on octal makes the first digit a 0, even for the value 0 at precision 0.
    if (spec.alternate && base == 8 && precision <= count) precision = count + 1;
    size_t zeros = precision > count ? precision - count : 0;

    char prefix[2];
    size_t prefixLength = 0;
    if (isSigned && negative)
        prefix[prefixLength++] = '-';
    else if (isSigned && spec.plus)
        prefix[prefixLength++] = '+';
    else if (isSigned && spec.space)
        prefix[prefixLength++] = ' ';
    if (spec.alternate && base == 16 && magnitude != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = upper ? 'X' : 'x';
    }

    size_t used = prefixLength + zeros + count;
    bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroPad) PadTo(out, spec, used, u' ');
    for (size_t i = 0; i < prefixLength; ++i) out.Put(WCHAR(prefix[i]));
    if (zeroPad) PadTo(out, spec, used, u'0');
    out.Repeat(u'0', zeros);
    while (count > 0) out.Put(WCHAR(digits[--count]));
    if (spec.left) PadTo(out, spec, used, u' ');
}

// Text of `units` units, taken one by one from `unitAt`. The 0 flag pads text with zeros too, as
// the phone's runtime does.
template <typename UnitAt>
void PutText(Sink& out, const Spec& spec, size_t units, UnitAt unitAt) {
    if (!spec.left) PadTo(out, spec, units, spec.zero ? u'0' : u' ');
    for (size_t i = 0; i < units; ++i) out.Put(unitAt(i));
    if (spec.left) PadTo(out, spec, units, u' ');
}

void PutWideString(Sink& out, const Spec& spec, const WCHAR* s) {
    if (s == nullptr) s = u"(null)";
    size_t units = spec.precision < 0 ? wcslen(s) : wcsnlen(s, size_t(spec.precision));
    PutText(out, spec, units, [s](size_t i) { return s[i]; });
}

void PutNarrowString(Sink& out, const Spec& spec, const char* s) {
    if (s == nullptr) s = "(null)";
    size_t units = spec.precision < 0 ? std::strlen(s) : strnlen(s, size_t(spec.precision));
    PutText(out, spec, units, [s](size_t i) { return hostce::Cp1252ToWide(static_cast<unsigned char>(s[i])); });
}

// A decimal number in the format (a width or precision), held at INT_MAX.
size_t ReadCount(const WCHAR*& p) {
    size_t n = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        n = n * 10 + (*p - u'0');
        if (n > INT_MAX) n = INT_MAX;
    }
    return n;
}

// The argument list in a structure, so helpers can take it by reference on every ABI.
struct Args {
    va_list list;
};

int64_t SignedArg(Size size, Args& args) {
    switch (size) {
        case Size::Char:
            return static_cast<signed char>(va_arg(args.list, int));
        case Size::Short:
            return static_cast<short>(va_arg(args.list, int));
        case Size::LongLong:
            return va_arg(args.list, long long);
        case Size::Pointer:
            return va_arg(args.list, intptr_t);
        default:
            return va_arg(args.list, int);
    }
}

uint64_t UnsignedArg(Size size, Args& args) {
    switch (size) {
        case Size::Char:
            return static_cast<unsigned char>(va_arg(args.list, unsigned));
        case Size::Short:
            return static_cast<unsigned short>(va_arg(args.list, unsigned));
        case Size::LongLong:
            return va_arg(args.list, unsigned long long);
        case Size::Pointer:
            return va_arg(args.list, uintptr_t);
        default:
            return va_arg(args.list, unsigned);
    }
}

// The formatting core. A conversion it does not know is copied to the output as it stands, and
// takes no argument.
void FormatArgs(Sink& out, const WCHAR* format, Args& args) {
    const WCHAR* p = format;
    while (*p) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        const WCHAR* start = p++;
        Spec spec;
        for (;; ++p) {
            if (*p == u'-')
                spec.left = true;
            else if (*p == u'+')
                spec.plus = true;
            else if (*p == u' ')
                spec.space = true;
            else if (*p == u'0')
                spec.zero = true;
            else if (*p == u'#')
                spec.alternate = true;
            else
                break;
        }
        if (*p == u'*') {
            // A negative width from the arguments means left-aligned.
            int width = va_arg(args.list, int);
            if (width < 0) spec.left = true;
            spec.width = width < 0 ? 0 - size_t(width) : size_t(width);
            ++p;
        } else {
            spec.width = ReadCount(p);
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                int precision = va_arg(args.list, int);
                spec.precision = precision < 0 ? -1 : precision;
                ++p;
            } else {
                spec.precision = long(ReadCount(p));
            }
        }

        Size size = Size::Default;
        if (p[0] == u'h') {
            size = p[1] == u'h' ? Size::Char : Size::Short;
            p += p[1] == u'h' ? 2 : 1;
        } else if (p[0] == u'l') {
            size = p[1] == u'l' ? Size::LongLong : Size::Long;
            p += p[1] == u'l' ? 2 : 1;
        } else if (p[0] == u'w') {
            size = Size::Long;
            ++p;
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            size = Size::LongLong;
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            p += 3;
        } else if (p[0] == u'I' || p[0] == u'z' || p[0] == u't') {
            size = Size::Pointer;
            ++p;
        } else if (p[0] == u'j') {
            size = Size::LongLong;
            ++p;
        }

        // s and c are wide unless the size says narrow; S and C are narrow unless it says wide.
        bool narrowText = size == Size::Short || size == Size::Char;
        bool wideText = size == Size::Long;
        switch (*p) {
            case u'd':
            case u'i': {
                int64_t v = SignedArg(size, args);
                uint64_t magnitude = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
                PutInteger(out, spec, magnitude, v < 0, true, 10, false);
                break;
            }
            case u'u':
                PutInteger(out, spec, UnsignedArg(size, args), false, false, 10, false);
                break;
            case u'o':
                PutInteger(out, spec, UnsignedArg(size, args), false, false, 8, false);
                break;
            case u'x':
                PutInteger(out, spec, UnsignedArg(size, args), false, false, 16, false);
                break;
            case u'X':
                PutInteger(out, spec, UnsignedArg(size, args), false, false, 16, true);
                break;
            case u'p': {
                // Upper-case hexadecimal with every digit of the pointer, as the runtime prints it.
                Spec pointer = spec;
                pointer.alternate = false;
                pointer.precision = long(2 * sizeof(void*));
                PutInteger(out, pointer, uintptr_t(va_arg(args.list, void*)), false, false, 16, true);
                break;
            }
            case u'c':
            case u'C': {
                unsigned value = va_arg(args.list, unsigned);
                bool narrow = *p == u'c' ? narrowText : !wideText;
                WCHAR unit = narrow ? hostce::Cp1252ToWide(static_cast<unsigned char>(value)) : WCHAR(value);
                PutText(out, spec, 1, [unit](size_t) { return unit; });
                break;
            }
            case u's':
            case u'S': {
                bool narrow = *p == u's' ? narrowText : !wideText;
                if (narrow)
                    PutNarrowString(out, spec, va_arg(args.list, const char*));
                else
                    PutWideString(out, spec, va_arg(args.list, const WCHAR*));
                break;
            }
            case u'%':
                out.Put(u'%');
                break;
            case 0:
                // The format ends inside a conversion: what there is of it is copied.
                for (const WCHAR* q = start; q < p; ++q) out.Put(*q);
                return;
            default:
                for (const WCHAR* q = start; q <= p; ++q) out.Put(*q);
                break;
        }
        ++p;
    }
}

void Format(Sink& out, const WCHAR* format, va_list list) {
    Args args;
    va_copy(args.list, list);
    FormatArgs(out, format, args);
    va_end(args.list);
}

// Prints into buf of `count` units, always terminating when count > 0; the units written, or -1
// when the output (with its terminator) did not fit.
int PrintBounded(WCHAR* buf, size_t count, const WCHAR* format, va_list args) {
    if (format == nullptr || (buf == nullptr && count > 0)) return -1;
    Sink out{buf, count > 0 ? count - 1 : 0};
    Format(out, format, args);
    if (count > 0) buf[out.length < count ? out.length : count - 1] = 0;
    bool fits = count > 0 ? out.length < count : out.length == 0;
    return fits && out.length <= INT_MAX ? int(out.length) : -1;
}

}  // namespace

int _vsnwprintf(WCHAR* buf, size_t count, const WCHAR* format, va_list args) {
    return PrintBounded(buf, count, format, args);
}

int _snwprintf(WCHAR* buf, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int result = PrintBounded(buf, count, format, args);
    va_end(args);
    return result;
}

int vswprintf(WCHAR* buf, size_t count, const WCHAR* format, va_list args) {
    return PrintBounded(buf, count, format, args);
}

int swprintf(WCHAR* buf, size_t count, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int result = PrintBounded(buf, count, format, args);
    va_end(args);
    return result;
}

// A longer output is cut at 1023 units and terminated; the result is the units stored, so it is
// shorter than the output asked for.
int wvsprintfW(WCHAR* buf, const WCHAR* format, va_list args) {
    if (buf == nullptr) return 0;
    if (format == nullptr) {
        buf[0] = 0;
        return 0;
    }
    Sink out{buf, kWsprintfUnits - 1};
    Format(out, format, args);
    size_t stored = out.length < out.capacity ? out.length : out.capacity;
    buf[stored] = 0;
    return int(stored);
}

int wsprintfW(WCHAR* buf, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    int result = wvsprintfW(buf, format, args);
    va_end(args);
    return result;
}

int _vscwprintf(const WCHAR* format, va_list args) {
    if (format == nullptr) return -1;
    Sink out{nullptr, 0};
    Format(out, format, args);
    return out.length <= INT_MAX ? int(out.length) : -1;
}
