// The phone's message store as CE MAPI offers it: the library calls, its allocator family, property
// values, tables and the session, store, folder and message objects that the suite calls.
#pragma once

#include <hostce/com.h>
#include <hostce/file.h>
#include <hostce/types.h>

typedef LONG SCODE;
typedef ULONG FLAGS;
typedef ULONG BOOKMARK;
typedef const IID* LPCIID;

// Property tags: the id in the high word, the type in the low word.
#define PROP_TYPE(tag) ((ULONG)(tag)&0xFFFF)
#define PROP_ID(tag) (((ULONG)(tag)) >> 16)
#define PROP_TAG(type, id) ((((ULONG)(id)) << 16) | ((ULONG)(type)))
#define CHANGE_PROP_TYPE(tag, type) (((ULONG)0xFFFF0000 & (tag)) | (type))

#define PT_UNSPECIFIED 0x0000
#define PT_NULL 0x0001
#define PT_I2 0x0002
#define PT_LONG 0x0003
#define PT_BOOLEAN 0x000B
#define PT_ERROR 0x000A
#define PT_I8 0x0014
#define PT_STRING8 0x001E
#define PT_UNICODE 0x001F
#define PT_TSTRING PT_UNICODE
#define PT_SYSTIME 0x0040
#define PT_BINARY 0x0102

#define PR_ENTRYID PROP_TAG(PT_BINARY, 0x0FFF)
#define PR_SUBJECT PROP_TAG(PT_UNICODE, 0x0037)
#define PR_SENDER_NAME PROP_TAG(PT_UNICODE, 0x0C1A)
#define PR_SENDER_EMAIL_ADDRESS PROP_TAG(PT_UNICODE, 0x0C1F)
#define PR_RECIPIENT_TYPE PROP_TAG(PT_LONG, 0x0C15)
#define PR_MESSAGE_DELIVERY_TIME PROP_TAG(PT_SYSTIME, 0x0E06)
#define PR_MESSAGE_FLAGS PROP_TAG(PT_LONG, 0x0E07)
#define PR_DISPLAY_NAME PROP_TAG(PT_UNICODE, 0x3001)
#define PR_ADDRTYPE PROP_TAG(PT_UNICODE, 0x3002)
#define PR_EMAIL_ADDRESS PROP_TAG(PT_UNICODE, 0x3003)
#define PR_CONTENT_COUNT PROP_TAG(PT_LONG, 0x3602)
#define PR_CONTENT_UNREAD PROP_TAG(PT_LONG, 0x3603)
#define PR_IPM_SENTMAIL_ENTRYID PROP_TAG(PT_BINARY, 0x35E4)
// The phone's folders of a message store besides the sent items.
#define PR_CE_IPM_INBOX_ENTRYID PROP_TAG(PT_BINARY, 0x8106)
#define PR_CE_IPM_OUTBOX_ENTRYID PROP_TAG(PT_BINARY, 0x8104)

// Message flags.
#define MSGFLAG_READ 0x00000001
#define MSGFLAG_UNSENT 0x00000008
// Recipient types.
#define MAPI_TO 1

// Result codes.
#define MAPI_E_CALL_FAILED E_FAIL
#define MAPI_E_NOT_ENOUGH_MEMORY E_OUTOFMEMORY
#define MAPI_E_INVALID_PARAMETER E_INVALIDARG
#define MAPI_E_NO_ACCESS E_ACCESSDENIED
#define MAPI_E_NO_SUPPORT ((HRESULT)0x80040102)
#define MAPI_E_INVALID_ENTRYID ((HRESULT)0x80040107)
#define MAPI_E_NOT_FOUND ((HRESULT)0x8004010F)
#define MAPI_E_LOGON_FAILED ((HRESULT)0x80040111)
#define MAPI_E_NOT_INITIALIZED ((HRESULT)0x80040605)
#define MAPI_W_ERRORS_RETURNED ((HRESULT)0x00040380)
#define MAPI_W_PARTIAL_COMPLETION ((HRESULT)0x00040680)

// Open flags and object types.
#define MAPI_MODIFY 0x00000001
#define MAPI_BEST_ACCESS 0x00000010
#define MAPI_STORE 1
#define MAPI_FOLDER 3
#define MAPI_MESSAGE 5

// Table sorting and seeking.
#define TABLE_SORT_ASCEND 0x00000000
#define TABLE_SORT_DESCEND 0x00000001
#define BOOKMARK_BEGINNING ((BOOKMARK)0)
#define BOOKMARK_CURRENT ((BOOKMARK)1)
#define BOOKMARK_END ((BOOKMARK)2)

struct SBinary {
    ULONG cb;
    LPBYTE lpb;
};
typedef SBinary* LPSBinary;

struct SBinaryArray {
    ULONG cValues;
    SBinary* lpbin;
};
typedef SBinaryArray ENTRYLIST;
typedef ENTRYLIST* LPENTRYLIST;

struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};
typedef ENTRYID* LPENTRYID;

