// The code table: the parse of the table text into the area and country lists, lookup by code, the
// place's hour, and the classification of caller and own numbers.
#include "codeatlas/shared/codetable.h"

#include "framework/qorstringhelper.h"

#include <hostce/crt.h>
#include <hostce/resource.h>
#include <hostce/time.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Fields of a line of the table text, counted from 0. The last one takes the rest of the line.
enum Field {
    kCountryCode,
    kRegionCode,
    kExitCode,
    kTrunkCode,
    kCountry,
    kRegion,
    kUtcOffset,
    kGlobeFrame,
    kGlobeX,
    kGlobeY,
    kCapital,
    kCurrency,
    kLanguage,
    kPopulation,
    kPopulationYear,
    kFieldCount
};

// A line is converted into a buffer of this many characters; a longer line is cut.
constexpr int kLineCapacity = 256;

// Finds the table text among the module's resources.
BOOL FindTableText(HMODULE module, const char** text, DWORD* size) {
    *text = nullptr;
    *size = 0;
    HRSRC found = FindResourceW(module, u"IDR_CSV_CODEATLASS", u"TXT");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return FALSE;
    *text = static_cast<const char*>(bytes);
    *size = SizeofResource(module, found);
    return TRUE;
}

WCHAR* TextField(const WCHAR* field) { return *field ? CQorStringHelper::Duplicate(field) : nullptr; }

// A number field read as the string helper reads numbers (text that is no number reads 0); an
// empty field, or a number outside what the field can hold, is unknown. Nothing later adds to a
// value beyond its range, so no sum can overflow.
INT NumberField(const WCHAR* field, INT low, INT high, INT unknown) {
    if (!*field) return unknown;
    errno = 0;
    LONG value = wcstol(field, nullptr, 10);
    if (errno == ERANGE) return unknown;
    return value < low || value > high ? unknown : value;
}

// An empty prefix begins no text: an own country without exit or trunk prefix removes nothing.
bool StartsWith(const WCHAR* text, const WCHAR* prefix) {
    size_t length = wcslen(prefix);
    return length > 0 && wcsncmp(text, prefix, length) == 0;
}

// A missing name sorts before every name and equals another missing one, so the order is total.
int CompareNames(const WCHAR* a, const WCHAR* b) {
    if (!a || !b) return (a != nullptr) - (b != nullptr);
    return wcscmp(a, b);
}

// The length of the national number in the device's own number written internationally ("+",
// or the own exit prefix, then the country code); 0 when the number is not written so.
int NationalLength(const WCHAR* own, INT code, CodeListKind list, const WCHAR* exitCode) {
    if (list != CountryList || code <= 0 || code >= 1000) return 0;
    bool plus = false;
    for (const WCHAR* c = own; *c && !(*c >= u'0' && *c <= u'9'); c++) plus = plus || *c == u'+';
    WCHAR digits[64], exitDigits[8], codeDigits[8];
    CQorStringHelper::Copy(digits, own);
    CQorStringHelper::Copy(exitDigits, exitCode);
    DigitsOnly(digits);
    DigitsOnly(exitDigits);
    const WCHAR* rest = digits;
    if (!plus) {
        if (!StartsWith(rest, exitDigits)) return 0;
        rest += wcslen(exitDigits);
    }
    CQorStringHelper::PrintInt(codeDigits, code);
    if (!StartsWith(rest, codeDigits)) return 0;
    return static_cast<int>(wcslen(rest) - wcslen(codeDigits));
}

const CodeEntry* SlotEntry(const void* slot) { return *static_cast<const CodeEntry* const*>(slot); }

}  // namespace

CCodeTable::CCodeTable()
    : m_strings(CQorStringHelper::Instance()),
      m_areaList(0, 8),
      m_countryList(0, 8),
      m_homeCode(1),
      m_homeList(CountryList),
      m_homeNationalLength(0),
      m_module(nullptr),
      m_selectedIndex(-1),
      m_selectedList(AreaList),
      m_loaded(false) {
    m_number[0] = 0;
    m_homeExitCode[0] = 0;
    m_homeTrunkCode[0] = 0;
}

CCodeTable::~CCodeTable() { Clear(); }

BOOL CCodeTable::Load() {
    if (m_loaded) return 1;
    const char* text = nullptr;
    DWORD size = 0;
    if (!FindTableText(m_module, &text, &size)) return 0;
    return LoadText(text, size);
}

