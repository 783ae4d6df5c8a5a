// Contacts for tests.
#include "testcontacts.h"

#include <sys/stat.h>

#include <string>

#include "device/device.h"

namespace hostce::test {

LONG SaveContact(IPOutlookApp* app, std::initializer_list<ContactField> fields) {
    IDispatch* made = nullptr;
    if (!app || FAILED(app->CreateItem(olContactItem, &made))) return 0;
    return SaveContactItem(made, fields);
}

LONG SaveContactItem(IDispatch* made, std::initializer_list<ContactField> fields) {
    IContact* contact = nullptr;
    LONG oid = 0;
    if (made && SUCCEEDED(made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)))) {
        bool ok = true;
        for (const auto& field : fields) {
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

void BreakContactsStore() {
    // A directory where the database file belongs: the database cannot be opened.
    std::string fs = Device::Current()->FsRoot();
    mkdir(fs.c_str(), 0700);
    mkdir((fs + "/pim.vol").c_str(), 0700);
}

}  // namespace hostce::test
