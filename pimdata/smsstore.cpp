// The SMS store over CE MAPI.
#include "pimdata/smsstore.h"

#include <hostce/crt.h>
#include <hostce/time.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/qorptrarray.h"
#include "framework/qorstringhelper.h"

namespace {

// Made on the first Instance call and kept until DestroyInstance; every later Instance call
// returns this same object.
CSmsStore* instance = nullptr;

// The store property that holds each folder kind's entry identifier.
const ULONG kFolderProps[] = {PR_CE_IPM_INBOX_ENTRYID, PR_CE_IPM_OUTBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID};

// Each column set fixes the positions the readers use. storeColumns gives {name, entry id}.
SizedSPropTagArray(2, storeColumns) = {2, {PR_DISPLAY_NAME, PR_ENTRYID}};
// listColumns gives props[0] entry id, [1] sender, [2] subject, [3] delivery time, [4] flags, the
// indices List and MessageAddress read.
SizedSPropTagArray(5, listColumns) = {
    5, {PR_ENTRYID, PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS}};
// matchColumns gives [0] entry id, [1] flags, [2] sender, [3] time: the layout SameMessage,
// MarkRead, RefreshReadFlags and FindAndDelete rely on.
SizedSPropTagArray(4, matchColumns) = {4, {PR_ENTRYID, PR_MESSAGE_FLAGS, PR_SENDER_NAME, PR_MESSAGE_DELIVERY_TIME}};
// markColumns gives [0] entry id, [1] flags, enough for SetReadFlag, which only opens row[0].
SizedSPropTagArray(2, markColumns) = {2, {PR_ENTRYID, PR_MESSAGE_FLAGS}};
SizedSPropTagArray(1, idColumns) = {1, {PR_ENTRYID}};
// countProps and unreadProps are read as folder properties, not table columns; the count sits at
// index 1.
SizedSPropTagArray(2, countProps) = {2, {PR_ENTRYID, PR_CONTENT_COUNT}};
SizedSPropTagArray(2, unreadProps) = {2, {PR_ENTRYID, PR_CONTENT_UNREAD}};
SizedSPropTagArray(1, flagsProp) = {1, {PR_MESSAGE_FLAGS}};

// A sized tag array has the same leading layout as SPropTagArray, so its address can be passed
// wherever the generic pointer is expected.
template <class T>
LPSPropTagArray Tags(T& sized) {
    return reinterpret_cast<LPSPropTagArray>(&sized);
}

// Nulls the pointer after releasing, so a later Release of the same variable does nothing; the
// failure paths rely on this when they release all three objects.
template <class T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// A column the row does not have comes back error-typed: every reader below checks the tag, so
// such a value reads as absent and never as text.
const WCHAR* TextOf(const SPropValue& value, ULONG tag) { return value.ulPropTag == tag ? value.Value.lpszW : nullptr; }

// Leaves time untouched and returns false when the column came back without a delivery time.
bool TimeOf(const SPropValue& value, FILETIME& time) {
    if (value.ulPropTag != PR_MESSAGE_DELIVERY_TIME) return false;
    time = value.Value.ft;
    return true;
}

bool FlagsOf(const SPropValue& value, LONG& flags) {
    if (value.ulPropTag != PR_MESSAGE_FLAGS) return false;
    flags = value.Value.l;
    return true;
}

// Exact equality of all 64 bits; the matching in SameMessage and RefreshReadFlags has no
// tolerance.
bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Ordinal comparison; an absent text equals only another absent (or empty) one.
bool SameText(const WCHAR* a, const WCHAR* b) {
    if (CQorStringHelper::IsEmpty(a) || CQorStringHelper::IsEmpty(b)) {
        return CQorStringHelper::IsEmpty(a) && CQorStringHelper::IsEmpty(b);
    }
    return wcscmp(a, b) == 0;
}

// List treats an all-zero time as "no lower bound".
bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

// Both null and empty give null, matching the record's rule that empty strings stay null.
WCHAR* CopyOrNull(const WCHAR* text) {
    return CQorStringHelper::IsEmpty(text) ? nullptr : CQorStringHelper::Duplicate(text);
}

// The next row of a table, or null at the end or on a failure.
LPSRowSet NextRow(IMAPITable* table) {
    LPSRowSet rows = nullptr;
    if (FAILED(table->QueryRows(1, 0, &rows)) || !rows) return nullptr;
    if (rows->cRows == 0) {
        FreeProws(rows);
        return nullptr;
    }
    return rows;
}

// Only an entry-id-typed value is opened. Anything opened that is not a message is released, so
// the caller gets either a message it must Release or null.
IMessage* OpenMessage(IMsgStore* store, const SPropValue& id, ULONG flags) {
    if (id.ulPropTag != PR_ENTRYID) return nullptr;
    ULONG type = 0;
    IUnknown* opened = nullptr;
    if (FAILED(store->OpenEntry(id.Value.bin.cb, reinterpret_cast<LPENTRYID>(id.Value.bin.lpb), nullptr, flags, &type,
                                &opened)) ||
        !opened) {
        return nullptr;
    }
    if (type != MAPI_MESSAGE) {
        opened->Release();
        return nullptr;
    }
    return static_cast<IMessage*>(opened);
}

// Sets the read flag of a message found through its row {entry id, flags, ...}.
bool SetReadFlag(IMsgStore* store, const SPropValue* row, LONG flags) {
    IMessage* message = OpenMessage(store, row[0], MAPI_MODIFY);
    if (!message) return false;
    SPropValue values[2] = {row[0], {}};
    values[1].ulPropTag = PR_MESSAGE_FLAGS;
    values[1].Value.l = flags | MSGFLAG_READ;
    bool ok = SUCCEEDED(message->SetProps(2, values, nullptr));
    message->Release();
    return ok;
}

// Deletes the messages of the entry identifiers in one request; its result.
HRESULT DeleteEntries(IMAPIFolder* folder, const std::vector<std::string>& ids) {
    if (ids.empty()) return S_OK;
    size_t bytes = sizeof(ENTRYLIST) + ids.size() * sizeof(SBinary);
    for (const auto& id : ids) bytes += id.size();
    LPVOID block = nullptr;
    if (MAPIAllocateBuffer(ULONG(bytes), &block) != S_OK) return E_OUTOFMEMORY;
    auto* list = static_cast<LPENTRYLIST>(block);
    auto* entries = reinterpret_cast<SBinary*>(list + 1);
    auto* data = reinterpret_cast<BYTE*>(entries + ids.size());
    list->cValues = ULONG(ids.size());
    list->lpbin = entries;
    for (size_t i = 0; i < ids.size(); ++i) {
        std::memcpy(data, ids[i].data(), ids[i].size());
        entries[i].cb = ULONG(ids[i].size());
        entries[i].lpb = data;
        data += ids[i].size();
    }
    HRESULT hr = folder->DeleteMessages(list, 0, nullptr, 0);
    MAPIFreeBuffer(block);
    // A warning means some message stayed: that is a failure of the delete.
    return hr == S_OK ? S_OK : FAILED(hr) ? hr : E_FAIL;
}

// An empty string means no usable id, and the callers treat an empty string as "not found".
std::string EntryIdOf(const SPropValue& value) {
    if (value.ulPropTag != PR_ENTRYID || !value.Value.bin.lpb) return {};
    return std::string(reinterpret_cast<const char*>(value.Value.bin.lpb), value.Value.bin.cb);
}

}  // namespace

