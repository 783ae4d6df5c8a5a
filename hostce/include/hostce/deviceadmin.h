// The device's own side, for the device CLI and the tools that play the phone: the device directory
// and whether it can be used, the phone's line and radio, what the sound service plays, and host
// text. The phone's programs never include this header; they see the phone only through its API.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hostce::admin {

// The current device's directory (VESK_DEVICE, or the default one).
std::string DeviceRoot();
// Why the current device cannot be used (not a directory, not writable, its registry does not
// open), in a few words; empty when it can.
std::string DeviceProblem();

// The phone's own line as the device keeps it.
struct PhoneState {
    std::u16string number;
    std::u16string operatorName;
    bool radioOn = true;
    bool registered = true;
};
PhoneState ReadPhone();
// Changes the phone in one locked read-modify-write and shows it in the state values; false when
// it could not be written.
bool ChangePhone(const std::function<void(PhoneState&)>& change);

// The sound category that sounds now, as the sound service read it when it began.
struct SoundPlaying {
    std::u16string category;
    std::u16string kind;
    std::u16string sound;
    std::u16string script;
};
std::optional<SoundPlaying> Playing();

// The SMS store's messages of one folder, newest first; nullopt when the store cannot be read.
enum class SmsFolderName { Inbox, Sent, Outbox };
struct SmsEntry {
    int64_t oid = 0;
    int64_t delivery = 0;  // FILETIME, UTC
    bool read = false;
    std::u16string sender;
    std::vector<std::u16string> recipients;
    std::u16string text;
};
std::optional<std::vector<SmsEntry>> SmsMessages(SmsFolderName folder);

// Whether the phone has a program of the name (as CreateProcessW finds it: in any case, ".exe" or not).
bool IsPhoneProgram(const std::string& name);

// Deletes every entry of the call log; false when one could not be deleted.
bool ClearCallLog();

// The text on the phone's clipboard; empty when it holds none.
std::u16string ClipboardText();

// Host text: UTF-8 on the host side, UTF-16 on the phone's.
std::string ToUtf8(const std::u16string& text);
std::u16string FromUtf8(const std::string& text);
// Host text as a terminal is shown it: its control characters written as \xNN, as the device's
// log writes them, so a name or a title a program chose can neither move the cursor nor forge a
// line.
std::string TerminalText(const std::string& utf8);
std::string TerminalText(const std::u16string& text);

}  // namespace hostce::admin
