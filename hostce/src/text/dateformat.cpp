// Date and time pictures of the phone's one locale, English (United States).
#include <hostce/kernel.h>
#include <hostce/locale.h>
#include <string>

namespace {

// Indexed by DayOfWeek's result, 0 for Sunday; the three-letter forms are the first three units of
// these names.
const char16_t* const kDays[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
// Indexed by month minus one; the month is checked to be 1 to 12 before any lookup.
const char16_t* const kMonths[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                     u"July",    u"August",   u"September", u"October", u"November", u"December"};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, since it indexes the table; February gets 29 only in a
    // leap year.
    return month == 2 && Leap(year) ? 29 : days[month - 1];
}

// 0 is Sunday (Sakamoto's rule).
int DayOfWeek(int y, int m, int d) {
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, so a leap day falls after them.
    // Example, 2024-03-01: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Gives decimal digits padded with zeros to at least digits units and never cut: Number(7, 2) is
// "07", Number(2024, 2) is "2024", and a value of 0 still gives "0".
std::u16string Number(int value, int digits) {
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (int(text.size()) < digits) text.insert(text.begin(), u'0');
    return text;
}

// Walks a picture: a run of one letter is a field the callback renders, quoted text is literal.
template <class Field>
std::u16string Render(const char16_t* picture, Field field) {
    std::u16string out;
    for (const char16_t* p = picture; *p;) {
        if (*p == u'\'') {
            // Quoted text goes out as is up to the next quote; a quote with no partner copies to
            // the end, and two quotes in a row give nothing.
            for (++p; *p && *p != u'\''; ++p) out += *p;
            if (*p) ++p;
            continue;
        }
        // A run counts equal units in a row, so "dddd" reaches the callback as d with 4.
        int run = 1;
        while (p[run] == *p) ++run;
        // A unit the callback declines, such as '/' or ',', is copied as many times as it repeats.
        if (!field(*p, run, out)) out.append(p, size_t(run));
        p += run;
    }
    return out;
}

int Deliver(const std::u16string& text, WCHAR* out, int count) {
    // The size counts the terminator: "3/5/2024" needs 9.
    int needed = int(text.size()) + 1;
    // A count of 0 only asks for that size and writes nothing.
    if (count == 0) return needed;
    if (!out || count < needed) {
        // A negative count or a null buffer is a bad parameter, and a short buffer is reported as
        // too small; nothing is written in either case.
        SetLastError(count < 0 || !out ? ERROR_INVALID_PARAMETER : ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return needed;
}

}  // namespace

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, const WCHAR* format, WCHAR* out, int count) {
    SYSTEMTIME now{};
    if (!date) {
        GetLocalTime(&now);
        date = &now;
    }
    // A caller's picture may not come with DATE_SHORTDATE or DATE_LONGDATE, and those two flags
    // exclude each other. The month is tested before the day because DaysIn indexes by month.
    // Years before 1601 are refused.
    if ((format && (flags & (DATE_SHORTDATE | DATE_LONGDATE))) || (flags & DATE_SHORTDATE && flags & DATE_LONGDATE) ||
        date->wMonth < 1 || date->wMonth > 12 || date->wDay < 1 || date->wDay > DaysIn(date->wYear, date->wMonth) ||
        date->wYear < 1601) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // For 2024-03-05 the short picture gives "3/5/2024" and the long one "Tuesday, March 05,
    // 2024".
    const WCHAR* picture = format ? format : (flags & DATE_LONGDATE) ? u"dddd, MMMM dd, yyyy" : u"M/d/yyyy";
    int y = date->wYear, m = date->wMonth, d = date->wDay;
    std::u16string text = Render(picture, [&](char16_t c, int run, std::u16string& o) {
        if (c == u'd') {
            // One or two d's give the day at that minimum width, three the abbreviated weekday,
            // and four or more the full name.
            if (run <= 2)
                o += Number(d, run);
            else
                o += run == 3 ? std::u16string(kDays[DayOfWeek(y, m, d)], 3) : kDays[DayOfWeek(y, m, d)];
        } else if (c == u'M') {
            if (run <= 2)
                o += Number(m, run);
            else
                o += run == 3 ? std::u16string(kMonths[m - 1], 3) : kMonths[m - 1];
        } else if (c == u'y') {
            // One or two y's give the last two digits of the year (2005 as "5" or "05"); three or
            // more give four digits.
            o += run <= 2 ? Number(y % 100, run) : Number(y, 4);
        } else {
            return false;
        }
        return true;
    });
    return Deliver(text, out, count);
}

int GetTimeFormatW(LCID, DWORD flags, const SYSTEMTIME* time, const WCHAR* format, WCHAR* out, int count) {
    SYSTEMTIME now{};
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    // Milliseconds are not checked, since no field shows them.
    if (time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string picture = format ? format : (flags & TIME_FORCE24HOURFORMAT) ? u"H:mm:ss" : u"h:mm:ss tt";
    // A caller's picture is used as given. Flags only shape the default: from "h:mm:ss tt",
    // TIME_NOSECONDS leaves "h:mm tt" and TIME_NOMINUTESORSECONDS leaves "h tt".
    if (!format) {
        // Each flag drops a field with the separator before it.
        if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) picture.erase(picture.find(u":ss"), 3);
        if (flags & TIME_NOMINUTESORSECONDS) picture.erase(picture.find(u":mm"), 3);
        // The 24-hour picture has no marker, so the marker is removed only where it is found.
        if (flags & TIME_NOTIMEMARKER && picture.find(u" tt") != std::u16string::npos)
            picture.erase(picture.find(u" tt"), 3);
    }
    int h = time->wHour;
    std::u16string text = Render(picture.c_str(), [&](char16_t c, int run, std::u16string& o) {
        switch (c) {
            case u'h':
                // The 12-hour clock shows 0 as 12 and 13 as 1; 13:05:09 in the default picture
                // gives "1:05:09 PM".
                o += Number(h % 12 == 0 ? 12 : h % 12, run > 1 ? 2 : 1);
                return true;
            case u'H':
                o += Number(h, run > 1 ? 2 : 1);
                return true;
            case u'm':
                o += Number(time->wMinute, run > 1 ? 2 : 1);
                return true;
            case u's':
                o += Number(time->wSecond, run > 1 ? 2 : 1);
                return true;
            case u't':
                // One t gives A or P; two or more give AM or PM.
                o += run > 1 ? (h < 12 ? u"AM" : u"PM") : (h < 12 ? u"A" : u"P");
                return true;
            default:
                return false;
        }
    });
    return Deliver(text, out, count);
}
