// The contacts session's field texts, names, ring tone, the phone's own contact screens and the
// lookup of a number.
#include <hostce/crt.h>
#include <hostce/kernel.h>
#include <hostce/locale.h>
#include <hostce/pimstore.h>

#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"

namespace {

using TextGetter = HRESULT (STDMETHODCALLTYPE IContact::*)(BSTR*);

// The plain text property of each field code; null for the dates and addresses.
const TextGetter kTextOf[kFieldNotes + 1] = {
    &IContact::get_FirstName,
    &IContact::get_MiddleName,
    &IContact::get_LastName,
    &IContact::get_MobileTelephoneNumber,
    &IContact::get_HomeTelephoneNumber,
    &IContact::get_Home2TelephoneNumber,
    &IContact::get_HomeFaxNumber,
    &IContact::get_MobileTelephoneNumber,
    &IContact::get_BusinessTelephoneNumber,
    &IContact::get_Business2TelephoneNumber,
    &IContact::get_BusinessFaxNumber,
    &IContact::get_PagerNumber,
    &IContact::get_CarTelephoneNumber,
    &IContact::get_Email1Address,
    &IContact::get_Email2Address,
    &IContact::get_Email3Address,
    &IContact::get_CompanyName,
    &IContact::get_FileAs,
    nullptr,
    nullptr,
    &IContact::get_Department,
    &IContact::get_JobTitle,
    &IContact::get_Categories,
    &IContact::get_WebPage,
    nullptr,
    nullptr,
    &IContact::get_Body,
};

// Holds one address's five property getters. AddressText reads all five, and FieldText picks
// between the two tables below by field code.
struct AddressGetters {
    TextGetter street, city, state, postalCode, country;
};
const AddressGetters kHomeAddress = {&IContact::get_HomeAddressStreet, &IContact::get_HomeAddressCity,
                                     &IContact::get_HomeAddressState, &IContact::get_HomeAddressPostalCode,
                                     &IContact::get_HomeAddressCountry};
const AddressGetters kBusinessAddress = {&IContact::get_BusinessAddressStreet, &IContact::get_BusinessAddressCity,
                                         &IContact::get_BusinessAddressState, &IContact::get_BusinessAddressPostalCode,
                                         &IContact::get_BusinessAddressCountry};

// A property's text; the BSTR is freed here. Empty when the read fails.
std::u16string Read(IContact* contact, TextGetter get) {
    // The BSTR's text is copied into the returned string before the BSTR is freed, so callers
    // never hold store memory. A failed read or a null BSTR both give an empty string.
    BSTR value = nullptr;
    std::u16string text;
    if (SUCCEEDED((contact->*get)(&value)) && value) text = value;
    SysFreeString(value);
    return text;
}

// A heap copy of the text trimmed, or null when it is empty.
WCHAR* TrimmedCopy(WCHAR* text) {
    // Trims the caller's buffer in place, then copies it. A text that is blank after trimming
    // gives null rather than an empty heap string.
    CQorStringHelper::Trim(text);
    return CQorStringHelper::IsEmpty(text) ? nullptr : CQorStringHelper::Duplicate(text);
}

WCHAR* AddressText(IContact* contact, const AddressGetters& get) {
    // All five parts are read up front, because the layout below depends on which ones are empty.
    std::u16string street = Read(contact, get.street), city = Read(contact, get.city), state = Read(contact, get.state),
                   postal = Read(contact, get.postalCode), country = Read(contact, get.country);
    WCHAR text[256] = {};
    CQorStringHelper::Append(text, street.c_str());
    // City and state share one line after the street, with ", " between them only when both exist.
    // For example, street "1 Main St", city "Springfield", no state, no country and postal "12345"
    // give "1 Main St\r\nSpringfield\r\n12345".
    if (!city.empty() || !state.empty()) {
        CQorStringHelper::Append(text, u"\r\n");
        CQorStringHelper::Append(text, city.c_str());
        if (!city.empty() && !state.empty()) CQorStringHelper::Append(text, u", ");
        CQorStringHelper::Append(text, state.c_str());
    }
    // Country comes before the postal code, each on its own line and only when present.
    if (!country.empty()) {
        CQorStringHelper::Append(text, u"\r\n");
        CQorStringHelper::Append(text, country.c_str());
    }
    if (!postal.empty()) {
        CQorStringHelper::Append(text, u"\r\n");
        CQorStringHelper::Append(text, postal.c_str());
    }
    // An address whose five parts are all empty yields null through TrimmedCopy.
    return TrimmedCopy(text);
}

WCHAR* DateText(IPOutlookApp* app, IContact* contact, int code) {
    // A date of 0.0 is treated as unset. A missing application object also gives no text, because
    // the conversion to SYSTEMTIME goes through it.
    DATE date = 0.0;
    HRESULT hr = code == kFieldBirthday ? contact->get_Birthday(&date) : contact->get_Anniversary(&date);
    if (FAILED(hr) || date == 0.0 || !app) return nullptr;
    SYSTEMTIME when{};
    if (FAILED(app->VariantTimeToSystemTime(date, &when))) return nullptr;
    // No dates in the future: the store's "not set" date lies in the year 4501.
    SYSTEMTIME today{};
    GetLocalTime(&today);
    // Only the year is compared, so a date later in the current year is still shown.
    if (when.wYear > today.wYear) return nullptr;
    WCHAR text[64] = {};
    // Formats the date in the user's long date format. A zero return means formatting failed, and
    // the field then has no text.
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &when, nullptr, text, 64) == 0) return nullptr;
    return TrimmedCopy(text);
}

}  // namespace