BOOL CCodeTable::LoadText(const char* text, DWORD size) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The flag, not the lists, says the text was parsed: a text without area rows must not be
    // parsed again into a second copy of its country list.
    if (m_loaded) return 1;
    if (!text) return 0;

    // Lines end at LF (the CR goes with the trim); empty pieces between two LF are skipped. A line
    // that cannot be parsed ends the parse, and the entries so far stay.
    const char* end = text + size;
    for (const char* line = text; line < end;) {
        const char* lf = static_cast<const char*>(std::memchr(line, '\n', end - line));
        if (!lf) lf = end;
        if (lf > line && !ParseLine(line, static_cast<int>(lf - line))) break;
        line = lf + 1;
    }
    m_areaList.Sort(CompareByRegion);
    m_countryList.Sort(CompareByCountry);
    m_loaded = true;
    return 1;
}

// Parses one line into an entry and files it; false when the parse must stop here (fewer than 14
// commas, or no memory).
bool CCodeTable::ParseLine(const char* line, int length) {
    WCHAR text[kLineCapacity];
    int units = MultiByteToWideChar(CP_ACP, 0, line, length < kLineCapacity - 1 ? length : kLineCapacity - 1, text,
                                    kLineCapacity - 1);
    text[units > 0 ? units : 0] = 0;
    CQorStringHelper::Trim(text);

    // No quoting: every one of the first 14 commas ends a field, and the last field is the rest.
    WCHAR* fields[kFieldCount];
    WCHAR* next = text;
    for (int i = 0; i < kPopulationYear; i++) {
        WCHAR* comma = wcschr(next, u',');
        if (!comma) return false;
        *comma = 0;
        fields[i] = next;
        next = comma + 1;
    }
    fields[kPopulationYear] = next;

    CodeEntry* entry = new (std::nothrow) CodeEntry{};
    if (!entry) return false;
    entry->countryCode = NumberField(fields[kCountryCode], 0, 999, 0);
    entry->regionCode = NumberField(fields[kRegionCode], 0, 999, 0);
    entry->exitCode = TextField(fields[kExitCode]);
    entry->trunkCode = TextField(fields[kTrunkCode]);
    entry->country = TextField(fields[kCountry]);
    entry->region = TextField(fields[kRegion]);
    entry->utcOffset = NumberField(fields[kUtcOffset], -12, 14, kUnknownUtcOffset);
    entry->globeFrame = NumberField(fields[kGlobeFrame], 0, 30, 0);
    entry->globeX = NumberField(fields[kGlobeX], 0, 100, -1);
    entry->globeY = NumberField(fields[kGlobeY], 0, 100, -1);
    entry->capital = TextField(fields[kCapital]);
    entry->currency = TextField(fields[kCurrency]);
    entry->language = TextField(fields[kLanguage]);
    entry->population = NumberField(fields[kPopulation], 0, INT_MAX, 0);
    entry->populationYear = NumberField(fields[kPopulationYear], 0, 9999, 0);

    bool areaRow = entry->countryCode == 1 && entry->regionCode != 0;
    bool member = areaRow && !entry->region;
    if (member) entry->region = CQorStringHelper::Duplicate(entry->country);
    if (FAILED((areaRow ? m_areaList : m_countryList).Add(entry))) {
        FreeCodeEntry(entry);
        delete entry;
        return false;
    }
    if (!member) return true;

    // A member of the plan without a region is a country of its own too, under area code + 1000.
    CodeEntry* extra = new (std::nothrow) CodeEntry{};
    if (!extra) return false;
    extra->countryCode = entry->regionCode + 1000;
    extra->exitCode = CQorStringHelper::Duplicate(entry->exitCode);
    extra->trunkCode = CQorStringHelper::Duplicate(entry->trunkCode);
    extra->country = CQorStringHelper::Duplicate(entry->country);
    extra->capital = CQorStringHelper::Duplicate(entry->capital);
    extra->currency = CQorStringHelper::Duplicate(entry->currency);
    extra->language = CQorStringHelper::Duplicate(entry->language);
    extra->utcOffset = entry->utcOffset;
    extra->globeX = entry->globeX;
    extra->globeY = entry->globeY;
    extra->globeFrame = entry->globeFrame;
    extra->population = entry->population;
    extra->populationYear = entry->populationYear;
    if (FAILED(m_countryList.Add(extra))) {
        FreeCodeEntry(extra);
        delete extra;
        return false;
    }
    return true;
}

int CCodeTable::CompareByRegion(const void* slotA, const void* slotB) {
    const CodeEntry* a = SlotEntry(slotA);
    const CodeEntry* b = SlotEntry(slotB);
    return CompareNames(a ? a->region : nullptr, b ? b->region : nullptr);
}

int CCodeTable::CompareByCountry(const void* slotA, const void* slotB) {
    const CodeEntry* a = SlotEntry(slotA);
    const CodeEntry* b = SlotEntry(slotB);
    return CompareNames(a ? a->country : nullptr, b ? b->country : nullptr);
}

