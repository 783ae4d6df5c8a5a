// The contacts session: start and end, positions and OIDs, records and the categories lookup.
#include "pimdata/poomsession.h"

#include <hostce/kernel.h>
#include <hostce/pimstore.h>
#include <new>

#include "framework/qorstringhelper.h"

namespace {

// The process's session; CPoomSession's constructor sets it.
CPoomSession* g_session = nullptr;

template <class T>
void ReleaseInterface(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

CPoomSession* CPoomSession::Instance() {
    if (!g_session) new (std::nothrow) CPoomSession(nullptr);
    return g_session;
}

CPoomSession::CPoomSession(HWND owner) : m_strings(CQorStringHelper::Instance()) {
    g_session = this;
    Init(owner);
}

CPoomSession::~CPoomSession() {
    // The store's objects are released here so that a test's device can be removed cleanly; the
    // store itself needs no log-off.
    ReleaseInterface(m_items2);
    ReleaseInterface(m_items);
    ReleaseInterface(m_folder);
    ReleaseInterface(m_app);
    if (g_session == this) g_session = nullptr;
}

int CPoomSession::Init(HWND owner) {
    if (m_initialised) return 1;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (!m_app) {
        if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                    reinterpret_cast<void**>(&m_app))))
            return 0;
        if (FAILED(m_app->Logon(reinterpret_cast<LONG_PTR>(owner)))) {
            ReleaseInterface(m_app);
            return 0;
        }
    }
    // What was obtained stays held when a later step fails.
    if (!m_folder && FAILED(m_app->GetDefaultFolder(olFolderContacts, &m_folder))) return 0;
    if (!m_items && FAILED(m_folder->get_Items(&m_items))) return 0;
    if (!m_items2 && FAILED(m_items->QueryInterface(IID_IPOlItems, reinterpret_cast<void**>(&m_items2)))) return 0;

    // Every change, this program's and the others', reaches the logon window.
    IItem* folderItem = nullptr;
    if (SUCCEEDED(m_folder->QueryInterface(IID_IItem, reinterpret_cast<void**>(&folderItem)))) {
        CEPROPVAL value{};
        value.propid = PIMPR_FOLDERNOTIFICATIONS;
        value.val.ulVal = PIMFOLDERNOTIFICATION_ALL;
        folderItem->SetProps(0, 1, &value);
        folderItem->Release();
    }
    m_initialised = 1;
    return 1;
}

void CPoomSession::Shutdown() {
    // The session's interfaces are released while COM still runs on this thread.
    delete g_session;
    g_session = nullptr;
    CoUninitialize();
}

int CPoomSession::Count() {
    int count = 0;
    if (!m_items || FAILED(m_items->get_Count(&count))) return 0;
    return count;
}

IItem* CPoomSession::ItemAt(int position) {
    int count = Count();
    if (count <= 0 || !m_items2 || position < 0 || position > count) return nullptr;
    IItem* item = nullptr;
    if (FAILED(m_items2->GetItemByIndex(position, &item))) return nullptr;
    return item;
}

int CPoomSession::IndexOfOid(LONG oid) {
    if (Count() <= 0 || !m_items2) return -1;
    DWORD index = DWORD(-1);
    if (FAILED(GetItemIndexFromOid(m_items2, CEOID(oid), &index)) || index == DWORD(-1)) return -1;
    return int(index) + 1;
}

IItem* CPoomSession::ItemFromOid(LONG oid) {
    int position = IndexOfOid(oid);
    return position < 0 ? nullptr : ItemAt(position);
}

int CPoomSession::FillRecord(IItem* item, ContactRecord* record, BOOL withPicture, int boxWidth, int boxHeight,
                             COLORREF background) {
    if (!item || !record) return 0;
    record->Free();
    LONG oid = 0;
    item->get_Oid(&oid);
    record->contactOid = oid;
    static const int kCodes[ContactRecord::kStringCount] = {
        kFieldFirstName, kFieldMiddleName, kFieldLastName, kFieldMobile,  kFieldHome,  kFieldHome2,
        kFieldHomeFax,   kFieldWork,       kFieldWork2,    kFieldWorkFax, kFieldPager, kFieldCar,
        kFieldEmail1,    kFieldEmail2,     kFieldEmail3,   kFieldCompany,
    };
    // The record's string order differs from the codes' for the phones: mobile comes after the
    // home and fax numbers in the record, so each code is put in the field that names it.
    static WCHAR* ContactRecord::*const kTargets[ContactRecord::kStringCount] = {
        &ContactRecord::firstName,  &ContactRecord::middleName, &ContactRecord::lastName, &ContactRecord::mobilePhone,
        &ContactRecord::homePhone,  &ContactRecord::home2Phone, &ContactRecord::homeFax,  &ContactRecord::workPhone,
        &ContactRecord::work2Phone, &ContactRecord::workFax,    &ContactRecord::pager,    &ContactRecord::carPhone,
        &ContactRecord::email1,     &ContactRecord::email2,     &ContactRecord::email3,   &ContactRecord::company,
    };
    for (int i = 0; i < ContactRecord::kStringCount; ++i) record->*kTargets[i] = FieldText(kCodes[i], item);
    if (withPicture) record->picture = PictureOfItem(item, boxWidth, boxHeight, background, 0);
    return 1;
}

int GetContactCategories(CPoomSession* session, WCHAR* buffer, LONG oid) {
    if (!session || !buffer) return 0;
    IItem* item = session->ItemFromOid(oid);
    if (!item) return 0;
    HANDLE heap = GetProcessHeap();
    CEPROPID id = PIMPR_CATEGORIES;
    CEPROPVAL* values = nullptr;
    ULONG size = 0;
    int result = 0;
    if (SUCCEEDED(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &size, heap)) && values) {
        const WCHAR* text = (values->wFlags & CEDB_PROPNOTFOUND) ? nullptr : values->val.lpwstr;
        CQorStringHelper::Copy(buffer, kContactCategoriesChars, text ? text : u"");
        result = 1;
    }
    if (values) HeapFree(heap, 0, values);
    item->Release();
    return result;
}