// Uses a nothrow new, so a failed allocation leaves instance null and the next call tries again.
CSmsStore* CSmsStore::Instance() {
    if (!instance) instance = new (std::nothrow) CSmsStore;
    return instance;
}

void CSmsStore::DestroyInstance() {
    if (!instance) return;
    instance->Logoff();
    delete instance;
    instance = nullptr;
}

CSmsStore::CSmsStore() : m_strings(CQorStringHelper::Instance()), m_session(nullptr) {}

CSmsStore::~CSmsStore() { Logoff(); }

// Ending any earlier session first pairs each successful MAPIInitialize with exactly one
// MAPIUninitialize in Logoff.
HRESULT CSmsStore::Logon() {
    Logoff();
    HRESULT hr = MAPIInitialize(nullptr);
    if (FAILED(hr)) return hr;
    hr = MAPILogonEx(0, nullptr, nullptr, 0, &m_session);
    if (FAILED(hr)) {
        // Without a session Logoff does not end the library: end it here so the count stays even.
        m_session = nullptr;
        MAPIUninitialize();
    }
    return hr;
}

// Returns 1 without touching MAPI when no session is open. Callers that bail out early still call
// this, so a failed Logon yields this value.
HRESULT CSmsStore::Logoff() {
    if (!m_session) return 1;
    HRESULT hr = m_session->Logoff(0, 0, 0);
    Release(m_session);
    MAPIUninitialize();
    return hr;
}

