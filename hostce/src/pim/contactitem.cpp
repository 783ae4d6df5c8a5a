// A contact item.
#include "pim/contactitem.h"

#include <hostce/file.h>
#include <new>

#include "com/memorystream.h"
#include "core/boundary.h"
#include "pim/contactprops.h"
#include "pim/contactscreens.h"
#include "pim/contactsfolder.h"
#include "pim/poomapp.h"
#include "pim/propbuffer.h"

namespace hostce {

namespace {

// Null and empty text both become "no value", so writing an empty string through PutText or
// SetProps clears the property instead of keeping an empty one.
std::optional<PropValue> TextValue(const WCHAR* text) {
    if (!text || !*text) return std::nullopt;
    PropValue value;
    value.text = text;
    return value;
}

}  // namespace

// IUnknown, IDispatch and IContact are all answered with the IContact base, and IItem with the
// other base. *object is cleared first, so a refused id leaves no stale pointer behind.
HRESULT ContactItem::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IContact)
        return Give(static_cast<IContact*>(this), object);
    if (riid == IID_IItem) return Give(static_cast<IItem*>(this), object);
    return E_NOINTERFACE;
}

// The count is taken from Drop before any delete, so the returned value never reads a freed
// member.
ULONG ContactItem::Release() {
    ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
}

// Taken under the lock because Save can set oid_ from another thread.
CEOID ContactItem::Oid() {
    std::lock_guard lock(mutex_);
    return oid_;
}

// A pending change wins over the store, and a pending std::nullopt reads as cleared even when the
// store still holds a value. A new item (oid 0) with nothing pending reads as unset and succeeds
// without asking the store. The store is asked outside the lock, using the oid copied under it.
bool ContactItem::Read(CEPROPID id, std::optional<PropValue>& value) {
    CEOID oid = 0;
    {
        std::lock_guard lock(mutex_);
        auto found = pending_.find(id);
        if (found != pending_.end()) {
            value = found->second;
            return true;
        }
        oid = oid_;
    }
    if (oid == 0) {
        value.reset();
        return true;
    }
    return session_->Store().Get(oid, id, value);
}

// Nothing reaches the store until Save. A later change to the same id replaces the earlier one.
void ContactItem::Change(CEPROPID id, std::optional<PropValue> value) {
    std::lock_guard lock(mutex_);
    pending_[id] = std::move(value);
}

HRESULT ContactItem::GetText(CEPROPID id, BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    std::optional<PropValue> read;
    if (!Read(id, read)) return E_FAIL;
    // Only an unset file-as name, with neither a pending nor a stored value, is derived. Any other
    // unset text answers an empty BSTR, not a null one.
    if (id == kFileAs && !read) return GetDerivedFileAs(value);
    *value = SysAllocString(read ? read->text.c_str() : u"");
    return *value ? S_OK : E_OUTOFMEMORY;
}