WCHAR* CPoomSession::FieldText(int code, IItem* item) {
    // Codes are bounds-checked here before kTextOf is indexed. The four codes whose kTextOf entry
    // is null (the two dates and the two addresses) are routed to their own readers first, so a
    // null getter is never called.
    if (!item || code < 0 || code > kFieldNotes) return nullptr;
    IContact* contact = nullptr;
    // Each call queries the contact interface afresh and releases it before returning. The caller
    // keeps its own reference to item.
    if (FAILED(item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)))) return nullptr;
    WCHAR* result = nullptr;
    if (code == kFieldBirthday || code == kFieldAnniversary) {
        result = DateText(m_app, contact, code);
    } else if (code == kFieldHomeAddress || code == kFieldBusinessAddress) {
        result = AddressText(contact, code == kFieldHomeAddress ? kHomeAddress : kBusinessAddress);
    } else {
        BSTR value = nullptr;
        // kFieldSms uses the same getter as kFieldMobile, so both codes return the mobile number.
        if (SUCCEEDED((contact->*kTextOf[code])(&value)) && value) {
            // The third e-mail address keeps its blanks; it is only tested for emptiness.
            if (code == kFieldEmail3) {
                result = CQorStringHelper::IsEmpty(value) ? nullptr : CQorStringHelper::Duplicate(value);
            } else {
                result = TrimmedCopy(value);
            }
        }
        SysFreeString(value);
    }
    contact->Release();
    return result;
}

// The item looked up by OID is released here; only the heap text goes back to the caller.
WCHAR* CPoomSession::FieldTextByOid(int code, LONG oid) {
    IItem* item = ItemFromOid(oid);
    if (!item) return nullptr;
    WCHAR* text = FieldText(code, item);
    item->Release();
    return text;
}

// The three parts are trimmed in place, so the caller's strings change. Each part may be null.
// Examples with first "Ann", middle "B" and last "Lee": order 1 gives "Lee, Ann B" and order 0
// gives "Ann B Lee". With no last name, order 1 gives "B, Ann". Any order other than 1 is first
// name first.
int CPoomSession::FormatName(WCHAR* buffer, WCHAR* first, WCHAR* middle, WCHAR* last, int order) {
    if (!buffer) return 0;
    buffer[0] = 0;
    CQorStringHelper::Trim(first);
    CQorStringHelper::Trim(middle);
    CQorStringHelper::Trim(last);
    bool hasFirst = !CQorStringHelper::IsEmpty(first), hasMiddle = !CQorStringHelper::IsEmpty(middle),
         hasLast = !CQorStringHelper::IsEmpty(last);
    if (!hasFirst && !hasMiddle && !hasLast) return 0;
    auto add = [buffer](const WCHAR* text) { CQorStringHelper::Append(buffer, kContactNameChars, text); };
    // With a last name only, the comma part is skipped and the result is just "Lee".
    if (order == 1 && hasLast) {
        add(last);
        if (hasFirst || hasMiddle) {
            add(u", ");
            if (hasFirst) add(first);
            if (hasFirst && hasMiddle) add(u" ");
            if (hasMiddle) add(middle);
        }
    } else if (order == 1 && hasMiddle) {
        add(middle);
        if (hasFirst) {
            add(u", ");
            add(first);
        }
    } else {
        // First name first; also the last-name-first order of a first name alone.
        const WCHAR* parts[3] = {first, middle, last};
        bool any = false;
        for (const WCHAR* part : parts) {
            if (CQorStringHelper::IsEmpty(part)) continue;
            if (any) add(u" ");
            add(part);
            any = true;
        }
    }
    return 1;
}

// The buffer is emptied before the lookup, so an unknown OID leaves an empty name as well as
// returning 0.
int CPoomSession::DisplayNameByOid(WCHAR* buffer, LONG oid, int order) {
    if (buffer) buffer[0] = 0;
    IItem* item = ItemFromOid(oid);
    if (!item) return 0;
    int result = DisplayName(buffer, item, order);
    item->Release();
    return result;
}

