// The number and address checks.
#include "pimdata/numbercheck.h"

namespace {

bool IsDialableChar(WCHAR c) {
    if (c >= u'0' && c <= u'9') return true;
    switch (c) {
    case u'+': case u'*': case u'#': case u'(': case u')': case u'-': case u'.': case u' ':
    case u'p': case u'w': case u'P': case u'W':
        return true;
    default:
        return false;
    }
}

}  // namespace

BOOL IsDialableNumber(const WCHAR* text) {
    if (!text || !text[0]) return FALSE;
    int length = 0;
    for (const WCHAR* c = text; *c; ++c) {
        // The length is counted only after the character passes, so 64 valid characters pass and
        // the 65th makes length 65 and fails.
        if (!IsDialableChar(*c) || ++length > kMaxDialableNumber) return FALSE;
    }
    return TRUE;
}

BOOL IsMailAddress(const WCHAR* text) {
    if (!text || !text[0]) return FALSE;
    int length = 0, ats = 0;
    for (const WCHAR* c = text; *c; ++c) {
        WCHAR ch = *c;
        // Space and everything below it fail, so a blank anywhere rejects the address; other
        // non-ASCII characters pass.
        if (ch < 0x21 || ch == 0x7F || ch == u'"' || ch == 0x85 || ch == 0xA0 || ch == 0x2028 ||
            ch == 0x2029)
            return FALSE;
        if (ch == u'@') ++ats;
        if (++length > kMaxMailAddress) return FALSE;
    }
    // Only the count matters, not where the '@' stands: "a@b" and "@" pass, while "a@b@c" fails.
    return ats == 1 ? TRUE : FALSE;
}
