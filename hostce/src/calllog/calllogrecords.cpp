// The call log in SQLite: each record's properties in one blob, in their order, with the start
// time beside it for the phone API's newest-first reading. Oids come from AUTOINCREMENT and are
// never reused.
#include "calllog/calllogrecords.h"

#include <cstring>

#include "core/process.h"
#include "device/device.h"

namespace hostce {

namespace {

// Records keep their start time in a column of its own so the (start, oid) index can serve the
// newest-first reads. A record without a kClogStart property gets a null start, which keeps it out
// of those reads. The journal gets one row per write, made inside the write's transaction.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS clogrecords(
  oid INTEGER PRIMARY KEY AUTOINCREMENT, start INTEGER, props BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS clogrecords_start ON clogrecords(start, oid);
CREATE TABLE IF NOT EXISTS clogjournal(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL, program TEXT NOT NULL, op TEXT NOT NULL,
  oid INTEGER NOT NULL, at INTEGER NOT NULL DEFAULT 0);
)";

// Appends the raw in-memory bytes of value, so the blob uses the host's byte order and type sizes;
// Take reads them back the same way.
template <class T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads a value of sizeof(T) at at; false past the end.
template <class T>
bool Take(const std::string& in, size_t& at, T& value) {
    // The first test comes first so that in.size() - at cannot wrap below zero; e.g. 3 bytes left
    // when a uint32 is asked for gives false and leaves at unchanged.
    if (at > in.size() || in.size() - at < sizeof value) return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

// Each property is its 4-byte id followed by a value whose layout the id's type bits choose. A
// string is a 4-byte character count then UTF-16 units, and a blob a 4-byte byte count then bytes.
// A double takes 8 bytes, and every other type 8 bytes of number. Properties stay in the order
// given, which is the order Record returns them in.
std::string Encode(const std::vector<DbProp>& props) {
    std::string out;
    for (const DbProp& prop : props) {
        Put<uint32_t>(out, prop.id);
        switch (TypeFromPropID(prop.id)) {
            case CEVT_LPWSTR:
                Put<uint32_t>(out, uint32_t(prop.text.size()));
                // Two bytes per char16_t; the count written above is in characters, not bytes.
                out.append(reinterpret_cast<const char*>(prop.text.data()), prop.text.size() * 2);
                break;
            case CEVT_BLOB:
                Put<uint32_t>(out, uint32_t(prop.blob.size()));
                out += prop.blob;
                break;
            case CEVT_R8:
                Put<double>(out, prop.real);
                break;
            default:
                // Integers, booleans and FILETIMEs all go through number as 8 bytes, whatever
                // their declared width.
                Put<int64_t>(out, prop.number);
                break;
        }
    }
    return out;
}

// A record read back; a damaged blob gives the properties before the damage.
std::vector<DbProp> Decode(const std::string& in) {
    std::vector<DbProp> props;
    size_t at = 0;
    // Walks the layout Encode writes, and any read that would run past the end stops the loop.
    // Only whole properties come back: a string whose count says 10 characters with 12 bytes left
    // is dropped, with everything after it.
    while (at < in.size()) {
        DbProp prop;
        if (!Take(in, at, prop.id)) break;
        uint32_t size = 0;
        bool ok = true;
        switch (TypeFromPropID(prop.id)) {
            case CEVT_LPWSTR:
                // The count is in characters, so twice that many bytes must remain after it.
                ok = Take(in, at, size) && in.size() - at >= size_t(size) * 2;
                if (ok) {
                    prop.text.resize(size);
                    std::memcpy(prop.text.data(), in.data() + at, size_t(size) * 2);
                    at += size_t(size) * 2;
                }
                break;
            case CEVT_BLOB:
                ok = Take(in, at, size) && in.size() - at >= size;
                if (ok) {
                    prop.blob = in.substr(at, size);
                    at += size;
                }
                break;
            case CEVT_R8:
                ok = Take(in, at, prop.real);
                break;
            default:
                ok = Take(in, at, prop.number);
                break;
        }
        if (!ok) break;
        props.push_back(std::move(prop));
    }
    return props;
}

// The first kClogStart property wins; without one, the record's start column is null and
// NewestFirst and CountNewestFirst skip it.
std::optional<int64_t> StartOf(const std::vector<DbProp>& props) {
    for (const DbProp& prop : props) {
        if (prop.id == kClogStart) return prop.number;
    }
    return std::nullopt;
}

DbProp Number(CEPROPID id, int64_t value) {
    DbProp prop;
    prop.id = id;
    prop.number = value;
    return prop;
}

DbProp Text(CEPROPID id, const std::u16string& text) {
    DbProp prop;
    prop.id = id;
    prop.text = text;
    return prop;
}

// Missing properties keep CallLogEntry's defaults, and ids not listed here are ignored.
CallLogEntry EntryOf(const std::vector<DbProp>& props) {
    CallLogEntry entry;
    for (const DbProp& prop : props) {
        switch (prop.id) {
            case kClogKind:
                // The low byte is the kind and the next four bits are flags; e.g. 0x502 gives iom
                // 2 and flags 5, that is kClogOutgoing | kClogEnded.
                entry.iom = int(prop.number & 0xFF);
                entry.flags = uint32_t(prop.number >> 8) & 0xF;
                // Kinds above 2 fall back to 0.
                if (entry.iom > 2) entry.iom = 0;
                break;
            case kClogStart:
                entry.start = prop.number;
                break;
            case kClogEnd:
                entry.end = prop.number;
                break;
            case kClogCallerIdType:
                // Caller id types outside 0..2 become 0.
                entry.callerIdType = prop.number >= 0 && prop.number <= 2 ? int(prop.number) : 0;
                break;
            case kClogNumber:
                entry.number = prop.text;
                break;
            case kClogName:
                entry.name = prop.text;
                break;
            case kClogNameType:
                entry.nameType = prop.text;
                break;
            case kClogNote:
                entry.note = prop.text;
                break;
            default:
                break;
        }
    }
    return entry;
}

}  // namespace

// Creating the schema and setting up the journal keeper share one transaction, and ok_ stays false
// unless every step and the commit succeed.
CallLogDb::CallLogDb(Device& device) : device_(device), db_(device.FsRoot() + "/pim.vol") {
    if (!db_.Ok()) return;
    Transaction tx(db_);
    if (!tx.Ok() || !db_.Exec(kSchema) || !keeper_.Setup()) return;
    ok_ = tx.Commit();
}

// Called only inside a write's open transaction with mutex_ held, so the journal row commits or is
// left uncommitted together with the change itself.
bool CallLogDb::Journal(const char* op, int64_t oid) {
    Statement st(db_, "INSERT INTO clogjournal(pid, program, op, oid, at) VALUES(?, ?, ?, ?, ?)");
    st.Bind(1, ProcessId()).Bind(2, ProgramName()).Bind(3, op).Bind(4, oid);
    if (!st.Bind(5, JournalKeeper::Now()).Run()) return false;
    keeper_.Committing();  // the row is the write's last step before its commit
    return true;
}

int64_t CallLogDb::Add(const CallLogEntry& entry) {
    // Writes all eight properties in the header's order, with the kind packed as EntryOf unpacks
    // it; e.g. iom 1 with flags 2 gives 0x201.
    std::vector<DbProp> props{Number(kClogKind, int64_t(entry.iom) | int64_t(entry.flags) << 8),
                              Number(kClogStart, entry.start),
                              Number(kClogEnd, entry.end),
                              Number(kClogCallerIdType, entry.callerIdType),
                              Text(kClogNumber, entry.number),
                              Text(kClogName, entry.name),
                              Text(kClogNameType, entry.nameType),
                              Text(kClogNote, entry.note)};
    return Write(0, props);
}

// With after given, the page starts strictly below that (start, oid) key in the sort order, so
// deleting rows ahead of it does not shift the page. Without it, a plain offset is used. The oid
// <= lastOid bound hides records created after the reading was opened.
std::vector<CallLogDb::Keyed> CallLogDb::NewestFirst(int64_t lastOid, const Key* after, int64_t offset, int64_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<Keyed> entries;
    // Column 0 and 1 give the row's key, and column 2 is decoded into the entry.
    auto read = [&](Statement& st) {
        while (st.Step()) entries.push_back({{st.Int(0), st.Int(1)}, EntryOf(Decode(st.Blob(2)))});
    };
    if (after) {
        Statement st(db_,
                     "SELECT start, oid, props FROM clogrecords WHERE start IS NOT NULL AND oid <= ? "
                     "AND (start, oid) < (?, ?) ORDER BY start DESC, oid DESC LIMIT ?");
        st.Bind(1, lastOid).Bind(2, after->start).Bind(3, after->oid).Bind(4, limit);
        read(st);
    } else {
        Statement st(db_,
                     "SELECT start, oid, props FROM clogrecords WHERE start IS NOT NULL AND oid <= ? "
                     "ORDER BY start DESC, oid DESC LIMIT ? OFFSET ?");
        st.Bind(1, lastOid).Bind(2, limit).Bind(3, offset);
        read(st);
    }
    return entries;
}

int64_t CallLogDb::CountNewestFirst(int64_t lastOid) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT COUNT(*) FROM clogrecords WHERE start IS NOT NULL AND oid <= ?");
    st.Bind(1, lastOid);
    return st.Step() ? st.Int(0) : 0;
}

