// CE MAPI over the device's SMS store: the library calls, the session with its message-store table,
// the "SMS" store and its three folders, contents and recipient tables, and messages.
#include <hostce/kernel.h>
#include <hostce/mapi.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "com/comclass.h"
#include "core/alloc.h"
#include "core/boundary.h"
#include "device/device.h"
#include "mapi/mapiprops.h"
#include "mapi/smsdb.h"

namespace hostce {

namespace {

// Counts the calls of MAPIInitialize not yet matched by MAPIUninitialize; MAPILogonEx needs it
// above zero.
std::atomic<int> initialised{0};

// The session's stores in the order of its store table: a second store without SMS folders comes
// first, so that a caller must look for "SMS" by name.
constexpr int64_t kSyncStore = 1;
// This is the only store that opens folders and messages; the other gives nothing but its name and
// entry identifier.
constexpr int64_t kSmsStore = 2;

// Any id other than the received and outgoing folders is named "Sent Items".
const char16_t* FolderName(int folder) {
    switch (folder) {
        case kSmsReceived:
            return u"Inbox";
        case kSmsOutgoing:
            return u"Outbox";
        default:
            return u"Sent Items";
    }
}

// A null list gives no tags; otherwise cValues tags are copied in order.
std::vector<ULONG> TagsOf(const SPropTagArray* tags) {
    std::vector<ULONG> list;
    if (tags) list.assign(tags->aulPropTag, tags->aulPropTag + tags->cValues);
    return list;
}

std::vector<ULONG> TagsOf(const MapiRow& row) {
    std::vector<ULONG> list;
    for (const MapiProp& prop : row) list.push_back(prop.tag);
    return list;
}

// GetProps of any object: the columns asked for (every property without a list), in one block.
HRESULT GiveProps(const MapiRow& row, LPSPropTagArray tags, ULONG* count, LPSPropValue* values) {
    if (!count || !values) return MAPI_E_INVALID_PARAMETER;
    // Without a tag list, the row's own tags, in row order, become the columns.
    std::vector<ULONG> columns = tags ? TagsOf(tags) : TagsOf(row);
    bool missing = false;
    LPSPropValue packed = PackProps(row, columns, missing);
    if (!packed) return MAPI_E_NOT_ENOUGH_MEMORY;
    *count = ULONG(columns.size());
    *values = packed;
    // A requested tag the row lacks still gives a value block and count, but the result becomes
    // the MAPI_W_ERRORS_RETURNED warning.
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

// The entry identifier is built from the oid, so a message not yet saved carries oid 0 in it.
MapiRow MessageRow(const SmsMessage& message) {
    MapiRow row{BinaryProp(PR_ENTRYID, MakeEntryId(EntryKind::Message, message.oid)),
                TextProp(PR_SUBJECT, message.subject), LongProp(PR_MESSAGE_DELIVERY_TIME, message.delivery),
                LongProp(PR_MESSAGE_FLAGS, message.flags)};
    // A message without a sender (every sent one) has no sender property at all.
    if (!message.sender.empty()) row.push_back(TextProp(PR_SENDER_NAME, message.sender));
    return row;
}

// The objects' shared reference counting and the one interface they answer besides IUnknown.
template <class Interface>
class Object : public Interface {
public:
    // Only IID_IUnknown is answered, handing back the Interface pointer; any other id leaves the
    // out pointer null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown) return Give(static_cast<Interface*>(this), object);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = refs_.Drop();
        if (left == 0) delete this;
        return left;
    }
    // The destructor is virtual, so delete this in Release runs the derived class's destructor.
    virtual ~Object() = default;

protected:
    // The device is taken once, at construction. Db() keeps using that device's store, and the
    // shared pointer keeps the device alive for the object's whole life.
    std::shared_ptr<Device> device_ = Device::Current();
    SmsDb& Db() { return device_->Service<SmsDb>(); }

private:
    RefCount refs_;
};

// Where a table's rows come from.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int64_t Count() = 0;
    // Returns at most limit rows starting at offset; order matters only to sources whose
    // Sortable() is true.
    virtual std::vector<MapiRow> Rows(SmsOrder order, int64_t offset, int64_t limit) = 0;
    virtual bool Sortable() const { return false; }
};

class FixedRows : public RowSource {
public:
    explicit FixedRows(std::vector<MapiRow> rows) : rows_(std::move(rows)) {}
    int64_t Count() override { return int64_t(rows_.size()); }
    // The order is ignored. An offset at or past the end gives no rows, and offset 2 with limit 5
    // over three rows gives just the third.
    std::vector<MapiRow> Rows(SmsOrder, int64_t offset, int64_t limit) override {
        std::vector<MapiRow> part;
        for (int64_t i = offset; i < int64_t(rows_.size()) && int64_t(part.size()) < limit; ++i) {
            part.push_back(rows_[size_t(i)]);
        }
        return part;
    }

private:
    std::vector<MapiRow> rows_;
};

// A folder's messages, read afresh at every step.
class FolderRows : public RowSource {
public:
    // Holds the store by reference, as handed over from the folder's Db().
    FolderRows(SmsDb& db, int folder) : db_(db), folder_(folder) {}
    int64_t Count() override { return db_.Count(folder_); }
    // Each row is rebuilt through MessageRow, so a contents table shows the same row a message's
    // GetProps packs.
    std::vector<MapiRow> Rows(SmsOrder order, int64_t offset, int64_t limit) override {
        std::vector<MapiRow> rows;
        for (const SmsMessage& message : db_.Rows(folder_, order, offset, limit)) rows.push_back(MessageRow(message));
        return rows;
    }
    // Lets SortTable accept a delivery-time sort.
    bool Sortable() const override { return true; }

private:
    SmsDb& db_;
    int folder_;
};

// A cursor over a RowSource: cursor_ is the next row QueryRows returns, order_ is the order asked
// of the source, and columns_ holds the tags each returned row carries.
class Table : public Object<IMAPITable> {
public:
    Table(std::unique_ptr<RowSource> source, std::vector<ULONG> columns)
        : source_(std::move(source)), columns_(std::move(columns)) {}

