// The phone actions: the number dialled for a stored number, the call, the messaging program's
// command line and its start, and the start of any phone program.
#include "pimdata/phoneactions.h"

#include <hostce/kernel.h>
#include <hostce/phone.h>

#include "framework/qorpage.h"
#include "framework/questionbox.h"

namespace {

BOOL StartWithSystem(const WCHAR* image, const WCHAR* commandLine) {
    PROCESS_INFORMATION info{};
    // The phone's process start takes a writable line; it is handed over as it is.
    std::u16string line = commandLine ? commandLine : u"";
    if (!CreateProcessW(image, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info)) return FALSE;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return TRUE;
}

PhoneProgramStarter programStarter = StartWithSystem;

bool IsAsciiLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
WCHAR Lower(WCHAR c) { return c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c; }

// The keypad digit of a letter: ABC 2, DEF 3, GHI 4, JKL 5, MNO 6, PQRS 7, TUV 8, WXYZ 9.
WCHAR KeypadDigit(WCHAR letter) {
    static constexpr char kKeys[] = "22233344455566677778889999";
    return WCHAR(kKeys[Lower(letter) - u'a']);
}

// A word of letters that starts the extension of a number ("555 0100 ext 12", "5550100x12", the
// dialling pause "p" and wait "w"); letters in any other word are keypad letters.
bool IsExtensionWord(const WCHAR* word, size_t length) {
    static constexpr const char16_t* kWords[] = {u"ext", u"extension", u"x", u"p", u"w"};
    for (const char16_t* w : kWords) {
        size_t n = std::char_traits<char16_t>::length(w);
        if (n != length) continue;
        size_t i = 0;
        while (i < n && Lower(word[i]) == w[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// Characters no address on the messaging program's command line may hold: the C0 and C1 controls,
// DEL and the Unicode line and paragraph separators.
bool IsControl(WCHAR c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

void SayNoNumber(const PhoneActionNotice* notice) {
    if (!notice || !notice->window) return;
    CQuestionBox box;
    if (box.SetSkin(notice->backBuffer, notice->skinPainter, TRUE, TRUE))
        box.Ask(kNoNumberToDialText, notice->window, notice->instance, 0);
}

PhoneActionResult StartMessaging(const WCHAR* service, const WCHAR* address, const WCHAR* body) {
    std::u16string line;
    if (!MessagingCommandLine(service, address, body, &line)) {
        MessageBeep(MB_ICONHAND);
        return PhoneActionRefused;
    }
    return StartPhoneProgram(u"tmail.exe", line.c_str()) ? PhoneActionStarted : PhoneActionFailed;
}

}  // namespace

PhoneActionNotice NoticeOver(const CQorPage& page) {
    return PhoneActionNotice{page.window, page.instance, page.m_backBuffer, page.m_skinPainter};
}

void SetPhoneProgramStarter(PhoneProgramStarter starter) { programStarter = starter ? starter : StartWithSystem; }

BOOL StartPhoneProgram(const WCHAR* image, const WCHAR* commandLine) { return programStarter(image, commandLine); }

BOOL DialString(const WCHAR* stored, WCHAR* dialled) {
    if (!dialled) return FALSE;
    dialled[0] = 0;
    if (!stored) return FALSE;
    std::u16string out;
    bool ownDigit = false;
    for (const WCHAR* c = stored; *c;) {
        WCHAR ch = *c;
        if (ch == u'@') return FALSE;  // an e-mail address, not a number
        if (ch == u',' || ch == u';') break;
        if (IsAsciiLetter(ch)) {
            const WCHAR* end = c;
            while (IsAsciiLetter(*end)) ++end;
            if (IsExtensionWord(c, size_t(end - c))) break;
            for (; c < end; ++c) out += KeypadDigit(*c);
            continue;
        }
        if (ch >= u'0' && ch <= u'9') {
            out += ch;
            ownDigit = true;
        } else if (ch == u'*' || ch == u'#') {
            out += ch;
        } else if (ch == u'+' && out.empty()) {
            out += ch;
        }
        // Separators (blanks, hyphens, dots, slashes, brackets), a '+' after the start and
        // anything else a number cannot hold are dropped.
        ++c;
    }
    if (!ownDigit || out.size() > size_t(kMaxDialableNumber)) return FALSE;
    std::char_traits<char16_t>::copy(dialled, out.c_str(), out.size() + 1);
    return TRUE;
}

PhoneActionResult PlaceCall(const WCHAR* stored, const PhoneActionNotice* notice) {
    WCHAR dialled[kMaxDialableNumber + 1];
    if (!DialString(stored, dialled)) {
        MessageBeep(MB_ICONHAND);
        SayNoNumber(notice);
        return PhoneActionRefused;
    }
    PHONEMAKECALLINFO call{sizeof(PHONEMAKECALLINFO), 0, dialled, nullptr, nullptr, nullptr};
    return PhoneMakeCall(&call) == 0 ? PhoneActionStarted : PhoneActionFailed;
}

std::u16string QuoteArgument(const WCHAR* text) {
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (const WCHAR* c = text ? text : u""; *c; ++c) {
        if (*c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes stand as they are, except before a quote, where each is doubled and the
        // quote itself escaped.
        if (*c == u'"') {
            quoted.append(backslashes * 2 + 1, u'\\');
        } else {
            quoted.append(backslashes, u'\\');
        }
        quoted += *c;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

bool MessagingCommandLine(const WCHAR* service, const WCHAR* address, const WCHAR* body, std::u16string* line) {
    if (!line) return false;
    if (!address) address = u"";
    size_t length = 0;
    for (const WCHAR* c = address; *c; ++c, ++length)
        if (IsControl(*c) || length >= size_t(kMaxMessageAddress)) return false;
    *line = u"-service " + QuoteArgument(service) + u" -to " + QuoteArgument(address);
    if (body) *line += u" -body " + QuoteArgument(body);
    return true;
}

PhoneActionResult StartSms(const WCHAR* address, const WCHAR* body) { return StartMessaging(u"SMS", address, body); }

PhoneActionResult StartMail(const WCHAR* address) { return StartMessaging(u"ActiveSync", address, nullptr); }
