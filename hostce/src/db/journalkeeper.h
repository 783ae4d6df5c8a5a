// The housekeeping of one change journal: where each of its readers stands, and the pruning of the
// rows that every live reader has passed, so the journal of a phone that runs for months stays small.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "db/sqlitedb.h"

namespace hostce {

// A journal is a table with an INTEGER PRIMARY KEY AUTOINCREMENT column seq and a time column at
// (milliseconds of the clock's UTC) that its writers fill. Its readers are recorded in the
// database's journalreaders table: each one's last row read and when it last said so. A writer
// prunes now and then: rows up to the lowest position of the live readers that are older than
// kKeepMs go, the last row always stays (so the last sequence number is never lost), and the
// journalpruned table holds the highest row pruned, so a reader whose position is below it learns
// that it missed rows. The owner's lock guards every call.
class JournalKeeper {
public:
    // Rows younger than this always stay.
    static constexpr int64_t kKeepMs = 60 * 1000;
    // A reader writes its position down at most this often; between two writes it holds back a
    // little more than it needs to.
    static constexpr int64_t kRecordMs = 10 * 1000;
    // A reader not heard of for this long, or whose process is gone, holds nothing back.
    static constexpr int64_t kStaleMs = 10 * 60 * 1000;
    // A writer prunes at its first commit, then after this many commits or this long.
    static constexpr int kPruneCommits = 100;
    static constexpr int64_t kPruneMs = 60 * 1000;

    JournalKeeper(SqliteDb& db, const std::string& table);
    JournalKeeper(const JournalKeeper&) = delete;
    JournalKeeper& operator=(const JournalKeeper&) = delete;

    // In the schema's transaction: the readers' and the pruning tables, and the journal's time
    // column on a database made before it had one.
    bool Setup();

    // The time a journal row carries.
    static int64_t Now();

    // A writer, in its transaction before the commit: prunes when it is due. A failed pruning
    // leaves the transaction as it was.
    void Committing();

    // A reader that starts at row seq; returns its id.
    int64_t AddReader(int64_t seq);
    // The reader has read up to seq; true when its position is due to be written (Record).
    bool Moved(int64_t reader, int64_t seq);
    void Record(int64_t reader);
    void RemoveReader(int64_t reader);
    // Whether rows after seq were pruned; asked in the same read transaction as the rows are read.
    bool LostAfter(int64_t seq);

private:
    void Prune();

    struct Reader {
        int64_t seq = 0;
        int64_t recorded = 0;  // when the position was last written
    };

    SqliteDb& db_;
    std::string table_;
    std::string insertReader_, deleteReader_, listReaders_, lastSeq_, lastOld_, deleteRows_;
    std::unordered_map<int64_t, Reader> readers_;
    int commits_ = 0;
    int64_t lastPrune_ = 0;
    bool pruned_ = false;  // this connection has pruned once
};

// Adds a column to a table made before it had one; true when it is there.
bool EnsureColumn(SqliteDb& db, const char* table, const char* column, const char* declaration);

}  // namespace hostce
