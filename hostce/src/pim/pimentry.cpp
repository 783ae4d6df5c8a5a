// The store's two lookups beside the object model.
#include <hostce/crt.h>
#include <hostce/pimstore.h>
#include <new>

#include "core/boundary.h"
#include "pim/contactitem.h"
#include "pim/contactsfolder.h"
#include "pim/contactstore.h"
#include "pim/phonematch.h"
#include "pim/poomapp.h"

using namespace hostce;

HRESULT GetItemIndexFromOid(IPOutlookItemCollection* pItems, CEOID oidPIM, DWORD* pdwIndex) {
    if (pdwIndex) *pdwIndex = DWORD(-1);
    auto* items = dynamic_cast<ItemCollection*>(pItems);
    if (!items || !pdwIndex) return E_INVALIDARG;
    int position = items->Session()->Store().PositionOf(oidPIM);
    if (position < 0) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    *pdwIndex = DWORD(position);
    return S_OK;
}

HRESULT FindMatchingContact(IPOutlookApp* pPOOM, LPCWSTR pszFind, DWORD dwFlags, IItem** ppContact, CEPROPID* ppropid) {
    if (ppContact) *ppContact = nullptr;
    auto* app = dynamic_cast<PoomApp*>(pPOOM);
    if (!app || !pszFind || !ppContact) return E_INVALIDARG;
    if (!app->Session()->LoggedOn()) return E_UNEXPECTED;
    return ComGuarded([&]() -> HRESULT {
        ContactStore& store = app->Session()->Store();
        std::u16string_view text(pszFind, wcslen(pszFind));
        CEPROPID matched = 0;
        CEOID oid = 0;
        // The call log and the SMS store name a caller by the name the phone filed or by the number
        // itself, so a file-as lookup also answers for a text that is a telephone number.
        if (dwFlags & FMCF_FINDFILEAS) oid = store.FindByFileAs(text, matched);
        if (!oid && ((dwFlags & FMCF_FINDPHONE) || ((dwFlags & FMCF_FINDFILEAS) && LooksLikePhoneNumber(text))))
            oid = store.FindByNumber(text, matched);
        if (!oid && (dwFlags & FMCF_FINDEMAIL)) oid = store.FindByEmail(text, matched);
        if (!oid) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        auto* contact = new (std::nothrow) ContactItem(app->Session(), oid);
        if (!contact) return E_OUTOFMEMORY;
        *ppContact = contact;
        if (ppropid) *ppropid = matched;
        return S_OK;
    });
}
