// Phone files for tests, through the phone's own file calls.
#include "phonefiles.h"

#include <hostce/file.h>

namespace hostce::test {

std::string PhoneFileBytes(const char16_t* path) {
    FILE* file = _wfopen(path, u"rb");
    if (!file) return "<none>";
    std::string content;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    fclose(file);
    return content;
}

bool WritePhoneFile(const char16_t* path, const void* data, size_t bytes) {
    FILE* file = _wfopen(path, u"wb");
    if (!file) return false;
    // Zero bytes skip fwrite, so an empty replacement needs no data; "wb" has already truncated
    // the file.
    size_t written = bytes ? fwrite(data, 1, bytes, file) : 0;
    // fclose runs even after a short write, so the file is closed either way.
    return fclose(file) == 0 && written == bytes;
}

bool ExtendPhoneFile(const char16_t* path, uint64_t size) {
    // Size 0 is refused because size - 1 would wrap around.
    if (size == 0) return false;
    FILE* file = _wfopen(path, u"r+b");
    if (!file) return false;
    // Writes one zero at offset size - 1; e.g. size 10 writes offset 9 and makes the file 10
    // bytes. "r+b" needs the file to exist and does not truncate it.
    bool ok = fseek(file, long(size - 1), SEEK_SET) == 0 && fputc(0, file) == 0;
    return fclose(file) == 0 && ok;
}

bool PhoneFileExists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace hostce::test
