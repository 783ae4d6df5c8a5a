// The phone's contacts store as an object model: the application object, its folders and item
// collections, contacts and their properties by id, and the change notifications of a session.
#pragma once

#include <hostce/com.h>
#include <hostce/types.h>

// Store types: object ids and property values.
typedef DWORD CEOID;
typedef DWORD CEPROPID;

// A property id holds its value type in the low word.
#define CEVT_I2 2
#define CEVT_I4 3
#define CEVT_R8 5
#define CEVT_BOOL 11
#define CEVT_UI2 18
#define CEVT_UI4 19
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64
#define CEVT_BLOB 65
#define CEVT_STREAM 100
#define TypeFromPropID(propid) LOWORD(propid)

struct CEBLOB {
    DWORD dwCount;
    LPBYTE lpb;
};

union CEVALUNION {
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    FILETIME filetime;
    LPWSTR lpwstr;
    CEBLOB blob;
    BOOL boolVal;
    double dblVal;
};

// wFlags of a value: CEDB_PROPNOTFOUND on a read says the item has no such property (a read that
// fails returns an error instead); CEDB_PROPDELETE on a write removes the property.
#define CEDB_PROPNOTFOUND 0x0400
#define CEDB_PROPDELETE 0x0200
// GetProps: allocate (or grow) the value buffer on the heap given.
#define CEDB_ALLOWREALLOC 0x00000001

struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};

// Properties by id.
#define PIMPR_FOLDERNOTIFICATIONS 0x10010013  // folder: which changes this session is told of
#define PIMPR_FOLDER_CATEGORIES 0x101A001F    // folder: the categories its items use, comma-separated
#define PIMPR_CATEGORIES 0x101D001F           // item: its categories, comma-separated
#define PIMPR_RINGTONE 0x00A8001F             // contact: full path of its ring-tone sound file
#define PIMPR_PICTURE 0x00FF0064              // contact: the bytes of its picture file, as a stream

// Values of PIMPR_FOLDERNOTIFICATIONS.
#define PIMFOLDERNOTIFICATION_LOCAL 0x01   // changes made by this program
#define PIMFOLDERNOTIFICATION_REMOTE 0x02  // changes made by other programs
#define PIMFOLDERNOTIFICATION_ALL 0x03

// Posted to the logon window of a session, with the item's OID in wParam, after the change.
#define PIM_ITEM_CREATED_LOCAL 0x8100
#define PIM_ITEM_DELETED_LOCAL 0x8101
#define PIM_ITEM_CHANGED_LOCAL 0x8102
#define PIM_ITEM_CREATED_REMOTE 0x8105
#define PIM_ITEM_DELETED_REMOTE 0x8106
#define PIM_ITEM_CHANGED_REMOTE 0x8107

// Folders and item kinds.
enum OlDefaultFolders {
    olFolderCalendar = 9,
    olFolderContacts = 10,
    olFolderTasks = 13,
};
enum OlItemType {
    olAppointmentItem = 1,
    olContactItem = 2,
    olTaskItem = 3,
};

struct IFolder;
struct IItem;
struct IPOutlookItemCollection;

