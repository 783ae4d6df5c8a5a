// The contacts database in SQLite. OIDs come from AUTOINCREMENT, start above 0x10000 (so never one of
// the values -1, 0 and 1 that mean "no contact") and are never reused.
#include "pim/contactstore.h"

#include <hostce/crt.h>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/process.h"
#include "core/utf.h"
#include "db/journalkeeper.h"
#include "device/device.h"
#include "device/phonepath.h"
#include "pim/contactprops.h"
#include "pim/phonematch.h"

namespace hostce {

namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS contacts(
  oid INTEGER PRIMARY KEY AUTOINCREMENT, sortkey TEXT NOT NULL, fileas TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS contacts_order ON contacts(sortkey, oid);
CREATE TABLE IF NOT EXISTS contactprops(
  oid INTEGER NOT NULL REFERENCES contacts(oid) ON DELETE CASCADE, propid INTEGER NOT NULL, value,
  PRIMARY KEY(oid, propid)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS contactnumbers(
  oid INTEGER NOT NULL REFERENCES contacts(oid) ON DELETE CASCADE, propid INTEGER NOT NULL,
  digits TEXT NOT NULL, PRIMARY KEY(oid, propid)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS contactnumbers_digits ON contactnumbers(digits);
CREATE INDEX IF NOT EXISTS contactnumbers_tail ON contactnumbers(substr(digits, -6));
CREATE TABLE IF NOT EXISTS contactjournal(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL, program TEXT NOT NULL, op TEXT NOT NULL,
  oid INTEGER NOT NULL, at INTEGER NOT NULL DEFAULT 0);
INSERT INTO sqlite_sequence(name, seq) SELECT 'contacts', 65536
  WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'contacts');
)";

const char* OpName(PimChangeKind kind) {
    switch (kind) {
        case PimChangeKind::Created:
            return "created";
        case PimChangeKind::Deleted:
            return "deleted";
        case PimChangeKind::Changed:
            break;
    }
    return "changed";
}

std::u16string Trim(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && iswspace(text[begin])) ++begin;
    while (end > begin && iswspace(text[end - 1])) --end;
    return std::u16string(text.substr(begin, end - begin));
}

std::string Key(std::u16string_view text) { return ToUtf8(FoldName(std::u16string(text))); }

// Values are kept in the column as the type says: text as UTF-8, dates as exact decimal text,
// integers as integers, streams and blobs as blobs.
void BindValue(Statement& st, int index, CEPROPID id, const PropValue& value) {
    switch (TypeFromPropID(id)) {
        case CEVT_LPWSTR:
            st.Bind(index, ToUtf8(value.text));
            break;
        case CEVT_R8: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", value.real);
            st.Bind(index, std::string_view(text));
            break;
        }
        case CEVT_BLOB:
        case CEVT_STREAM:
            st.BindBlob(index, value.bytes.data(), value.bytes.size());
            break;
        default:
            st.Bind(index, int64_t(value.number));
            break;
    }
}

PropValue ColumnValue(const Statement& st, int column, CEPROPID id) {
    PropValue value;
    switch (TypeFromPropID(id)) {
        case CEVT_LPWSTR:
            value.text = FromUtf8(st.Text(column));
            break;
        case CEVT_R8:
            value.real = std::strtod(st.Text(column).c_str(), nullptr);
            break;
        case CEVT_BLOB:
        case CEVT_STREAM:
            value.bytes = st.Blob(column);
            break;
        default:
            value.number = uint32_t(st.Int(column));
            break;
    }
    return value;
}

const std::u16string* TextOf(const std::map<CEPROPID, PropValue>& props, CEPROPID id) {
    auto found = props.find(id);
    return found == props.end() ? nullptr : &found->second.text;
}

}  // namespace

bool IsContactProp(CEPROPID id) {
    if (id == kCategories || id == kRingtone || id == kPicture) return true;
    CEPROPID number = id >> 16;
    WORD type = TypeFromPropID(id);
    if (number >= 0x4001 && number <= 0x401F) return type == CEVT_LPWSTR;
    return (id == kBirthday || id == kAnniversary);
}

