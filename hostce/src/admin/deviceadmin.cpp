// The device's own side for the device CLI, over the device directory and its services.
#include <hostce/deviceadmin.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "calllog/calllogrecords.h"
#include "core/utf.h"
#include "device/clipboardfile.h"
#include "device/device.h"
#include "device/devicelog.h"
#include "launch/launch.h"
#include "mapi/smsdb.h"
#include "ossvcs/categoryplayer.h"
#include "registry/registrystore.h"
#include "tapi/phoneradio.h"

namespace hostce::admin {

std::string DeviceRoot() { return Device::Current()->Root(); }

// An empty result means the device is usable. Otherwise the result is a phrase in which "it"
// stands for the device root. The root is checked first, then each of the four folders, then the
// registry, and the first problem found is reported.
std::string DeviceProblem() {
    auto device = Device::Current();  // makes what folders it can
    struct stat st {};
    if (stat(device->Root().c_str(), &st) != 0) return std::string("it cannot be made: ") + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return "it is not a directory";
    for (const std::string& folder : {device->Root(), device->FsRoot(), device->RunDir(), device->LogDir()}) {
        // The root is skipped here because it was already checked to be a directory above.
        if (folder != device->Root() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return "'" + folder + "' is not a directory";
        // Each folder must allow writing and entering. The message shows errno as set by access.
        if (access(folder.c_str(), W_OK | X_OK) != 0) {
            return (folder == device->Root() ? std::string("it") : "'" + folder + "'") +
                   " cannot be written: " + std::strerror(errno);
        }
    }
    if (!device->Service<RegistryStore>().Ok()) return "its registry cannot be opened";
    return "";
}

PhoneState ReadPhone() {
    PhoneRecord phone = Device::Current()->Service<PhoneRadio>().Read();
    return PhoneState{phone.number, phone.operatorName, phone.radioOn, phone.registered};
}

// The record is copied into a PhoneState and the caller edits that copy. The four fields are then
// written back, so any other fields of the record keep the values they had when read. The result
// is whatever Change returns.
bool ChangePhone(const std::function<void(PhoneState&)>& change) {
    return Device::Current()->Service<PhoneRadio>().Change([&](PhoneRecord& phone) {
        PhoneState state{phone.number, phone.operatorName, phone.radioOn, phone.registered};
        change(state);
        phone.number = state.number;
        phone.operatorName = state.operatorName;
        phone.radioOn = state.radioOn;
        phone.registered = state.registered;
    });
}

std::optional<SoundPlaying> Playing() {
    auto playing = Device::Current()->Service<CategoryPlayer>().Playing();
    if (!playing) return std::nullopt;
    return SoundPlaying{playing->category, playing->kind, playing->sound, playing->script};
}

std::optional<std::vector<SmsEntry>> SmsMessages(SmsFolderName folder) {
    SmsDb& store = Device::Current()->Service<SmsDb>();
    if (!store.Ok()) return std::nullopt;
    // The inbox maps to received messages and the sent folder to sent messages. Any other folder
    // maps to outgoing messages.
    int id = folder == SmsFolderName::Inbox ? kSmsReceived : folder == SmsFolderName::Sent ? kSmsSent : kSmsOutgoing;
    constexpr uint32_t kRead = 0x1;  // MSGFLAG_READ
    std::vector<SmsEntry> list;
    for (const SmsMessage& row : store.Rows(id, SmsOrder::DeliveryDescending, 0, INT64_MAX)) {
        SmsEntry entry{row.oid, row.delivery, (row.flags & kRead) != 0, row.sender, {}, row.subject};
        // Inbox entries are given no recipients. For other folders, each row is read again in full
        // to get its recipient addresses. If that read fails, the entry keeps an empty recipient
        // list.
        if (folder != SmsFolderName::Inbox) {
            if (auto whole = store.Get(row.oid))
                for (const SmsRecipient& to : whole->recipients) entry.recipients.push_back(to.address);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

bool IsPhoneProgram(const std::string& name) { return !FindPhoneProgram(hostce::FromUtf8(name)).empty(); }

bool ClearCallLog() {
    CallLogDb& log = Device::Current()->Service<CallLogDb>();
    if (!log.Ok()) return false;
    bool all = true;
    // Delete runs before the && test, so every entry is tried even after one fails. The result is
    // false if any deletion failed.
    for (int64_t oid : log.Oids()) all = log.Delete(oid) && all;
    return all;
}

std::u16string ClipboardText() {
    // If the clipboard file is missing or unreadable, the stream is empty and the result is empty
    // text.
    std::ifstream in(ClipboardPath(*Device::Current()), std::ios::binary);
    std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return hostce::FromUtf8(utf8);
}

std::string ToUtf8(const std::u16string& text) { return hostce::ToUtf8(text); }

std::u16string FromUtf8(const std::string& text) { return hostce::FromUtf8(text); }

std::string TerminalText(const std::string& utf8) { return hostce::EscapeControls(utf8); }

std::string TerminalText(const std::u16string& text) { return hostce::LogLineText(text); }

}  // namespace hostce::admin
