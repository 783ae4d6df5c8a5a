// The number texts of the block list's Add Number dialog.
#include "ruleboard/numberformat.h"

#include <hostce/crt.h>

#include "framework/qorstringhelper.h"

namespace {

// KeepDigits looks at no more than this many characters; anything after them is dropped.
constexpr int kScanChars = 64;

// The digits of the text in work (kNumberTextChars), and how many there are.
int DigitsOf(const WCHAR* text, WCHAR* work) {
    // A null text is read as empty, so it has 0 digits.
    CQorStringHelper::Copy(work, kNumberTextChars, text ? text : u"");
    KeepDigits(work);
    return CQorStringHelper::Length(work);
}

void Refuse(WCHAR* output) { output[0] = 0; }

}  // namespace

// The digits are packed in place. The write index never passes the read index, so no digit is
// overwritten before it is read.
void KeepDigits(WCHAR* text) {
    if (!text) return;
    int kept = 0;
    for (int i = 0; i < kScanChars && text[i]; ++i)
        if (iswdigit(text[i])) text[kept++] = text[i];
    text[kept] = 0;
}

int FormatFullNumber(const WCHAR* digits, WCHAR* output) {
    if (!output) return 0;
    WCHAR work[kNumberTextChars];
    int n = DigitsOf(digits, work);
    // Example: "15551234567" becomes "+15551234567", then "+1 (5551234567", then "+1 (555)
    // 1234567", then "+1 (555) 123-4567". Each insert position counts the characters already
    // added.
    if (n == 11 && work[0] == u'1') {
        CQorStringHelper::Insert(work, kNumberTextChars, u"+", 0);
        CQorStringHelper::Insert(work, kNumberTextChars, u" (", 2);
        CQorStringHelper::Insert(work, kNumberTextChars, u") ", 7);
        CQorStringHelper::Insert(work, kNumberTextChars, u"-", 12);
    } else if (n == 10) {
        CQorStringHelper::Insert(work, kNumberTextChars, u"(", 0);
        CQorStringHelper::Insert(work, kNumberTextChars, u") ", 4);
        CQorStringHelper::Insert(work, kNumberTextChars, u"-", 9);
    } else if (n == 7) {
        CQorStringHelper::Insert(work, kNumberTextChars, u"-", 3);
    } else {
        Refuse(output);
        return 0;
    }
    CQorStringHelper::Copy(output, kNumberTextChars, work);
    return 1;
}

int FormatNumberPrefix(const WCHAR* digits, WCHAR* output) {
    if (!output) return 0;
    WCHAR work[kNumberTextChars];
    int n = DigitsOf(digits, work);
    // More than 11 digits is refused. No digits at all gives the prefix text alone.
    if (n > 11) {
        Refuse(output);
        return 0;
    }
    WCHAR text[kNumberTextChars];
    CQorStringHelper::Copy(text, kNumberTextChars, u"#'s beginning with: ");
    for (int i = 0; i < n; ++i) {
        // With a leading 1, "1555" gives "+1 (555". The ") " comes only after a fifth digit, and
        // the "-" only after an eighth.
        if (work[0] == u'1') {
            if (i == 0) CQorStringHelper::Append(text, kNumberTextChars, u"+");
            if (i == 1 && n > 3) CQorStringHelper::Append(text, kNumberTextChars, u" (");
            if (i == 4 && n > 4) CQorStringHelper::Append(text, kNumberTextChars, u") ");
            if (i == 7 && n > 7) CQorStringHelper::Append(text, kNumberTextChars, u"-");
        } else if (n > 3) {
            if (i == 0) CQorStringHelper::Append(text, kNumberTextChars, u"(");
            if (i == 3) CQorStringHelper::Append(text, kNumberTextChars, u") ");
            if (i == 6 && n > 9) CQorStringHelper::Append(text, kNumberTextChars, u"-");
        }
        CQorStringHelper::AppendChar(text, kNumberTextChars, work[i]);
    }
    CQorStringHelper::Copy(output, kNumberTextChars, text);
    return 1;
}

int FormatRegionCode(const WCHAR* digits, WCHAR* output) {
    if (!output) return 0;
    WCHAR work[kNumberTextChars];
    int n = DigitsOf(digits, work);
    // A leading 1 is skipped, and three digits must follow it. Example: "15551234567" gives "#'s
    // with area code: (555)".
    const WCHAR* rest = work[0] == u'1' ? work + 1 : work;
    if (n - (rest - work) < 3) {
        Refuse(output);
        return 0;
    }
    WCHAR code[4] = {rest[0], rest[1], rest[2], 0};
    CQorStringHelper::Format(output, kNumberTextChars, u"#'s with area code: (%s)", code);
    return 1;
}
