// Files on the current device's phone file system, byte for byte, for the tests of the rule-file
// readers and writers: what a save left, and a file laid down as another program (or a broken
// write) would leave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostce::test {

// The file's whole content, or "<none>" when it cannot be opened.
std::string PhoneFileBytes(const char16_t* path);
// Replaces the file with the first bytes of data; false when it cannot be written.
bool WritePhoneFile(const char16_t* path, const void* data, size_t bytes);
inline bool WritePhoneFile(const char16_t* path, const std::string& content) {
    return WritePhoneFile(path, content.data(), content.size());
}
// Replaces the file with the records back to back, cut (or not) to bytes.
template <class T>
bool WriteRecords(const char16_t* path, const std::vector<T>& records, size_t bytes) {
    return WritePhoneFile(path, records.data(), bytes);
}
template <class T>
bool WriteRecords(const char16_t* path, const std::vector<T>& records) {
    return WritePhoneFile(path, records.data(), records.size() * sizeof(T));
}
// Makes an existing file size bytes long by writing its last byte; the gap reads as zeros and takes
// no room on the host (a sparse file), so a file far beyond any cap costs nothing. False when the
// file cannot be opened or the size is 0.
bool ExtendPhoneFile(const char16_t* path, uint64_t size);
// A file or folder at the phone path.
bool PhoneFileExists(const char16_t* path);

}  // namespace hostce::test