    // The new list replaces the old one whole; an empty or missing list is refused, and the flags
    // are ignored.
    HRESULT STDMETHODCALLTYPE SetColumns(LPSPropTagArray tags, ULONG) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!tags || tags->cValues == 0) return MAPI_E_INVALID_PARAMETER;
            columns_ = TagsOf(tags);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE QueryColumns(ULONG, LPSPropTagArray* tags) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!tags) return MAPI_E_INVALID_PARAMETER;
            LPVOID block = nullptr;
            // Holds one count followed by n tags, the layout of SPropTagArray; the caller frees it
            // with MAPIFreeBuffer.
            if (MAPIAllocateBuffer(ULONG(sizeof(ULONG) * (columns_.size() + 1)), &block) != S_OK) {
                return MAPI_E_NOT_ENOUGH_MEMORY;
            }
            auto* list = static_cast<LPSPropTagArray>(block);
            list->cValues = ULONG(columns_.size());
            for (size_t i = 0; i < columns_.size(); ++i) list->aulPropTag[i] = columns_[i];
            *tags = list;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetRowCount(ULONG, ULONG* count) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!count) return MAPI_E_INVALID_PARAMETER;
            *count = ULONG(source_->Count());
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE SeekRow(BOOKMARK origin, LONG rows, LONG* sought) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            int64_t count = source_->Count();
            int64_t from = origin == BOOKMARK_BEGINNING ? 0 : origin == BOOKMARK_CURRENT ? cursor_ : count;
            if (origin > BOOKMARK_END) return MAPI_E_INVALID_PARAMETER;
            // From is 0, the cursor or the row count. The target is clamped to 0..count, and
            // sought gets the distance actually moved: with five rows, cursor 4 and rows 3, the
            // cursor goes to 5 and sought is 1.
            int64_t to = from + rows;
            if (to < 0) to = 0;
            if (to > count) to = count;
            if (sought) *sought = LONG(to - from);
            cursor_ = to;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE SortTable(LPSSortOrderSet criteria, ULONG) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            // At most one key is allowed, with no categories. No key restores the stored order;
            // the one key must be delivery time on a sortable source, and the sort is descending
            // only for TABLE_SORT_DESCEND.
            if (!criteria || criteria->cSorts > 1 || criteria->cCategories || criteria->cExpanded) {
                return MAPI_E_INVALID_PARAMETER;
            }
            if (criteria->cSorts == 0) {
                order_ = SmsOrder::Stored;
            } else {
                const SSortOrder& sort = criteria->aSort[0];
                if (!source_->Sortable() || sort.ulPropTag != PR_MESSAGE_DELIVERY_TIME) return MAPI_E_NO_SUPPORT;
                order_ =
                    sort.ulOrder == TABLE_SORT_DESCEND ? SmsOrder::DeliveryDescending : SmsOrder::DeliveryAscending;
            }
            // Any change of order starts the cursor again at the first row.
            cursor_ = 0;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE QueryRows(LONG count, ULONG, LPSRowSet* out) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!out || count <= 0) return MAPI_E_INVALID_PARAMETER;
            *out = nullptr;
            // Up to count rows from the cursor are packed into one row set, each row's values in
            // its own block.
            std::vector<MapiRow> rows = source_->Rows(order_, cursor_, count);
            LPVOID block = nullptr;
            if (MAPIAllocateBuffer(ULONG(sizeof(SRowSet) + sizeof(SRow) * rows.size()), &block) != S_OK) {
                return MAPI_E_NOT_ENOUGH_MEMORY;
            }
            auto* set = static_cast<LPSRowSet>(block);
            for (const MapiRow& row : rows) {
                bool missing = false;
                LPSPropValue values = PackProps(row, columns_, missing);
                if (!values) {
                    // FreeProws releases the rows packed so far along with the set itself.
                    FreeProws(set);
                    return MAPI_E_NOT_ENOUGH_MEMORY;
                }
                // cRows grows with each filled slot, so it counts the rows FreeProws must release.
                SRow& slot = set->aRow[set->cRows++];
                slot.cValues = ULONG(columns_.size());
                slot.lpProps = values;
            }
            // The cursor moves only by the rows returned, so a short read near the end leaves it
            // at the row count.
            cursor_ += int64_t(rows.size());
            *out = set;
            return S_OK;
        });
    }

