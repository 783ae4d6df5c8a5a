// The logs that the phone's stand-in system programs keep under the device's log folder, one line
// an entry.
#pragma once

#include <cstdio>
#include <string>

#include "core/utf.h"
#include "device/device.h"

namespace hostce {

// A log line's text with its control characters (C0, DEL and C1) written as \xNN, so what a
// program or a caller put in it can neither end the line nor forge another.
inline std::string EscapeControls(const std::string& utf8) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        // C1 controls are U+0080 to U+009F: 0xC2 then 0x80 to 0x9F in UTF-8.
        bool c1 = c == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80;
        if (c1) code = static_cast<unsigned char>(utf8[++i]);
        if (code < 0x20 || code == 0x7F || c1) {
            out += "\\x";
            out += digits[code >> 4];
            out += digits[code & 0xF];
        } else {
            out += char(c);
        }
    }
    return out;
}

// Text for one log line, its control characters escaped.
inline std::string LogLineText(const std::u16string& text) { return EscapeControls(ToUtf8(text)); }

// Appends a line to log/<file> of the current device; a log that cannot be written is skipped.
inline void AppendDeviceLog(const char* file, const std::string& line) {
    std::string path = Device::Current()->LogDir() + "/" + file;
    if (FILE* f = std::fopen(path.c_str(), "ae")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace hostce