// On success the caller owns both the store and the folder. On any failure both outputs are null
// and nothing is left open.
HRESULT CSmsStore::OpenFolder(SmsFolderKind kind, IMsgStore** store, IMAPIFolder** folder) {
    *store = nullptr;
    *folder = nullptr;
    // Also bounds the index into kFolderProps.
    if (!m_session || kind < kSmsFolderReceived || kind > kSmsFolderSent) return E_FAIL;
    IMAPITable* stores = nullptr;
    HRESULT hr = m_session->GetMsgStoresTable(0, &stores);
    if (FAILED(hr)) return hr;
    hr = stores->SetColumns(Tags(storeColumns), 0);
    // Walks the stores table until a store named "SMS" with an entry id has been opened or the
    // rows run out. Only the first such store is used.
    while (SUCCEEDED(hr) && !*store) {
        LPSRowSet row = NextRow(stores);
        if (!row) break;
        const SPropValue* props = row->aRow[0].lpProps;
        const WCHAR* name = TextOf(props[0], PR_DISPLAY_NAME);
        if (name && wcscmp(name, u"SMS") == 0 && props[1].ulPropTag == PR_ENTRYID) {
            m_session->OpenMsgStore(0, props[1].Value.bin.cb, reinterpret_cast<LPENTRYID>(props[1].Value.bin.lpb),
                                    nullptr, MAPI_BEST_ACCESS, store);
        }
        FreeProws(row);
    }
    Release(stores);
    if (!*store) return E_FAIL;
    SizedSPropTagArray(1, folderProp) = {1, {kFolderProps[kind]}};
    ULONG count = 0;
    LPSPropValue value = nullptr;
    // GetProps may return a warning with an error-typed value, so both S_OK and the returned tag
    // are required before the folder's entry id is used.
    hr = (*store)->GetProps(Tags(folderProp), 0, &count, &value);
    if (hr == S_OK && value && value->ulPropTag == kFolderProps[kind]) {
        ULONG type = 0;
        IUnknown* opened = nullptr;
        hr = (*store)->OpenEntry(value->Value.bin.cb, reinterpret_cast<LPENTRYID>(value->Value.bin.lpb), nullptr,
                                 MAPI_BEST_ACCESS, &type, &opened);
        if (SUCCEEDED(hr) && opened && type == MAPI_FOLDER) {
            *folder = static_cast<IMAPIFolder*>(opened);
        } else if (opened) {
            opened->Release();
        }
    }
    MAPIFreeBuffer(value);
    if (!*folder) {
        Release(*store);
        return E_FAIL;
    }
    return S_OK;
}

