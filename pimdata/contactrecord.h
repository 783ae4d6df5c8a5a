// ContactRecord: the plain record a contact's fields and picture are copied into for display.
#pragma once

#include <hostce/types.h>

class CQorSurface;

// Every string is null when its field is empty, else a heap copy of the string helper; the record
// owns them and its picture. A record belongs to whoever embeds it and is never shared.
struct ContactRecord {
    ContactRecord() { Clear(); }
    ~ContactRecord() { Free(); }
    ContactRecord(const ContactRecord&) = delete;
    ContactRecord& operator=(const ContactRecord&) = delete;

    // Every field null and the OID 0, without freeing anything.
    void Clear();
    // Frees every string and the picture, then as Clear.
    void Free();

    WCHAR* firstName;    // field code 0
    WCHAR* middleName;   // 1
    WCHAR* lastName;     // 2
    WCHAR* homePhone;    // 4
    WCHAR* home2Phone;   // 5
    WCHAR* homeFax;      // 6
    WCHAR* mobilePhone;  // 3
    WCHAR* workPhone;    // 8
    WCHAR* work2Phone;   // 9
    WCHAR* workFax;      // 10
    WCHAR* pager;        // 11
    WCHAR* carPhone;     // 12
    WCHAR* email1;       // 13
    WCHAR* email2;       // 14
    WCHAR* email3;       // 15
    WCHAR* company;      // 16
    CQorSurface* picture;
    LONG contactOid;  // 0 when the record is empty

    // The sixteen string fields in record order, for code that walks them all.
    static constexpr int kStringCount = 16;
    static WCHAR* ContactRecord::*const kStrings[kStringCount];
};
