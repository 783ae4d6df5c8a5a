// CSmsStore: the SMS messages of the phone's message store "SMS" through CE MAPI: listing a folder
// newest first, marking read, counting and deleting. Every operation logs on at its start and off
// at its end, so no MAPI object lives between operations.
#pragma once

#include <hostce/mapi.h>
#include <hostce/types.h>

#include "pimdata/smsrecord.h"

class CQorPtrArray;
class CQorStringHelper;

enum SmsFolderKind {
    kSmsFolderReceived = 0,
    kSmsFolderOutgoing = 1,
    kSmsFolderSent = 2,
};

// DeleteMessage's result when no folder holds the message: nothing is left to delete.
inline constexpr HRESULT kSmsNotHeld = S_FALSE;

class CSmsStore {
public:
    // The process's store, made on first use; null when it cannot be allocated.
    static CSmsStore* Instance();
    // Logs off and deletes the store.
    static void DestroyInstance();

    // Ends an earlier session, initialises CE MAPI and logs on; negative on failure.
    HRESULT Logon();
    // The session's log-off result; 1 when there was no session.
    HRESULT Logoff();

    // Appends new SmsRecord objects (the array's owner owns them) of one folder, newest first: at most
    // maxCount when it is above 0, and only those delivered after oldestLocal (a local time; zero
    // for no bound).
    HRESULT List(CQorPtrArray* records, int maxCount, FILETIME oldestLocal, SmsFolderKind kind);
    // Marks the count newest unread received messages read.
    HRESULT MarkNewestRead(int count);
    // Marks the record's message read and sets the record's read field.
    HRESULT MarkRead(SmsRecord* record);
    // Sets the read field of the unread records whose messages are read in the store: each record
    // with an entry identifier is looked up by it, the others are matched by time and sender.
    HRESULT RefreshReadFlags(CQorPtrArray* records);
    HRESULT CountReceived(ULONG* count);
    // The received folder's unread messages.
    HRESULT CountUnread(ULONG* count);
    // The outgoing folder's count plus the sent items'.
    HRESULT CountSent(ULONG* count);
    // Deletes the record's message from the folder; E_FAIL when the folder does not hold it.
    HRESULT DeleteFromFolder(const SmsRecord* record, SmsFolderKind kind);
    // Tries the received, sent and outgoing folders in turn: 0 when one held it and deleted it,
    // kSmsNotHeld when none holds it, else the failed delete's error.
    HRESULT DeleteMessage(const SmsRecord* record);
    HRESULT DeleteAllInFolder(SmsFolderKind kind);
    // Empties the received, sent and outgoing folders in turn; a failing folder stops, and its
    // error is the result.
    HRESULT DeleteAll();

private:
    CSmsStore();
    ~CSmsStore();

    // Deletes the record's message from the folder: whether the folder held it, and the delete's
    // result (E_FAIL when not held).
    HRESULT FindAndDelete(const SmsRecord* record, SmsFolderKind kind, bool* held);
    HRESULT OpenFolder(SmsFolderKind kind, IMsgStore** store, IMAPIFolder** folder);
    HRESULT OpenContents(SmsFolderKind kind, LPSPropTagArray columns, IMsgStore** store, IMAPIFolder** folder,
                         IMAPITable** table);
    WCHAR* MessageAddress(IMsgStore* store, SmsFolderKind kind, const SPropValue* row);
    bool SameMessage(IMsgStore* store, SmsFolderKind kind, const SPropValue* row, const SmsRecord* record);

    CQorStringHelper* m_strings;
    IMAPISession* m_session;
};
