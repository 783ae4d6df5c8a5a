// Small whole-file reads and writes on the host side of the stand-in, for the device's own state
// files (the phone's record, what plays, a fresh phone's tones).
#pragma once

#include <functional>
#include <string>

namespace hostce {

// Replaces the file with bytes through "<path>.new" and a rename, so a reader sees the old content or
// the new one, never half of it. False (the old file intact) on any failure.
bool ReplaceHostFile(const std::string& path, const std::string& bytes);
// Everything from offset 0 of an open descriptor, whatever its position.
std::string ReadWholeFd(int fd);
// Each "name=value" line of a state file's text, in order; a line without '=' is skipped.
void ForEachNameValue(const std::string& text,
                      const std::function<void(const std::string& name, const std::string& value)>& take);

}  // namespace hostce
