// The contacts folder, its generic item interface (folder categories and the notification switch)
// and its item collection.
#pragma once

#include <hostce/poom.h>
#include <memory>

#include "com/comclass.h"
#include "pim/appsession.h"

namespace hostce {

// The folder's own OID: outside the range of contacts.
inline constexpr CEOID kContactsFolderOid = 0x100;

// One object answers as both the folder and a generic item, so the AddRef and Release of both
// interfaces share the single count in refs_.
class ContactsFolder final : public NoLateBinding<IFolder>, public IItem {
public:
    // Shares ownership of the session, so it stays alive as long as this folder does, whatever its
    // creator does with its own pointer.
    explicit ContactsFolder(std::shared_ptr<PoomSession> session) : session_(std::move(session)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE get_Items(IPOutlookItemCollection** items) override;
    // One call serves IFolder and IItem alike: LONG is int here.
    HRESULT STDMETHODCALLTYPE get_DefaultItemType(int* olItem) override;
    HRESULT STDMETHODCALLTYPE get_Application(IPOutlookApp** app) override;

    HRESULT STDMETHODCALLTYPE GetProps(const CEPROPID* rgPropID, ULONG ulFlags, WORD cProps, CEPROPVAL** prgVals,
                                       ULONG* pcbBuffer, HANDLE hHeap) override;
    HRESULT STDMETHODCALLTYPE SetProps(ULONG ulFlags, WORD cProps, CEPROPVAL* rgVals) override;
    // Save succeeds without writing anything.
    HRESULT STDMETHODCALLTYPE Save() override { return S_OK; }
    // Deleting the folder is always refused.
    HRESULT STDMETHODCALLTYPE Delete() override { return E_ACCESSDENIED; }
    // Display and Edit are not supported; callers get E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE Display(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Edit(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Copy(IItem** copy) override;
    HRESULT STDMETHODCALLTYPE get_Oid(LONG* oid) override;
    HRESULT STDMETHODCALLTYPE OpenProperty(CEPROPID, DWORD, IStream** stream) override;
    HRESULT STDMETHODCALLTYPE get_Parent(IFolder** folder) override;

private:
    RefCount refs_;
    std::shared_ptr<PoomSession> session_;
};

// The collection keeps its own reference count and its own share of the session, so its lifetime
// is separate from any folder's.
class ItemCollection final : public NoLateBinding<IPOlItems> {
public:
    explicit ItemCollection(std::shared_ptr<PoomSession> session) : session_(std::move(session)) {}
    // Returns a reference to the stored pointer, not a copy: it is valid only while this
    // collection lives, so a caller keeping the session past its last Release must copy it.
    const std::shared_ptr<PoomSession>& Session() const { return session_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Add(IDispatch** item) override;
    HRESULT STDMETHODCALLTYPE get_Count(int* count) override;
    HRESULT STDMETHODCALLTYPE Item(int index, IDispatch** item) override;
    HRESULT STDMETHODCALLTYPE Remove(int index) override;
    HRESULT STDMETHODCALLTYPE get_Application(IPOutlookApp** app) override;
    HRESULT STDMETHODCALLTYPE GetItemByIndex(int index, IItem** item) override;

private:
    RefCount refs_;
    std::shared_ptr<PoomSession> session_;
};

}  // namespace hostce