private:
    std::unique_ptr<RowSource> source_;
    std::vector<ULONG> columns_;
    SmsOrder order_ = SmsOrder::Stored;
    int64_t cursor_ = 0;
};

// A null out is refused before the table is built; the table takes over the source and columns.
HRESULT GiveTable(std::unique_ptr<RowSource> source, std::vector<ULONG> columns, LPMAPITABLE* out) {
    if (!out) return MAPI_E_INVALID_PARAMETER;
    *out = new Table(std::move(source), std::move(columns));
    return S_OK;
}

// One message: a stored one (oid set) or a new one that SaveChanges stores.
class Message : public Object<IMessage> {
public:
    // modify_ is set by whoever opens the message; a message made by CreateMessage is writable.
    Message(SmsMessage message, bool modify) : message_(std::move(message)), modify_(modify) {}

    HRESULT STDMETHODCALLTYPE SaveChanges(ULONG) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!modify_) return MAPI_E_NO_ACCESS;
            if (message_.oid != 0) return S_OK;  // a stored message takes every change at once
            // Save's result is the new oid, with 0 meaning failure. Once the oid is set, later
            // SaveChanges calls do nothing, and SetProps writes straight to the store.
            int64_t oid = Db().Save(message_);
            if (oid == 0) return MAPI_E_CALL_FAILED;
            message_.oid = oid;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY,
                                [&]() -> HRESULT { return GiveProps(MessageRow(message_), tags, count, values); });
    }
    HRESULT STDMETHODCALLTYPE SetProps(ULONG count, LPSPropValue values, LPSPropProblemArray* problems) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (problems) *problems = nullptr;
            if (!values && count) return MAPI_E_INVALID_PARAMETER;
            if (!modify_) return MAPI_E_NO_ACCESS;
            // A stored message starts from the store's current copy, so changes made through
            // another object are kept rather than overwritten by this one's older copy.
            SmsMessage changed = message_;
            if (changed.oid != 0) {
                auto current = Db().Get(changed.oid);
                if (!current) return MAPI_E_NOT_FOUND;
                changed = *current;
            }
            // Later values of the same tag win; unknown tags are passed over without a problem
            // entry.
            for (ULONG i = 0; i < count; ++i) {
                const SPropValue& value = values[i];
                switch (value.ulPropTag) {
                    case PR_MESSAGE_FLAGS:
                        changed.flags = uint32_t(value.Value.l);
                        break;
                    case PR_SUBJECT:
                        changed.subject = value.Value.lpszW ? value.Value.lpszW : u"";
                        break;
                    case PR_SENDER_NAME:
                        changed.sender = value.Value.lpszW ? value.Value.lpszW : u"";
                        break;
                    case PR_MESSAGE_DELIVERY_TIME:
                        // The high and low halves join into one 64-bit count: high 1 and low 2
                        // give 0x100000002.
                        changed.delivery =
                            int64_t((uint64_t(value.Value.ft.dwHighDateTime) << 32) | value.Value.ft.dwLowDateTime);
                        break;
                    default:
                        break;  // the entry identifier and what the store does not keep stay as they are
                }
            }
            // A stored message is saved at once; a new one keeps its changes until SaveChanges. On
            // failure, message_ is left unchanged.
            if (changed.oid != 0 && Db().Save(changed) == 0) return MAPI_E_CALL_FAILED;
            message_ = changed;
            return S_OK;
        });
    }
    // The table is a snapshot of the recipients at this moment; each row is a MAPI_TO recipient of
    // address type "SMS".
    HRESULT STDMETHODCALLTYPE GetRecipientTable(ULONG, LPMAPITABLE* out) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            std::vector<MapiRow> rows;
            for (const SmsRecipient& to : message_.recipients) {
                rows.push_back({LongProp(PR_RECIPIENT_TYPE, MAPI_TO), TextProp(PR_EMAIL_ADDRESS, to.address),
                                TextProp(PR_DISPLAY_NAME, to.name), TextProp(PR_ADDRTYPE, u"SMS")});
            }
            return GiveTable(std::make_unique<FixedRows>(std::move(rows)),
                             {PR_RECIPIENT_TYPE, PR_EMAIL_ADDRESS, PR_DISPLAY_NAME, PR_ADDRTYPE}, out);
        });
    }
    HRESULT STDMETHODCALLTYPE ModifyRecipients(ULONG flags, LPADRLIST list) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!modify_) return MAPI_E_NO_ACCESS;
            // Recipients can only be added, and only on a message not yet saved.
            if (!list || flags != MODRECIP_ADD || message_.oid != 0) return MAPI_E_NO_SUPPORT;
            for (ULONG i = 0; i < list->cEntries; ++i) {
                SmsRecipient to;
                const ADRENTRY& entry = list->aEntries[i];
                // Only non-null Unicode strings are read. An entry without an address still adds a
                // recipient, and duplicates are kept.
                for (ULONG v = 0; v < entry.cValues && entry.rgPropVals; ++v) {
                    const SPropValue& value = entry.rgPropVals[v];
                    if (PROP_TYPE(value.ulPropTag) != PT_UNICODE || !value.Value.lpszW) continue;
                    if (value.ulPropTag == PR_EMAIL_ADDRESS) to.address = value.Value.lpszW;
                    if (value.ulPropTag == PR_DISPLAY_NAME) to.name = value.Value.lpszW;
                }
                // A recipient with no display name shows its address.
                if (to.name.empty()) to.name = to.address;
                message_.recipients.push_back(to);
            }
            return S_OK;
        });
    }