ContactStore::ContactStore(Device& device)
    : device_(device), db_(device.FsRoot() + "/pim.vol"), published_(device.RunDir() + "/pim.vol-seq") {
    if (!db_.Ok()) return;
    Transaction tx(db_);
    if (!tx.Ok() || !db_.Exec(kSchema) || !keeper_.Setup()) return;
    // Each contact knows the journal row of its last change and who wrote it, for a reader that
    // has to compare the contacts with what it last saw.
    if (!EnsureColumn(db_, "contacts", "changeseq", "INTEGER NOT NULL DEFAULT 0") ||
        !EnsureColumn(db_, "contacts", "changepid", "INTEGER NOT NULL DEFAULT 0"))
        return;
    ok_ = tx.Commit();
}

std::u16string ContactStore::DerivedFileAs(const std::map<CEPROPID, PropValue>& props) {
    auto part = [&](CEPROPID id) {
        const std::u16string* text = TextOf(props, id);
        return text ? Trim(*text) : std::u16string();
    };
    std::u16string first = part(kFirstName), middle = part(kMiddleName), last = part(kLastName);
    std::u16string given = first;
    if (!middle.empty()) given += (given.empty() ? u"" : u" ") + middle;
    if (!last.empty()) return given.empty() ? last : last + u", " + given;
    if (!given.empty()) return given;
    return part(kCompany);
}

bool ContactStore::Exists(CEOID oid) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT 1 FROM contacts WHERE oid = ?");
    st.Bind(1, int64_t(oid));
    return st.Step();
}

bool ContactStore::Get(CEOID oid, CEPROPID id, std::optional<PropValue>& value) {
    std::lock_guard lock(mutex_);
    value.reset();
    bool fresh = Fresh();
    WORD type = TypeFromPropID(id);
    bool large = type == CEVT_BLOB || type == CEVT_STREAM;
    auto at = fresh ? positions_.find(oid) : positions_.end();
    if (at != positions_.end() && !large && values_[size_t(at->second)].packed)
        return values_[size_t(at->second)].Find(id, value) || ReadOne(oid, id, value);
    // Pictures stay in the database: they are large and read once.
    if (large) return ReadOne(oid, id, value);
    // Every other property of the contact comes in the same statement: a list reads a handful of
    // each contact's fields, and one read each would take the database's locks as often. A contact
    // not in the order read (none while the order is fresh) is read alone and not kept.
    if (at == positions_.end()) {
        Aside read;
        if (!ReadContacts({oid}, &read) || !read.count(oid)) return false;
        return read[oid].Find(id, value) || ReadOne(oid, id, value);
    }
    // Read after the check: a change committed since is newer still, and its number, once raised,
    // makes the next read forget this one.
    if (!ReadFor(size_t(at->second)) || !values_[size_t(at->second)].packed) return false;
    return values_[size_t(at->second)].Find(id, value) || ReadOne(oid, id, value);
}

bool ContactStore::ReadOne(CEOID oid, CEPROPID id, std::optional<PropValue>& value) {
    value.reset();
    Statement st(db_,
                 "SELECT p.value, c.oid FROM contacts c LEFT JOIN contactprops p ON p.oid = c.oid AND p.propid = ? "
                 "WHERE c.oid = ?");
    st.Bind(1, int64_t(id)).Bind(2, int64_t(oid));
    if (!st.Step()) return false;
    if (!st.IsNull(0)) value = ColumnValue(st, 0, id);
    return true;
}