namespace {

// What names a contact without a name, in turn: its company, its numbers, its e-mail addresses;
// each field by its code and its place in a record.
const struct {
    // The code is used when names are read from a store item, and the field pointer when they are
    // read from a record. Both must name the same field.
    int code;
    WCHAR* ContactRecord::*field;
} kUnnamedFields[] = {
    {kFieldCompany, &ContactRecord::company},   {kFieldMobile, &ContactRecord::mobilePhone},
    {kFieldHome, &ContactRecord::homePhone},    {kFieldHome2, &ContactRecord::home2Phone},
    {kFieldHomeFax, &ContactRecord::homeFax},   {kFieldWork, &ContactRecord::workPhone},
    {kFieldWork2, &ContactRecord::work2Phone},  {kFieldWorkFax, &ContactRecord::workFax},
    {kFieldPager, &ContactRecord::pager},       {kFieldCar, &ContactRecord::carPhone},
    {kFieldEmail1, &ContactRecord::email1},     {kFieldEmail2, &ContactRecord::email2},
    {kFieldEmail3, &ContactRecord::email3},
};

// Copies the text trimmed; 1 when something is left.
int NotBlank(WCHAR* buffer, const WCHAR* text) {
    // Copies at most kContactNameChars characters including the terminator, then trims. A text of
    // only blanks gives 0, and the next fallback field is tried.
    if (!text) return 0;
    CQorStringHelper::Copy(buffer, kContactNameChars, text);
    CQorStringHelper::Trim(buffer);
    return buffer[0] != 0;
}

}  // namespace

// The record's name strings are trimmed in place by FormatName even though the record is const,
// because only the pointers are const and not the text they point to.
int CPoomSession::ShownName(WCHAR* buffer, const ContactRecord* record, int order) {
    if (!buffer) return 0;
    buffer[0] = 0;
    if (!record) return 0;
    if (FormatName(buffer, record->firstName, record->middleName, record->lastName, order)) return 1;
    // Fields are tried in table order: company, then the numbers, then the e-mail addresses. The
    // first one that is not blank wins.
    for (const auto& unnamed : kUnnamedFields)
        if (NotBlank(buffer, record->*unnamed.field)) return 1;
    return 0;
}

// Each part is read as a new heap string and freed after formatting. FormatName accepts the nulls
// that FieldText returns for empty parts.
int CPoomSession::DisplayName(WCHAR* buffer, IItem* item, int order) {
    if (!buffer) return 0;
    buffer[0] = 0;
    if (!item) return 0;
    WCHAR* first = FieldText(kFieldFirstName, item);
    WCHAR* middle = FieldText(kFieldMiddleName, item);
    WCHAR* last = FieldText(kFieldLastName, item);
    int result = FormatName(buffer, first, middle, last, order);
    CQorStringHelper::Free(&first);
    CQorStringHelper::Free(&middle);
    CQorStringHelper::Free(&last);
    return result;
}

// DisplayName has already emptied the buffer when it returns 0, so the fallbacks below start from
// an empty buffer.
int CPoomSession::ShownName(WCHAR* buffer, IItem* item, int order) {
    if (DisplayName(buffer, item, order)) return 1;
    if (!buffer || !item) return 0;
    // A contact without a name, such as a company's own, is named by what it has.
    for (const auto& unnamed : kUnnamedFields) {
        // Each fallback field is read from the store and freed before the next field is tried.
        WCHAR* text = FieldText(unnamed.code, item);
        int found = NotBlank(buffer, text);
        CQorStringHelper::Free(&text);
        if (found) return 1;
    }
    return 0;
}

// A contact with no ring tone property, or an empty one, returns 0 with the "None" defaults set
// below.
int CPoomSession::GetRingtone(IItem* item, SoundFileInfo* info) {
    if (!info) return 0;
    // Every field starts clear, so no text of an earlier sound stays behind.
    *info = SoundFileInfo{};
    info->soundType = kSoundTypeNone;
    CQorStringHelper::Copy(info->displayName, u"None");
    if (!item) return 0;
    HANDLE heap = GetProcessHeap();
    CEPROPID id = PIMPR_RINGTONE;
    CEPROPVAL* values = nullptr;
    ULONG size = 0;
    int result = 0;
    if (SUCCEEDED(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &size, heap)) && values &&
        !(values->wFlags & CEDB_PROPNOTFOUND) && !CQorStringHelper::IsEmpty(values->val.lpwstr)) {
        CQorStringHelper::Copy(info->path, values->val.lpwstr);
        // The "None" text is cleared once a path is found. The display name stays empty unless the
        // path has both a folder and an extension.
        info->displayName[0] = 0;
        // The name is the file name without folder and extension, when the path has both.
        const WCHAR* slash = wcsrchr(info->path, u'\\');
        const WCHAR* dot = wcsrchr(info->path, u'.');
        // For example, "\Rings\Alarm.wav" has dot - slash = 6 counting from the last backslash.
        // That count covers "Alarm" plus its terminator, so the name comes out as "Alarm".
        if (slash && dot && dot > slash && dot[1] != 0) {
            CQorStringHelper::Copy(info->displayName, size_t(dot - slash), slash + 1);
            CQorStringHelper::Trim(info->displayName);
        }
        info->soundType = kSoundTypeFile;
        result = 1;
    }
    // The store allocated the property array from the process heap (the CEDB_ALLOWREALLOC read),
    // so it is freed to that same heap.
    if (values) HeapFree(heap, 0, values);
    return result;
}

