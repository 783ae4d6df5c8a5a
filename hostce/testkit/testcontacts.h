// Contacts for tests, benchmarks and the demo, saved through the phone's own object model.
#pragma once

#include <hostce/poom.h>

#include <initializer_list>
#include <vector>

namespace hostce::test {

// One contact field written through IContact.
struct ContactField {
    HRESULT (STDMETHODCALLTYPE IContact::*put)(BSTR);
    const char16_t* value;
};

// Saves a new contact with the fields given; its OID, or 0 when it could not be made.
LONG SaveContact(IPOutlookApp* app, std::initializer_list<ContactField> fields);
LONG SaveContact(IPOutlookApp* app, const std::vector<ContactField>& fields);
// The same for a new contact item the caller made (through CreateItem or the folder's Items::Add);
// the item is released.
LONG SaveContactItem(IDispatch* made, std::initializer_list<ContactField> fields);

// Makes the current device's contacts database impossible to open, so that no contacts session
// can log on; only before anything on the device has used the store.
void BreakContactsStore();

}  // namespace hostce::test