// Sorting by delivery time, descending, makes every walk over the table see the newest message
// first. List's lower-bound stop and MarkNewestRead depend on this order.
HRESULT CSmsStore::OpenContents(SmsFolderKind kind, LPSPropTagArray columns, IMsgStore** store, IMAPIFolder** folder,
                                IMAPITable** table) {
    *table = nullptr;
    HRESULT hr = OpenFolder(kind, store, folder);
    if (FAILED(hr)) return hr;
    SizedSSortOrderSet(1, newestFirst) = {1, 0, 0, {{PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_DESCEND}}};
    hr = (*folder)->GetContentsTable(0, table);
    if (SUCCEEDED(hr)) hr = (*table)->SortTable(reinterpret_cast<LPSSortOrderSet>(&newestFirst), 0);
    if (SUCCEEDED(hr)) hr = (*table)->SetColumns(columns, 0);
    // Release nulls each pointer, so on failure the caller's three outputs are all null.
    if (FAILED(hr)) {
        Release(*table);
        Release(*folder);
        Release(*store);
    }
    return hr;
}

// For received messages the sender comes from the row's column 1, which needs listColumns. Other
// kinds open the message itself and read its recipient table.
WCHAR* CSmsStore::MessageAddress(IMsgStore* store, SmsFolderKind kind, const SPropValue* row) {
    if (kind == kSmsFolderReceived) return CopyOrNull(TextOf(row[1], PR_SENDER_NAME));
    IMessage* message = OpenMessage(store, row[0], 0);
    if (!message) return nullptr;
    WCHAR* address = nullptr;
    IMAPITable* recipients = nullptr;
    if (SUCCEEDED(message->GetRecipientTable(0, &recipients))) {
        // The last recipient's address: the second column of the last row.
        while (LPSRowSet to = NextRow(recipients)) {
            CQorStringHelper::Free(&address);
            const SRow& last = to->aRow[0];
            if (last.cValues >= 2 && PROP_TYPE(last.lpProps[1].ulPropTag) == PT_UNICODE) {
                address = CopyOrNull(last.lpProps[1].Value.lpszW);
            }
            FreeProws(to);
        }
        recipients->Release();
    }
    message->Release();
    return address;
}

// A message is found by the key it is listed with: its delivery time and, for received messages,
// the sender name, for sent and outgoing ones the last recipient's address. The row holds the
// matching columns {entry id, flags, sender, delivery time}.
bool CSmsStore::SameMessage(IMsgStore* store, SmsFolderKind kind, const SPropValue* row, const SmsRecord* record) {
    // The cheap time comparison runs first, so a message is opened only for rows whose delivery
    // time matches.
    FILETIME time{};
    if (!TimeOf(row[3], time) || !SameTime(time, record->time)) return false;
    if (kind == kSmsFolderReceived) return SameText(TextOf(row[2], PR_SENDER_NAME), record->address);
    // Only the entry id is filled in. Column 1 stays empty, which MessageAddress never reads for
    // these kinds.
    SPropValue listed[2] = {row[0], {}};
    WCHAR* address = MessageAddress(store, kind, listed);
    bool same = SameText(address, record->address);
    CQorStringHelper::Free(&address);
    return same;
}

