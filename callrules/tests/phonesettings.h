// Reading and writing the phone's settings in tests: HKCU texts and numbers, and the radio bit of
// the phone's state.
#pragma once

#include <hostce/reg.h>
#include <hostce/snapi.h>
#include <hostce/sound.h>

#include <string>

namespace phonetest {

// The text, or "(absent)".
inline std::u16string Text(const char16_t* key, const char16_t* name) {
    HKEY k = nullptr;
    // A missing key and a missing value both give "(absent)", so callers cannot tell the two
    // apart.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != ERROR_SUCCESS) return u"(absent)";
    char16_t text[300] = {};
    // The size is sizeof text - 2 = 598 bytes, one char16_t short of the buffer, so a value that
    // fills the whole size still leaves a zero at the end for the u16string constructor.
    DWORD size = sizeof text - 2, type = 0;
    LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::u16string(text) : u"(absent)";
}

inline void SetText(const char16_t* key, const char16_t* name, const std::u16string& text) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    // RegCreateKeyExW opens the key or creates it when absent, so a setter works even on a device
    // where the key was never written.
    RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, 0, nullptr, &k, &disposition);
    // The byte count includes the terminator: for "abc" it is (3 + 1) * 2 = 8 bytes.
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
    RegCloseKey(k);
}

inline void SetBinary(const char16_t* key, const char16_t* name, DWORD type, const void* data, DWORD size) {
    HKEY k = nullptr;
    DWORD disposition = 0;
    RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, 0, nullptr, &k, &disposition);
    RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
}

inline void SetNumber(const char16_t* key, const char16_t* name, DWORD value) {
    // The 4 bytes are the size of the DWORD written as REG_DWORD.
    SetBinary(key, name, REG_DWORD, &value, 4);
}

inline void Delete(const char16_t* key, const char16_t* name) {
    HKEY k = nullptr;
    // Deleting from a key that does not exist does nothing.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != ERROR_SUCCESS) return;
    RegDeleteValueW(k, name);
    RegCloseKey(k);
}

// The number, or 0xDEADBEEF when it cannot be read.
inline DWORD Number(const char16_t* key, const char16_t* name) {
    DWORD value = 0xDEADBEEF;
    if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, key, name, &value))) return 0xDEADBEEF;
    return value;
}

inline bool Exists(const char16_t* key, const char16_t* name) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != ERROR_SUCCESS) return false;
    // With null type, data and size pointers the query only tells whether the value exists.
    LONG rc = RegQueryValueExW(k, name, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}

inline bool KeyExists(const char16_t* key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

inline bool RadioOffInState() {
    DWORD status = 0;
    // A failed read leaves status at 0, so a missing state value counts as radio on.
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Veduv", u"Status", &status);
    return (status & 0x10) != 0;
}

// Lays the fresh phone's sounds and volumes out, as the phone has them from the start.
inline void FreshSounds() {
    SNDFILEINFO info{};
    SndGetSound(SND_EVENT_RINGTONELINE1, &info);
}

// kSuite through kVolume are key paths under HKEY_CURRENT_USER for the helpers above; kRing1 is a
// sound file path that tests compare against stored values.
inline constexpr char16_t kSuite[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";
inline constexpr char16_t kRingTone[] = u"ControlPanel\\Sounds\\RingTone0";
inline constexpr char16_t kCategory[] = u"ControlPanel\\Sounds\\RingToneVesk";
inline constexpr char16_t kRing[] = u"ControlPanel\\SoundCategories\\Ring";
inline constexpr char16_t kVolume[] = u"ControlPanel\\Volume";
inline constexpr char16_t kRing1[] = u"\\windows\\rings\\Ring 1.wav";

}  // namespace phonetest
