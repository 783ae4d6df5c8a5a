// CCodeTable: the country calling codes and North-American area codes parsed from the table text the
// programs carry as a resource, in two sorted lists, with lookup by code and the split of a caller's
// number into its country or area. DigitsOnly reduces a number to its digits.
#pragma once

#include "codeatlas/shared/codeentry.h"
#include "framework/qorptrarray.h"

#include <hostce/time.h>
#include <hostce/types.h>

#include <mutex>

class CQorStringHelper;

class CCodeTable {
public:
    CCodeTable();
    ~CCodeTable();
    CCodeTable(const CCodeTable&) = delete;
    CCodeTable& operator=(const CCodeTable&) = delete;

    // The module whose resources hold the table text ("IDR_CSV_CODEATLASS" of type "TXT"); set by the
    // owner before Load.
    void SetModule(HMODULE owner) { m_module = owner; }

    // Parses the table text of the module once: 1 when loaded (now or before), 0 when the text is
    // absent or cannot be copied. LoadText does the same with text the caller holds.
    BOOL Load();
    BOOL LoadText(const char* text, DWORD size);

    // Selects the first entry of list with the code (an area code above 1000 loses 1000): 1 found,
    // 0 not (no selection then).
    BOOL Find(INT code, CodeListKind list);
    CodeEntry* GetSelected() const;
    // The hour at the selected place when UTC shows utcHour, one hour later while the device keeps
    // daylight time; 0 when nothing is selected or the place's offset is unknown (the caller then
    // shows the device's local time). Only the hour moves: the date stays UTC's.
    BOOL GetSelectedHour(WORD utcHour, BOOL daylight, WORD* hour) const;
    // The current time at the selected place by that rule, or the device's local time; returns out.
    SYSTEMTIME* GetSelectedLocalTime(SYSTEMTIME* out) const;

    CodeEntry* AreaAt(int index) const;
    CodeEntry* CountryAt(int index) const;
    int AreaCount() const { return m_areaList.GetCount(); }
    int CountryCount() const { return m_countryList.GetCount(); }

    // Delete the entries of one or both lists and release the lists' storage; the selection ends.
    // Once both lists are empty, the next Load parses the text again.
    void ClearAreaList();
    void ClearCountryList();
    void Clear();

    // Classifies a number: a country code in CountryList (an extra entry of a member of the plan
    // included) or an area code in AreaList. 1 classified; 0 not, and then code is 0 (or, for a null
    // or empty number, nothing is written). A number dialled with the home's trunk prefix is
    // national only when it is no longer than the own national number; at a home in the plan a
    // North-American number whose area code the table lacks is the "North America" row (code 1).
    BOOL SplitCountryCode(const WCHAR* number, INT& code, CodeListKind& list);
    // Classifies the device's own number and keeps its exit and trunk prefixes for later splits; the
    // own entry becomes the selection. 0 for a null number (the home is then North America).
    BOOL SetHomeNumber(const WCHAR* ownNumber);

    // The name orders of the two lists, in the quick sort's convention (pointers to slots): by code
    // unit, a missing name before every name and equal to another missing one.
    static int CompareByRegion(const void* slotA, const void* slotB);
    static int CompareByCountry(const void* slotA, const void* slotB);

private:
    bool ParseLine(const char* line, int length);
    bool HomeIsNorthAmerica() const;
    BOOL SplitNorthAmerican(const WCHAR* areaAndNumber, INT& code, CodeListKind& list) const;
    void ClearList(CQorPtrArray& list);

    // The process's helper, made by the constructor when it was not yet.
    CQorStringHelper* m_strings;
    CQorPtrArray m_areaList;     // area entries, sorted by region; owns its entries
    CQorPtrArray m_countryList;  // country entries and extra member entries, sorted by country; owns its entries
    WCHAR m_number[64];          // the number SetHomeNumber classified
    WCHAR m_homeExitCode[8];     // exit prefix of the device's own country
    WCHAR m_homeTrunkCode[8];    // the digits the own country's trunk prefix begins with
    INT m_homeCode;
    CodeListKind m_homeList;
    int m_homeNationalLength;  // digits of the own number after its country code, 0 when unknown
    std::mutex m_lock;         // held while the text is parsed
    HMODULE m_module;
    INT m_selectedIndex;  // in m_selectedList, -1 for none
    CodeListKind m_selectedList;
    bool m_loaded;  // the text has been parsed into the lists
};

// Keeps only the characters '0' to '9' of s, in order, in place: 1, or 0 for a null or empty string.
BOOL DigitsOnly(WCHAR* s);
