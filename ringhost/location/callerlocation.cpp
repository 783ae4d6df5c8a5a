// The caller's place: the North-American reading of a number, the split of every other number by its
// country code, the local time at the place and the globe's turn to it.
#include "ringhost/location/callerlocation.h"

#include "callrules/callruleengine.h"
#include "framework/qorstringhelper.h"

#include <hostce/time.h>

namespace {

using Strings = CQorStringHelper;

// The digits of a caller's number that the lookup reads; a longer number is cut.
constexpr size_t kDigitsCapacity = 32;

// The phone's number carries a '+' (written internationally), and whether the first digit after it
// is the plan's 1.
void ReadPlus(const WCHAR* number, bool& plus, bool& plusOne) {
    plus = plusOne = false;
    const WCHAR* sign = number;
    while (*sign && *sign != u'+') sign++;
    if (!*sign) return;
    plus = true;
    for (const WCHAR* c = sign + 1; *c; c++) {
        if (*c >= u'0' && *c <= u'9') {
            plusOne = *c == u'1';
            return;
        }
    }
}

}  // namespace

BOOL LoadCallerTable(CCodeTable& table, HMODULE module) {
    table.SetModule(module);
    BOOL loaded = table.Load();
    WCHAR own[64] = {};
    GetOwnNumber(own, 64);
    table.SetHomeNumber(own);
    return loaded;
}

BOOL FormatNanpNumber(WCHAR* number, size_t capacity, WCHAR* area) {
    if (Strings::IsEmpty(number)) return 0;
    DigitsOnly(number);
    int length = Strings::Length(number);
    const WCHAR* d = number;
    if (length == 11 && number[0] == u'1')
        d++;
    else if (length != 10)
        return 0;
    WCHAR formatted[24];
    Strings::Format(formatted, u"+1 (%c%c%c) %c%c%c-%c%c%c%c", d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8],
                    d[9]);
    if (area) Strings::Left(area, 4, d, 3);
    Strings::Copy(number, capacity, formatted);
    return 1;
}

BOOL LocateCaller(CCodeTable& table, const WCHAR* number, WCHAR* shown, size_t shownCapacity, WCHAR* location,
                  size_t locationCapacity) {
    table.Find(0, AreaList);
    if (shown) Strings::Copy(shown, shownCapacity, number ? number : u"");
    if (!number) return 0;

    WCHAR digits[kDigitsCapacity];
    Strings::Copy(digits, number);
    DigitsOnly(digits);
    int length = Strings::Length(digits);
    if (length < 7) return 0;

    // A number written with a '+' other than "+1" is international whatever its length: its digits
    // begin with a country code ("+47 ..." is Norway, never an area code 479). Ten digits without a
    // '+' are a North-American number only at a home in the plan, where they are dialled so.
    bool plus, plusOne;
    ReadPlus(number, plus, plusOne);
    bool nanp =
        (!plus || plusOne) && ((length == 11 && digits[0] == u'1') || (length == 10 && table.HomeIsNorthAmerica()));
    bool found = false;
    if (nanp) {
        WCHAR formatted[kDigitsCapacity], area[4];
        Strings::Copy(formatted, digits);
        if (FormatNanpNumber(formatted, kDigitsCapacity, area) && table.Find(Strings::ToInt(area), AreaList)) {
            found = true;
            if (shown) Strings::Copy(shown, shownCapacity, formatted);
        }
    }
    if (!found) {
        INT code = 0;
        CodeListKind list = CountryList;
        BOOL split =
            plus ? table.SplitInternationalNumber(digits, code, list) : table.SplitCountryCode(digits, code, list);
        table.Find(split ? code : 0, list);
    }

    const CodeEntry* entry = table.GetSelected();
    if (!entry) return 0;
    const WCHAR* place = entry->region && *entry->region ? entry->region : entry->country;
    if (location) Strings::Format(location, locationCapacity, u"%s", place ? place : u"");
    return 1;
}

void FormatLocalTime(const CCodeTable& table, WCHAR* localTime, size_t capacity) {
    SYSTEMTIME there;
    table.GetSelectedLocalTime(&there);
    Strings::Format(localTime, capacity, u"Local Time: %.2i:%.2i", int(there.wHour), int(there.wMinute));
}

int GlobeTargetFrame(const CCodeTable& table) {
    const CodeEntry* entry = table.GetSelected();
    return entry ? entry->globeFrame : 0;
}

bool TurnGlobe(const CCodeTable& table, int& frame) {
    const CodeEntry* entry = table.GetSelected();
    if (!entry) return false;
    frame = (frame + 1) % kGlobeFrames;
    return frame != entry->globeFrame;
}

bool GlobeMarker(const CCodeTable& table, int frameShown, bool turning, const RECT& box, int iconWidth, RECT& marker) {
    const CodeEntry* entry = table.GetSelected();
    if (turning || !entry || frameShown != entry->globeFrame || entry->globeX <= 0 || entry->globeY <= 0) return false;
    int side = box.right - box.left;
    int x = box.left + side * entry->globeX / 100;
    int y = box.top + side * entry->globeY / 100;
    int half = (iconWidth / 4) / 2;
    marker = {x - half, y - half, x + half, y + half};
    return true;
}
