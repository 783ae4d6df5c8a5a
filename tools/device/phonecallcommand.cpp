// The call, message and signal commands over the phone model.
#include "phonecallcommand.h"

#include <hostce/deviceadmin.h>
#include <hostce/kernel.h>
#include <hostce/phone.h>
#include <hostce/phonenetwork.h>
#include <hostce/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "commandtable.h"

using hostce::PhoneAction;
using hostce::PhoneResult;

namespace {

// The longest message the network hands the phone, in UTF-16 units.
constexpr size_t kMaxSmsUnits = 1600;

// Quoted in DialStringProblem's error so the user sees which characters a number may hold.
const char kNumberForm[] = "digits with a leading '+', '*', '#', blanks, brackets, hyphens and dots";

// A number as the network or the keypad gives it, written as people write it: digits with a leading
// '+', '*' and '#', and blanks, brackets, hyphens and dots between them ("+1 (425) 555-0100"). It
// goes to the phone as given. Empty when it is one, else why not.
std::string DialStringProblem(const std::string& text) {
    // The length cap is checked before any character, so an overlong string is refused for its
    // length even when it also holds bad characters.
    if (text.size() > 40) return "'" + text + "' is not a phone number: longer than 40 characters";
    // digit requires at least one digit somewhere. any turns true at the first non-blank
    // character, so '+' is accepted only before it: " +1" passes, while "1+2" and "++1" fail on
    // the later '+'.
    bool digit = false, any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '+' && !any) {
        } else if (!(c == '*' || c == '#' || c == ' ' || c == '(' || c == ')' || c == '-' || c == '.')) {
            // Printable ASCII is quoted in the message. Every other byte gets the generic label
            // instead of being echoed raw.
            std::string shown = "a control character";
            if (c >= 0x20 && c < 0x7F) shown = std::string("'").append(1, c).append("'");
            return "'" + text + "' is not a phone number: " + shown + " is none of its characters (" + kNumberForm +
                   ")";
        }
        // Blanks leave any unset, so leading blanks still allow a '+' after them.
        if (c != ' ') any = true;
    }
    // Strings such as "+-" or "*#" pass the character scan but are refused here.
    if (!digit) return "'" + text + "' is not a phone number: it has no digit";
    return "";
}

// Callers return its result straight away as the command's exit code for a usage error.
int Bad(std::ostream& err, const std::string& why) { return BadUsage(err, why); }

bool ReadInt(const std::string& text, int low, int high, int& value) {
    // At most 9 digits keeps atoi within int range (999999999 < 2^31). Signs and blanks are
    // refused by the loop.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // value is written even when out of range. For example, "100" with high 60 stores 100 and
    // still returns false.
    value = std::atoi(text.c_str());
    return value >= low && value <= high;
}

