// The phone and sound commands over the device's phone and sound-service state.
#include "phonecommand.h"

#include <hostce/deviceadmin.h>

using hostce::admin::FromUtf8;
using hostce::admin::PhoneState;
using hostce::admin::ToUtf8;

namespace {

// Accepts 1 to 32 characters of digits with an optional leading '+', the '+' counted in the 32:
// "+4255550100" passes, while an empty text, "+" alone, "425 555" or "555+1" fail.
bool IsPhoneNumber(const std::string& text) {
    size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return text.size() <= 32;
}

// Prints four "name: value" lines read from the phone state; the number and operator are converted
// from UTF-16 to UTF-8.
void Show(const PhoneState& phone, std::ostream& out) {
    out << "number: " << ToUtf8(phone.number) << "\n";
    out << "operator: " << ToUtf8(phone.operatorName) << "\n";
    out << "radio: " << (phone.radioOn ? "on" : "off") << "\n";
    out << "registered: " << (phone.registered ? "yes" : "no") << "\n";
}

}  // namespace

// With no arguments it only prints; each change goes through ChangePhone, whose result tells
// whether the state was written, and the state is then read back and printed so the output shows
// what was stored.
int RunPhoneCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        Show(hostce::admin::ReadPhone(), out);
        return 0;
    }
    bool ok = false;
    if (args[0] == "number" && args.size() == 2) {
        if (!IsPhoneNumber(args[1])) {
            err << "vesk-device: '" << args[1] << "' is not a phone number\n";
            return 2;
        }
        ok = hostce::admin::ChangePhone([&](PhoneState& phone) { phone.number = FromUtf8(args[1]); });
    } else if (args[0] == "radio" && args.size() == 2 && (args[1] == "on" || args[1] == "off")) {
        bool on = args[1] == "on";
        // Registration follows the radio: switching it off clears registration, and switching it
        // on sets it again.
        ok = hostce::admin::ChangePhone([&](PhoneState& phone) {
            phone.radioOn = on;
            phone.registered = on;
        });
    } else {
        err << "vesk-device: phone takes number NUMBER, radio on or radio off, or nothing\n";
        return 2;
    }
    if (!ok) {
        err << "vesk-device: the phone's state could not be written\n";
        return 1;
    }
    Show(hostce::admin::ReadPhone(), out);
    return 0;
}

int RunSoundCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "vesk-device: sound takes no arguments\n";
        return 2;
    }
    auto playing = hostce::admin::Playing();
    // Nothing playing is not an error: it prints (silent) and exits 0.
    if (!playing) {
        out << "(silent)\n";
        return 0;
    }
    out << "category: " << ToUtf8(playing->category) << "\n";
    out << "kind: " << ToUtf8(playing->kind) << "\n";
    out << "sound: " << ToUtf8(playing->sound) << "\n";
    out << "script: " << ToUtf8(playing->script) << "\n";
    return 0;
}

int RunClipboardCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "vesk-device: clipboard takes no arguments\n";
        return 2;
    }
    // The clipboard text is printed as it is, with one newline added, even when it is empty.
    out << ToUtf8(hostce::admin::ClipboardText()) << "\n";
    return 0;
}