bool ContactStore::ReadFor(size_t position) {
    // A reader going through the contacts in order (a list filled at a start) gets the ones after
    // this one in the same read, twice as many each time it comes back for the next, and then all
    // that are left in one pass over the database; any other reader gets the one it asked for.
    aheadWindow_ = position == aheadEnd_ ? std::min(aheadWindow_ * 2, 2 * kReadBatch) : 1;
    if (aheadWindow_ > kReadBatch) {
        aheadEnd_ = order_.size();
        return ReadEveryContact();
    }
    std::vector<CEOID> batch{order_[position]};
    size_t next = position + 1;
    for (; next < order_.size() && batch.size() < aheadWindow_; ++next)
        if (!values_[next].packed) batch.push_back(order_[next]);
    aheadEnd_ = next;
    return ReadContacts(batch, nullptr);
}

bool ContactStore::ReadContacts(const std::vector<CEOID>& oids, Aside* aside) {
    // One row for a contact without properties; the large values are not fetched (a NULL text is
    // a long one). Places left over hold 0, which is no contact.
    static const std::string sql = [] {
        std::string text = "SELECT c.oid, p.propid, CASE WHEN p.propid & 65535 IN (" + std::to_string(CEVT_BLOB) +
                           ", " + std::to_string(CEVT_STREAM) + ") THEN NULL WHEN p.propid & 65535 = " +
                           std::to_string(CEVT_LPWSTR) + " AND length(p.value) > " + std::to_string(kKeptTextUnits) +
                           " THEN NULL ELSE p.value END FROM contacts c LEFT JOIN contactprops p ON p.oid = c.oid "
                           "WHERE c.oid IN (";
        for (size_t i = 0; i < kReadBatch; ++i) text += i ? ", ?" : "?";
        return text + ") ORDER BY c.oid, p.propid";
    }();
    for (size_t first = 0; first < oids.size(); first += kReadBatch) {
        Statement st(db_, sql.c_str());
        for (size_t i = 0; i < kReadBatch; ++i)
            st.Bind(int(i + 1), first + i < oids.size() ? int64_t(oids[first + i]) : int64_t(0));
        if (!KeepRows(st, aside)) return false;
    }
    return true;
}

bool ContactStore::ReadEveryContact() {
    // Both tables in the order of their keys: each page is read once, where reading the contacts
    // in the store's order would visit the pages at random.
    Statement st(db_,
                 "SELECT c.oid, p.propid, CASE WHEN p.propid & 65535 IN (?, ?) THEN NULL "
                 "WHEN p.propid & 65535 = ? AND length(p.value) > ? THEN NULL ELSE p.value END "
                 "FROM contacts c LEFT JOIN contactprops p ON p.oid = c.oid ORDER BY c.oid, p.propid");
    st.Bind(1, int64_t(CEVT_BLOB)).Bind(2, int64_t(CEVT_STREAM)).Bind(3, int64_t(CEVT_LPWSTR));
    st.Bind(4, int64_t(kKeptTextUnits));
    bool kept = KeepRows(st, nullptr);
    // The pass leaves the connection's page cache full of pages no later read wants, and the
    // values kept are in memory now.
    sqlite3_db_release_memory(db_.Handle());
    return kept;
}

