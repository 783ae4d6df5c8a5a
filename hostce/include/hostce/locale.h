// The phone's date and time formatting for a locale. This phone knows one locale, English (United
// States), which every locale id stands for.
#pragma once

#include <hostce/time.h>
#include <hostce/types.h>

typedef DWORD LCID;
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

// GetDateFormatW flags.
#define DATE_SHORTDATE 0x00000001  // M/d/yyyy
#define DATE_LONGDATE 0x00000002   // dddd, MMMM dd, yyyy
// GetTimeFormatW flags.
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

// Formats the date (today when null) by the picture format, or by the flags' format when format is
// null: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, text in single quotes. The characters written with
// the terminator; with a count of 0 the characters needed. 0 on failure: ERROR_INVALID_PARAMETER
// for a bad date or flags, ERROR_INSUFFICIENT_BUFFER when the text does not fit.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, const WCHAR* format, WCHAR* out, int count);
// The same for a time: h hh H HH m mm s ss t tt; by default "h:mm:ss tt".
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* format, WCHAR* out, int count);