int CPoomSession::SetRingtone(IItem* item, const SoundFileInfo* info) {
    if (!item || !info) return 0;
    WCHAR path[MAX_PATH] = {};
    CEPROPVAL value{};
    value.propid = PIMPR_RINGTONE;
    // A null string value for the ring tone property clears the contact's ring tone, the same way
    // ClearRingtone does.
    if (info->soundType == kSoundTypeNone) {
        value.val.lpwstr = nullptr;
    } else {
        // A record read from a file may lack its terminator: the copy is bounded by the field.
        CQorStringHelper::Copy(path, MAX_PATH, info->path);
        value.val.lpwstr = path;
    }
    if (FAILED(item->SetProps(0, 1, &value))) return 0;
    // The item is saved only after the property was written. A failed Save returns 0 even though
    // the property was set on the item.
    return SUCCEEDED(item->Save()) ? 1 : 0;
}

int CPoomSession::ClearRingtone(IItem* item) {
    if (!item) return 0;
    CEPROPVAL value{};
    value.propid = PIMPR_RINGTONE;
    value.val.lpwstr = nullptr;
    if (FAILED(item->SetProps(0, 1, &value))) return 0;
    return SUCCEEDED(item->Save()) ? 1 : 0;
}

HRESULT CPoomSession::NewContact(HWND owner, const WCHAR* number) {
    // Without a contacts folder, 1 is returned and no contact is made.
    if (!m_folder) return 1;
    IPOutlookItemCollection* items = nullptr;
    // Gets a collection of its own from the folder rather than using the session's, and releases
    // it before returning.
    HRESULT hr = m_folder->get_Items(&items);
    if (FAILED(hr)) return hr;
    IDispatch* made = nullptr;
    IContact* contact = nullptr;
    hr = items->Add(&made);
    if (SUCCEEDED(hr)) hr = made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
    // A non-empty number is stored as the new contact's mobile number. A failed string allocation
    // stops the save.
    if (SUCCEEDED(hr) && !CQorStringHelper::IsEmpty(number)) {
        BSTR text = SysAllocString(number);
        hr = text ? contact->put_MobileTelephoneNumber(text) : E_OUTOFMEMORY;
        SysFreeString(text);
    }
    if (SUCCEEDED(hr)) hr = contact->Save();
    if (SUCCEEDED(hr)) {
        // The contact stays saved whatever the person does in the editor.
        IItem* item = nullptr;
        if (SUCCEEDED(contact->QueryInterface(IID_IItem, reinterpret_cast<void**>(&item)))) {
            // The editor's result is ignored. The returned value is the result of Save.
            item->Edit(owner);
            item->Release();
        }
    }
    if (contact) contact->Release();
    if (made) made->Release();
    items->Release();
    return hr;
}

// Display's result is ignored, so 1 only means the item was found.
int CPoomSession::ShowContactAt(int position) {
    if (Count() <= 0) return 0;
    IItem* item = ItemAt(position);
    if (!item) return 0;
    item->Display(nullptr);
    item->Release();
    return 1;
}

// An unknown OID gives position -1, which ItemAt rejects, so this returns 0.
int CPoomSession::ShowContact(LONG oid) { return ShowContactAt(IndexOfOid(oid)); }

// An unknown OID returns 0 without calling the store.
HRESULT CPoomSession::DeleteContact(LONG oid) {
    IItem* item = ItemFromOid(oid);
    if (!item) return 0;
    HRESULT hr = item->Delete();
    item->Release();
    return hr;
}

int CPoomSession::FindByNumber(const WCHAR* text) {
    if (Count() <= 0 || !m_items2 || CQorStringHelper::IsEmpty(text)) return -1;
    IItem* match = nullptr;
    // The store's matching is asked for a file-as match. The match is turned into its OID and then
    // into a 1-based position by IndexOfOid.
    if (FAILED(FindMatchingContact(m_app, text, FMCF_FINDFILEAS, &match, nullptr)) || !match) return -1;
    LONG oid = 0;
    match->get_Oid(&oid);
    match->Release();
    return IndexOfOid(oid);
}