bool ContactStore::KeepRows(Statement& st, Aside* aside) {
    // The rows come in the order of the contacts: a contact's values are packed as they come and
    // kept at the next contact's first row, or at the statement's end. A contact read in part is
    // not kept; contacts known already stay as they are (they were read as of the same journal
    // row).
    std::u16string packed;
    KnownValues* into = nullptr;
    auto keep = [&] {
        if (!into) return;
        into->packed = std::make_unique<char16_t[]>(packed.size());
        std::copy(packed.begin(), packed.end(), into->packed.get());
    };
    auto slotOf = [&](CEOID oid) -> KnownValues* {
        if (aside) return &(*aside)[oid];
        auto at = positions_.find(oid);
        if (at == positions_.end() || values_[size_t(at->second)].packed) return nullptr;
        return &values_[size_t(at->second)];
    };
    CEOID current = 0;
    bool started = false;
    auto put = [&](uint32_t n) { packed.push_back(char16_t(n & 0xFFFF)), packed.push_back(char16_t(n >> 16)); };
    while (st.Step()) {
        CEOID oid = CEOID(st.Int(0));
        if (!started || oid != current) {
            keep();
            started = true;
            current = oid;
            into = slotOf(oid);
            packed.assign(1, char16_t(0));
        }
        if (!into || st.IsNull(1)) continue;
        CEPROPID id = CEPROPID(st.Int(1));
        WORD type = TypeFromPropID(id);
        if (type == CEVT_BLOB || type == CEVT_STREAM) continue;
        // A long text came as NULL; what the database counts in characters may take more units,
        // and such a text is long too. Of a long text only its place is kept.
        bool longText = type == CEVT_LPWSTR && st.IsNull(2);
        PropValue value;
        if (!longText) value = ColumnValue(st, 2, id);
        longText = longText || (type == CEVT_LPWSTR && value.text.size() > kKeptTextUnits);
        ++packed[0];
        put(id);
        if (longText) {
            put(0xFFFFFFFFu);
        } else if (type == CEVT_LPWSTR) {
            put(uint32_t(value.text.size()));
            packed += value.text;
        } else if (type == CEVT_R8) {
            char16_t units[4];
            std::memcpy(units, &value.real, sizeof units);
            packed.append(units, 4);
        } else {
            put(value.number);
        }
    }
    if (st.Failed()) return false;
    keep();
    return true;
}

bool ContactStore::KnownValues::Find(CEPROPID id, std::optional<PropValue>& value) const {
    value.reset();
    if (!packed) return true;
    const char16_t* at = packed.get() + 1;
    auto take = [&at] {
        uint32_t n = uint32_t(at[0]) | uint32_t(at[1]) << 16;
        at += 2;
        return n;
    };
    for (unsigned count = packed[0]; count > 0; --count) {
        CEPROPID known = take();
        WORD type = TypeFromPropID(known);
        uint32_t units = type == CEVT_LPWSTR ? take() : type == CEVT_R8 ? 4 : 2;
        if (type == CEVT_LPWSTR && units == 0xFFFFFFFFu) {
            if (known == id) return false;
            continue;
        }
        size_t length = units;
        if (known == id) {
            value.emplace();
            if (type == CEVT_LPWSTR)
                value->text.assign(at, length);
            else if (type == CEVT_R8)
                std::memcpy(&value->real, at, sizeof value->real);
            else
                value->number = uint32_t(at[0]) | uint32_t(at[1]) << 16;
            return true;
        }
        at += length;
    }
    return true;
}

bool ContactStore::FileAs(CEOID oid, std::u16string& fileAs) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT fileas FROM contacts WHERE oid = ?");
    st.Bind(1, int64_t(oid));
    if (!st.Step()) return false;
    fileAs = FromUtf8(st.Text(0));
    return true;
}

bool ContactStore::LoadAll(CEOID oid, std::map<CEPROPID, PropValue>& props) {
    Statement st(db_, "SELECT propid, value FROM contactprops WHERE oid = ?");
    st.Bind(1, int64_t(oid));
    while (st.Step()) {
        CEPROPID id = CEPROPID(st.Int(0));
        props[id] = ColumnValue(st, 1, id);
    }
    return !st.Failed();
}

bool ContactStore::Journal(PimChangeKind kind, CEOID oid) {
    Statement st(db_, "INSERT INTO contactjournal(pid, program, op, oid, at) VALUES(?, ?, ?, ?, ?)");
    st.Bind(1, ProcessId()).Bind(2, ProgramName()).Bind(3, OpName(kind)).Bind(4, int64_t(oid));
    return st.Bind(5, JournalKeeper::Now()).Run();
}