BOOL CCodeTable::Find(INT code, CodeListKind list) {
    m_selectedIndex = -1;
    m_selectedList = list;
    if (list != AreaList && list != CountryList) return 0;
    // Area codes are also asked for in the extra entries' numbering: 1242 finds area code 242.
    if (list == AreaList && code > 1000) code -= 1000;
    const CQorPtrArray& entries = list == AreaList ? m_areaList : m_countryList;
    for (int i = 0; i < entries.GetCount(); i++) {
        const CodeEntry* entry = static_cast<const CodeEntry*>(entries.GetAt(i));
        if (entry && (list == AreaList ? entry->regionCode : entry->countryCode) == code) {
            m_selectedIndex = i;
            return 1;
        }
    }
    return 0;
}

CodeEntry* CCodeTable::GetSelected() const {
    if (m_selectedIndex == -1) return nullptr;
    return m_selectedList == AreaList ? AreaAt(m_selectedIndex) : CountryAt(m_selectedIndex);
}

BOOL CCodeTable::GetSelectedHour(WORD utcHour, BOOL daylight, WORD* hour) const {
    const CodeEntry* entry = GetSelected();
    if (!entry || entry->utcOffset == kUnknownUtcOffset || !hour) return 0;
    // The device's daylight time moves every place, whatever its own rules.
    int shifted = (static_cast<int>(utcHour) + entry->utcOffset + (daylight ? 1 : 0)) % 24;
    *hour = static_cast<WORD>(shifted < 0 ? shifted + 24 : shifted);
    return 1;
}

SYSTEMTIME* CCodeTable::GetSelectedLocalTime(SYSTEMTIME* out) const {
    if (!out) return out;
    std::memset(out, 0, sizeof *out);
    TIME_ZONE_INFORMATION zone;
    BOOL daylight = GetTimeZoneInformation(&zone) == TIME_ZONE_ID_DAYLIGHT;
    GetSystemTime(out);
    if (!GetSelectedHour(out->wHour, daylight, &out->wHour)) GetLocalTime(out);
    return out;
}

CodeEntry* CCodeTable::AreaAt(int index) const { return static_cast<CodeEntry*>(m_areaList.GetAt(index)); }

CodeEntry* CCodeTable::CountryAt(int index) const { return static_cast<CodeEntry*>(m_countryList.GetAt(index)); }

void CCodeTable::ClearList(CQorPtrArray& list) {
    for (int i = 0; i < list.GetCount(); i++) {
        CodeEntry* entry = static_cast<CodeEntry*>(list.GetAt(i));
        FreeCodeEntry(entry);
        delete entry;
    }
    list.RemoveAll();
    m_selectedIndex = -1;
    if (m_areaList.GetCount() == 0 && m_countryList.GetCount() == 0) m_loaded = false;
}

void CCodeTable::ClearAreaList() { ClearList(m_areaList); }

void CCodeTable::ClearCountryList() { ClearList(m_countryList); }

void CCodeTable::Clear() {
    ClearAreaList();
    ClearCountryList();
}

// North American numbers carry the 1 of the plan in front; so does a home in the plan.
bool CCodeTable::HomeIsNorthAmerica() const {
    return m_homeList == AreaList || m_homeCode == 1 || (m_homeCode > 1000 && m_homeCode < 2000);
}

