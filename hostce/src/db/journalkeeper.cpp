// Journal readers and pruning in SQLite.
#include "db/journalkeeper.h"

#include <signal.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/clock.h"
#include "core/process.h"

namespace hostce {

namespace {

// IF NOT EXISTS lets Setup run on every start; readers of all journals share one table, keyed by
// journal, pid and reader id.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS journalreaders(
  journal TEXT NOT NULL, pid INTEGER NOT NULL, reader INTEGER NOT NULL, seq INTEGER NOT NULL,
  heartbeat INTEGER NOT NULL, PRIMARY KEY(journal, pid, reader)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS journalpruned(journal TEXT PRIMARY KEY, upto INTEGER NOT NULL) WITHOUT ROWID;
)";

// A process that has ended, or has ended and waits for its parent to collect it, reads no more.
bool ProcessAlive(int pid) {
    if (pid <= 0) return false;
    if (pid == ProcessId()) return true;
    // Signal 0 only tests existence; EPERM means the process exists but belongs to another user.
    if (kill(pid, 0) != 0 && errno != EPERM) return false;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* stat = std::fopen(path, "re");
    // An unreadable stat file counts as alive, so its reader keeps holding rows back.
    if (!stat) return true;
    // "pid (name) S ...": the state follows the last ')', since a name may hold one.
    char line[512] = {};
    size_t n = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    std::string text(line, n);
    size_t close = text.rfind(')');
    // The state letter sits two characters past the ')'; a short or odd read counts as alive.
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

// One counter serves the whole process, so keepers in one process never share an id; rows are
// keyed by pid as well.
int64_t NextReaderId() {
    static std::atomic<int64_t> next{1};
    return next++;
}

}  // namespace

bool EnsureColumn(SqliteDb& db, const char* table, const char* column, const char* declaration) {
    std::string info = std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = '" + column + "'";
    {
        Statement st(db, info.c_str());
        if (st.Step()) return true;
        if (st.Failed()) return false;
    }
    // Reached only when the lookup found no row and did not fail.
    std::string alter = std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration;
    return db.Exec(alter.c_str());
}

// The journal's name is written into each SQL text, so every journal's statements get their own
// entries in the connection's statement cache.
JournalKeeper::JournalKeeper(SqliteDb& db, const std::string& table) : db_(db), table_(table) {
    insertReader_ = "INSERT OR REPLACE INTO journalreaders(journal, pid, reader, seq, heartbeat) VALUES('" + table +
                    "', ?, ?, ?, ?)";
    deleteReader_ = "DELETE FROM journalreaders WHERE journal = '" + table + "' AND pid = ? AND reader = ?";
    listReaders_ = "SELECT pid, reader, seq, heartbeat FROM journalreaders WHERE journal = '" + table + "'";
    lastSeq_ =
        "SELECT COALESCE(MAX(seq), 0), (SELECT upto FROM journalpruned WHERE journal = '" + table + "') FROM " + table;
    lastOld_ = "SELECT MAX(seq) FROM " + table + " WHERE seq <= ? AND at < ?";
    deleteRows_ = "DELETE FROM " + table + " WHERE seq <= ? AND at < ?";
}

bool JournalKeeper::Setup() {
    return db_.Exec(kSchema) && EnsureColumn(db_, table_.c_str(), "at", "INTEGER NOT NULL DEFAULT 0");
}

int64_t JournalKeeper::Now() { return Clock::Get().UtcFileTime() / 10000; }

void JournalKeeper::Committing() {
    int64_t now = Now();
    // The first call always prunes; after that, pruning comes with the 100th commit since the last
    // one or once a minute has passed.
    if (pruned_ && ++commits_ < kPruneCommits && now - lastPrune_ < kPruneMs) return;
    Prune();
}

void JournalKeeper::Prune() {
    int64_t now = Now();
    // These are reset before anything can fail, so a failed pruning waits for its next due time
    // instead of retrying at every commit.
    pruned_ = true;
    commits_ = 0;
    lastPrune_ = now;
    {
        // A savepoint nests in the writer's transaction, so undoing the pruning keeps the writer's
        // own changes.
        Statement begin(db_, "SAVEPOINT prune");
        if (!begin.Run()) return;
    }
    bool ok = true;
    // The lowest position of the readers that still read; the others are forgotten.
    int64_t floor = std::numeric_limits<int64_t>::max();
    std::vector<std::pair<int64_t, int64_t>> gone;
    {
        Statement st(db_, listReaders_.c_str());
        while (st.Step()) {
            int64_t pid = st.Int(0), reader = st.Int(1), seq = st.Int(2), heartbeat = st.Int(3);
            // Gone readers are collected here and deleted after the listing ends, not while the
            // query walks the table.
            if (!ProcessAlive(int(pid)) || heartbeat < now - kStaleMs) {
                gone.emplace_back(pid, reader);
            } else {
                floor = std::min(floor, seq);
            }
        }
        ok = !st.Failed();
    }
    for (const auto& [pid, reader] : gone) {
        Statement st(db_, deleteReader_.c_str());
        ok = ok && st.Bind(1, pid).Bind(2, reader).Run();
    }
    int64_t last = 0, upto = 0;
    if (ok) {
        Statement st(db_, lastSeq_.c_str());
        ok = st.Step();
        last = st.Int(0);
        upto = st.Int(1);
    }
    // Each old row up to there goes; a row from a clock ahead of this one waits for its minute.
    int64_t cut = std::min(floor, last - 1), old = now - kKeepMs, deleted = 0;
    if (ok) {
        Statement st(db_, lastOld_.c_str());
        // MAX over no rows is NULL and reads as 0, so deleted is the highest seq that will go, not
        // a count.
        ok = st.Bind(1, cut).Bind(2, old).Step();
        deleted = st.Int(0);
    }
    if (ok && deleted > 0) {
        Statement rows(db_, deleteRows_.c_str());
        Statement mark(db_, "INSERT OR REPLACE INTO journalpruned(journal, upto) VALUES(?, ?)");
        // max keeps upto from dropping below an earlier pruning's mark.
        ok = rows.Bind(1, cut).Bind(2, old).Run() && mark.Bind(1, table_).Bind(2, std::max(upto, deleted)).Run();
    }
    if (!ok) {
        Statement undo(db_, "ROLLBACK TO prune");
        // ROLLBACK TO keeps the savepoint open, so RELEASE follows on both paths.
        undo.Run();
    }
    Statement release(db_, "RELEASE prune");
    release.Run();
}

int64_t JournalKeeper::AddReader(int64_t seq) {
    int64_t id = NextReaderId();
    // recorded starts at 0, so if this Record fails, the next Moved reports the position as due.
    readers_[id] = Reader{seq, 0};
    Record(id);
    return id;
}

bool JournalKeeper::Moved(int64_t reader, int64_t seq) {
    auto found = readers_.find(reader);
    if (found == readers_.end()) return false;
    // Only memory changes here; Record writes the position. Example: written at 5000 and now 14000
    // gives 9000 < kRecordMs, so not yet due.
    found->second.seq = seq;
    int64_t now = Now();
    // A clock set back counts as due too, so the position is never left unwritten for long.
    return now - found->second.recorded >= kRecordMs || now < found->second.recorded;
}

void JournalKeeper::Record(int64_t reader) {
    auto found = readers_.find(reader);
    if (found == readers_.end()) return;
    int64_t now = Now();
    Statement st(db_, insertReader_.c_str());
    // recorded moves only on success, so a failed write is due again at the next Moved.
    if (st.Bind(1, int64_t(ProcessId())).Bind(2, reader).Bind(3, found->second.seq).Bind(4, now).Run())
        found->second.recorded = now;
}

void JournalKeeper::RemoveReader(int64_t reader) {
    if (!readers_.erase(reader)) return;
    Statement st(db_, deleteReader_.c_str());
    st.Bind(1, int64_t(ProcessId())).Bind(2, reader).Run();
}

bool JournalKeeper::LostAfter(int64_t seq) {
    Statement st(db_, "SELECT upto FROM journalpruned WHERE journal = ?");
    st.Bind(1, table_);
    // No row means the journal was never pruned and gives false. Example: upto 40 with seq 30
    // gives true, since rows 31 to 40 may be gone.
    return st.Step() && st.Int(0) > seq;
}

}  // namespace hostce