HRESULT ContactStore::Save(CEOID& oid, const PropChanges& changes) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.Ok()) return E_FAIL;
    PimChangeKind kind = PimChangeKind::Changed;
    CEOID target = oid;
    if (target == 0) {
        Statement insert(db_, "INSERT INTO contacts(sortkey, fileas) VALUES('', '')");
        if (!insert.Run()) return E_FAIL;
        target = CEOID(db_.LastInsertId());
        kind = PimChangeKind::Created;
    } else {
        Statement st(db_, "SELECT 1 FROM contacts WHERE oid = ?");
        st.Bind(1, int64_t(target));
        if (!st.Step()) return st.Failed() ? E_FAIL : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    for (const auto& [id, value] : changes) {
        // An empty text is no text: the store keeps no empty fields.
        bool remove = !value || (TypeFromPropID(id) == CEVT_LPWSTR && value->text.empty());
        if (remove) {
            Statement st(db_, "DELETE FROM contactprops WHERE oid = ? AND propid = ?");
            if (!st.Bind(1, int64_t(target)).Bind(2, int64_t(id)).Run()) return E_FAIL;
        } else {
            Statement st(db_, "INSERT OR REPLACE INTO contactprops(oid, propid, value) VALUES(?, ?, ?)");
            st.Bind(1, int64_t(target)).Bind(2, int64_t(id));
            BindValue(st, 3, id, *value);
            if (!st.Run()) return E_FAIL;
        }
    }
    // The order and the number keys follow the saved values.
    std::map<CEPROPID, PropValue> props;
    if (!LoadAll(target, props)) return E_FAIL;
    const std::u16string* set = TextOf(props, kFileAs);
    std::u16string fileAs = set ? *set : DerivedFileAs(props);
    if (!Journal(kind, target)) return E_FAIL;
    {
        Statement st(db_, "UPDATE contacts SET sortkey = ?, fileas = ?, changeseq = ?, changepid = ? WHERE oid = ?");
        st.Bind(1, Key(fileAs)).Bind(2, ToUtf8(fileAs)).Bind(3, db_.LastInsertId()).Bind(4, ProcessId());
        if (!st.Bind(5, int64_t(target)).Run()) return E_FAIL;
    }
    {
        Statement st(db_, "DELETE FROM contactnumbers WHERE oid = ?");
        if (!st.Bind(1, int64_t(target)).Run()) return E_FAIL;
    }
    for (CEPROPID id : kPhoneProps) {
        const std::u16string* number = TextOf(props, id);
        if (!number || !HasPhoneDigits(*number)) continue;
        Statement st(db_, "INSERT INTO contactnumbers(oid, propid, digits) VALUES(?, ?, ?)");
        if (!st.Bind(1, int64_t(target)).Bind(2, int64_t(id)).Bind(3, ToUtf8(PhoneMatchKey(*number))).Run())
            return E_FAIL;
    }
    keeper_.Committing();
    if (!tx.Commit()) return E_FAIL;
    Published();
    oid = target;
    device_.RingBell();
    return S_OK;
}

HRESULT ContactStore::Delete(CEOID oid) {
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.Ok()) return E_FAIL;
    Statement st(db_, "DELETE FROM contacts WHERE oid = ?");
    if (!st.Bind(1, int64_t(oid)).Run()) return E_FAIL;
    if (db_.Changes() == 0) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (!Journal(PimChangeKind::Deleted, oid)) return E_FAIL;
    keeper_.Committing();
    if (!tx.Commit()) return E_FAIL;
    Published();
    device_.RingBell();
    return S_OK;
}

void ContactStore::Published() {
    // The journal row just committed is the last one: no other write can come between the commit
    // and this read of the same connection's last row id.
    published_.Raise(db_.LastInsertId());
}

