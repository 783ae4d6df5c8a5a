// The phone and sound commands over the device's phone and sound-service state.
#include "phonecommand.h"

#include "core/utf.h"
#include "device/device.h"
#include "ossvcs/categoryplayer.h"
#include "tapi/phoneradio.h"

using hostce::Device;
using hostce::PhoneRadio;
using hostce::PhoneRecord;

namespace {

bool IsPhoneNumber(const std::string& text) {
    size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return text.size() <= 32;
}

void Show(const PhoneRecord& phone, std::ostream& out) {
    out << "number: " << hostce::ToUtf8(phone.number) << "\n";
    out << "operator: " << hostce::ToUtf8(phone.operatorName) << "\n";
    out << "radio: " << (phone.radioOn ? "on" : "off") << "\n";
    out << "registered: " << (phone.registered ? "yes" : "no") << "\n";
}

}  // namespace

int RunPhoneCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PhoneRadio& radio = Device::Current()->Service<PhoneRadio>();
    if (args.empty()) {
        Show(radio.Read(), out);
        return 0;
    }
    bool ok = false;
    if (args[0] == "number" && args.size() == 2) {
        if (!IsPhoneNumber(args[1])) {
            err << "vesk-device: '" << args[1] << "' is not a phone number\n";
            return 2;
        }
        ok = radio.Change([&](PhoneRecord& phone) { phone.number = hostce::FromUtf8(args[1]); });
    } else if (args[0] == "radio" && args.size() == 2 && (args[1] == "on" || args[1] == "off")) {
        bool on = args[1] == "on";
        ok = radio.Change([&](PhoneRecord& phone) {
            phone.radioOn = on;
            phone.registered = on;
        });
    } else {
        return 2;
    }
    if (!ok) {
        err << "vesk-device: the phone's state could not be written\n";
        return 1;
    }
    Show(radio.Read(), out);
    return 0;
}

int RunSoundCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    if (!args.empty()) return 2;
    auto playing = Device::Current()->Service<hostce::CategoryPlayer>().Playing();
    if (!playing) {
        out << "(silent)\n";
        return 0;
    }
    out << "category: " << hostce::ToUtf8(playing->category) << "\n";
    out << "kind: " << hostce::ToUtf8(playing->kind) << "\n";
    out << "sound: " << hostce::ToUtf8(playing->sound) << "\n";
    out << "script: " << hostce::ToUtf8(playing->script) << "\n";
    return 0;
}
