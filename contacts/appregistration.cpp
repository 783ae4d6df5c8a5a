// The two registrations: the values read, backed up, set and restored on their open keys.
#include "contacts/appregistration.h"

#include <hostce/reg.h>

#include <cstring>

#include "framework/qorstringhelper.h"

namespace {

constexpr WCHAR kTodayCaption[] = u"Favorites";
constexpr WCHAR kSystemCaption[] = u"Contacts";
constexpr WCHAR kSystemCommand[] = u":MSCONTACTS";
constexpr WCHAR kNameBackup[] = u"VeskName";
constexpr WCHAR kLocationBackup[] = u"VeskLocation";
constexpr WCHAR kOpenValue[] = u"Open";
constexpr WCHAR kShellValue[] = u"1";
constexpr DWORD kTextChars = CAppRegistration::kTextBytes / sizeof(WCHAR);

// One value as stored: its type and at most 520 bytes of data.
struct StoredValue {
    DWORD type = REG_NONE;
    DWORD size = 0;
    BYTE data[CAppRegistration::kTextBytes];
};

HKEY OpenKey(HKEY root, const WCHAR* path, bool create) {
    if (!path || !*path) return nullptr;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, 0, &key) == ERROR_SUCCESS) return key;
    if (!create) return nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, &disposition) == ERROR_SUCCESS) return key;
    return nullptr;
}

// False for a missing value or one longer than the buffer.
bool ReadStored(HKEY key, const WCHAR* name, StoredValue& value) {
    value.size = sizeof(value.data);
    return RegQueryValueExW(key, name, nullptr, &value.type, value.data, &value.size) == ERROR_SUCCESS;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The value as text: only a string value is one. Another program may have stored it without its
// terminator, so it ends at the size read and within 259 characters.
bool ReadText(HKEY key, const WCHAR* name, WCHAR (&text)[kTextChars]) {
    StoredValue value;
    text[0] = 0;
    if (!ReadStored(key, name, value) || !IsText(value.type)) return false;
    DWORD chars = value.size / sizeof(WCHAR);
    if (chars > kTextChars - 1) chars = kTextChars - 1;
    std::memcpy(text, value.data, chars * sizeof(WCHAR));
    text[chars] = 0;
    return true;
}

bool NamesProgram(HKEY key, const WCHAR* name) {
    WCHAR text[kTextChars];
    return ReadText(key, name, text) && CQorStringHelper::Find(text, kProgramPath) >= 0;
}

void SetText(HKEY key, const WCHAR* name, const WCHAR* text) {
    DWORD bytes = DWORD(CQorStringHelper::Length(text) + 1) * sizeof(WCHAR);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
    RegFlushKey(key);
}

// Keeps the source's value under the backup's name, with its type, unless a backup is there
// already. An empty value and one that names this program are not the phone's: they are not kept.
void BackUp(HKEY key, const WCHAR* source, const WCHAR* backup) {
    StoredValue existing;
    if (ReadStored(key, backup, existing)) return;
    StoredValue value;
    if (!ReadStored(key, source, value) || value.size == 0) return;
    if (IsText(value.type)) {
        WCHAR text[kTextChars];
        ReadText(key, source, text);
        if (!text[0] || CQorStringHelper::Find(text, kProgramPath) >= 0) return;
    }
    RegSetValueExW(key, backup, 0, value.type, value.data, value.size);
    RegFlushKey(key);
}

void Restore(HKEY key, const WCHAR* backup, const WCHAR* target) {
    StoredValue value;
    if (ReadStored(key, backup, value)) {
        RegSetValueExW(key, target, 0, value.type, value.data, value.size);
    } else {
        const WCHAR empty[] = u"";
        RegSetValueExW(key, target, 0, REG_SZ, reinterpret_cast<const BYTE*>(empty), sizeof(empty));
    }
    RegDeleteValueW(key, backup);
    RegFlushKey(key);
}

void RefreshToday() { PostMessageW(GetDesktopWindow(), kTodayRefreshMessage, kTodayItem, 0); }

}  // namespace

CAppRegistration::CAppRegistration() : m_strings(CQorStringHelper::Instance()) {}

int CAppRegistration::TodayItemRegistered() {
    HKEY key = OpenKey(HKEY_CURRENT_USER, kTodayKey, false);
    if (!key) return 0;
    bool registered = NamesProgram(key, kOpenValue);
    RegCloseKey(key);
    return registered ? 1 : 0;
}

int CAppRegistration::ShellHandlerRegistered() {
    HKEY key = OpenKey(HKEY_LOCAL_MACHINE, kShellKey, false);
    if (!key) return 0;
    bool registered = NamesProgram(key, kShellValue);
    RegCloseKey(key);
    return registered ? 1 : 0;
}

void CAppRegistration::RegisterToday() {
    HKEY key = OpenKey(HKEY_CURRENT_USER, kTodayKey, true);
    if (!key) return;
    // An item that opens this program already is ours, caption and all: nothing of it is the phone's.
    if (!NamesProgram(key, kOpenValue)) {
        BackUp(key, nullptr, kNameBackup);
        BackUp(key, kOpenValue, kLocationBackup);
    }
    SetText(key, nullptr, kTodayCaption);
    SetText(key, kOpenValue, kProgramPath);
    RegCloseKey(key);
    RefreshToday();
}

void CAppRegistration::RegisterShell() {
    HKEY key = OpenKey(HKEY_LOCAL_MACHINE, kShellKey, false);
    if (!key) return;
    BackUp(key, kShellValue, kLocationBackup);
    WCHAR command[64];
    CQorStringHelper::Copy(command, 64, kProgramPath);
    CQorStringHelper::Copy(command + CQorStringHelper::Length(command), 64 - CQorStringHelper::Length(command), u" -c");
    SetText(key, kShellValue, command);
    RegCloseKey(key);
}

void CAppRegistration::UnregisterToday() {
    if (!TodayItemRegistered()) return;
    HKEY key = OpenKey(HKEY_CURRENT_USER, kTodayKey, false);
    if (!key) return;
    StoredValue name, location;
    if (ReadStored(key, kNameBackup, name) && ReadStored(key, kLocationBackup, location)) {
        Restore(key, kNameBackup, nullptr);
        Restore(key, kLocationBackup, kOpenValue);
    } else {
        SetText(key, nullptr, kSystemCaption);
        SetText(key, kOpenValue, kSystemCommand);
    }
    RegCloseKey(key);
    RefreshToday();
}

void CAppRegistration::UnregisterShell() {
    if (!ShellHandlerRegistered()) return;
    HKEY key = OpenKey(HKEY_LOCAL_MACHINE, kShellKey, false);
    if (!key) return;
    Restore(key, kLocationBackup, kShellValue);
    RegCloseKey(key);
}