BOOL CCodeTable::SplitCountryCode(const WCHAR* numberText, INT& code, CodeListKind& list) {
    if (CQorStringHelper::IsEmpty(numberText)) return 0;
    WCHAR copy[64];
    CQorStringHelper::Copy(copy, numberText);
    int length = CQorStringHelper::Length(copy);

    // A long number may start with the exit prefix of the own country; a number of 7 to 10
    // characters is a national number of the own country when that is a country entry.
    const WCHAR* rest = copy;
    bool exitRemoved = false;
    if (length > 10) {
        if (StartsWith(copy, m_homeExitCode)) {
            rest += wcslen(m_homeExitCode);
            exitRemoved = true;
        }
    } else if (length >= 7 && m_homeList != AreaList) {
        code = m_homeCode;
        list = m_homeList;
        return 1;
    }

    // A number dialled with the own trunk prefix is national too (a UK "07..." is not Russia's 7),
    // but only when what follows the prefix is no longer than the own national number: where the
    // trunk prefix is 8, "8613812345678" is China dialled without the exit prefix, not a Russian
    // number. In the plan the trunk prefix 1 is where the area path below begins.
    if (!exitRemoved && !HomeIsNorthAmerica() && StartsWith(rest, m_homeTrunkCode) &&
        (m_homeNationalLength == 0 || length - static_cast<int>(wcslen(m_homeTrunkCode)) <= m_homeNationalLength)) {
        code = m_homeCode;
        list = m_homeList;
        return 1;
    }

    // At a home in the plan ten digits (at an area code) or eleven with the plan's 1 are a
    // North-American number, never a country found by its first digits.
    if (!exitRemoved && HomeIsNorthAmerica()) {
        if (length == 11 && rest[0] == u'1') return SplitNorthAmerican(rest + 1, code, list);
        if (length == 10 && m_homeList == AreaList && rest[0] >= u'2' && rest[0] <= u'9')
            return SplitNorthAmerican(rest, code, list);
    }

    if (rest[0] == u'7') {
        code = 7;
        list = CountryList;
        return 1;
    }

    // Country codes are one to three digits; the four-digit reading finds the extra entries of
    // the plan's members (1242). Leading zeros vanish in the reading.
    INT heads[3];
    for (int n = 2; n <= 4; n++) {
        WCHAR head[5];
        CQorStringHelper::Left(head, rest, n);
        heads[n - 2] = CQorStringHelper::ToInt(head);
    }
    for (int i = 0; i < m_countryList.GetCount(); i++) {
        const CodeEntry* entry = static_cast<const CodeEntry*>(m_countryList.GetAt(i));
        for (INT head : heads) {
            if (entry && head > 0 && entry->countryCode == head) {
                code = head;
                list = CountryList;
                return 1;
            }
        }
    }

    // An area code follows the 1 only where the 1 is the plan's: at home in the plan, or dialled
    // after the exit prefix.
    if (rest[0] == u'1' && (exitRemoved || HomeIsNorthAmerica())) {
        WCHAR area[4];
        CQorStringHelper::Left(area, rest + 1, 3);
        code = CQorStringHelper::ToInt(area);
        list = AreaList;
        return 1;
    }
    code = 0;
    return 0;
}

// The area code at the start of a North-American number: a member's extra country entry, an area
// of the table, or the "North America" row for an area code the table does not hold (toll-free
// 800, 844, 866, 900 and the like).
BOOL CCodeTable::SplitNorthAmerican(const WCHAR* areaAndNumber, INT& code, CodeListKind& list) const {
    WCHAR head[4];
    CQorStringHelper::Left(head, areaAndNumber, 3);
    INT area = CQorStringHelper::ToInt(head);
    code = 1;
    list = CountryList;
    if (area <= 0) return 1;
    for (int i = 0; i < m_countryList.GetCount(); i++) {
        const CodeEntry* entry = CountryAt(i);
        if (entry && entry->countryCode == area + 1000) {
            code = area + 1000;
            return 1;
        }
    }
    for (int i = 0; i < m_areaList.GetCount(); i++) {
        const CodeEntry* entry = AreaAt(i);
        if (entry && entry->regionCode == area) {
            code = area;
            list = AreaList;
            return 1;
        }
    }
    return 1;
}

BOOL CCodeTable::SetHomeNumber(const WCHAR* ownNumber) {
    // The own number is split as a number of a device in the plan, without the prefixes of an
    // earlier home.
    m_number[0] = 0;
    m_homeCode = 1;
    m_homeList = CountryList;
    m_homeExitCode[0] = 0;
    m_homeTrunkCode[0] = 0;
    m_homeNationalLength = 0;
    if (!ownNumber) return 0;
    CQorStringHelper::Copy(m_number, ownNumber);
    SplitCountryCode(m_number, m_homeCode, m_homeList);
    Find(m_homeCode, m_homeList);

    const CodeEntry* entry = GetSelected();
    if (entry && entry->exitCode)
        CQorStringHelper::Copy(m_homeExitCode, entry->exitCode);
    else if (m_homeCode == 391 && m_homeList == AreaList)
        CQorStringHelper::Copy(m_homeExitCode, u"011");
    // Only the digits a trunk prefix begins with are dialled as such ("0xx" is 0 and a carrier).
    if (entry && entry->trunkCode) {
        int n = 0;
        while (n < 7 && entry->trunkCode[n] >= u'0' && entry->trunkCode[n] <= u'9') {
            m_homeTrunkCode[n] = entry->trunkCode[n];
            n++;
        }
        m_homeTrunkCode[n] = 0;
    }
    m_homeNationalLength = NationalLength(m_number, m_homeCode, m_homeList, m_homeExitCode);
    return 1;
}

BOOL DigitsOnly(WCHAR* s) {
    if (CQorStringHelper::IsEmpty(s)) return 0;
    WCHAR* out = s;
    for (const WCHAR* in = s; *in; in++) {
        if (*in >= u'0' && *in <= u'9') *out++ = *in;
    }
    *out = 0;
    return 1;
}
