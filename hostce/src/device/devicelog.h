// The logs that the phone's stand-in system programs keep under the device's log folder, one line
// an entry.
#pragma once

#include <cstdio>
#include <string>

#include "core/utf.h"
#include "device/device.h"

namespace hostce {

// Text for one log line: control characters become spaces so an entry stays one line.
inline std::string LogLineText(const std::u16string& text) {
    std::string utf8 = ToUtf8(text);
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return utf8;
}

// Appends a line to log/<file> of the current device; a log that cannot be written is skipped.
inline void AppendDeviceLog(const char* file, const std::string& line) {
    std::string path = Device::Current()->LogDir() + "/" + file;
    if (FILE* f = std::fopen(path.c_str(), "ae")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace hostce
