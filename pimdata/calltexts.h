// The texts the call details pages of both programs show for a call: its type and status, the kind
// of the matched number, its length and its start.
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

// "Missed call", "Incoming call" or "Outgoing call".
const WCHAR* CallTypeText(int missed, int incoming);
// "None" for a missed call, else "Completed", "Call dropped" or "Busy/No answer".
const WCHAR* CallStatusText(int missed, int connected, int ended);

// The start (UTC) in local time on a 12-hour clock, "h:mm AM - MM/DD/YYYY"; empty when the time
// cannot be converted.
void FormatCallStart(const FILETIME& utc, WCHAR* buffer, size_t capacity);
