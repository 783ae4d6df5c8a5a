// The Windows-1252 table: bytes below 0x80 and from 0xA0 are the same code points; 0x80 to 0x9F
// hold the euro sign, typographic quotes and a few letters.
#include "text/cp1252.h"

namespace hostce {

namespace {

constexpr char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

WCHAR Cp1252ToWide(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? WCHAR(kHighBlock[byte - 0x80]) : WCHAR(byte);
}

int WideToCp1252(WCHAR unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
    for (int i = 0; i < 32; ++i) {
        if (kHighBlock[i] == unit) return 0x80 + i;
    }
    return -1;
}

}  // namespace hostce
