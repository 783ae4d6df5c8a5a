// The phone's radio and line state in the device directory, and its state values.
#include "tapi/phoneradio.h"

#include <fcntl.h>
#include <hostce/reg.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utf.h"
#include "device/device.h"
#include "device/hostfile.h"
#include "registry/registrystore.h"

namespace hostce {

namespace {

// The LocalMachine key whose Status bits and operator name ShowInState keeps in step with the
// record.
constexpr char16_t kPhoneStateKey[] = u"System\\State\\Veduv";
// Set in Status while the radio is off and cleared while it is on; the other bits are left as they
// are.
constexpr uint32_t kRadioOffBit = 0x10;

// One "name=value" a line; unknown names are skipped so an older program reads a newer file.
PhoneRecord Parse(const std::string& text) {
    // Starts from Fresh, so an empty file, or a name missing from the file, keeps the fresh value.
    PhoneRecord record = PhoneRadio::Fresh();
    if (text.empty()) return record;
    bool sawLine = false;
    ForEachNameValue(text, [&](const std::string& name, const std::string& value) {
        if (name == "number") {
            record.number = FromUtf8(value);
        } else if (name == "operator") {
            record.operatorName = FromUtf8(value);
        } else if (name == "radio") {
            record.radioOn = value != "off";
        } else if (name == "registered") {
            record.registered = value == "yes";
        } else if (name == "api" || name == "ext") {
            // Base 0 reads the "0x" form that Format writes, and plain decimal too.
            uint32_t version = uint32_t(std::strtoul(value.c_str(), nullptr, 0));
            (name == "api" ? record.apiVersion : record.extVersion) = version;
        } else if (name == "line") {
            // The first "line" entry drops the fresh lines, so the record holds exactly the file's
            // lines in order; a file without any keeps the fresh ones.
            if (!sawLine) record.lines.clear();
            sawLine = true;
            record.lines.push_back(FromUtf8(value));
        }
    });
    // A phone whose radio is off is never registered, whatever the file says; Change applies the
    // same rule after a change.
    if (!record.radioOn) record.registered = false;
    return record;
}

// Text fields lose line breaks so that one value stays one line.
std::string Field(const std::u16string& text) {
    std::string utf8 = ToUtf8(text);
    for (char& c : utf8) {
        // Breaks become spaces so that Parse, which reads one name and value a line, gets the
        // whole value back.
        if (c == '\n' || c == '\r') c = ' ';
    }
    return utf8;
}

std::string Format(const PhoneRecord& record) {
    std::string text = "number=" + Field(record.number) + "\n";
    text += "operator=" + Field(record.operatorName) + "\n";
    text += std::string("radio=") + (record.radioOn ? "on" : "off") + "\n";
    text += std::string("registered=") + (record.registered ? "yes" : "no") + "\n";
    char versions[64];
    std::snprintf(versions, sizeof versions, "api=0x%x\next=0x%x\n", record.apiVersion, record.extVersion);
    text += versions;
    for (const auto& line : record.lines) text += "line=" + Field(line) + "\n";
    return text;
}

RegValue Dword(uint32_t value) { return RegValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4)}; }

RegValue Text(const std::u16string& text) {
    return RegValue{REG_SZ, std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2)};
}

}  // namespace

// The record before the file exists; Read also returns it when the file cannot be opened.
PhoneRecord PhoneRadio::Fresh() {
    PhoneRecord record;
    record.number = u"+14255550147";
    record.operatorName = u"Vesk Net";
    record.lines = {u"Infrared Line", u"Cellular Line", u"Bluetooth Line"};
    return record;
}

std::string PhoneRadio::Path() const { return device_.Root() + "/phone"; }

PhoneRecord PhoneRadio::Read() {
    int fd = open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fresh();
    // Waits while a writer holds the lock, trying again only when a signal interrupts the wait.
    while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    PhoneRecord record = Parse(ReadWholeFd(fd));
    close(fd);
    return record;
}

bool PhoneRadio::Change(const std::function<void(PhoneRecord&)>& change) {
    // The lock file stays; the record itself is replaced through a temporary name so that a reader
    // never sees half of it.
    int lock = open((Path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) return false;
    while (flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lock);
            return false;
        }
    }
    // Read runs under the exclusive lock, so two Changes cannot both start from the same record
    // and lose one edit.
    PhoneRecord record = Read();
    change(record);
    // The file is written already obeying Parse's rule, so radio=off is never stored next to
    // registered=yes.
    if (!record.radioOn) record.registered = false;
    bool ok = ReplaceHostFile(Path(), Format(record));
    // The registry is updated only after the file was written; either failure returns false, and
    // the lock is released in both cases.
    ok = ok && ShowInState(record);
    close(lock);
    return ok;
}

bool PhoneRadio::ShowInState(const PhoneRecord& record) {
    RegistryStore& store = device_.Service<RegistryStore>();
    if (!store.Ok()) return false;
    bool ok = store.Update(kRootLocalMachine, kPhoneStateKey, u"Status", [&](const std::optional<RegValue>& old) {
        uint32_t status = 0;
        // An absent or malformed Status counts as 0.
        if (old && old->type == REG_DWORD && old->data.size() == 4) std::memcpy(&status, old->data.data(), 4);
        uint32_t wanted = record.radioOn ? status & ~kRadioOffBit : status | kRadioOffBit;
        // An unchanged value is kept as it is; with the radio turning off, Status 0x02 becomes
        // 0x12, and 0x12 stays.
        return wanted == status && old ? old : std::optional(Dword(wanted));
    });
    // The operator name shows only while registered; otherwise an empty string replaces any
    // earlier name.
    std::u16string shown = record.registered ? record.operatorName : std::u16string();
    ok = store.Update(kRootLocalMachine, kPhoneStateKey, u"Current Operator Name", [&](const std::optional<RegValue>&) {
        return std::optional(Text(shown));
    }) && ok;
    return ok;
}

}  // namespace hostce
