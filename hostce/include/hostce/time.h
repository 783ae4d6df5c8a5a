// The phone's time: the tick count, sleeping, system and local time, file times and the time zone.
// All of it reads the program's one clock.
#pragma once

#include <hostce/file.h>
#include <hostce/types.h>

#ifndef HOSTCE_SYSTEMTIME_DEFINED
#define HOSTCE_SYSTEMTIME_DEFINED
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
#endif
static_assert(sizeof(SYSTEMTIME) == 16);

// FILETIME (file.h) counts 100-nanosecond units since 1601-01-01 00:00 UTC.
typedef FILETIME* LPFILETIME;

// Bias in minutes: UTC = local time + Bias + StandardBias or DaylightBias. A transition date with
// wYear 0 is a rule: wDay 1 to 5 is the week of the month (5 the last), wDayOfWeek the day, wHour
// and wMinute the local time of the change.
struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);

#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)
#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2

// Milliseconds since the device started; wraps after 49.7 days, so compare ticks by unsigned difference.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

void GetSystemTime(LPSYSTEMTIME time);
void GetLocalTime(LPSYSTEMTIME time);
BOOL SetSystemTime(const SYSTEMTIME* time);
BOOL SetLocalTime(const SYSTEMTIME* time);
void GetSystemTimeAsFileTime(LPFILETIME fileTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME time);
// Local and UTC file times convert with the bias in force at the time converted (standard or
// daylight by the zone's rules for that year).
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// The device's time zone, kept in the device's registry so that every program sees the same one.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone);
BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone);
