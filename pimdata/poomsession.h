// CPoomSession: the process's one session on the phone's contacts store; every contact operation of
// the suite by position (1-based) or OID, the contact fields, names, ring tone and pictures.
#pragma once

#include <hostce/imaging.h>
#include <hostce/poom.h>
#include <hostce/types.h>

#include "pimdata/contactrecord.h"
#include "pimdata/soundfileinfo.h"

class CQorStringHelper;
class CQorSurface;

// The field codes of FieldText; any code above kFieldNotes gives no text.
enum ContactFieldCode {
    kFieldFirstName = 0,
    kFieldMiddleName = 1,
    kFieldLastName = 2,
    kFieldMobile = 3,
    kFieldHome = 4,
    kFieldHome2 = 5,
    kFieldHomeFax = 6,
    kFieldSms = 7,  // the mobile number again, for the card's SMS row
    kFieldWork = 8,
    kFieldWork2 = 9,
    kFieldWorkFax = 10,
    kFieldPager = 11,
    kFieldCar = 12,
    kFieldEmail1 = 13,
    kFieldEmail2 = 14,
    kFieldEmail3 = 15,
    kFieldCompany = 16,
    kFieldFileAs = 17,
    kFieldBirthday = 18,
    kFieldAnniversary = 19,
    kFieldDepartment = 20,
    kFieldJobTitle = 21,
    kFieldCategories = 22,
    kFieldWebPage = 23,
    kFieldHomeAddress = 24,
    kFieldBusinessAddress = 25,
    kFieldNotes = 26,
};

// Characters of the buffers FormatName and DisplayName write, terminator included.
inline constexpr int kContactNameChars = 256;
// Characters of GetContactCategories' buffer, terminator included.
inline constexpr int kContactCategoriesChars = 256;

// An OID of -1, 0 or 1 means no contact.
inline bool IsContactOid(LONG oid) { return oid != -1 && oid != 0 && oid != 1; }

class CPoomSession {
public:
    // The session, made on first use without an owner window; null when it cannot be allocated.
    static CPoomSession* Instance();
    // Makes this object the process's session and starts it with the owner window, which then
    // receives the store's change messages.
    explicit CPoomSession(HWND owner);
    ~CPoomSession();
    CPoomSession(const CPoomSession&) = delete;
    CPoomSession& operator=(const CPoomSession&) = delete;

    // 1 when the session is ready (also when it already was), 0 on any failure.
    int Init(HWND owner);
    // Deletes the process's session (which releases its interfaces), then ends COM for the thread.
    static void Shutdown();
    int IsInitialised() const { return m_initialised; }

    // ---- Positions and OIDs -------------------------------------------------------------------
    int Count();
    // The item (released by the caller) or null.
    IItem* ItemAt(int position);
    // The 1-based position, or -1.
    int IndexOfOid(LONG oid);
    IItem* ItemFromOid(LONG oid);
    // 1, or 0 for a null item (the record then stays as it is).
    int FillRecord(IItem* item, ContactRecord* record, BOOL withPicture, int boxWidth, int boxHeight,
                   COLORREF background);

    // ---- Fields and names ---------------------------------------------------------------------
    // A new string of the string helper, or null when empty, unknown or unreadable.
    WCHAR* FieldText(int code, IItem* item);
    WCHAR* FieldTextByOid(int code, LONG oid);
    // Writes kContactNameChars characters at most; trims the three parts in place (each may be
    // null). 1, or 0 with the buffer empty when all three are empty. order 0 is first name first,
    // 1 last name first.
    static int FormatName(WCHAR* buffer, WCHAR* first, WCHAR* middle, WCHAR* last, int order);
    int DisplayName(WCHAR* buffer, IItem* item, int order);
    int DisplayNameByOid(WCHAR* buffer, LONG oid, int order);
    // The name a contact is listed, titled and sorted by: its name as DisplayName composes it, else
    // its company, else its first number or e-mail address (in field-code order). 1, or 0 with the
    // buffer empty when the contact has none of them.
    int ShownName(WCHAR* buffer, IItem* item, int order);
    // The same for a record read with FillRecord.
    static int ShownName(WCHAR* buffer, const ContactRecord* record, int order);

    // ---- Ring tone ----------------------------------------------------------------------------
    // 1 when the contact has a ring tone; otherwise 0 with "None", type 3 and an empty path.
    int GetRingtone(IItem* item, SoundFileInfo* info);
    // 1 when written and saved; a sound type of 3 clears the contact's ring tone.
    int SetRingtone(IItem* item, const SoundFileInfo* info);
    int ClearRingtone(IItem* item);

    // ---- The phone's own contact screens ------------------------------------------------------
    // The store's result (negative on failure); without a contacts folder nothing happens (1).
    HRESULT NewContact(HWND owner, const WCHAR* number);
    int ShowContactAt(int position);
    int ShowContact(LONG oid);
    // The store's result; 0 when the OID is unknown.
    HRESULT DeleteContact(LONG oid);
    // The 1-based position of the contact matching the text, or -1.
    int FindByNumber(const WCHAR* text);

    // ---- Pictures (also called from the picture loader's worker thread) ------------------------
    // A new surface the caller deletes, or null. fill 1 covers the box, 0 fits inside it.
    CQorSurface* PictureByOid(LONG oid, int boxWidth, int boxHeight, COLORREF background, int fill);
    CQorSurface* PictureOfItem(IItem* item, int boxWidth, int boxHeight, COLORREF background, int fill);
    CQorSurface* DecodePicture(IStream* stream, int boxWidth, int boxHeight, COLORREF background, int fill);
    CQorSurface* ImageToSurface(IImage* image, COLORREF background);
    // 1 with the size, the stream back at its start; 0 when it cannot be measured.
    static int StreamSize(IStream* stream, DWORD* size);
    // 0 on success, else an error code.
    HRESULT SetPictureFromFile(LONG oid, const WCHAR* path);
    static HRESULT CopyFileToStream(const WCHAR* path, IStream* stream, BOOL setSize);
    // 1 when a file was picked and stored as the contact's picture.
    int PickPicture(LONG oid);
    // Takes a still picture with the shell's camera, titled with the contact's file-as name, over
    // the owner window, and stores it as the contact's picture; the shot is deleted once stored. 1
    // when stored. A contact without a file-as name (no camera), a contact deleted meanwhile or a
    // store that failed sounds the error beep; a cancelled shot changes nothing.
    int TakePicture(HWND owner, LONG oid);

    // The store's objects, for the suite code that needs them beside the operations above.
    IPOutlookApp2* Application() { return m_app; }
    IFolder* Folder() { return m_folder; }
    IPOlItems* Items2() { return m_items2; }

private:
    CQorStringHelper* m_strings = nullptr;
    IPOutlookApp2* m_app = nullptr;
    IFolder* m_folder = nullptr;
    IPOutlookItemCollection* m_items = nullptr;
    IPOlItems* m_items2 = nullptr;
    int m_initialised = 0;
};

// Reads the contact's categories (comma-separated names) into buffer, which holds
// kContactCategoriesChars characters. 1 when the property was read (unset: an empty text), 0 when
// the contact is unknown or the read failed; the buffer is then left as it was.
int GetContactCategories(CPoomSession* session, WCHAR* buffer, LONG oid);