// Text for the state values: no control characters, at most 255 units.
bool IsShowableText(const std::string& text) {
    // The limit counts bytes, not characters. Bytes of 0x80 and up pass the check, so UTF-8 text
    // is accepted.
    if (text.size() > 255) return false;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Prints a fresh snapshot of the network's calls, one per line: id, direction, state, number and,
// if present, the name.
void ShowCalls(std::ostream& out) {
    auto calls = hostce::PhoneNetworkCalls();
    if (calls.empty()) out << "(no calls)\n";
    for (const auto& call : calls) {
        out << call.id << " " << (call.incoming ? "incoming" : "outgoing") << " " << hostce::CallStateName(call.state)
            << " " << hostce::admin::TerminalText(call.number);
        if (!call.name.empty()) out << " (" << hostce::admin::TerminalText(call.name) << ")";
        out << "\n";
    }
}

std::string LocalTimeText(const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME time{};
    // Any failed conversion prints "?" in place of a date.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

// A text of the call log for the terminal, its control characters escaped; the log's copy is freed.
std::string Take(LPWSTR text) {
    // A null pointer gives an empty string, which the callers treat as an absent field.
    std::string copy = text ? hostce::admin::TerminalText(text) : std::string();
    LocalFree(text);
    return copy;
}

// Returns 1 only when the log cannot be opened. Any result other than S_OK from the entry reader
// ends the listing, whether at the end or on an error.
int ShowCallLog(std::ostream& out, std::ostream& err) {
    HANDLE log = nullptr;
    if (PhoneOpenCallLog(&log) != S_OK) {
        err << "vesk-device: the call log cannot be read\n";
        return 1;
    }
    int shown = 0;
    for (;;) {
        CALLLOGENTRY entry{};
        // The entry is zeroed on each pass, so cbSize must be set again before every read.
        entry.cbSize = sizeof entry;
        if (PhoneGetCallLogEntry(log, &entry) != S_OK) break;
        auto units = [](const FILETIME& t) { return (int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        // FILETIME counts 100-nanosecond units, so dividing by 10,000,000 gives whole seconds. A
        // difference of 653,000,000 units prints as 65s.
        int64_t seconds = (units(entry.ftEndTime) - units(entry.ftStartTime)) / 10000000;
        static const char* const kinds[] = {"missed", "incoming", "outgoing"};
        std::string number = Take(entry.pszNumber), name = Take(entry.pszName), type = Take(entry.pszNameType);
        // The note is never printed but is passed through Take so that its buffer is freed too.
        Take(entry.pszNote);
        // An iom outside 0 to 2 is shown as "missed" rather than indexing past the table.
        out << LocalTimeText(entry.ftStartTime) << " " << kinds[entry.iom >= 0 && entry.iom <= 2 ? entry.iom : 0] << " "
            << (entry.fConnected ? "connected" : "not connected") << " " << seconds << "s "
            << (number.empty() ? "(no number)" : number);
        if (!name.empty()) out << " " << name;
        if (!type.empty()) out << " [" << type << "]";
        out << "\n";
        ++shown;
    }
    PhoneCloseCallLog(log);
    if (shown == 0) out << "(no calls)\n";
    return 0;
}

// On success, prints the resulting call list, so every successful call action ends by showing the
// calls as they now stand. On failure, prints only the reason and returns 1.
int Report(PhoneResult result, std::ostream& out, std::ostream& err) {
    if (result != PhoneResult::Ok) {
        err << "vesk-device: " << hostce::PhoneResultText(result) << "\n";
        return 1;
    }
    ShowCalls(out);
    return 0;
}

}  // namespace

namespace {

// The call an answer, a hang-up or a hold acts on: the one named by --call N, else the one the
// phone would pick. Returns 0 (and says why) when there is none; -1 for a bad --call.
int ChooseCall(const std::string& command, bool remote, const std::vector<std::string>& options, std::ostream& err,
               std::vector<hostce::PhoneCall>& calls) {
    // A named value of 0 means no --call was given, since ReadInt accepts only 1 and up here.
    int named = 0;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--call") {
            if (i + 1 == options.size() || !ReadInt(options[i + 1], 1, 999999999, named)) {
                Bad(err, "--call takes the call's number N, as calls lists it");
                return -1;
            }
            ++i;
        } else if (!(options[i] == "--remote" && command == "hangup")) {
            Bad(err, "unknown option '" + options[i] + "'");
            return -1;
        }
    }
    // The snapshot is handed back so Act can print the chosen call's number after acting.
    calls = hostce::PhoneNetworkCalls();
    using S = hostce::CallState;
    // States in order of preference. With one ringing and one connected call, hangup picks the
    // connected one and hangup --remote picks the ringing one.
    std::vector<S> order = command == "answer"             ? std::vector<S>{S::Ringing, S::Dialing}
                           : command == "hold"             ? std::vector<S>{S::Connected, S::Held}
                           : remote                        ? std::vector<S>{S::Ringing, S::Connected, S::Dialing, S::Held}
                                                           : std::vector<S>{S::Connected, S::Dialing, S::Held, S::Ringing};
    // A named call must be in one of the order's states, otherwise 0 is returned with the reason.
    if (named) {
        for (const auto& call : calls) {
            if (call.id != named) continue;
            if (std::find(order.begin(), order.end(), call.state) != order.end()) return named;
            err << "vesk-device: call " << named << " is " << hostce::CallStateName(call.state) << "; " << command
                << " takes a " << (command == "answer" ? "ringing or dialled" : "connected or held") << " call\n";
            return 0;
        }
        err << "vesk-device: there is no call " << named << " (calls lists them)\n";
        return 0;
    }
    // The first state in order that any call is in wins, and within that state the first call in
    // the list.
    for (S state : order)
        for (const auto& call : calls)
            if (call.state == state) return call.id;
    err << "vesk-device: there is no call to " << command << "\n";
    return 0;
}

int Act(const std::string& command, const std::vector<std::string>& options, std::ostream& out, std::ostream& err) {
    bool remote = std::find(options.begin(), options.end(), "--remote") != options.end();
    std::vector<hostce::PhoneCall> calls;
    int id = ChooseCall(command, remote, options, err, calls);
    // -1 means bad usage (exit 2); 0 means no fitting call, already explained (exit 1).
    if (id < 0) return 2;
    if (id == 0) return 1;
    PhoneAction action = command == "answer" ? PhoneAction::Answer
                         : command == "hold" ? PhoneAction::Hold
                         : remote            ? PhoneAction::HangupRemote
                                             : PhoneAction::Hangup;
    // Unnamed, the phone picks as it always does (a hold with a held call swaps the two); the
    // call picked here is the one it acts on, and is named in the answer.
    bool named = std::find(options.begin(), options.end(), "--call") != options.end();
    // Passing 0 when --call was absent leaves the choice to the phone itself.
    PhoneResult result = hostce::PhoneNetworkAction(action, named ? id : 0);
    if (result != PhoneResult::Ok) return Report(result, out, err);
    // Prints which call was acted on, then the full call list through Report.
    for (const auto& call : calls)
        if (call.id == id) out << command << ": call " << id << " " << hostce::admin::ToUtf8(call.number) << "\n";
    return Report(result, out, err);
}

// Text as one line: control characters as \xNN.
std::string OneLine(const std::u16string& text) {
    // Escapes bytes below 0x20 and 0x7F as \xNN, so a newline in a message prints as \x0a. Bytes
    // of 0x80 and up pass through unchanged, which keeps UTF-8 intact.
    std::string out;
    for (char c : hostce::admin::ToUtf8(text)) {
        if (uint8_t(c) < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", unsigned(uint8_t(c)));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

int ListSms(const std::vector<std::string>& options, std::ostream& out, std::ostream& err) {
    using Folder = hostce::admin::SmsFolderName;
    std::vector<std::pair<Folder, const char*>> folders = {
        {Folder::Inbox, "inbox"}, {Folder::Sent, "sent"}, {Folder::Outbox, "outbox"}};
    if (!options.empty()) {
        // Only the exact pair --folder NAME is accepted.
        if (options.size() != 2 || options[0] != "--folder") return Bad(err, "sms list takes --folder NAME or nothing");
        // Keeps only the folder whose name matches, leaving the vector empty when none does.
        std::erase_if(folders, [&](const auto& f) { return options[1] != f.second; });
        if (folders.empty()) return Bad(err, "'" + options[1] + "' is not a folder (inbox, sent or outbox)");
    }
    struct Line {
        int64_t delivery;
        std::string text;
    };
    std::vector<Line> lines;
    for (const auto& [folder, name] : folders) {
        auto messages = hostce::admin::SmsMessages(folder);
        // One unreadable folder fails the whole listing with exit 1, before anything is printed.
        if (!messages) {
            err << "vesk-device: the SMS store cannot be read\n";
            return 1;
        }
        for (const auto& m : *messages) {
            // The delivery time is split into the FILETIME's low and high 32-bit halves so
            // LocalTimeText can format it.
            FILETIME at{uint32_t(uint64_t(m.delivery)), uint32_t(uint64_t(m.delivery) >> 32)};
            std::string line = LocalTimeText(at) + " " + name;
            if (folder == Folder::Inbox) {
                line += std::string(m.read ? " read" : " unread") + " from " + OneLine(m.sender);
            } else {
                line += " to";
                for (size_t i = 0; i < m.recipients.size(); ++i) line += (i ? ", " : " ") + OneLine(m.recipients[i]);
            }
            lines.push_back(Line{m.delivery, line + ": " + OneLine(m.text)});
        }
    }
    // Newest first across all folders. The stable sort keeps folder order, then store order, among
    // messages with equal times.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.delivery > b.delivery; });
    if (lines.empty()) out << "(no messages)\n";
    for (const auto& line : lines) out << line.text << "\n";
    return 0;
}

}  // namespace

int RunPhoneCallCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // An empty argument list is refused without a message.
    if (args.empty()) return 2;
    const std::string& command = args[0];
    size_t count = args.size();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // Prints the number's problem as a usage error and reports whether the number is usable.
    auto number = [&](const std::string& text) {
        std::string problem = DialStringProblem(text);
        if (!problem.empty()) Bad(err, problem);
        return problem.empty();
    };
    if (command == "call") {
        if (count < 2) return Bad(err, "call needs the caller's NUMBER");
        if (!number(args[1])) return 2;
        std::string name;
        int lateMs = -1;
        // Options come in name/value pairs from index 2. A repeated option overrides the earlier
        // one.
        for (size_t i = 2; i < count; i += 2) {
            if (args[i] != "--name" && args[i] != "--late-oid") return Bad(err, "unknown option '" + args[i] + "'");
            if (i + 1 >= count) return Bad(err, args[i] + " needs a value");
            if (args[i] == "--name") {
                if (!IsShowableText(args[i + 1]))
                    return Bad(err, "a name is at most 255 characters, without control characters");
                name = args[i + 1];
            } else if (!ReadInt(args[i + 1], 0, 60000, lateMs)) {
                return Bad(err, "--late-oid takes 0 to 60000 milliseconds, not '" + args[i + 1] + "'");
            }
        }
        return Report(
            hostce::PhoneNetworkIncoming(hostce::admin::FromUtf8(args[1]), hostce::admin::FromUtf8(name), lateMs), out,
            err);
    }
    if (command == "answer" || command == "hold" || command == "hangup") return Act(command, rest, out, err);
    // sms list is matched before the plain sms form, which needs exactly three arguments.
    if (command == "sms" && count >= 2 && args[1] == "list") return ListSms({args.begin() + 2, args.end()}, out, err);
    // Only the exact form "calllog clear" clears. A bare calllog reaches the listing at the end.
    if (command == "calllog" && count == 2 && args[1] == "clear") {
        if (!hostce::admin::ClearCallLog()) {
            err << "vesk-device: the call log could not be cleared\n";
            return 1;
        }
        out << "(no calls)\n";
        return 0;
    }
    if (command == "dial") {
        if (count != 2) return Bad(err, "dial takes one NUMBER");
        if (!number(args[1])) return 2;
        return Report(hostce::PhoneNetworkDial(hostce::admin::FromUtf8(args[1])), out, err);
    }
    if (command == "sms") {
        if (count != 3) return Bad(err, "sms takes FROM and one TEXT (quote it), or list");
        if (!number(args[1])) return 2;
        // The limit is the message's, in UTF-16 units as the phone stores it, not the bytes typed.
        std::u16string text = hostce::admin::FromUtf8(args[2]);
        // The limit counts UTF-16 units, so a character outside the Basic Multilingual Plane
        // counts as two. A 1601-unit message is refused with exit 2.
        if (text.size() > kMaxSmsUnits) {
            err << "vesk-device: a message holds at most " << kMaxSmsUnits << " UTF-16 units; this one has "
                << text.size() << "\n";
            return 2;
        }
        // A zero result means the message was not stored.
        if (hostce::PhoneNetworkReceiveSms(hostce::admin::FromUtf8(args[1]), text) == 0) {
            err << "vesk-device: the message could not be stored\n";
            return 1;
        }
        out << "received from " << args[1] << "\n";
        return 0;
    }
    int value = 0;
    if (command == "battery" || command == "signal") {
        if (count != 2) return Bad(err, command + " takes one value of 0 to 100");
        if (!ReadInt(args[1], 0, 100, value))
            return Bad(err, "'" + args[1] + "' is not " + (command == "battery" ? "a battery charge" : "a signal") +
                                " of 0 to 100");
        // A rejected setting is reported as a generic failure with exit 1.
        bool set = command == "battery" ? hostce::PhoneNetworkSetBattery(value) : hostce::PhoneNetworkSetSignal(value);
        if (!set) return Report(PhoneResult::Failed, out, err);
        out << command << ": " << value << (command == "battery" ? "%\n" : "\n");
        return 0;
    }
    if (command == "operator") {
        if (count != 2) return Bad(err, "operator takes one NAME (quote it)");
        // The empty check is needed because IsShowableText accepts an empty string.
        if (args[1].empty() || !IsShowableText(args[1]))
            return Bad(err, "an operator's name is 1 to 255 characters, without control characters");
        if (!hostce::PhoneNetworkSetOperator(hostce::admin::FromUtf8(args[1])))
            return Report(PhoneResult::Failed, out, err);
        out << "operator: " << args[1] << "\n";
        return 0;
    }
    // Every command below takes no argument. Here count is at least 2, so args[1] exists.
    if (count != 1) return Bad(err, command + " takes no argument '" + args[1] + "'");
    if (command == "reject") return Report(hostce::PhoneNetworkAction(PhoneAction::Reject), out, err);
    if (command == "calls") {
        ShowCalls(out);
        return 0;
    }
    if (command == "calllog") return ShowCallLog(out, err);
    // An unknown command returns 2 without a message.
    return 2;
}