private:
    SmsMessage message_;
    bool modify_;
};

class Folder : public Object<IMAPIFolder> {
public:
    // folder_ is the SMS folder id, used both for entry identifiers and for store queries.
    explicit Folder(int folder) : folder_(folder) {}

    HRESULT STDMETHODCALLTYPE SaveChanges(ULONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            // The message and unread counts are read from the store at each call.
            MapiRow row{BinaryProp(PR_ENTRYID, MakeEntryId(EntryKind::Folder, folder_)),
                        TextProp(PR_DISPLAY_NAME, FolderName(folder_)), LongProp(PR_CONTENT_COUNT, Db().Count(folder_)),
                        LongProp(PR_CONTENT_UNREAD, Db().Unread(folder_))};
            return GiveProps(row, tags, count, values);
        });
    }
    HRESULT STDMETHODCALLTYPE SetProps(ULONG, LPSPropValue, LPSPropProblemArray* problems) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (problems) *problems = nullptr;
            return MAPI_E_NO_ACCESS;
        });
    }
    HRESULT STDMETHODCALLTYPE GetContentsTable(ULONG, LPMAPITABLE* out) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            return GiveTable(std::make_unique<FolderRows>(Db(), folder_),
                             {PR_ENTRYID, PR_SENDER_NAME, PR_SUBJECT, PR_MESSAGE_DELIVERY_TIME, PR_MESSAGE_FLAGS}, out);
        });
    }
    // Nothing is stored until the message's SaveChanges. A message in the received folder starts
    // unread; one anywhere else is already marked read.
    HRESULT STDMETHODCALLTYPE CreateMessage(LPCIID, ULONG, LPMESSAGE* out) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!out) return MAPI_E_INVALID_PARAMETER;
            SmsMessage message;
            message.folder = folder_;
            message.flags = folder_ == kSmsReceived ? 0 : MSGFLAG_READ;
            *out = new Message(message, true);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE DeleteMessages(LPENTRYLIST list, ULONG_PTR, LPMAPIPROGRESS, ULONG) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!list || (list->cValues && !list->lpbin)) return MAPI_E_INVALID_PARAMETER;
            ULONG deleted = 0;
            for (ULONG i = 0; i < list->cValues; ++i) {
                EntryKind kind{};
                int64_t oid = 0;
                // Identifiers are skipped, and count as not deleted, when they do not parse, name
                // something other than a message, are unknown, or belong to another folder.
                if (!ParseEntryId(list->lpbin[i].cb, list->lpbin[i].lpb, kind, oid) || kind != EntryKind::Message) {
                    continue;
                }
                auto message = Db().Get(oid);
                if (message && message->folder == folder_ && Db().Delete(oid)) ++deleted;
            }
            // An empty list counts as complete. Otherwise, some deletions give a
            // partial-completion warning and none gives MAPI_E_NOT_FOUND.
            if (deleted == list->cValues) return S_OK;
            return deleted ? MAPI_W_PARTIAL_COMPLETION : MAPI_E_NOT_FOUND;
        });
    }