int64_t CallLogDb::LastOid() {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT MAX(oid) FROM clogrecords");
    // MAX over an empty table yields one NULL row, which becomes 0.
    return st.Step() && !st.IsNull(0) ? st.Int(0) : 0;
}

std::vector<int64_t> CallLogDb::Oids() {
    std::lock_guard lock(mutex_);
    std::vector<int64_t> oids;
    // Ascending oid order, which the lower_bound searches in CeSeekDatabaseEx and
    // CeReadRecordPropsEx depend on.
    Statement st(db_, "SELECT oid FROM clogrecords ORDER BY oid");
    while (st.Step()) oids.push_back(st.Int(0));
    return oids;
}

int64_t CallLogDb::Count() {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT COUNT(*) FROM clogrecords");
    // -1 marks a failed query, so callers can tell it apart from an empty log.
    return st.Step() ? st.Int(0) : -1;
}

std::optional<std::vector<DbProp>> CallLogDb::Record(int64_t oid) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT props FROM clogrecords WHERE oid = ?");
    st.Bind(1, oid);
    if (!st.Step()) return std::nullopt;
    return Decode(st.Blob(0));
}

// Everything runs under mutex_ in one transaction. For an existing oid, the stored properties are
// decoded, the new ones are overlaid by id, and the result is re-encoded with start recomputed.
// Any failing step returns 0 without committing. The bell rings only after a commit, outside the
// lock.
int64_t CallLogDb::Write(int64_t oid, const std::vector<DbProp>& props) {
    // Taken before oid is overwritten with the insert id, so the journal row says "created" for
    // inserts.
    const bool fresh = oid == 0;
    {
        std::lock_guard lock(mutex_);
        Transaction tx(db_);
        if (!tx.Ok()) return 0;
        std::vector<DbProp> merged;
        if (oid != 0) {
            Statement st(db_, "SELECT props FROM clogrecords WHERE oid = ?");
            st.Bind(1, oid);
            if (!st.Step()) return 0;
            merged = Decode(st.Blob(0));
        }
        // E.g. stored [Kind, Start, Name] and new [Name', Note] give [Kind, Start, Name', Note].
        // When an id appears twice in props, the later value replaces the earlier one.
        for (const DbProp& prop : props) {
            bool replaced = false;
            for (DbProp& old : merged) {
                if (old.id == prop.id) {
                    old = prop;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) merged.push_back(prop);
        }
        std::string blob = Encode(merged);
        // Recomputed from the merged set, so changing kClogStart through Write moves the record in
        // the newest-first order.
        auto start = StartOf(merged);
        if (oid == 0) {
            Statement st(db_, "INSERT INTO clogrecords(start, props) VALUES(?, ?)");
            start ? st.Bind(1, *start) : st.BindNull(1);
            if (!st.BindBlob(2, blob.data(), blob.size()).Run()) return 0;
            oid = db_.LastInsertId();
        } else {
            Statement st(db_, "UPDATE clogrecords SET start = ?, props = ? WHERE oid = ?");
            start ? st.Bind(1, *start) : st.BindNull(1);
            if (!st.BindBlob(2, blob.data(), blob.size()).Bind(3, oid).Run()) return 0;
        }
        if (!Journal(fresh ? "created" : "changed", oid) || !tx.Commit()) return 0;
    }
    device_.RingBell();
    return oid;
}

bool CallLogDb::Delete(int64_t oid) {
    // The fault switch makes Delete fail before the database is touched.
    if (faults.deletes) return false;
    {
        std::lock_guard lock(mutex_);
        Transaction tx(db_);
        if (!tx.Ok()) return false;
        Statement st(db_, "DELETE FROM clogrecords WHERE oid = ?");
        // No changed row means no record had that oid; this is reported as failure.
        if (!st.Bind(1, oid).Run() || db_.Changes() == 0) return false;
        if (!Journal("deleted", oid) || !tx.Commit()) return false;
    }
    device_.RingBell();
    return true;
}

}  // namespace hostce
