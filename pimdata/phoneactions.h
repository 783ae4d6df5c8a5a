// The suite's phone actions: a call placed for a number as people store it, an SMS or an e-mail
// started in the messaging program "tmail.exe", and a phone program started with a command line.
// Every screen that calls, replies or writes goes through here, so numbers and addresses from
// contact fields and message senders (outside input) meet one set of rules.
#pragma once

#include <hostce/win.h>

#include <string>

class CQorPage;
class CQorSkinPainter;
class CQorSurface;

// The longest number the phone dials, and the longest address the messaging program is handed.
inline constexpr int kMaxDialableNumber = 64;
inline constexpr int kMaxMessageAddress = 255;

// What an action came to: refused here (the error beep sounded and the phone was asked nothing),
// asked but not taken (the phone refused the call, the program did not start), or started.
enum PhoneActionResult { PhoneActionRefused = -1, PhoneActionFailed = 0, PhoneActionStarted = 1 };

// What a refused call says to the user.
inline constexpr WCHAR kNoNumberToDialText[] = u"There is no number to dial.";

// Where a refused call says why: a notice page over the window, in the skin of the suite's pages.
// Without a window or a skin only the error beep sounds.
struct PhoneActionNotice {
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    CQorSurface* backBuffer = nullptr;
    CQorSkinPainter* skinPainter = nullptr;
};
// The notice over a page, in its own skin.
PhoneActionNotice NoticeOver(const CQorPage& page);

// How phone programs are started: (image, command line); TRUE when the program started. The
// system's process start until set; null puts it back. The one seam for tests of these actions.
typedef BOOL (*PhoneProgramStarter)(const WCHAR* image, const WCHAR* commandLine);
void SetPhoneProgramStarter(PhoneProgramStarter starter);
// Starts the program without waiting for it; TRUE when it started.
BOOL StartPhoneProgram(const WCHAR* image, const WCHAR* commandLine);

// The number the phone dials for a number as stored: blanks, hyphens, dots, slashes and brackets
// dropped, letters as their keypad digits (ABC 2 ... WXYZ 9), a leading '+' kept, '*' and '#'
// kept, and an extension ("ext", "x", "p", "w", ',' or ';' and what follows) left off. FALSE, with
// an empty result, for a text without a digit of its own (a name, an alphabetic sender, an e-mail
// address) or one longer than the phone dials. dialled holds kMaxDialableNumber + 1 characters.
BOOL DialString(const WCHAR* stored, WCHAR* dialled);
// Places a call to the stored number through the phone's make-call request. A number that leaves
// nothing to dial is refused: the error beep, and the word on the notice when one is given.
PhoneActionResult PlaceCall(const WCHAR* stored, const PhoneActionNotice* notice);

// One argument of a command line in double quotes, by the rules the phone's programs split their
// command lines with: a quote inside is written \", backslashes before a quote (or before the
// closing quote) are doubled, any other character stands as it is.
std::u16string QuoteArgument(const WCHAR* text);
// The messaging program's command line: -service "SERVICE" -to "ADDRESS", then -body "TEXT" when
// there is a text, each value quoted by QuoteArgument so that nothing in it can end its argument or
// add one. false, and no line, for an address the messaging program is not handed: one with a
// control character or longer than kMaxMessageAddress. A null address is an empty one (a new
// message to nobody yet).
bool MessagingCommandLine(const WCHAR* service, const WCHAR* address, const WCHAR* body, std::u16string* line);
// Starts the messaging program for an SMS to the address (with the text, when not null) or an
// e-mail to the address. An address the command line refuses is refused with the error beep.
PhoneActionResult StartSms(const WCHAR* address, const WCHAR* body);
PhoneActionResult StartMail(const WCHAR* address);
