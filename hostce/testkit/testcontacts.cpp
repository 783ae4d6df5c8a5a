// Contacts for tests.
#include "testcontacts.h"

#include <sys/stat.h>

#include <string>

#include "device/device.h"

namespace hostce::test {

namespace {

// Creates contacts through the phone's object model. The SaveContact overloads ask the application
// for a new contact item and pass it, with the fields, to SaveFields. SaveFields sets each field
// through its IContact member pointer, saves, and reads back the OID, and it releases the item it
// was given on every path.
LONG SaveFields(IDispatch* made, const ContactField* fields, size_t count) {
    IContact* contact = nullptr;
    LONG oid = 0;
    if (made && SUCCEEDED(made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)))) {
        bool ok = true;
        // Once a put fails, ok skips the later puts and Save is never called, so the OID stays 0.
        // Each field gets a fresh BSTR that is freed right after use.
        for (size_t i = 0; i < count; ++i) {
            const ContactField& field = fields[i];
            BSTR value = SysAllocString(field.value);
            ok = ok && SUCCEEDED((contact->*field.put)(value));
            SysFreeString(value);
        }
        if (ok && SUCCEEDED(contact->Save())) contact->get_Oid(&oid);
    }
    if (contact) contact->Release();
    if (made) made->Release();
    return oid;
}

}  // namespace

LONG SaveContact(IPOutlookApp* app, std::initializer_list<ContactField> fields) {
    IDispatch* made = nullptr;
    if (!app || FAILED(app->CreateItem(olContactItem, &made))) return 0;
    return SaveFields(made, fields.begin(), fields.size());
}

LONG SaveContact(IPOutlookApp* app, const std::vector<ContactField>& fields) {
    IDispatch* made = nullptr;
    if (!app || FAILED(app->CreateItem(olContactItem, &made))) return 0;
    return SaveFields(made, fields.data(), fields.size());
}

LONG SaveContactItem(IDispatch* made, std::initializer_list<ContactField> fields) {
    return SaveFields(made, fields.begin(), fields.size());
}

void BreakContactsStore() {
    // A directory where the database file belongs: the database cannot be opened.
    std::string fs = Device::Current()->FsRoot();
    // mkdir failures, such as a directory that already exists, are ignored.
    mkdir(fs.c_str(), 0700);
    mkdir((fs + "/pim.vol").c_str(), 0700);
}

}  // namespace hostce::test
