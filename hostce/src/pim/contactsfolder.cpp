// The contacts folder and its item collection.
#include "pim/contactsfolder.h"

#include <new>

#include "core/boundary.h"
#include "pim/contactitem.h"
#include "pim/contactstore.h"
#include "pim/poomapp.h"
#include "pim/propbuffer.h"

namespace hostce {

// IUnknown, IDispatch and IFolder are answered with the IFolder base, and IItem with the other
// base.
HRESULT ContactsFolder::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IFolder)
        return Give(static_cast<IFolder*>(this), object);
    if (riid == IID_IItem) return Give(static_cast<IItem*>(this), object);
    return E_NOINTERFACE;
}

ULONG ContactsFolder::Release() {
    ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

HRESULT ContactsFolder::get_Items(IPOutlookItemCollection** items) {
    if (!items) return E_POINTER;
    *items = new (std::nothrow) ItemCollection(session_);
    return *items ? S_OK : E_OUTOFMEMORY;
}

HRESULT ContactsFolder::get_DefaultItemType(int* olItem) {
    if (!olItem) return E_POINTER;
    *olItem = olContactItem;
    return S_OK;
}

HRESULT ContactsFolder::get_Application(IPOutlookApp** app) {
    if (!app) return E_POINTER;
    *app = new (std::nothrow) PoomApp(session_);
    return *app ? S_OK : E_OUTOFMEMORY;
}

HRESULT ContactsFolder::GetProps(const CEPROPID* rgPropID, ULONG ulFlags, WORD cProps, CEPROPVAL** prgVals,
                                 ULONG* pcbBuffer, HANDLE hHeap) {
    if (!rgPropID || cProps == 0) return E_INVALIDARG;
    return ComGuarded([&]() -> HRESULT {
        std::vector<std::optional<PropValue>> values(cProps);
        for (WORD i = 0; i < cProps; ++i) {
            // Only the category list and the notification switch are answered; every other id is
            // left unset for PackProps.
            if (rgPropID[i] == PIMPR_FOLDER_CATEGORIES) {
                std::optional<std::u16string> categories;
                if (!session_->Store().FolderCategories(categories)) return E_FAIL;
                // The categories are set only when the store reports a list, and a failed lookup
                // fails the whole batch.
                if (categories) values[i] = PropValue{*categories, 0, 0, {}};
            } else if (rgPropID[i] == PIMPR_FOLDERNOTIFICATIONS) {
                values[i] = PropValue{{}, 0, session_->Notifications(), {}};
            }
        }
        return PackProps(rgPropID, values, ulFlags, prgVals, pcbBuffer, hHeap);
    });
}

HRESULT ContactsFolder::SetProps(ULONG, WORD cProps, CEPROPVAL* rgVals) {
    if (!rgVals || cProps == 0) return E_INVALIDARG;
    // The category list follows the contacts' categories; only the notification switch is written.
    for (WORD i = 0; i < cProps; ++i) {
        // Every entry is checked before any is applied, so a batch naming any other id changes
        // nothing.
        if (rgVals[i].propid != PIMPR_FOLDERNOTIFICATIONS) return E_INVALIDARG;
    }
    for (WORD i = 0; i < cProps; ++i) {
        // The delete flag turns notifications off (0). Entries are applied in order, so the last
        // one in the batch wins.
        session_->SetNotifications(rgVals[i].wFlags & CEDB_PROPDELETE ? 0 : rgVals[i].val.ulVal);
    }
    return S_OK;
}

HRESULT ContactsFolder::Copy(IItem** copy) {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}

HRESULT ContactsFolder::get_Oid(LONG* oid) {
    if (!oid) return E_POINTER;
    *oid = LONG(kContactsFolderOid);
    return S_OK;
}

// The folder has no property that opens as a stream.
HRESULT ContactsFolder::OpenProperty(CEPROPID, DWORD, IStream** stream) {
    if (stream) *stream = nullptr;
    return E_INVALIDARG;
}

HRESULT ContactsFolder::get_Parent(IFolder** folder) {
    if (folder) *folder = nullptr;
    return E_NOTIMPL;
}

HRESULT ItemCollection::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IPOutlookItemCollection || riid == IID_IPOlItems)
        return Give(static_cast<IPOlItems*>(this), object);
    return E_NOINTERFACE;
}

ULONG ItemCollection::Release() {
    ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

// The new item has oid 0 and is not in the store until its Save, so Count does not change before
// then.
HRESULT ItemCollection::Add(IDispatch** item) {
    if (!item) return E_POINTER;
    *item = new (std::nothrow) ContactItem(session_, 0);
    return *item ? S_OK : E_OUTOFMEMORY;
}

HRESULT ItemCollection::get_Count(int* count) {
    if (!count) return E_POINTER;
    *count = session_->Store().Count();
    return S_OK;
}

HRESULT ItemCollection::Item(int index, IDispatch** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    // Indexes start at 1: Item(1) asks OidAt(0). An index below 1, or one the store maps to oid 0,
    // is refused.
    CEOID oid = index >= 1 ? session_->Store().OidAt(index - 1) : 0;
    if (oid == 0) return E_INVALIDARG;
    *item = new (std::nothrow) ContactItem(session_, oid);
    return *item ? S_OK : E_OUTOFMEMORY;
}

// This follows the same 1-based lookup as Item, but answers IItem.
HRESULT ItemCollection::GetItemByIndex(int index, IItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    CEOID oid = index >= 1 ? session_->Store().OidAt(index - 1) : 0;
    if (oid == 0) return E_INVALIDARG;
    *item = new (std::nothrow) ContactItem(session_, oid);
    return *item ? S_OK : E_OUTOFMEMORY;
}

HRESULT ItemCollection::Remove(int index) {
    CEOID oid = index >= 1 ? session_->Store().OidAt(index - 1) : 0;
    if (oid == 0) return E_INVALIDARG;
    // The contact is deleted from the store at once; items already handed out for it keep their
    // oid.
    return session_->Store().Delete(oid);
}

HRESULT ItemCollection::get_Application(IPOutlookApp** app) {
    if (!app) return E_POINTER;
    *app = new (std::nothrow) PoomApp(session_);
    return *app ? S_OK : E_OUTOFMEMORY;
}

}  // namespace hostce
