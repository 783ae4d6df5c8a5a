// The number kinds and the call length as the details pages show them.
#include "pimdata/calltexts.h"

#include <hostce/time.h>

#include "framework/qorstringhelper.h"

namespace {

struct NumberTypeName {
    const WCHAR* label;
    const WCHAR* shown;
};
// A linear table; the first label that Compare reports equal supplies the shown text.
constexpr NumberTypeName kNumberTypes[] = {
    {u"w", u"Work"},    {u"wfx", u"Work Fax"}, {u"m", u"Mobile"},     {u"h", u"Home"},
    {u"pgr", u"Pager"}, {u"car", u"Car"},      {u"hfx", u"Home Fax"}, {u"co", u"Company"},
    {u"w2", u"Work 2"}, {u"h2", u"Home 2"},    {u"rdo", u"Radio"},    {u"ast", u"Assistant"},
};

// Joins the two FILETIME halves into one count of 100-nanosecond intervals.
int64_t Ticks(const FILETIME& t) { return int64_t((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime); }

}  // namespace

const WCHAR* CallNumberTypeName(const WCHAR* nameType) {
    if (nameType)
        for (const auto& type : kNumberTypes)
            if (CQorStringHelper::Compare(nameType, type.label) == 0) return type.shown;
    return u"Unknown";
}

void FormatCallDuration(LONG seconds, WCHAR* buffer, size_t capacity) {
    if (seconds < 0) seconds = 0;
    // 3725 seconds gives 1 hour, 2 minutes and 5 seconds, shown "1:02:05"; 65 seconds gives
    // "01:05".
    int hours = int(seconds / 3600), minutes = int(seconds / 60 % 60), rest = int(seconds % 60);
    if (hours > 0)
        CQorStringHelper::Format(buffer, capacity, u"%d:%02d:%02d", hours, minutes, rest);
    else
        CQorStringHelper::Format(buffer, capacity, u"%02d:%02d", minutes, rest);
}

LONG CallSeconds(const FILETIME& start, const FILETIME& end) {
    // Dividing by 10,000,000 turns 100-nanosecond units into whole seconds, cutting the fraction:
    // a difference of 25,000,000 gives 2. Results above 0x7FFFFFFF are capped so they fit a LONG.
    int64_t difference = (Ticks(end) - Ticks(start)) / 10000000;
    if (difference < 0) return 0;
    return difference > 0x7FFFFFFF ? LONG(0x7FFFFFFF) : LONG(difference);
}

const WCHAR* CallTypeText(int missed, int incoming) {
    return missed ? u"Missed call" : incoming ? u"Incoming call" : u"Outgoing call";
}

const WCHAR* CallStatusText(int missed, int connected, int ended) {
    // Missed outranks everything. A connected call is "Completed" only when it also ended; an
    // unconnected one is "Busy/No answer".
    return missed ? u"None" : connected ? (ended ? u"Completed" : u"Call dropped") : u"Busy/No answer";
}

void FormatCallStart(const FILETIME& utc, WCHAR* buffer, size_t capacity) {
    FILETIME local{};
    SYSTEMTIME t{};
    // The buffer is emptied first, so a failed conversion returns an empty string (when there is
    // room for one).
    if (capacity) buffer[0] = 0;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return;
    // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
    int hour = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    CQorStringHelper::Format(buffer, capacity, u"%d:%02d %s - %02d/%02d/%04d", hour, int(t.wMinute),
                             t.wHour < 12 ? u"AM" : u"PM", int(t.wMonth), int(t.wDay), int(t.wYear));
}
