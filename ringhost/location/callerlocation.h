// The caller's place for the in-call window: the number as the screen shows it, the region or country
// the code table finds for it, the local time there, and where the turning globe stops and marks it.
#pragma once

#include "codeatlas/shared/codetable.h"

#include <hostce/types.h>

// Loads the code table from module and classifies the phone's own number (the first address of the
// cellular line) as the home of every later lookup; 1 when the table is loaded.
BOOL LoadCallerTable(CCodeTable& table, HMODULE module);

// Reduces number to its digits in place; ten digits AAABBBCCCC, or eleven with the plan's 1 in front,
// become "+1 (AAA) BBB-CCCC" and area (4 characters, or null) receives AAA. 1 formatted, 0 not.
BOOL FormatNanpNumber(WCHAR* number, size_t capacity, WCHAR* area);

// Locates the caller of number (the phone's text, which stays the number to dial and to block).
// The table's selection is cleared first and becomes the caller's entry when one is found; then
// location receives its region, or its country, and the result is 1. shown always receives the text
// the screen shows for the number: "+1 (AAA) BBB-CCCC" for a North-American number found by its
// area code, else the number as the phone gave it. Unlocated, location stays as it is.
BOOL LocateCaller(CCodeTable& table, const WCHAR* number, WCHAR* shown, size_t shownCapacity, WCHAR* location,
                  size_t locationCapacity);

// "Local Time: HH:MM" at the selected place, or the device's local time when nothing is selected.
void FormatLocalTime(const CCodeTable& table, WCHAR* localTime, size_t capacity);

// The globe frames of the turning globe, and the frame that faces the selected place (0 without one).
inline constexpr int kGlobeFrames = 31;
int GlobeTargetFrame(const CCodeTable& table);

// One tick of the turning globe: frame moves on by one (31 wraps to 0). False when the turn is over:
// nothing is selected (frame unchanged), or the frame now faces the selected place.
bool TurnGlobe(const CCodeTable& table, int& frame);

// The marker of the selected place on a globe frame drawn at box (a square of the frame's side e,
// 3 x the icon width unless the screen has less room): a square centred at the place's position,
// half-side (icon width / 4) / 2. False, with no marker,
// while the globe turns, when the frame shown is not the place's, or the place has no position.
bool GlobeMarker(const CCodeTable& table, int frameShown, bool turning, const RECT& box, int iconWidth, RECT& marker);
