// Phone paths ("\windows\vesk_blocklist.dat") mapped into the device's fs/ folder.
#pragma once

#include <hostce/types.h>
#include <string>

namespace hostce {

class Device;

// Maps a phone path to a host path under the device's fs/. Each component matches an existing
// entry case-insensitively, as the phone's file system does; components that do not exist yet keep
// the spelling given. Both separators are accepted. Refused, with ERROR_INVALID_NAME or
// ERROR_BAD_PATHNAME: "." and ".." components, drive letters and other ':' names, the characters
// the phone forbids in names, host paths (a leading '/'), and anything that would resolve outside
// fs/ through a link. Returns ERROR_SUCCESS or the error.
DWORD MapPhonePath(const Device& device, const WCHAR* phonePath, std::string& hostPath);

// Case folding of one name, as the phone's file system and registry compare names.
std::u16string FoldName(const std::u16string& name);

// The Win32 error for an errno value.
DWORD ErrorFromErrno(int error);

}  // namespace hostce
