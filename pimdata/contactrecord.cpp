// The contact record's clearing and freeing.
#include "pimdata/contactrecord.h"

#include "framework/qorstringhelper.h"
#include "framework/qorsurface.h"

// Pointers to the string members in declaration order, so Clear and Free reach all sixteen strings
// through one loop; a new string field must be listed here too.
WCHAR* ContactRecord::*const ContactRecord::kStrings[ContactRecord::kStringCount] = {
    &ContactRecord::firstName,  &ContactRecord::middleName, &ContactRecord::lastName,    &ContactRecord::homePhone,
    &ContactRecord::home2Phone, &ContactRecord::homeFax,    &ContactRecord::mobilePhone, &ContactRecord::workPhone,
    &ContactRecord::work2Phone, &ContactRecord::workFax,    &ContactRecord::pager,       &ContactRecord::carPhone,
    &ContactRecord::email1,     &ContactRecord::email2,     &ContactRecord::email3,      &ContactRecord::company,
};

void ContactRecord::Clear() {
    for (auto field : kStrings) this->*field = nullptr;
    picture = nullptr;
    contactOid = 0;
}

void ContactRecord::Free() {
    // Each string goes back through the string helper that made it, the picture is deleted, and
    // Clear then nulls every pointer, so the destructor after an earlier Free frees nothing twice.
    for (auto field : kStrings) CQorStringHelper::Free(&(this->*field));
    delete picture;
    Clear();
}
