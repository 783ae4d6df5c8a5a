// The contacts store's two lookups beside its object model: the position of an item by OID, and
// the contact that matches a text.
#pragma once

#include <hostce/poom.h>

// The 0-based position of the item in the collection (the collection's own order, the one its
// Item call counts in, less one). Not in the collection: HRESULT_FROM_WIN32(ERROR_NOT_FOUND) and
// *pdwIndex = (DWORD)-1. The collection's IPOlItems interface may be passed as well.
HRESULT GetItemIndexFromOid(IPOutlookItemCollection* pItems, CEOID oidPIM, DWORD* pdwIndex);

// What FindMatchingContact compares the text with.
#define FMCF_FINDPHONE 0x00000001  // the telephone numbers, digit by digit
#define FMCF_FINDEMAIL 0x00000002  // the three e-mail addresses, ignoring case
#define FMCF_FINDFILEAS \
    0x00000004  // the file-as name, ignoring case; and a text that is a
                // telephone number, the telephone numbers as FMCF_FINDPHONE
// The contact matching pszFind (the first in the store's order when several do), with the id of the
// property that matched in *ppropid (ppropid may be null). No match:
// HRESULT_FROM_WIN32(ERROR_NOT_FOUND) and *ppContact null.
HRESULT FindMatchingContact(IPOutlookApp* pPOOM, LPCWSTR pszFind, DWORD dwFlags, IItem** ppContact, CEPROPID* ppropid);
