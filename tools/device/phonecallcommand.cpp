// The call, message and signal commands over the phone model.
#include "phonecallcommand.h"

#include <hostce/deviceadmin.h>
#include <hostce/kernel.h>
#include <hostce/phone.h>
#include <hostce/phonenetwork.h>
#include <hostce/time.h>

#include <cstdio>
#include <cstdlib>

using hostce::PhoneAction;
using hostce::PhoneResult;

namespace {

// The longest message the network hands the phone, in UTF-16 units.
constexpr size_t kMaxSmsUnits = 1600;

const char* const kCommands[] = {"call",  "answer", "reject",  "hangup", "hold",     "dial",
                                 "calls", "sms",    "battery", "signal", "operator", "calllog"};

// A number as the network or the keypad gives it: digits with a leading '+', '*' and '#'.
bool IsDialString(const std::string& text) {
    if (text.empty() || text.size() > 32) return false;
    bool digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (!(c == '*' || c == '#' || (c == '+' && i == 0))) {
            return false;
        }
    }
    return digit;
}

bool ReadInt(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    value = std::atoi(text.c_str());
    return value >= low && value <= high;
}

// Text for the state values: no control characters, at most 255 units.
bool IsShowableText(const std::string& text) {
    if (text.size() > 255) return false;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

void ShowCalls(std::ostream& out) {
    auto calls = hostce::PhoneNetworkCalls();
    if (calls.empty()) out << "(no calls)\n";
    for (const auto& call : calls) {
        out << call.id << " " << (call.incoming ? "incoming" : "outgoing") << " " << hostce::CallStateName(call.state)
            << " " << hostce::admin::ToUtf8(call.number);
        if (!call.name.empty()) out << " (" << hostce::admin::ToUtf8(call.name) << ")";
        out << "\n";
    }
}

std::string LocalTimeText(const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME time{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return text;
}

std::string Take(LPWSTR text) {
    std::string copy = text ? hostce::admin::ToUtf8(text) : std::string();
    LocalFree(text);
    return copy;
}

int ShowCallLog(std::ostream& out, std::ostream& err) {
    HANDLE log = nullptr;
    if (PhoneOpenCallLog(&log) != S_OK) {
        err << "vesk-device: the call log cannot be read\n";
        return 1;
    }
    int shown = 0;
    for (;;) {
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof entry;
        if (PhoneGetCallLogEntry(log, &entry) != S_OK) break;
        auto units = [](const FILETIME& t) { return (int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        int64_t seconds = (units(entry.ftEndTime) - units(entry.ftStartTime)) / 10000000;
        static const char* const kinds[] = {"missed", "incoming", "outgoing"};
        std::string number = Take(entry.pszNumber), name = Take(entry.pszName), type = Take(entry.pszNameType);
        Take(entry.pszNote);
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

int Report(PhoneResult result, std::ostream& out, std::ostream& err) {
    if (result != PhoneResult::Ok) {
        err << "vesk-device: " << hostce::PhoneResultText(result) << "\n";
        return 1;
    }
    ShowCalls(out);
    return 0;
}

}  // namespace

bool IsPhoneCallCommand(const std::string& word) {
    for (const char* command : kCommands) {
        if (word == command) return true;
    }
    return false;
}

int RunPhoneCallCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return 2;
    const std::string& command = args[0];
    size_t count = args.size();
    if (command == "call") {
        if (count < 2 || !IsDialString(args[1])) return 2;
        std::string name;
        int lateMs = -1;
        for (size_t i = 2; i < count; i += 2) {
            if (i + 1 >= count) return 2;
            if (args[i] == "--name" && IsShowableText(args[i + 1])) {
                name = args[i + 1];
            } else if (args[i] == "--late-oid" && ReadInt(args[i + 1], 0, 60000, lateMs)) {
            } else {
                return 2;
            }
        }
        return Report(
            hostce::PhoneNetworkIncoming(hostce::admin::FromUtf8(args[1]), hostce::admin::FromUtf8(name), lateMs), out,
            err);
    }
    if (command == "answer" && count == 1) return Report(hostce::PhoneNetworkAction(PhoneAction::Answer), out, err);
    if (command == "reject" && count == 1) return Report(hostce::PhoneNetworkAction(PhoneAction::Reject), out, err);
    if (command == "hold" && count == 1) return Report(hostce::PhoneNetworkAction(PhoneAction::Hold), out, err);
    if (command == "hangup" && (count == 1 || (count == 2 && args[1] == "--remote"))) {
        return Report(hostce::PhoneNetworkAction(count == 2 ? PhoneAction::HangupRemote : PhoneAction::Hangup), out,
                      err);
    }
    if (command == "dial" && count == 2) {
        if (!IsDialString(args[1])) return 2;
        return Report(hostce::PhoneNetworkDial(hostce::admin::FromUtf8(args[1])), out, err);
    }
    if (command == "calls" && count == 1) {
        ShowCalls(out);
        return 0;
    }
    if (command == "sms" && count == 3) {
        if (!IsDialString(args[1])) return 2;
        // The limit is the message's, in UTF-16 units as the phone stores it, not the bytes typed.
        std::u16string text = hostce::admin::FromUtf8(args[2]);
        if (text.size() > kMaxSmsUnits) {
            err << "vesk-device: a message holds at most " << kMaxSmsUnits << " UTF-16 units; this one has "
                << text.size() << "\n";
            return 2;
        }
        if (hostce::PhoneNetworkReceiveSms(hostce::admin::FromUtf8(args[1]), text) == 0) {
            err << "vesk-device: the message could not be stored\n";
            return 1;
        }
        out << "received from " << args[1] << "\n";
        return 0;
    }
    int value = 0;
    if (command == "battery" && count == 2) {
        if (!ReadInt(args[1], 0, 100, value)) return 2;
        if (!hostce::PhoneNetworkSetBattery(value)) return Report(PhoneResult::Failed, out, err);
        out << "battery: " << value << "%\n";
        return 0;
    }
    if (command == "signal" && count == 2) {
        if (!ReadInt(args[1], 0, 100, value)) return 2;
        if (!hostce::PhoneNetworkSetSignal(value)) return Report(PhoneResult::Failed, out, err);
        out << "signal: " << value << "\n";
        return 0;
    }
    if (command == "operator" && count == 2) {
        if (args[1].empty() || !IsShowableText(args[1])) return 2;
        if (!hostce::PhoneNetworkSetOperator(hostce::admin::FromUtf8(args[1])))
            return Report(PhoneResult::Failed, out, err);
        out << "operator: " << args[1] << "\n";
        return 0;
    }
    if (command == "calllog" && count == 1) return ShowCallLog(out, err);
    return 2;
}
