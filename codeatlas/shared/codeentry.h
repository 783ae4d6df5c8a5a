// CodeEntry: one row of the code table in memory (a country calling code or a North-American area
// code with the facts on its place), the two lists an entry belongs to, and FreeCodeEntry.
#pragma once

#include <hostce/types.h>

#include <climits>

// The list of the code table an entry or a code belongs to.
enum CodeListKind {
    AreaList = 0,     // North-American area codes
    CountryList = 1,  // country calling codes and the extra entries of the plan's members
};

// The utcOffset of a place whose offset the table does not give (-1 is a real offset: Cape Verde).
inline constexpr INT kUnknownUtcOffset = INT_MIN;

// Created zeroed; its strings are heap copies owned by the entry (null when the field was empty) and
// released by FreeCodeEntry; whoever removes the entry from its list deletes the record.
struct CodeEntry {
    WCHAR* exitCode;   // international prefix dialled from the place: "011", "00", "8-10", ...
    WCHAR* trunkCode;  // national trunk prefix: "0", "1", "8", "0xx", ...
    WCHAR* region;     // state, province or region (area entries)
    WCHAR* country;
    WCHAR* capital;  // several joined by "/"
    WCHAR* currency;
    WCHAR* language;     // several joined by "/"
    INT regionCode;      // area code (1 to 999) on area entries, else 0
    INT countryCode;     // 1 to 999, 0 when unknown; 1 on every area entry; area code + 1000 on a member's extra entry
    INT utcOffset;       // whole hours, -12 to 14; kUnknownUtcOffset when unknown
    INT globeX;          // marker in percent (0 to 100) of the globe frame's width, -1 when unknown
    INT globeY;          // marker in percent (0 to 100) of the globe frame's height, -1 when unknown
    INT globeFrame;      // frame 0 to 30 of the turning globe that faces the place
    INT population;      // 0 when unknown
    INT populationYear;  // 0 to 9999, 0 when unknown
};

// Frees the seven strings and sets them to null; the record itself stays.
void FreeCodeEntry(CodeEntry* entry);
