// One contact, saved or new: IContact for its fields, IItem for its properties by id. Reads show
// the store as it is now with this item's unsaved changes over it; Save writes the changes.
#pragma once

#include <hostce/poom.h>
#include <memory>
#include <mutex>
#include <optional>

#include "com/comclass.h"
#include "pim/contactstore.h"
#include "pim/appsession.h"

namespace hostce {

class ContactItem final : public NoLateBinding<IContact>, public IItem {
public:
    // oid 0 makes a new contact that Save creates.
    ContactItem(std::shared_ptr<PoomSession> session, CEOID oid) : session_(std::move(session)), oid_(oid) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;

#define HOSTCE_CONTACT_TEXT(Name, Prop, shortName)              \
    HRESULT STDMETHODCALLTYPE get_##Name(BSTR* value) override; \
    HRESULT STDMETHODCALLTYPE put_##Name(BSTR value) override;
    HOSTCE_CONTACT_TEXT_FIELDS(HOSTCE_CONTACT_TEXT)
#undef HOSTCE_CONTACT_TEXT
    HRESULT STDMETHODCALLTYPE get_Birthday(DATE* value) override;
    HRESULT STDMETHODCALLTYPE put_Birthday(DATE value) override;
    HRESULT STDMETHODCALLTYPE get_Anniversary(DATE* value) override;
    HRESULT STDMETHODCALLTYPE put_Anniversary(DATE value) override;
    HRESULT STDMETHODCALLTYPE get_Oid(LONG* oid) override;
    HRESULT STDMETHODCALLTYPE Save() override;
    HRESULT STDMETHODCALLTYPE Delete() override;
    HRESULT STDMETHODCALLTYPE Display() override;
    HRESULT STDMETHODCALLTYPE get_Application(IPOutlookApp** app) override;

    HRESULT STDMETHODCALLTYPE GetProps(const CEPROPID* rgPropID, ULONG ulFlags, WORD cProps, CEPROPVAL** prgVals,
                                       ULONG* pcbBuffer, HANDLE hHeap) override;
    HRESULT STDMETHODCALLTYPE SetProps(ULONG ulFlags, WORD cProps, CEPROPVAL* rgVals) override;
    HRESULT STDMETHODCALLTYPE Display(HWND hwndParent) override;
    HRESULT STDMETHODCALLTYPE Edit(HWND hwndParent) override;
    HRESULT STDMETHODCALLTYPE Copy(IItem** copy) override;
    HRESULT STDMETHODCALLTYPE OpenProperty(CEPROPID propID, DWORD dwMode, IStream** stream) override;
    HRESULT STDMETHODCALLTYPE get_DefaultItemType(LONG* olItem) override;
    HRESULT STDMETHODCALLTYPE get_Parent(IFolder** folder) override;

    // The item's value of a property: false when it cannot be read (the contact is gone).
    bool Read(CEPROPID id, std::optional<PropValue>& value);
    void Change(CEPROPID id, std::optional<PropValue> value);
    CEOID Oid();

private:
    // The text of a property; the file-as name derived from the names when it has none set.
    HRESULT GetText(CEPROPID id, BSTR* value);
    HRESULT GetDerivedFileAs(BSTR* value);
    HRESULT PutText(CEPROPID id, BSTR value);
    HRESULT GetDate(CEPROPID id, DATE* value);
    HRESULT PutDate(CEPROPID id, DATE value);
    HRESULT ShowScreen(const char* screen, HWND owner);

    RefCount refs_;
    std::shared_ptr<PoomSession> session_;
    std::mutex mutex_;
    CEOID oid_;
    bool madeHere_ = false;  // first saved by this item: the editor opens on it as a new contact
    PropChanges pending_;
};

}  // namespace hostce