bool ContactStore::Fresh() {
    if (orderValid_ && published_.Ok() && published_.Load() == orderSeq_) return true;
    // The last row and the order read in one transaction, so the order is the one of that row.
    Statement begin(db_, "BEGIN");
    if (!begin.Run()) return false;
    bool read = false;
    int64_t seq = 0;
    {
        Statement last(db_, "SELECT COALESCE(MAX(seq), 0) FROM contactjournal");
        if (last.Step()) {
            seq = last.Int(0);
            read = orderValid_ && seq == orderSeq_;
            if (!read) {
                orderValid_ = false;
                order_.clear();
                positions_.clear();
                values_.clear();
                aheadEnd_ = 0;
                aheadWindow_ = 1;
                Statement all(db_, "SELECT oid FROM contacts ORDER BY sortkey, oid");
                while (all.Step()) {
                    positions_[CEOID(all.Int(0))] = int(order_.size());
                    order_.push_back(CEOID(all.Int(0)));
                }
                values_.resize(order_.size());
                read = !all.Failed();
            }
        }
    }
    Statement end(db_, "COMMIT");
    if (!end.Run()) db_.Exec("ROLLBACK");
    if (!read) {
        orderValid_ = false;
        order_.clear();
        positions_.clear();
        values_.clear();
        return false;
    }
    orderSeq_ = seq;
    orderValid_ = true;
    // A writer that committed but has not raised the number yet (or never will) is caught up here.
    published_.Raise(seq);
    return true;
}

int ContactStore::Count() {
    std::lock_guard lock(mutex_);
    return Fresh() ? int(order_.size()) : 0;
}

CEOID ContactStore::OidAt(int position) {
    std::lock_guard lock(mutex_);
    if (!Fresh() || position < 0 || size_t(position) >= order_.size()) return 0;
    return order_[size_t(position)];
}

int ContactStore::PositionOf(CEOID oid) {
    std::lock_guard lock(mutex_);
    if (!Fresh()) return -1;
    auto found = positions_.find(oid);
    return found == positions_.end() ? -1 : found->second;
}

CEOID ContactStore::FindByNumber(std::u16string_view number, CEPROPID& matched) {
    if (!HasPhoneDigits(number)) return 0;
    std::lock_guard lock(mutex_);
    // Candidates share the key or its tail; numbers with the same key come first, then the loose
    // matches, each in the store's order.
    Statement st(db_,
                 "SELECT n.oid, n.propid, p.value FROM contactnumbers n JOIN contacts c ON c.oid = n.oid "
                 "JOIN contactprops p ON p.oid = n.oid AND p.propid = n.propid "
                 "WHERE n.digits = ?1 OR substr(n.digits, -6) = ?2 "
                 "ORDER BY n.digits = ?1 DESC, c.sortkey, c.oid, n.propid");
    st.Bind(1, ToUtf8(PhoneMatchKey(number))).Bind(2, ToUtf8(PhoneMatchTail(number)));
    while (st.Step()) {
        if (PhoneNumbersMatch(number, FromUtf8(st.Text(2)))) {
            matched = CEPROPID(st.Int(1));
            return CEOID(st.Int(0));
        }
    }
    return 0;
}

CEOID ContactStore::FindByFileAs(std::u16string_view name, CEPROPID& matched) {
    std::u16string trimmed = Trim(name);
    if (trimmed.empty()) return 0;
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT oid FROM contacts WHERE sortkey = ? ORDER BY oid LIMIT 1");
    st.Bind(1, Key(trimmed));
    if (!st.Step()) return 0;
    matched = kFileAs;
    return CEOID(st.Int(0));
}

CEOID ContactStore::FindByEmail(std::u16string_view address, CEPROPID& matched) {
    std::string wanted = Key(Trim(address));
    if (wanted.empty()) return 0;
    std::lock_guard lock(mutex_);
    Statement st(db_,
                 "SELECT p.oid, p.propid, p.value FROM contactprops p JOIN contacts c ON c.oid = p.oid "
                 "WHERE p.propid IN (?, ?, ?) ORDER BY c.sortkey, c.oid, p.propid");
    st.Bind(1, int64_t(kEmail1)).Bind(2, int64_t(kEmail2)).Bind(3, int64_t(kEmail3));
    while (st.Step()) {
        if (Key(Trim(FromUtf8(st.Text(2)))) == wanted) {
            matched = CEPROPID(st.Int(1));
            return CEOID(st.Int(0));
        }
    }
    return 0;
}