// Without a file-as name of its own the contact is filed under its names, as the store does.
HRESULT ContactItem::GetDerivedFileAs(BSTR* value) {
    // Only the parts that are set go into the map. For example, first name "Ann" and company
    // "Acme" pass a map of two entries to DerivedFileAs. A failed read of any part fails the whole
    // call.
    std::map<CEPROPID, PropValue> names;
    for (CEPROPID id : {kFirstName, kMiddleName, kLastName, kCompany}) {
        std::optional<PropValue> part;
        if (!Read(id, part)) return E_FAIL;
        if (part) names[id] = *part;
    }
    *value = SysAllocString(ContactStore::DerivedFileAs(names).c_str());
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT ContactItem::PutText(CEPROPID id, BSTR value) {
    // The change is only recorded; TextValue turns null or empty text into a clear.
    return ComGuarded([&]() -> HRESULT {
        Change(id, TextValue(value));
        return S_OK;
    });
}

HRESULT ContactItem::GetDate(CEPROPID id, DATE* value) {
    if (!value) return E_POINTER;
    std::optional<PropValue> read;
    // A failed read fails the call, while an unset date succeeds with kNoDate.
    if (!Read(id, read)) return E_FAIL;
    *value = read ? read->real : kNoDate;
    return S_OK;
}

HRESULT ContactItem::PutDate(CEPROPID id, DATE value) {
    PropValue date;
    date.real = value;
    // Writing kNoDate clears the property. This mirrors GetDate, so writing back the value read
    // from an unset date leaves it unset.
    Change(id, value == kNoDate ? std::nullopt : std::optional<PropValue>(date));
    return S_OK;
}

// Expands to one get_/put_ pair for each field that HOSTCE_CONTACT_TEXT_FIELDS lists; shortName is
// not used here.
#define HOSTCE_CONTACT_TEXT(Name, Prop, shortName)                                \
    HRESULT ContactItem::get_##Name(BSTR* value) { return GetText(Prop, value); } \
    HRESULT ContactItem::put_##Name(BSTR value) { return PutText(Prop, value); }
HOSTCE_CONTACT_TEXT_FIELDS(HOSTCE_CONTACT_TEXT)
#undef HOSTCE_CONTACT_TEXT

HRESULT ContactItem::get_Birthday(DATE* value) { return GetDate(kBirthday, value); }
HRESULT ContactItem::put_Birthday(DATE value) { return PutDate(kBirthday, value); }
HRESULT ContactItem::get_Anniversary(DATE* value) { return GetDate(kAnniversary, value); }
HRESULT ContactItem::put_Anniversary(DATE value) { return PutDate(kAnniversary, value); }

HRESULT ContactItem::get_Oid(LONG* oid) {
    if (!oid) return E_POINTER;
    *oid = LONG(Oid());
    return S_OK;
}

HRESULT ContactItem::Save() {
    return ComGuarded([&]() -> HRESULT {
        CEOID oid = 0;
        PropChanges changes;
        {
            std::lock_guard lock(mutex_);
            oid = oid_;
            // The oid and the pending changes are copied under the lock, and the store is written
            // outside it, so other calls on this item are not blocked during the write.
            changes = pending_;
        }
        // oid_ takes whatever oid holds after the store's Save returns.
        HRESULT hr = session_->Store().Save(oid, changes);
        if (FAILED(hr)) return hr;
        std::lock_guard lock(mutex_);
        // Set only when the item had no oid before this save, so only the save that first stores
        // the contact marks it; later saves leave the flag as it is.
        if (oid_ == 0) madeHere_ = true;
        oid_ = oid;
        // A change made by another thread while this one saved stays pending.
        for (const auto& [id, value] : changes) {
            auto found = pending_.find(id);
            // An entry is dropped only when its pending value still equals what was saved,
            // matching on presence and on all four fields. For example, if another thread changed
            // kHomePhone from "1" to "2" during the save, "2" stays pending for the next Save.
            if (found != pending_.end() && found->second.has_value() == value.has_value() &&
                (!value || (found->second->text == value->text && found->second->bytes == value->bytes &&
                            found->second->real == value->real && found->second->number == value->number)))
                pending_.erase(found);
        }
        return S_OK;
    });
}

HRESULT ContactItem::Delete() {
    CEOID oid = Oid();
    // Deleting touches only the stored contact; oid_ and any pending changes are kept.
    if (oid == 0) return E_UNEXPECTED;  // never saved: nothing to delete
    return session_->Store().Delete(oid);
}

HRESULT ContactItem::ShowScreen(const char* screen, HWND owner) {
    return ComGuarded([&]() -> HRESULT {
        bool made = false;
        {
            // The flag is read in its own scope because Oid() below locks mutex_ itself, and
            // std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(mutex_);
            made = madeHere_;
        }
        // isNew holds only for the editor on a contact whose first save happened through this
        // item; the view never gets it.
        ContactScreenRequest request{screen, Oid(), owner, made && std::string(screen) == "edit"};
        OpenContactScreen(session_->TheDevice(), session_->Store(), request);
        return S_OK;
    });
}

HRESULT ContactItem::Display() { return ShowScreen("display", nullptr); }
HRESULT ContactItem::Display(HWND hwndParent) { return ShowScreen("display", hwndParent); }
HRESULT ContactItem::Edit(HWND hwndParent) { return ShowScreen("edit", hwndParent); }

// Copy is not supported; the out pointer is only cleared.
HRESULT ContactItem::Copy(IItem** copy) {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}

HRESULT ContactItem::get_Application(IPOutlookApp** app) {
    if (!app) return E_POINTER;
    *app = new (std::nothrow) PoomApp(session_);
    return *app ? S_OK : E_OUTOFMEMORY;
}

HRESULT ContactItem::get_DefaultItemType(LONG* olItem) {
    if (!olItem) return E_POINTER;
    *olItem = olContactItem;
    return S_OK;
}

HRESULT ContactItem::get_Parent(IFolder** folder) {
    if (!folder) return E_POINTER;
    *folder = new (std::nothrow) ContactsFolder(session_);
    return *folder ? S_OK : E_OUTOFMEMORY;
}

HRESULT ContactItem::GetProps(const CEPROPID* rgPropID, ULONG ulFlags, WORD cProps, CEPROPVAL** prgVals,
                              ULONG* pcbBuffer, HANDLE hHeap) {
    // A null id list or an empty batch is refused before anything is read.
    if (!rgPropID || cProps == 0) return E_INVALIDARG;
    return ComGuarded([&]() -> HRESULT {
        std::vector<std::optional<PropValue>> values(cProps);
        for (WORD i = 0; i < cProps; ++i) {
            // Streams are read through OpenProperty; ids the store does not keep are simply not set.
            if (!IsContactProp(rgPropID[i]) || TypeFromPropID(rgPropID[i]) == CEVT_STREAM) continue;
            // Entries that are skipped stay nullopt, so PackProps sees them as unset. Any failed
            // read fails the whole batch.
            if (!Read(rgPropID[i], values[i])) return E_FAIL;
        }
        return PackProps(rgPropID, values, ulFlags, prgVals, pcbBuffer, hHeap);
    });
}

HRESULT ContactItem::SetProps(ULONG, WORD cProps, CEPROPVAL* rgVals) {
    if (!rgVals || cProps == 0) return E_INVALIDARG;
    // Every id is checked first, so a batch with one bad id records no change at all.
    for (WORD i = 0; i < cProps; ++i) {
        CEPROPID id = rgVals[i].propid;
        if (!IsContactProp(id) || TypeFromPropID(id) == CEVT_STREAM) return E_INVALIDARG;
    }
    return ComGuarded([&]() -> HRESULT {
        for (WORD i = 0; i < cProps; ++i) {
            const CEPROPVAL& val = rgVals[i];
            // The delete flag clears the property whatever its type.
            if (val.wFlags & CEDB_PROPDELETE) {
                Change(val.propid, std::nullopt);
                continue;
            }
            PropValue value;
            switch (TypeFromPropID(val.propid)) {
                case CEVT_LPWSTR:
                    // Text goes through TextValue, so an empty string clears the property;
                    // continue skips the shared Change at the bottom.
                    Change(val.propid, TextValue(val.val.lpwstr));
                    continue;
                case CEVT_R8:
                    value.real = val.val.dblVal;
                    break;
                case CEVT_BLOB:
                    // A null blob pointer still records a set value that has no bytes.
                    if (val.val.blob.lpb)
                        value.bytes.assign(reinterpret_cast<char*>(val.val.blob.lpb), val.val.blob.dwCount);
                    break;
                default:
                    // Every other type is taken from ulVal.
                    value.number = val.val.ulVal;
                    break;
            }
            Change(val.propid, std::move(value));
        }
        return S_OK;
    });
}

HRESULT ContactItem::OpenProperty(CEPROPID propID, DWORD dwMode, IStream** stream) {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    // Only the picture can be opened, and the mode must include read or write.
    if (propID != kPicture || !(dwMode & (GENERIC_READ | GENERIC_WRITE))) return E_INVALIDARG;
    // The hook runs only for read-only opens, before the current value is read.
    if (!(dwMode & GENERIC_WRITE)) RunPictureReadHook(oid_);
    return ComGuarded([&]() -> HRESULT {
        std::optional<PropValue> current;
        if (!Read(propID, current)) return E_FAIL;
        MemoryStreamOptions options;
        options.writable = (dwMode & GENERIC_WRITE) != 0;
        // A picture stream stops accepting writes at the capacity set through
        // SetPictureStreamCapacity.
        options.capacity = PictureStreamCapacity();
        if (options.writable) {
            // The stream keeps its item alive, so a commit after the item's last release still lands.
            AddRef();
            std::shared_ptr<ContactItem> self(this, [](ContactItem* item) { item->Release(); });
            options.onCommit = [self, propID](const std::string& bytes) {
                PropValue value;
                value.bytes = bytes;
                // Committing empty bytes clears the picture. A commit only records a pending
                // change, so Save is still needed to store it.
                self->Change(propID, bytes.empty() ? std::nullopt : std::optional<PropValue>(std::move(value)));
                return S_OK;
            };
        }
        *stream = NewMemoryStream(current ? current->bytes : std::string(), std::move(options));
        return *stream ? S_OK : E_OUTOFMEMORY;
    });
}

}  // namespace hostce