private:
    int folder_;
};

class Store : public Object<IMsgStore> {
public:
    // id_ is kSyncStore or kSmsStore, the only ids OpenMsgStore accepts.
    explicit Store(int64_t id) : id_(id) {}

    HRESULT STDMETHODCALLTYPE SaveChanges(ULONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            MapiRow row{BinaryProp(PR_ENTRYID, MakeEntryId(EntryKind::Store, id_)),
                        TextProp(PR_DISPLAY_NAME, id_ == kSmsStore ? u"SMS" : u"ActiveSync")};
            // Only the SMS store names its three folders, by the same entry identifiers OpenEntry
            // accepts.
            if (id_ == kSmsStore) {
                row.push_back(BinaryProp(PR_CE_IPM_INBOX_ENTRYID, MakeEntryId(EntryKind::Folder, kSmsReceived)));
                row.push_back(BinaryProp(PR_CE_IPM_OUTBOX_ENTRYID, MakeEntryId(EntryKind::Folder, kSmsOutgoing)));
                row.push_back(BinaryProp(PR_IPM_SENTMAIL_ENTRYID, MakeEntryId(EntryKind::Folder, kSmsSent)));
            }
            return GiveProps(row, tags, count, values);
        });
    }
    HRESULT STDMETHODCALLTYPE SetProps(ULONG, LPSPropValue, LPSPropProblemArray* problems) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (problems) *problems = nullptr;
            return MAPI_E_NO_ACCESS;
        });
    }
    HRESULT STDMETHODCALLTYPE OpenEntry(ULONG size, LPENTRYID entry, LPCIID, ULONG flags, ULONG* type,
                                        LPUNKNOWN* out) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!out) return MAPI_E_INVALID_PARAMETER;
            *out = nullptr;
            EntryKind kind{};
            int64_t id = 0;
            // A malformed identifier is invalid on either store; a well-formed one finds nothing
            // on the other store.
            if (!ParseEntryId(size, entry, kind, id)) return MAPI_E_INVALID_ENTRYID;
            if (id_ != kSmsStore) return MAPI_E_NOT_FOUND;
            // Folder ids from kSmsReceived through kSmsSent open a folder; a folder id outside
            // that range is not found.
            if (kind == EntryKind::Folder && id >= kSmsReceived && id <= kSmsSent) {
                if (type) *type = MAPI_FOLDER;
                *out = static_cast<IMAPIFolder*>(new Folder(int(id)));
                return S_OK;
            }
            if (kind != EntryKind::Message) return MAPI_E_NOT_FOUND;
            auto message = Db().Get(id);
            if (!message) return MAPI_E_NOT_FOUND;
            if (type) *type = MAPI_MESSAGE;
            *out = static_cast<IMessage*>(new Message(*message, (flags & (MAPI_MODIFY | MAPI_BEST_ACCESS)) != 0));
            return S_OK;
        });
    }