// The result is Logoff's, so a setup failure returns 1 from the session-less Logoff.
HRESULT CSmsStore::List(CQorPtrArray* records, int maxCount, FILETIME oldestLocal, SmsFolderKind kind) {
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    if (!records || FAILED(Logon()) || FAILED(OpenContents(kind, Tags(listColumns), &store, &folder, &table))) {
        return Logoff();
    }
    int listed = 0;
    while (LPSRowSet row = NextRow(table)) {
        const SPropValue* props = row->aRow[0].lpProps;
        FILETIME delivery{};
        bool hasTime = TimeOf(props[3], delivery);
        // Because rows come newest first, the first row at or before the bound ends the walk. With
        // a bound of 10:00 local and rows at 12:00, 10:30 and 10:00, two records are listed, since
        // an equal time compares >= 0. A row without a time also ends it.
        if (!IsZero(oldestLocal)) {
            FILETIME local{};
            if (!hasTime || !FileTimeToLocalFileTime(&delivery, &local) || CompareFileTime(&oldestLocal, &local) >= 0) {
                FreeProws(row);
                break;
            }
        }
        // A failed allocation skips this message without counting it toward maxCount.
        SmsRecord* record = new (std::nothrow) SmsRecord;
        if (record) {
            record->Init();
            if (props[0].ulPropTag == PR_ENTRYID)
                record->SetEntryId(props[0].Value.bin.lpb, props[0].Value.bin.cb);
            record->address = MessageAddress(store, kind, props);
            record->text = CopyOrNull(TextOf(props[2], PR_SUBJECT));
            record->time = delivery;
            record->incoming = kind == kSmsFolderReceived ? 1 : 0;
            LONG flags = 0;
            // Sent and outgoing messages always count as read. A received message counts as unread
            // when its flags column is missing.
            record->read = kind != kSmsFolderReceived || (FlagsOf(props[4], flags) && (flags & MSGFLAG_READ)) ? 1 : 0;
            // Only records the array accepted are counted toward maxCount. A rejected record is
            // freed here because no array owns it.
            if (FAILED(records->Add(record))) {
                record->Free();
                delete record;
            } else {
                ++listed;
            }
        }
        FreeProws(row);
        if (maxCount > 0 && listed >= maxCount) break;
    }
    Release(table);
    Release(folder);
    Release(store);
    return Logoff();
}

// Counts only messages it actually marks, so read rows are passed over. With count 2 and rows
// unread, read, unread, the first and third are marked.
HRESULT CSmsStore::MarkNewestRead(int count) {
    // The caller passes the phone's unread count, which may be 0: then there is nothing to mark.
    if (count <= 0) return S_OK;
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    if (FAILED(Logon()) || FAILED(OpenContents(kSmsFolderReceived, Tags(markColumns), &store, &folder, &table))) {
        return Logoff();
    }
    int marked = 0;
    while (marked < count) {
        LPSRowSet row = NextRow(table);
        if (!row) break;
        const SPropValue* props = row->aRow[0].lpProps;
        LONG flags = 0;
        if (FlagsOf(props[1], flags) && !(flags & MSGFLAG_READ) && SetReadFlag(store, props, flags)) ++marked;
        FreeProws(row);
    }
    Release(table);
    Release(folder);
    Release(store);
    return Logoff();
}

HRESULT CSmsStore::MarkRead(SmsRecord* record) {
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    if (!record || FAILED(Logon()) ||
        FAILED(OpenContents(kSmsFolderReceived, Tags(matchColumns), &store, &folder, &table))) {
        return Logoff();
    }
    // Only unread rows are compared, and the walk stops at the first one marked. If the store
    // already shows the message read, nothing matches and record->read stays as it was.
    while (LPSRowSet row = NextRow(table)) {
        const SPropValue* props = row->aRow[0].lpProps;
        LONG flags = 0;
        bool done = false;
        if (FlagsOf(props[1], flags) && !(flags & MSGFLAG_READ) &&
            SameMessage(store, kSmsFolderReceived, props, record) && SetReadFlag(store, props, flags)) {
            record->read = 1;
            done = true;
        }
        FreeProws(row);
        if (done) break;
    }
    Release(table);
    Release(folder);
    Release(store);
    return Logoff();
}

