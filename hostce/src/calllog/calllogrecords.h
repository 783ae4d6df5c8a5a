// The call log of one device in fs/pim.vol: records of properties in the database's order, which
// the phone API reads as call entries newest first and the database calls read and delete as they
// are. Every write appends to the change journal in the same transaction.
#pragma once

#include <hostce/poom.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/journalkeeper.h"
#include "db/sqlitedb.h"

namespace hostce {

class Device;

// The properties of a call record, in the order the phone writes them; the second is the start time.
inline constexpr CEPROPID kClogKind = 0x00010013;  // iom | flag bits << 8
inline constexpr CEPROPID kClogStart = 0x00020040;
inline constexpr CEPROPID kClogEnd = 0x00030040;
inline constexpr CEPROPID kClogCallerIdType = 0x00040013;
inline constexpr CEPROPID kClogNumber = 0x0005001F;
inline constexpr CEPROPID kClogName = 0x0006001F;
inline constexpr CEPROPID kClogNameType = 0x0007001F;
inline constexpr CEPROPID kClogNote = 0x0008001F;

// Flag bits of kClogKind above the kind.
inline constexpr uint32_t kClogOutgoing = 1, kClogConnected = 2, kClogEnded = 4, kClogRoam = 8;

struct CallLogEntry {
    int64_t start = 0;  // FILETIME, UTC
    int64_t end = 0;
    int iom = 0;  // 0 missed, 1 incoming, 2 outgoing
    uint32_t flags = 0;
    int callerIdType = 2;
    std::u16string number, name, nameType, note;
};

// One property as the database keeps it.
struct DbProp {
    CEPROPID id = 0;
    int64_t number = 0;  // integers and FILETIME
    double real = 0;
    std::u16string text;
    std::string blob;
};

class CallLogDb {
public:
    explicit CallLogDb(Device& device);
    bool Ok() const { return ok_; }

    // The phone's side: a call entry at the end of a call; its oid, 0 on failure.
    int64_t Add(const CallLogEntry& entry);
    // The phone API's reading: the records with a start time and an oid up to lastOid, newest
    // first (by start, then oid), at most limit of them from offset, or right behind the record
    // *after when it is given; each with its place in that order.
    struct Key {
        int64_t start = 0, oid = 0;
    };
    struct Keyed {
        Key key;
        CallLogEntry entry;
    };
    std::vector<Keyed> NewestFirst(int64_t lastOid, const Key* after, int64_t offset, int64_t limit);
    int64_t CountNewestFirst(int64_t lastOid);
    // The newest oid there is (0 for an empty log): the bound of a reading opened now.
    int64_t LastOid();

    // The database's view: records in the database's order.
    std::vector<int64_t> Oids();
    int64_t Count();
    std::optional<std::vector<DbProp>> Record(int64_t oid);
    // Writes properties of a record: an oid of 0 makes a new one; a property already there is
    // replaced in its place, new ones follow. The oid, 0 on failure.
    int64_t Write(int64_t oid, const std::vector<DbProp>& props);
    bool Delete(int64_t oid);

    // Test kit: deletes that fail, and a database whose information cannot be read (without an
    // error code, as a damaged volume answers).
    struct Faults {
        std::atomic<bool> deletes{false};
        std::atomic<bool> information{false};
    } faults;

private:
    bool Journal(const char* op, int64_t oid);

    Device& device_;
    std::mutex mutex_;
    SqliteDb db_;
    JournalKeeper keeper_{db_, "clogjournal"};  // nobody reads it yet: it keeps its last minute
    bool ok_ = false;
};

}  // namespace hostce
