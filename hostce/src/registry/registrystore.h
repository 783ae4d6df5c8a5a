// The registry of one device: keys and values in registry.db, and the change journal that every
// write appends to in the same transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlitedb.h"

namespace hostce {

class Device;

// Root key ids in the database.
constexpr int64_t kRootCurrentUser = 1;
constexpr int64_t kRootLocalMachine = 2;

struct RegValue {
    uint32_t type = 0;
    std::string data;
};

// One row of the change journal.
struct JournalRow {
    int64_t seq = 0;
    int pid = 0;
    std::string program;
    std::string op;  // "set", "delvalue", "newkey", "delkey"
    int64_t root = 0;
    std::u16string path;  // the key's path below its root, as created
    std::u16string name;  // the value's name ("" for key rows and the default value)
    uint32_t type = 0;
    std::string data;
};

class RegistryStore {
public:
    explicit RegistryStore(Device& device);

    bool Ok() const { return db_.Ok(); }

    // Keys are addressed by their database id; 0 means "no such key". Paths are split on '\'.
    int64_t FindKey(int64_t parent, const std::u16string& path);
    // Creates the missing keys of path below parent. Returns the key id (0 on failure); created
    // says whether the last key is new.
    int64_t CreateKey(int64_t parent, const std::u16string& path, bool& created);
    bool KeyExists(int64_t key);
    // The root and the path below it of a key.
    bool KeyPath(int64_t key, int64_t& root, std::u16string& path);

    std::optional<RegValue> GetValue(int64_t key, const std::u16string& name);
    bool SetValue(int64_t key, const std::u16string& name, const RegValue& value);
    // False when the value does not exist.
    bool DeleteValue(int64_t key, const std::u16string& name, bool& existed);
    // Deletes the key below parent with its whole subtree.
    bool DeleteKey(int64_t key);

    std::vector<std::u16string> SubKeys(int64_t key);
    std::vector<std::pair<std::u16string, RegValue>> Values(int64_t key);

    // A read-modify-write of one value in a single immediate transaction: update receives the
    // current value (none when absent) and returns the new one (none deletes it).
    bool Update(int64_t root, const std::u16string& path, const std::u16string& name,
                const std::function<std::optional<RegValue>(const std::optional<RegValue>&)>& update);

    // Journal rows after seq, in write order, and the last sequence number written.
    std::vector<JournalRow> JournalAfter(int64_t seq, int limit = 1000);
    int64_t LastJournalSeq();

private:
    int64_t FindChild(int64_t parent, const std::u16string& name);
    bool SetValueLocked(int64_t key, const std::u16string& name, const RegValue& value);
    bool DeleteValueLocked(int64_t key, const std::u16string& name, bool& existed);
    bool Journal(const char* op, int64_t key, const std::u16string& name, const RegValue* value);
    bool DeleteSubtreeLocked(int64_t key);

    Device& device_;
    std::recursive_mutex mutex_;
    SqliteDb db_;
};

}  // namespace hostce
