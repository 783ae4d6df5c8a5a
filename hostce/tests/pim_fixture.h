// A contacts session on a temporary device, as the programs open one, and small helpers to fill it.
#pragma once

#include <devicetest.h>
#include <hostce/pimstore.h>
#include <hostce/poom.h>
#include <testcontacts.h>
#include <string>
#include <vector>

using hostce::test::ContactField;

class PoomTest : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                   reinterpret_cast<void**>(&app)),
                  S_OK);
        ASSERT_EQ(app->Logon(0), S_OK);
        ASSERT_EQ(app->GetDefaultFolder(olFolderContacts, &folder), S_OK);
        ASSERT_EQ(folder->get_Items(&items), S_OK);
        ASSERT_EQ(items->QueryInterface(IID_IPOlItems, reinterpret_cast<void**>(&items2)), S_OK);
    }
    void TearDown() override {
        for (IUnknown* object : std::initializer_list<IUnknown*>{items2, items, folder, app}) {
            if (object) object->Release();
        }
    }

    // Saves a new contact with the fields given and returns its OID (0 on failure).
    LONG Add(std::initializer_list<ContactField> fields) {
        IDispatch* made = nullptr;
        if (FAILED(items->Add(&made))) return 0;
        return hostce::test::SaveContactItem(made, fields);
    }

    // The contact of an OID through its IContact interface, or null.
    IContact* Contact(LONG oid) {
        IDispatch* found = nullptr;
        IContact* contact = nullptr;
        if (SUCCEEDED(app->GetItemFromOid(oid, &found))) {
            found->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
            found->Release();
        }
        return contact;
    }

    IItem* Item(LONG oid) {
        IItem* item = nullptr;
        app->GetItemFromOidEx(ULONG(oid), 0, &item);
        return item;
    }

    // A BSTR getter's text, "<failed>" when it fails.
    static std::u16string Text(IContact* contact, HRESULT (STDMETHODCALLTYPE IContact::*get)(BSTR*)) {
        BSTR value = nullptr;
        if (FAILED((contact->*get)(&value))) return u"<failed>";
        std::u16string text = value ? value : u"<null>";
        SysFreeString(value);
        return text;
    }

    // The OIDs in the collection's order.
    std::vector<LONG> Order() {
        std::vector<LONG> oids;
        int count = 0;
        items->get_Count(&count);
        for (int i = 1; i <= count; ++i) {
            IItem* item = nullptr;
            LONG oid = 0;
            if (SUCCEEDED(items2->GetItemByIndex(i, &item))) {
                item->get_Oid(&oid);
                item->Release();
            }
            oids.push_back(oid);
        }
        return oids;
    }

    IPOutlookApp2* app = nullptr;
    IFolder* folder = nullptr;
    IPOutlookItemCollection* items = nullptr;
    IPOlItems* items2 = nullptr;
};