private:
    int64_t id_;
};

class Session : public Object<IMAPISession> {
public:
    HRESULT STDMETHODCALLTYPE GetMsgStoresTable(ULONG, LPMAPITABLE* out) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            // After Logoff the session refuses new tables and stores; stores and folders already
            // opened do not check it.
            if (loggedOff_) return MAPI_E_CALL_FAILED;
            std::vector<MapiRow> rows;
            for (int64_t id : {kSyncStore, kSmsStore}) {
                rows.push_back({TextProp(PR_DISPLAY_NAME, id == kSmsStore ? u"SMS" : u"ActiveSync"),
                                BinaryProp(PR_ENTRYID, MakeEntryId(EntryKind::Store, id))});
            }
            return GiveTable(std::make_unique<FixedRows>(std::move(rows)), {PR_DISPLAY_NAME, PR_ENTRYID}, out);
        });
    }
    HRESULT STDMETHODCALLTYPE OpenMsgStore(ULONG_PTR, ULONG size, LPENTRYID entry, LPCIID, ULONG, LPMDB* out) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            if (!out) return MAPI_E_INVALID_PARAMETER;
            *out = nullptr;
            if (loggedOff_) return MAPI_E_CALL_FAILED;
            EntryKind kind{};
            int64_t id = 0;
            // Only store identifiers are accepted, and only for the two stores the table lists.
            if (!ParseEntryId(size, entry, kind, id) || kind != EntryKind::Store) return MAPI_E_INVALID_ENTRYID;
            if (id != kSyncStore && id != kSmsStore) return MAPI_E_NOT_FOUND;
            *out = new Store(id);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE Logoff(ULONG_PTR, ULONG, ULONG) override {
        return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
            loggedOff_ = true;
            return S_OK;
        });
    }

private:
    bool loggedOff_ = false;
};

}  // namespace

}  // namespace hostce

using namespace hostce;

HRESULT MAPIInitialize(LPVOID) {
    // Calls nest, so each needs its own MAPIUninitialize.
    ++initialised;
    return S_OK;
}

void MAPIUninitialize() {
    int count = initialised.load();
    // The count drops by one but never below zero. A failed exchange reloads count, so a change by
    // another thread is taken into account before retrying.
    while (count > 0 && !initialised.compare_exchange_weak(count, count - 1)) {
    }
}

HRESULT MAPILogonEx(ULONG_PTR, LPTSTR, LPTSTR, FLAGS, LPMAPISESSION* session) {
    if (!session) return MAPI_E_INVALID_PARAMETER;
    *session = nullptr;
    // MAPIInitialize must have been called first, and the device's SMS store must report Ok.
    if (initialised.load() <= 0) return MAPI_E_NOT_INITIALIZED;
    return Guarded<HRESULT>(MAPI_E_NOT_ENOUGH_MEMORY, [&]() -> HRESULT {
        if (!Device::Current()->Service<SmsDb>().Ok()) return MAPI_E_LOGON_FAILED;
        *session = new Session;
        return S_OK;
    });
}

// Blocks come from the Mapi allocation family, which MAPIFreeBuffer returns them to.
SCODE MAPIAllocateBuffer(ULONG size, LPVOID* buffer) {
    if (!buffer) return MAPI_E_INVALID_PARAMETER;
    *buffer = AllocBlock(AllocFamily::Mapi, size);
    return *buffer ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

ULONG MAPIFreeBuffer(LPVOID buffer) {
    FreeBlock(AllocFamily::Mapi, buffer);
    return 0;
}

// Frees each row's values and then the set itself; a null set is ignored.
void FreeProws(LPSRowSet rows) {
    if (!rows) return;
    for (ULONG i = 0; i < rows->cRows; ++i) MAPIFreeBuffer(rows->aRow[i].lpProps);
    MAPIFreeBuffer(rows);
}