union PV {
    short i;
    LONG l;
    ULONG ul;
    double dbl;
    USHORT b;
    FILETIME ft;
    LPSTR lpszA;
    SBinary bin;
    LPWSTR lpszW;
    LARGE_INTEGER li;
    SCODE err;
    LONG x;
};

struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PV Value;
};
typedef SPropValue* LPSPropValue;

struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};
typedef SPropTagArray* LPSPropTagArray;
#define SizedSPropTagArray(n, name) \
    struct _SPropTagArray_##name {  \
        ULONG cValues;              \
        ULONG aulPropTag[n];        \
    } name

struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    LPSPropValue lpProps;
};
typedef SRow* LPSRow;

struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
typedef SRowSet* LPSRowSet;

struct SSortOrder {
    ULONG ulPropTag;
    ULONG ulOrder;
};

struct SSortOrderSet {
    ULONG cSorts;
    ULONG cCategories;
    ULONG cExpanded;
    SSortOrder aSort[1];
};
typedef SSortOrderSet* LPSSortOrderSet;
#define SizedSSortOrderSet(n, name) \
    struct _SSortOrderSet_##name {  \
        ULONG cSorts;               \
        ULONG cCategories;          \
        ULONG cExpanded;            \
        SSortOrder aSort[n];        \
    } name

struct SPropProblemArray;
typedef SPropProblemArray* LPSPropProblemArray;
struct IMAPIProgress;
typedef IMAPIProgress* LPMAPIPROGRESS;

// A view of rows: the columns chosen, the order and a cursor. Contents tables follow the folder
// as it changes: a row deleted before the cursor moves the rows after it up.
struct IMAPITable : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetColumns(LPSPropTagArray lpPropTagArray, ULONG ulFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryColumns(ULONG ulFlags, LPSPropTagArray* lpPropTagArray) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRowCount(ULONG ulFlags, ULONG* lpulCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE SeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) = 0;
    virtual HRESULT STDMETHODCALLTYPE SortTable(LPSSortOrderSet lpSortCriteria, ULONG ulFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryRows(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows) = 0;
};
typedef IMAPITable* LPMAPITABLE;

struct IMAPIProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SaveChanges(ULONG ulFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProps(LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues,
                                               LPSPropValue* lppPropArray) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProps(ULONG cValues, LPSPropValue lpPropArray,
                                               LPSPropProblemArray* lppProblems) = 0;
};

// Recipients to add to a message: each entry's values name one (PR_EMAIL_ADDRESS, PR_DISPLAY_NAME,
// PR_RECIPIENT_TYPE).
struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    LPSPropValue rgPropVals;
};
struct ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[1];
};
typedef ADRLIST* LPADRLIST;
#define MODRECIP_ADD 0x00000002

struct IMessage : public IMAPIProp {
    virtual HRESULT STDMETHODCALLTYPE GetRecipientTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT STDMETHODCALLTYPE ModifyRecipients(ULONG ulFlags, LPADRLIST lpMods) = 0;
};
typedef IMessage* LPMESSAGE;

struct IMAPIFolder : public IMAPIProp {
    virtual HRESULT STDMETHODCALLTYPE GetContentsTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateMessage(LPCIID lpInterface, ULONG ulFlags, LPMESSAGE* lppMessage) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteMessages(LPENTRYLIST lpMsgList, ULONG_PTR ulUIParam,
                                                     LPMAPIPROGRESS lpProgress, ULONG ulFlags) = 0;
};
typedef IMAPIFolder* LPMAPIFOLDER;

struct IMsgStore : public IMAPIProp {
    virtual HRESULT STDMETHODCALLTYPE OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
                                                ULONG* lpulObjType, LPUNKNOWN* lppUnk) = 0;
};
typedef IMsgStore* LPMDB;

struct IMAPISession : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetMsgStoresTable(ULONG ulFlags, LPMAPITABLE* lppTable) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenMsgStore(ULONG_PTR ulUIParam, ULONG cbEntryID, LPENTRYID lpEntryID,
                                                   LPCIID lpInterface, ULONG ulFlags, LPMDB* lppMDB) = 0;
    virtual HRESULT STDMETHODCALLTYPE Logoff(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG ulReserved) = 0;
};
typedef IMAPISession* LPMAPISESSION;

// The library: initialised per program (counted), one session per log-on.
HRESULT MAPIInitialize(LPVOID lpMapiInit);
void MAPIUninitialize();
HRESULT MAPILogonEx(ULONG_PTR ulUIParam, LPTSTR lpszProfileName, LPTSTR lpszPassword, FLAGS flFlags,
                    LPMAPISESSION* lppSession);

// Memory of the library's own family: every buffer a MAPI call hands out is freed with
// MAPIFreeBuffer, and a row set with FreeProws (each row's values, then the set).
SCODE MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer);
ULONG MAPIFreeBuffer(LPVOID lpBuffer);
void FreeProws(LPSRowSet lpRows);
