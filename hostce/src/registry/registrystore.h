// The registry of one device: keys and values in registry.db, and the change journal that every
// write appends to in the same transaction.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "db/journalkeeper.h"
#include "db/sharedseq.h"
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

// The writes of this program that follow each other share one transaction, a burst: each write
// still appends its journal row, and the burst commits and rings the change bell once, at the first
// of the program's next wait, a look at the registry from another connection of this program, a
// full burst, a burst older than kBurstAge (a helper thread sees to that while the program is busy
// elsewhere) and the end of the program. Reads of this program see its own writes at once. A commit
// that fails (a full disk, an I/O error) keeps the burst's writes: they stay this program's
// pending writes, which its reads still see, and are written again and committed at its next wait,
// write or read, until a commit succeeds; meanwhile a write that finds them still uncommitted is
// refused. The end of the program tries a last time and logs what it could not commit. Only a
// program killed outright loses the writes of its open burst.
class RegistryStore {
public:
    static constexpr int kBurstWrites = 256;
    static constexpr std::chrono::milliseconds kBurstAge{2};

    explicit RegistryStore(Device& device);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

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
    // The subkey or value at a place of the key's creation order, without copying the others: an
    // enumeration of n of them reads the key once. False when there is none at that place.
    bool SubKeyAt(int64_t key, size_t index, std::u16string& name);
    bool ValueAt(int64_t key, size_t index, std::u16string& name, RegValue& value);

    // A read-modify-write of one value in a single immediate transaction: update receives the
    // current value (none when absent) and returns the new one (none deletes it).
    bool Update(int64_t root, const std::u16string& path, const std::u16string& name,
                const std::function<std::optional<RegValue>(const std::optional<RegValue>&)>& update);

    // Journal rows after seq, in write order, and the last sequence number written.
    std::vector<JournalRow> JournalAfter(int64_t seq, int limit = 1000);
    int64_t LastJournalSeq();

    // The journal's readers. Each says where it stands, so pruning keeps the rows it has not read;
    // lost says rows after seq were pruned before the reader came to them, and it must read the
    // values it follows afresh.
    int64_t AddJournalReader(int64_t seq);
    void JournalReaderAt(int64_t reader, int64_t seq);
    void RemoveJournalReader(int64_t reader);
    std::vector<JournalRow> JournalAfter(int64_t seq, int limit, bool& lost);

    // Commits the open burst and the writes a failed commit left, if any; false when the commit
    // failed (the writes stay pending), with the error as a Win32 code.
    bool Settle();
    bool Settle(long& error);
    // Writes that reported success and wait for a commit that failed so far.
    size_t Unsettled();
    // Why a write was refused while such writes wait (a Win32 code, ERROR_DISK_FULL on a full
    // disk); 0 when none wait.
    long RefusedBecause();

private:
    class ReadScope;
    using ValueList = std::vector<std::pair<std::u16string, RegValue>>;
    // Runs one change in the burst (opening it when none is open), undone alone when it fails.
    bool Change(const std::function<bool()>& body);
    // Begins a burst, first writing again what a failed commit left; false when it cannot begin.
    bool OpenBurst();
    // Before a read: a burst holding the pending writes, so the program reads what it wrote.
    void ResumePending();
    bool SettleLocked();
    void SettleWhenOld();
    int64_t FindChild(int64_t parent, const std::u16string& name);
    int64_t CreateKeyLocked(int64_t parent, const std::u16string& path, bool& created);
    bool SetValueLocked(int64_t key, const std::u16string& name, const RegValue& value);
    bool DeleteValueLocked(int64_t key, const std::u16string& name, bool& existed);
    // Keeps a journal row of the burst's for the commit; false when the key's path is unknown.
    bool Journal(const char* op, int64_t key, const std::u16string& name, const RegValue* value);
    // Writes the rows kept so far, in their order; false when they could not be written.
    bool WriteJournal();
    bool DeleteSubtreeLocked(int64_t key);
    const std::vector<std::u16string>& SubKeyList(int64_t key);
    const ValueList& ValuesOf(int64_t key);
    // True when the facts held may answer reads: inside a burst always (they were checked when it
    // began and its writes keep them), outside one while the shared number is the one they were
    // read at. Otherwise forgets them and starts again from the journal's last row.
    bool Known();
    void Forget();
    int64_t LastSeq();

    Device& device_;
    std::recursive_mutex mutex_;
    SqliteDb db_;
    JournalKeeper keeper_{db_, "journal"};
    // A key's root and path never change while its id lives (ids are never reused).
    std::unordered_map<int64_t, std::pair<int64_t, std::u16string>> paths_;

    // What this program read of the registry (and wrote in its burst), as of journal row knownSeq_
    // (-1: nothing is known). Every committed burst of any program raises the shared number to its
    // last row, so while the number equals knownSeq_ no other program changed anything. A failed
    // change or commit forgets it all.
    SharedSeq published_;
    int64_t knownSeq_ = -1;
    std::unordered_map<int64_t, bool> exists_;
    std::map<std::pair<int64_t, std::string>, int64_t> children_;  // (parent, folded name): id, 0 for none
    std::map<std::pair<int64_t, std::string>, std::optional<RegValue>> values_;  // (key, folded name)
    // Keys' subkeys and values in creation order, as enumerations read them; a write to a key
    // drops its list.
    std::unordered_map<int64_t, std::vector<std::u16string>> subKeyLists_;
    std::unordered_map<int64_t, ValueList> valueLists_;
    // A list read while nothing may be kept, valid until the next read.
    std::vector<std::u16string> readList_;
    ValueList readValues_;

    bool burst_ = false;
    bool burstChanged_ = false;  // a journal row was written: the bell rings at the commit
    // The burst's journal rows not written yet: they go in together, a few statements for the
    // whole burst instead of one per write, before the commit and before any read of the journal.
    struct PendingRow {
        const char* op;
        int64_t root;
        std::string path, name;
        uint32_t type;
        bool hasData;
        std::string data;
    };
    std::vector<PendingRow> pending_;
    // Every row of the open burst, written or not: what is written again when its commit fails.
    std::vector<PendingRow> burstRows_;
    // The rows of bursts whose commit failed, in order: the program's pending writes.
    std::vector<PendingRow> unsettled_;
    long lastError_ = 0;
    bool commitFailed_ = false;  // writes reported done wait for a commit that failed
    int burstWrites_ = 0;
    std::atomic<int64_t> burstStartNs_{0};  // on the steady clock; 0 while no burst is open
    std::thread settler_;
    std::mutex settlerMutex_;
    std::condition_variable settlerWake_;
    std::atomic<bool> settlerIdle_{false};  // waiting for a burst, not for one to grow old
    std::atomic<bool> stopping_{false};
};

// Commits the open burst of every registry connection of this program.
void SettleRegistryWrites();

}  // namespace hostce