HRESULT CSmsStore::RefreshReadFlags(CQorPtrArray* records) {
    // Returns 0 for a null or empty array without logging on.
    if (!records || records->GetCount() == 0) return 0;
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    if (FAILED(Logon()) || FAILED(OpenContents(kSmsFolderReceived, Tags(matchColumns), &store, &folder, &table))) {
        return Logoff();
    }
    // A record listed from the store is looked up by its entry identifier, so the cost follows the
    // records and not the folder; only records without one are matched by walking the folder.
    int updated = 0, walked = 0;
    // The first pass settles every null record, read record and record with an entry id by
    // counting it in updated. Only records without an id remain for the walk.
    for (int i = 0; i < records->GetCount(); ++i) {
        auto* record = static_cast<SmsRecord*>(records->GetAt(i));
        if (!record || record->read) {
            ++updated;
            continue;
        }
        if (!record->entryId) continue;
        ++updated;
        SPropValue id{};
        id.ulPropTag = PR_ENTRYID;
        id.Value.bin.cb = record->entryIdSize;
        id.Value.bin.lpb = record->entryId;
        IMessage* message = OpenMessage(store, id, 0);
        if (!message) continue;
        ULONG count = 0;
        LPSPropValue flags = nullptr;
        LONG value = 0;
        // The flags are read from the message itself. A message that cannot be opened leaves its
        // record unread.
        if (SUCCEEDED(message->GetProps(Tags(flagsProp), 0, &count, &flags)) && flags && count == 1 &&
            FlagsOf(flags[0], value) && (value & MSGFLAG_READ))
            record->read = 1;
        MAPIFreeBuffer(flags);
        message->Release();
    }
    // Stops once every record is accounted for or the rows run out. With one read record, one with
    // an id and one without, updated is 2, and the walk runs until the third is matched.
    while (updated + walked < records->GetCount()) {
        LPSRowSet row = NextRow(table);
        if (!row) break;
        const SPropValue* props = row->aRow[0].lpProps;
        LONG flags = 0;
        FILETIME time{};
        if (FlagsOf(props[1], flags) && (flags & MSGFLAG_READ) && TimeOf(props[3], time)) {
            const WCHAR* sender = TextOf(props[2], PR_SENDER_NAME);
            // Each read row marks at most one record. Two unread records with the same time and
            // sender need two read rows.
            for (int i = 0; i < records->GetCount(); ++i) {
                auto* record = static_cast<SmsRecord*>(records->GetAt(i));
                if (record && !record->read && !record->entryId && SameTime(record->time, time) &&
                    SameText(record->address, sender)) {
                    record->read = 1;
                    ++walked;
                    break;
                }
            }
        }
        FreeProws(row);
    }
    Release(table);
    Release(folder);
    Release(store);
    return Logoff();
}

namespace {

// Returns 0 when the property is missing or the read fails.
ULONG ContentCount(IMAPIFolder* folder) {
    ULONG values = 0;
    LPSPropValue props = nullptr;
    ULONG count = 0;
    if (SUCCEEDED(folder->GetProps(Tags(countProps), 0, &values, &props)) && props && values == 2 &&
        props[1].ulPropTag == PR_CONTENT_COUNT) {
        count = ULONG(props[1].Value.l);
    }
    MAPIFreeBuffer(props);
    return count;
}

}  // namespace

HRESULT CSmsStore::CountReceived(ULONG* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    if (SUCCEEDED(Logon()) && SUCCEEDED(OpenFolder(kSmsFolderReceived, &store, &folder))) {
        *count = ContentCount(folder);
        Release(folder);
        Release(store);
    }
    return Logoff();
}

HRESULT CSmsStore::CountUnread(ULONG* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    if (SUCCEEDED(Logon()) && SUCCEEDED(OpenFolder(kSmsFolderReceived, &store, &folder))) {
        ULONG values = 0;
        LPSPropValue props = nullptr;
        if (SUCCEEDED(folder->GetProps(Tags(unreadProps), 0, &values, &props)) && props && values == 2 &&
            props[1].ulPropTag == PR_CONTENT_UNREAD)
            *count = ULONG(props[1].Value.l);
        MAPIFreeBuffer(props);
        Release(folder);
        Release(store);
    }
    return Logoff();
}