// The application object: the only object made with CoCreateInstance. Every other call needs a
// Logon first (E_UNEXPECTED without one). The logon window receives the change notifications.
struct IPOutlookApp : IDispatch {
    // Window handles are pointer-sized on this host, so the window is passed as LONG_PTR.
    virtual HRESULT STDMETHODCALLTYPE Logon(LONG_PTR hWnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE Logoff() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Version(BSTR* version) = 0;
    // olFolderContacts only; other folders are E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultFolder(int olFolder, IFolder** folder) = 0;
    // A new, unsaved item (olContactItem only); Save stores it.
    virtual HRESULT STDMETHODCALLTYPE CreateItem(int olItem, IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemFromOid(LONG oid, IDispatch** item) = 0;
    // Automation date to calendar time and back (FALSE-like failures are E_INVALIDARG).
    virtual HRESULT STDMETHODCALLTYPE VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SystemTimeToVariantTime(SYSTEMTIME* time, DATE* date) = 0;
    virtual HRESULT STDMETHODCALLTYPE SysFreeString(BSTR text) = 0;
};

// The second version: items by OID through their generic item interface.
struct IPOutlookApp2 : IPOutlookApp {
    // flags must be 0. HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for an OID the store does not hold.
    virtual HRESULT STDMETHODCALLTYPE GetItemFromOidEx(ULONG oid, ULONG flags, IItem** item) = 0;
};

// A folder. Its generic item interface (QueryInterface for IID_IItem) reads PIMPR_FOLDER_CATEGORIES
// and sets PIMPR_FOLDERNOTIFICATIONS for the session the folder came from.
struct IFolder : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Items(IPOutlookItemCollection** items) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultItemType(int* olItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Application(IPOutlookApp** app) = 0;
};

// The items of a folder in the store's order: file-as name folded to lower case, then OID.
// Positions are 1-based; the collection always shows the store as it is now.
struct IPOutlookItemCollection : IDispatch {
    // A new, unsaved item of the folder's kind.
    virtual HRESULT STDMETHODCALLTYPE Add(IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(int* count) = 0;
    // E_INVALIDARG for a position outside 1..count.
    virtual HRESULT STDMETHODCALLTYPE Item(int index, IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(int index) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Application(IPOutlookApp** app) = 0;
};

// The collection's second interface: the same items, also by position through IItem.
struct IPOlItems : IPOutlookItemCollection {
    virtual HRESULT STDMETHODCALLTYPE GetItemByIndex(int index, IItem** item) = 0;
};

// Any item through its properties by id.
struct IItem : IUnknown {
    // Reads cProps values. With CEDB_ALLOWREALLOC the buffer (*prgVals, null or from the heap hHeap)
    // is allocated or grown on hHeap and *pcbBuffer set to its size; without it the caller's buffer of
    // *pcbBuffer bytes is used, and a short one gives HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)
    // with the size needed. Text and blob data follow the values in the same buffer.
    virtual HRESULT STDMETHODCALLTYPE GetProps(const CEPROPID* rgPropID, ULONG ulFlags, WORD cProps,
                                               CEPROPVAL** prgVals, ULONG* pcbBuffer, HANDLE hHeap) = 0;
    // Changes the item; Save stores the changes. A null text or CEDB_PROPDELETE removes a property.
    virtual HRESULT STDMETHODCALLTYPE SetProps(ULONG ulFlags, WORD cProps, CEPROPVAL* rgVals) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save() = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete() = 0;
    // The phone's own contact screens; see the store's test hooks for what they do here.
    virtual HRESULT STDMETHODCALLTYPE Display(HWND hwndParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE Edit(HWND hwndParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE Copy(IItem** copy) = 0;
    // 0 for an item not saved yet.
    virtual HRESULT STDMETHODCALLTYPE get_Oid(LONG* oid) = 0;
    // A stream property (PIMPR_PICTURE) opened for GENERIC_READ or GENERIC_READ | GENERIC_WRITE.
    // Commit puts the stream's bytes into the item; Save stores them. An unset property reads empty.
    virtual HRESULT STDMETHODCALLTYPE OpenProperty(CEPROPID propID, DWORD dwMode, IStream** stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultItemType(LONG* olItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Application(IPOutlookApp** app) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IFolder** folder) = 0;
};

// The contact's text fields in IContact's order, which is the order of its methods: for each, the
// name of its get_/put_ pair, the store's property behind it (a name the stand-in defines) and the
// short name the device tools take for it. Expand with a macro X(Name, Prop, shortName).
#define HOSTCE_CONTACT_TEXT_FIELDS(X)                               \
    X(FirstName, kFirstName, "first")                               \
    X(MiddleName, kMiddleName, "middle")                            \
    X(LastName, kLastName, "last")                                  \
    X(FileAs, kFileAs, "fileas")                                    \
    X(MobileTelephoneNumber, kMobilePhone, "mobile")                \
    X(HomeTelephoneNumber, kHomePhone, "home")                      \
    X(Home2TelephoneNumber, kHome2Phone, "home2")                   \
    X(HomeFaxNumber, kHomeFax, "homefax")                           \
    X(BusinessTelephoneNumber, kBusinessPhone, "work")              \
    X(Business2TelephoneNumber, kBusiness2Phone, "work2")           \
    X(BusinessFaxNumber, kBusinessFax, "workfax")                   \
    X(PagerNumber, kPager, "pager")                                 \
    X(CarTelephoneNumber, kCarPhone, "car")                         \
    X(Email1Address, kEmail1, "email1")                             \
    X(Email2Address, kEmail2, "email2")                             \
    X(Email3Address, kEmail3, "email3")                             \
    X(CompanyName, kCompany, "company")                             \
    X(Department, kDepartment, "department")                        \
    X(JobTitle, kJobTitle, "jobtitle")                              \
    X(Categories, kCategories, "categories")                        \
    X(WebPage, kWebPage, "webpage")                                 \
    X(HomeAddressStreet, kHomeStreet, "homestreet")                 \
    X(HomeAddressCity, kHomeCity, "homecity")                       \
    X(HomeAddressState, kHomeState, "homestate")                    \
    X(HomeAddressPostalCode, kHomePostalCode, "homepostal")         \
    X(HomeAddressCountry, kHomeCountry, "homecountry")              \
    X(BusinessAddressStreet, kBusinessStreet, "workstreet")         \
    X(BusinessAddressCity, kBusinessCity, "workcity")               \
    X(BusinessAddressState, kBusinessState, "workstate")            \
    X(BusinessAddressPostalCode, kBusinessPostalCode, "workpostal") \
    X(BusinessAddressCountry, kBusinessCountry, "workcountry")      \
    X(Body, kBody, "notes")

// A contact. Text getters give a new BSTR, empty when the field is not set; dates give 949998.0
// (1 January 4501) when not set, as the phone's store does. Setters take effect on Save; an empty
// or null text clears the field.
struct IContact : IDispatch {
#define HOSTCE_CONTACT_TEXT(Name, Prop, shortName)                 \
    virtual HRESULT STDMETHODCALLTYPE get_##Name(BSTR* value) = 0; \
    virtual HRESULT STDMETHODCALLTYPE put_##Name(BSTR value) = 0;
    HOSTCE_CONTACT_TEXT_FIELDS(HOSTCE_CONTACT_TEXT)
#undef HOSTCE_CONTACT_TEXT
    virtual HRESULT STDMETHODCALLTYPE get_Birthday(DATE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Birthday(DATE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Anniversary(DATE* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Anniversary(DATE value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Oid(LONG* oid) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save() = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete() = 0;
    // The phone's contact view, with no owner window.
    virtual HRESULT STDMETHODCALLTYPE Display() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Application(IPOutlookApp** app) = 0;
};

extern const CLSID CLSID_Application;
extern const IID IID_IPOutlookApp;
extern const IID IID_IPOutlookApp2;
extern const IID IID_IFolder;
extern const IID IID_IPOutlookItemCollection;
extern const IID IID_IPOlItems;
extern const IID IID_IItem;
extern const IID IID_IContact;
