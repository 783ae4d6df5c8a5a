// The SQLite layer.
#include "db/sqlitedb.h"

#include <sqlite3.h>

namespace hostce {

SqliteDb::SqliteDb(const std::string& path) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed; db_ stays
        // null and every method then does nothing.
        sqlite3_close(db);
        return;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, 30000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
}

SqliteDb::~SqliteDb() {
    // Cached statements are finalized first; close_v2 defers the close while uncached ones still
    // live.
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    if (db_) sqlite3_close_v2(db_);
}

sqlite3_stmt* SqliteDb::Acquire(const char* sql, bool& cached) {
    cached = false;
    if (!db_) return nullptr;
    {
        std::lock_guard lock(cacheMutex_);
        auto& slot = cache_[sql];
        // A free cached statement is reused as is, already reset by Release.
        if (slot.stmt && !slot.inUse) {
            slot.inUse = true;
            cached = true;
            return slot.stmt;
        }
        if (!slot.stmt) {
            // On a failed prepare the slot stays empty, so the next call tries again.
            if (sqlite3_prepare_v2(db_, sql, -1, &slot.stmt, nullptr) != SQLITE_OK) {
                sqlite3_finalize(slot.stmt);
                slot.stmt = nullptr;
                return nullptr;
            }
            slot.inUse = true;
            cached = true;
            return slot.stmt;
        }
    }
    // The slot is busy, as with a nested query of the same text, so this gets a fresh uncached
    // statement that its Statement finalizes.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

void SqliteDb::Release(const char* sql, sqlite3_stmt* stmt) {
    // Reset and cleared so the next user starts with no pending step and no bound values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(sql);
    // Only the slot's own statement frees the slot.
    if (it != cache_.end() && it->second.stmt == stmt) it->second.inUse = false;
}

// sqlite3_exec runs every statement in the text, as kSchema's two CREATEs need.
bool SqliteDb::Exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

int64_t SqliteDb::LastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int SqliteDb::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

Statement::Statement(SqliteDb& db, const char* sql) : db_(db), sql_(sql) {
    stmt_ = db.Acquire(sql, cached_);
    // Setting failed_ here makes Run report the failed prepare.
    if (!stmt_) failed_ = true;
}

Statement::~Statement() {
    if (!stmt_) return;
    if (cached_) {
        db_.Release(sql_, stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

Statement& Statement::Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindBlob(int index, const void* data, size_t size) {
    // A null pointer would bind NULL, so an empty blob gets a non-null pointer.
    if (stmt_) sqlite3_bind_blob(stmt_, index, size ? data : "", int(size), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::Step() {
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // SQLITE_DONE ends the rows without marking a failure.
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    return !failed_;
}

// A NULL column reads as 0, which Prune relies on for MAX over no rows and for a missing upto.
int64_t Statement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

std::string Statement::Text(int column) const {
    if (!stmt_) return {};
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::string Statement::Blob(int column) const {
    if (!stmt_) return {};
    auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return data ? std::string(data, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

bool Statement::IsNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock at once, waiting through the busy timeout.
Transaction::Transaction(SqliteDb& db) : db_(db) { begun_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (begun_ && !done_) db_.Exec("ROLLBACK");
}

bool Transaction::Commit() {
    if (!begun_ || done_) return false;
    // A failed COMMIT leaves done_ false, so the destructor still rolls back.
    done_ = db_.Exec("COMMIT");
    return done_;
}

}  // namespace hostce
