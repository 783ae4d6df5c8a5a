// The application object of the contacts store.
#pragma once

#include <hostce/poom.h>
#include <memory>

#include "com/comclass.h"
#include "pim/appsession.h"

namespace hostce {

// The application object. Its lifetime follows refs_, and the one PoomSession it holds is shared
// with every folder and item it creates.
class PoomApp final : public NoLateBinding<IPOutlookApp2> {
public:
    explicit PoomApp(std::shared_ptr<PoomSession> session) : session_(std::move(session)) {}
    // FindMatchingContact reaches the session, and through it the store, by this accessor.
    const std::shared_ptr<PoomSession>& Session() const { return session_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Logon(LONG_PTR hWnd) override;
    HRESULT STDMETHODCALLTYPE Logoff() override;
    HRESULT STDMETHODCALLTYPE get_Version(BSTR* version) override;
    HRESULT STDMETHODCALLTYPE GetDefaultFolder(int olFolder, IFolder** folder) override;
    HRESULT STDMETHODCALLTYPE CreateItem(int olItem, IDispatch** item) override;
    HRESULT STDMETHODCALLTYPE GetItemFromOid(LONG oid, IDispatch** item) override;
    HRESULT STDMETHODCALLTYPE VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) override;
    HRESULT STDMETHODCALLTYPE SystemTimeToVariantTime(SYSTEMTIME* time, DATE* date) override;
    HRESULT STDMETHODCALLTYPE SysFreeString(BSTR text) override;
    HRESULT STDMETHODCALLTYPE GetItemFromOidEx(ULONG oid, ULONG flags, IItem** item) override;

private:
    // The count starts with the creation reference that Hand and CreateApplication drop; Release
    // deletes the object when the count reaches zero.
    RefCount refs_;
    // Shared, so the session outlives this object while any folder or item made from it still
    // holds a pointer to it.
    std::shared_ptr<PoomSession> session_;
};

}  // namespace hostce