bool ContactStore::FolderCategories(std::optional<std::u16string>& categories) {
    categories.reset();
    std::map<std::u16string, std::u16string> byFold;  // one spelling per category, the first seen
    {
        std::lock_guard lock(mutex_);
        Statement st(db_, "SELECT value FROM contactprops WHERE propid = ? ORDER BY oid");
        st.Bind(1, int64_t(kCategories));
        while (st.Step()) {
            std::u16string list = FromUtf8(st.Text(0));
            size_t start = 0;
            while (start <= list.size()) {
                size_t comma = list.find(u',', start);
                if (comma == std::u16string::npos) comma = list.size();
                std::u16string name = Trim(std::u16string_view(list).substr(start, comma - start));
                if (!name.empty()) byFold.emplace(FoldName(name), name);
                start = comma + 1;
            }
        }
        if (st.Failed()) return false;
    }
    if (byFold.empty()) return true;
    std::vector<std::u16string> names;
    for (const auto& [fold, name] : byFold) names.push_back(name);
    std::sort(names.begin(), names.end());
    std::u16string joined;
    for (const auto& name : names) joined += (joined.empty() ? u"" : u", ") + name;
    categories = joined;
    return true;
}

std::vector<PimChange> ContactStore::ChangesAfter(int64_t seq, int limit) {
    bool lost = false;
    return ChangesAfter(seq, limit, lost);
}

// Several reads of one moment: a read transaction, ended as it began.
class ContactStore::ReadScope {
public:
    explicit ReadScope(SqliteDb& db) : db_(db) { open_ = db_.Exec("BEGIN"); }
    ~ReadScope() {
        if (open_ && !db_.Exec("COMMIT")) db_.Exec("ROLLBACK");
    }

private:
    SqliteDb& db_;
    bool open_ = false;
};

std::vector<PimChange> ContactStore::ChangesAfter(int64_t seq, int limit, bool& lost) {
    std::lock_guard lock(mutex_);
    ReadScope reads(db_);  // the rows and the pruning mark of one moment
    std::vector<PimChange> rows;
    lost = keeper_.LostAfter(seq);
    if (lost) return rows;
    Statement st(db_, "SELECT seq, pid, program, op, oid FROM contactjournal WHERE seq > ? ORDER BY seq LIMIT ?");
    st.Bind(1, seq).Bind(2, int64_t(limit));
    while (st.Step()) {
        PimChange row;
        row.seq = st.Int(0);
        row.pid = int(st.Int(1));
        row.program = st.Text(2);
        std::string op = st.Text(3);
        row.kind = op == "created"   ? PimChangeKind::Created
                   : op == "deleted" ? PimChangeKind::Deleted
                                     : PimChangeKind::Changed;
        row.oid = CEOID(st.Int(4));
        rows.push_back(std::move(row));
    }
    return rows;
}

int64_t ContactStore::LastChangeSeq() {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT COALESCE(MAX(seq), 0) FROM contactjournal");
    return st.Step() ? st.Int(0) : 0;
}

bool ContactStore::Versions(std::unordered_map<CEOID, ContactVersion>& versions, int64_t& last) {
    std::lock_guard lock(mutex_);
    ReadScope reads(db_);
    versions.clear();
    Statement st(db_, "SELECT oid, changeseq, changepid FROM contacts");
    while (st.Step()) versions[CEOID(st.Int(0))] = ContactVersion{st.Int(1), int(st.Int(2))};
    if (st.Failed()) return false;
    Statement end(db_, "SELECT COALESCE(MAX(seq), 0) FROM contactjournal");
    if (!end.Step()) return false;
    last = end.Int(0);
    return true;
}

int64_t ContactStore::AddReader(int64_t seq) {
    std::lock_guard lock(mutex_);
    return keeper_.AddReader(seq);
}

void ContactStore::ReaderAt(int64_t reader, int64_t seq) {
    std::lock_guard lock(mutex_);
    if (keeper_.Moved(reader, seq)) keeper_.Record(reader);
}

void ContactStore::RemoveReader(int64_t reader) {
    std::lock_guard lock(mutex_);
    keeper_.RemoveReader(reader);
}

}  // namespace hostce
