// A second program on the test's device: it does what its arguments say and exits 0 on success.
//   setdword ROOT KEY VALUE NUMBER    write a DWORD through the registry calls
//   deletekey ROOT KEY                delete a key and its subtree through the registry calls
//   increment KEY VALUE COUNT         COUNT atomic increments of an HKCU DWORD
//   writefile PHONEPATH TEXT          write a file through the C stream calls
//   addcontact FIRST LAST MOBILE      save a new contact through the contacts store
//   leavereader KEY VALUE             watch an HKCU value, then end at once as a crashed program
//                                     does, leaving its place among the journal's readers behind
//   setcategories OID TEXT            change a contact's categories through the contacts store
//   deletecontact OID                 delete a contact through the contacts store
#include <hostce/file.h>
#include <hostce/poom.h>
#include <hostce/reg.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "broker/broker.h"
#include "core/utf.h"
#include "device/device.h"
#include "registry/registrystore.h"

namespace {

HKEY Root(const char* name) { return std::strcmp(name, "HKLM") == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// A new contact saved through the object model, as any program on the phone would.
int AddContact(const char* first, const char* last, const char* mobile) {
    IPOutlookApp2* app = nullptr;
    if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                reinterpret_cast<void**>(&app))))
        return 1;
    IDispatch* made = nullptr;
    IContact* contact = nullptr;
    bool ok = SUCCEEDED(app->Logon(0)) && SUCCEEDED(app->CreateItem(olContactItem, &made)) &&
              SUCCEEDED(made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)));
    if (ok) {
        std::u16string texts[] = {hostce::FromUtf8(first), hostce::FromUtf8(last), hostce::FromUtf8(mobile)};
        BSTR values[3];
        for (int i = 0; i < 3; ++i) values[i] = SysAllocString(texts[i].c_str());
        ok = SUCCEEDED(contact->put_FirstName(values[0])) && SUCCEEDED(contact->put_LastName(values[1])) &&
             SUCCEEDED(contact->put_MobileTelephoneNumber(values[2])) && SUCCEEDED(contact->Save());
        for (BSTR value : values) SysFreeString(value);
    }
    if (contact) contact->Release();
    if (made) made->Release();
    app->Release();
    return ok ? 0 : 1;
}

// A change to one existing contact, saved or deleted through the object model.
int ChangeContact(const char* oidText, const char* categories) {
    IPOutlookApp2* app = nullptr;
    if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                reinterpret_cast<void**>(&app))))
        return 1;
    IDispatch* found = nullptr;
    IContact* contact = nullptr;
    bool ok = SUCCEEDED(app->Logon(0)) &&
              SUCCEEDED(app->GetItemFromOid(LONG(std::strtol(oidText, nullptr, 0)), &found)) &&
              SUCCEEDED(found->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)));
    if (ok && categories) {
        std::u16string text = hostce::FromUtf8(categories);
        BSTR value = SysAllocString(text.c_str());
        ok = SUCCEEDED(contact->put_Categories(value)) && SUCCEEDED(contact->Save());
        SysFreeString(value);
    } else if (ok) {
        ok = SUCCEEDED(contact->Delete());
    }
    if (contact) contact->Release();
    if (found) found->Release();
    app->Release();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string command = argv[1];
    if (command == "setdword" && argc == 6) {
        HKEY key = nullptr;
        std::u16string path = hostce::FromUtf8(argv[3]), name = hostce::FromUtf8(argv[4]);
        if (RegCreateKeyExW(Root(argv[2]), path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr)) return 1;
        DWORD value = DWORD(std::strtoul(argv[5], nullptr, 0));
        LONG rc = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == "deletekey" && argc == 4) {
        std::u16string path = hostce::FromUtf8(argv[3]);
        return RegDeleteKeyW(Root(argv[2]), path.c_str()) == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == "increment" && argc == 5) {
        auto& store = hostce::Device::Current()->Service<hostce::RegistryStore>();
        std::u16string path = hostce::FromUtf8(argv[2]), name = hostce::FromUtf8(argv[3]);
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            bool ok =
                store.Update(hostce::kRootCurrentUser, path, name, [](const std::optional<hostce::RegValue>& old) {
                    DWORD value = 0;
                    if (old && old->data.size() == 4) std::memcpy(&value, old->data.data(), 4);
                    ++value;
                    return std::optional<hostce::RegValue>(
                        hostce::RegValue{REG_DWORD, std::string(reinterpret_cast<char*>(&value), 4)});
                });
            if (!ok) return 1;
        }
        return 0;
    }
    if (command == "writefile" && argc == 4) {
        std::u16string path = hostce::FromUtf8(argv[2]);
        FILE* f = _wfopen(path.c_str(), u"wb");
        if (!f) return 1;
        size_t n = std::strlen(argv[3]);
        bool ok = fwrite(argv[3], 1, n, f) == n;
        return fclose(f) == 0 && ok ? 0 : 1;
    }
    if (command == "addcontact" && argc == 5) return AddContact(argv[2], argv[3], argv[4]);
    if (command == "leavereader" && argc == 4) {
        hostce::BrokerWatch watch;
        watch.root = hostce::kRootCurrentUser;
        watch.path = hostce::FromUtf8(argv[2]);
        watch.name = hostce::FromUtf8(argv[3]);
        if (!hostce::Device::Current()->Service<hostce::Broker>().Add(watch)) return 1;
        _exit(0);
    }
    if (command == "setcategories" && argc == 4) return ChangeContact(argv[2], argv[3]);
    if (command == "deletecontact" && argc == 3) return ChangeContact(argv[2], nullptr);
    return 2;
}
