// The application object, the store's class and interface ids, and its registration with COM.
#include "pim/poomapp.h"

#include <new>

#include "core/boundary.h"
#include "device/device.h"
#include "pim/contactitem.h"
#include "pim/contactsfolder.h"
#include "pim/contactstore.h"

const CLSID CLSID_Application = {0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IPOutlookApp = {0x05058F22, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IPOutlookApp2 = {0xAF7D0DC7, 0x3D35, 0x424B, {0xAA, 0x60, 0x27, 0xA3, 0x8B, 0x8B, 0x62, 0x9E}};
const IID IID_IFolder = {0x05058F21, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IPOutlookItemCollection = {0xF06748C0, 0x21A5, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IPOlItems = {0x6E3DBE90, 0x5411, 0x11D3, {0x8F, 0x39, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
const IID IID_IItem = {0xFB8998D0, 0x38F0, 0x4D12, {0xAC, 0x56, 0x4E, 0xC8, 0xFC, 0xE9, 0xF3, 0xD5}};
const IID IID_IContact = {0x7F804E40, 0x2010, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};

namespace hostce {

namespace {

// Each application object gets a session of its own on the current device. QueryInterface takes
// the caller's reference, and the Release that follows drops the creation reference.
HRESULT CreateApplication(REFIID riid, void** object) {
    return ComGuarded([&] {
        PoomApp* app = new PoomApp(std::make_shared<PoomSession>(Device::Current()));
        HRESULT hr = app->QueryInterface(riid, object);
        app->Release();
        return hr;
    });
}

// The class id and its registration share this file, so a program that names the class has it.
const bool registered = RegisterComClass(CLSID_Application, CreateApplication);

// Hands out a new object's interface and drops the creation reference.
template <class Object>
HRESULT Hand(Object* made, REFIID riid, void** out) {
    // A failed new (std::nothrow) arrives here as null, so callers pass the allocation straight in
    // and get E_OUTOFMEMORY.
    if (!made) return E_OUTOFMEMORY;
    HRESULT hr = made->QueryInterface(riid, out);
    made->Release();
    return hr;
}

}  // namespace

// Every accepted id yields the same IPOutlookApp2 pointer. *object is cleared first, so on
// E_NOINTERFACE the caller sees null.
HRESULT PoomApp::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IPOutlookApp || riid == IID_IPOutlookApp2)
        return Give(static_cast<IPOutlookApp2*>(this), object);
    return E_NOINTERFACE;
}

// The count is taken from Drop's result and not read from refs_ afterwards, because after delete
// this the member no longer exists.
ULONG PoomApp::Release() {
    ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

HRESULT PoomApp::Logon(LONG_PTR hWnd) { return session_->Logon(reinterpret_cast<HWND>(hWnd)); }

// Logoff before Logon is E_UNEXPECTED. The session's Logoff also clears the notification mask and
// the owner window.
HRESULT PoomApp::Logoff() {
    if (!session_->LoggedOn()) return E_UNEXPECTED;
    session_->Logoff();
    return S_OK;
}

// SysAllocString can return null; that case is reported as E_OUTOFMEMORY with *version left null.
HRESULT PoomApp::get_Version(BSTR* version) {
    if (!version) return E_POINTER;
    *version = ::SysAllocString(u"5.1");
    return *version ? S_OK : E_OUTOFMEMORY;
}

// Only the contacts folder is offered: any other folder number is E_INVALIDARG, and any call
// before Logon is E_UNEXPECTED.
HRESULT PoomApp::GetDefaultFolder(int olFolder, IFolder** folder) {
    if (!folder) return E_POINTER;
    *folder = nullptr;
    if (!session_->LoggedOn()) return E_UNEXPECTED;
    if (olFolder != olFolderContacts) return E_INVALIDARG;
    return Hand(new (std::nothrow) ContactsFolder(session_), IID_IFolder, reinterpret_cast<void**>(folder));
}

HRESULT PoomApp::CreateItem(int olItem, IDispatch** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!session_->LoggedOn()) return E_UNEXPECTED;
    if (olItem != olContactItem) return E_INVALIDARG;
    // The item starts with oid 0, the oid that ContactStore::Save takes to mean a new contact.
    return Hand(new (std::nothrow) ContactItem(session_, 0), IID_IDispatch, reinterpret_cast<void**>(item));
}

HRESULT PoomApp::GetItemFromOid(LONG oid, IDispatch** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!session_->LoggedOn()) return E_UNEXPECTED;
    // The store is asked first, so an oid with no contact is ERROR_NOT_FOUND here and no item is
    // made for it.
    if (!session_->Store().Exists(CEOID(oid))) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return Hand(new (std::nothrow) ContactItem(session_, CEOID(oid)), IID_IDispatch, reinterpret_cast<void**>(item));
}

HRESULT PoomApp::GetItemFromOidEx(ULONG oid, ULONG flags, IItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!session_->LoggedOn()) return E_UNEXPECTED;
    if (flags != 0) return E_INVALIDARG;
    // The folder's own oid gives the folder object without asking the store.
    if (oid == kContactsFolderOid)
        return Hand(new (std::nothrow) ContactsFolder(session_), IID_IItem, reinterpret_cast<void**>(item));
    if (!session_->Store().Exists(CEOID(oid))) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return Hand(new (std::nothrow) ContactItem(session_, CEOID(oid)), IID_IItem, reinterpret_cast<void**>(item));
}

// The system conversions return nonzero on success; a zero result becomes E_INVALIDARG.
HRESULT PoomApp::VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    return ::VariantTimeToSystemTime(date, time) ? S_OK : E_INVALIDARG;
}

HRESULT PoomApp::SystemTimeToVariantTime(SYSTEMTIME* time, DATE* date) {
    return ::SystemTimeToVariantTime(time, date) ? S_OK : E_INVALIDARG;
}

// Always returns S_OK.
HRESULT PoomApp::SysFreeString(BSTR text) {
    ::SysFreeString(text);
    return S_OK;
}

}  // namespace hostce
