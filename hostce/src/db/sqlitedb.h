// A small RAII layer over SQLite for the device's databases: a connection set up for several
// processes writing at once (WAL, a generous busy timeout), statements, and transactions.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace hostce {

class SqliteDb;

class Statement {
public:
    Statement(SqliteDb& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, const void* data, size_t size);
    Statement& BindNull(int index);
    // True while a row is there; false at the end or on an error (see Failed()).
    bool Step();
    bool Failed() const { return failed_; }
    // Runs the statement to its end; false on an error.
    bool Run();
    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;
    bool IsNull(int column) const;

private:
    SqliteDb& db_;
    const char* sql_;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
    bool failed_ = false;
};

class SqliteDb {
public:
    // Opens (creating) the database at path in WAL mode with a busy timeout of 30 s.
    explicit SqliteDb(const std::string& path);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    bool Ok() const { return db_ != nullptr; }
    bool Exec(const char* sql);
    int64_t LastInsertId() const;
    int Changes() const;
    sqlite3* Handle() { return db_; }

private:
    friend class Statement;
    // Prepared statements are kept per SQL text and reused: preparing costs more than most of the
    // registry's statements take to run. A statement in use (a nested query of the same text) gets a
    // fresh one of its own. cached says whether the statement must go back with Release.
    sqlite3_stmt* Acquire(const char* sql, bool& cached);
    void Release(const char* sql, sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    std::mutex cacheMutex_;
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    std::unordered_map<std::string, Cached> cache_;
};

// BEGIN IMMEDIATE on construction; ROLLBACK unless Commit() succeeded.
class Transaction {
public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    bool Ok() const { return begun_; }
    bool Commit();

private:
    SqliteDb& db_;
    bool begun_ = false;
    bool done_ = false;
};

}  // namespace hostce