HRESULT CSmsStore::CountSent(ULONG* count) {
    if (!count) return E_INVALIDARG;
    *count = 0;
    if (SUCCEEDED(Logon())) {
        // A folder that fails to open adds nothing, and the remaining folder is still counted.
        for (SmsFolderKind kind : {kSmsFolderOutgoing, kSmsFolderSent}) {
            IMsgStore* store = nullptr;
            IMAPIFolder* folder = nullptr;
            if (FAILED(OpenFolder(kind, &store, &folder))) continue;
            *count += ContentCount(folder);
            Release(folder);
            Release(store);
        }
    }
    return Logoff();
}

// Keeps only the result. Not held gives E_FAIL, the same as a failed delete.
HRESULT CSmsStore::DeleteFromFolder(const SmsRecord* record, SmsFolderKind kind) {
    bool held = false;
    return FindAndDelete(record, kind, &held);
}

// A setup failure reports E_FAIL with held false.
HRESULT CSmsStore::FindAndDelete(const SmsRecord* record, SmsFolderKind kind, bool* held) {
    *held = false;
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    if (!record || FAILED(Logon()) || FAILED(OpenContents(kind, Tags(matchColumns), &store, &folder, &table))) {
        Logoff();
        return E_FAIL;
    }
    std::string id;
    // Only the first matching row is taken, so two messages sharing a time and address lose only
    // the newer.
    while (LPSRowSet row = NextRow(table)) {
        const SPropValue* props = row->aRow[0].lpProps;
        if (SameMessage(store, kind, props, record)) id = EntryIdOf(props[0]);
        FreeProws(row);
        if (!id.empty()) break;
    }
    // The table is released before the delete, and the folder is kept for it.
    Release(table);
    *held = !id.empty();
    HRESULT deleted = id.empty() ? E_FAIL : DeleteEntries(folder, {id});
    Release(folder);
    Release(store);
    HRESULT loggedOff = Logoff();
    // A delete that failed is reported as such, whatever the log-off says.
    return FAILED(deleted) ? deleted : loggedOff;
}

HRESULT CSmsStore::DeleteMessage(const SmsRecord* record) {
    // A message no folder holds is gone already; one a folder held but could not delete is a
    // failure, so its caller keeps showing it.
    HRESULT failed = kSmsNotHeld;
    // Returns at the first folder that held and deleted the message. A later folder that held it
    // but failed overrides an earlier failure.
    for (SmsFolderKind kind : {kSmsFolderReceived, kSmsFolderSent, kSmsFolderOutgoing}) {
        bool held = false;
        HRESULT hr = FindAndDelete(record, kind, &held);
        if (held && SUCCEEDED(hr)) return 0;
        if (held) failed = hr;
    }
    return failed;
}

HRESULT CSmsStore::DeleteAllInFolder(SmsFolderKind kind) {
    IMsgStore* store = nullptr;
    IMAPIFolder* folder = nullptr;
    IMAPITable* table = nullptr;
    // A setup failure returns the log-off result. An empty folder deletes nothing and reports S_OK
    // from DeleteEntries.
    if (FAILED(Logon()) || FAILED(OpenContents(kind, Tags(idColumns), &store, &folder, &table))) return Logoff();
    // The contents table follows the folder, so deleting while reading it would skip every other
    // message: the entry identifiers are collected first.
    std::vector<std::string> ids;
    while (LPSRowSet row = NextRow(table)) {
        std::string id = EntryIdOf(row->aRow[0].lpProps[0]);
        if (!id.empty()) ids.push_back(id);
        FreeProws(row);
    }
    Release(table);
    HRESULT deleted = DeleteEntries(folder, ids);
    Release(folder);
    Release(store);
    HRESULT loggedOff = Logoff();
    return FAILED(deleted) ? deleted : loggedOff;
}

HRESULT CSmsStore::DeleteAll() {
    // A failing folder ends the loop, and the folders after it are left untouched.
    for (SmsFolderKind kind : {kSmsFolderReceived, kSmsFolderSent, kSmsFolderOutgoing}) {
        HRESULT hr = DeleteAllInFolder(kind);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
