// State values and the registry journal as tests read them.
#include "statevalues.h"

#include <cstring>

#include "device/device.h"
#include "registry/phonestate.h"
#include "registry/registrystore.h"

namespace hostce::test {

// Reads registry values for tests through the same RegOpenKeyExW and RegQueryValueExW calls that
// programs use, and turns the registry store's journal into a list of value writes. StateMark
// takes the journal's last sequence number before an action. StateWritesAfter then returns the set
// and delvalue rows past that mark, in journal order, with DWORD and text data decoded.
const char16_t* const kFreshContactsCommand = kPhoneContactsCommand;

std::optional<DWORD> ReadDword(HKEY root, const char16_t* key, const char16_t* value) {
    DWORD data = 0, size = sizeof data, type = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, 0, &opened) != ERROR_SUCCESS) return std::nullopt;
    LONG rc = RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(opened);
    // A missing key or value, or a value of another type, gives nullopt and is never converted.
    if (rc != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return data;
}

std::optional<std::u16string> ReadText(HKEY root, const char16_t* key, const char16_t* value) {
    WCHAR data[512] = {};
    // One WCHAR is kept out of the size passed, so the zero-filled buffer still ends in a
    // terminator when the text fills the rest.
    DWORD size = sizeof data - sizeof(WCHAR), type = 0;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, 0, &opened) != ERROR_SUCCESS) return std::nullopt;
    LONG rc = RegQueryValueExW(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::u16string(data);
}

int64_t StateMark() { return Device::Current()->Service<RegistryStore>().LastJournalSeq(); }

std::vector<StateWrite> StateWritesAfter(int64_t mark) {
    std::vector<StateWrite> writes;
    for (const JournalRow& row : Device::Current()->Service<RegistryStore>().JournalAfter(mark, 100000)) {
        if (row.op != "set" && row.op != "delvalue") continue;
        StateWrite write{row.op, row.path, row.name, std::nullopt, u""};
        if (row.type == REG_DWORD && row.data.size() == 4) {
            DWORD value = 0;
            std::memcpy(&value, row.data.data(), 4);
            write.number = value;
        } else if (row.type == REG_SZ) {
            // The data is read as UTF-16 units of two bytes each, and the trailing zero units are
            // stripped. Example: "ab" stored with its terminator is 6 bytes, or 3 units, and
            // becomes "ab".
            std::u16string text(row.data.size() / 2, u'\0');
            std::memcpy(text.data(), row.data.data(), text.size() * 2);
            while (!text.empty() && text.back() == u'\0') text.pop_back();
            write.text = text;
        }
        writes.push_back(write);
    }
    return writes;
}

}  // namespace hostce::test
