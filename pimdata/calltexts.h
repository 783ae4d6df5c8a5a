// The texts the call details pages of both programs show for a call: the kind of the matched
// number and the call's length.
#pragma once

#include <hostce/file.h>
#include <hostce/types.h>

#include <cstddef>

// The shown name of the call log's short label of a number kind ("w" is "Work"); "Unknown" for a
// label the table lacks or none.
const WCHAR* CallNumberTypeName(const WCHAR* nameType);

// The call's length: "MM:SS" under an hour, "H:MM:SS" from an hour on; a negative length reads 0.
void FormatCallDuration(LONG seconds, WCHAR* buffer, size_t capacity);

// The seconds from start to end (both UTC), never below 0.
LONG CallSeconds(const FILETIME& start, const FILETIME& end);
