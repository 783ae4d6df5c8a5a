// The device registry in SQLite. Ids are never reused (AUTOINCREMENT), so a handle to a deleted key
// can never reach a key made later.
#include "registry/registrystore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <hostce/types.h>

#include "core/process.h"
#include "core/utf.h"
#include "core/waitsources.h"
#include "device/device.h"
#include "device/phonepath.h"
#include "registry/phonestate.h"

namespace hostce {

namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL,
  UNIQUE(parent, fold));
CREATE TABLE IF NOT EXISTS vals(
  id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL, fold TEXT NOT NULL,
  type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));
CREATE TABLE IF NOT EXISTS journal(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL, program TEXT NOT NULL, op TEXT NOT NULL,
  root INTEGER NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB,
  at INTEGER NOT NULL DEFAULT 0);
INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES
  (1, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'), (2, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');
)";

std::string Fold(const std::u16string& name) { return ToUtf8(FoldName(name)); }

std::vector<std::u16string> SplitPath(const std::u16string& path) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : path) {
        if (c == u'\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The registry connections of this program, whose bursts its waits and its end commit.
struct LiveStores {
    std::mutex mutex;
    std::vector<RegistryStore*> stores;
};

LiveStores& Live() {
    static auto* live = new LiveStores;  // never destroyed: the end of the program still uses it
    return *live;
}

// The program's end: a last commit of every connection, and a word on what could not be committed.
void SettleAtExit() {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    for (RegistryStore* store : live.stores) {
        long error = 0;
        if (!store->Settle(error))
            std::fprintf(stderr, "%s: registry: %zu writes could not be committed (error %ld); they are lost\n",
                         ProgramName().c_str(), store->Unsettled(), error);
    }
}

// The Win32 error of the database's last failure.
long ErrorOfDatabase(SqliteDb& db) {
    int code = db.Handle() ? sqlite3_errcode(db.Handle()) & 0xFF : SQLITE_ERROR;
    return code == SQLITE_FULL ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

}  // namespace

void SettleRegistryWrites() {
    auto& live = Live();
    std::lock_guard lock(live.mutex);
    for (RegistryStore* store : live.stores) store->Settle();
}

RegistryStore::RegistryStore(Device& device)
    : device_(device), db_(device.RegistryPath()), published_(device.RunDir() + "/registry.db-seq") {
    static std::once_flag hooks;
    std::call_once(hooks, [] {
        AddBeforeWaitHook(SettleRegistryWrites);
        std::atexit(SettleAtExit);
    });
    // Another connection of this program reads what the program wrote so far.
    SettleRegistryWrites();
    {
        auto& live = Live();
        std::lock_guard lock(live.mutex);
        live.stores.push_back(this);
    }
    if (!db_.Ok()) return;
    Transaction tx(db_);
    if (!tx.Ok() || !db_.Exec(kSchema) || !keeper_.Setup()) return;
    if (!tx.Commit()) return;
    LayOutPhoneState(device_, *this);  // a fresh phone shows its state values from the first use
    Settle();
}

RegistryStore::~RegistryStore() {
    {
        auto& live = Live();
        std::lock_guard lock(live.mutex);
        std::erase(live.stores, this);
    }
    {
        std::lock_guard lock(mutex_);
        if (!SettleLocked())
            std::fprintf(stderr, "%s: registry: %zu writes could not be committed (error %ld); they are lost\n",
                         ProgramName().c_str(), unsettled_.size(), lastError_);
    }
    {
        std::lock_guard wake(settlerMutex_);
        stopping_ = true;
        settlerWake_.notify_all();
    }
    if (settler_.joinable()) settler_.join();
}

bool RegistryStore::OpenBurst() {
    Statement begin(db_, "BEGIN IMMEDIATE");
    if (!begin.Run()) {
        lastError_ = ErrorOfDatabase(db_);
        return false;
    }
    // No other program writes until the burst ends: what is known holds if the journal's last
    // row is still the one it was read at.
    int64_t last = LastSeq();
    if (last < 0 || last != knownSeq_) Forget();
    knownSeq_ = last;
    burst_ = true;
    burstChanged_ = false;
    burstWrites_ = 0;
    burstStartNs_ = std::chrono::steady_clock::now().time_since_epoch().count();
    if (!settler_.joinable()) settler_ = std::thread([this] { SettleWhenOld(); });
    if (settlerIdle_) {
        std::lock_guard wake(settlerMutex_);
        settlerWake_.notify_one();
    }
    if (unsettled_.empty()) return true;
    // The writes a failed commit left go in again first, in their order, with their journal rows.
    std::vector<PendingRow> rows = std::move(unsettled_);
    unsettled_.clear();
    bool replayed = true;
    for (const PendingRow& row : rows) {
        std::u16string path = FromUtf8(row.path), name = FromUtf8(row.name);
        bool created = false, existed = false;
        if (std::strcmp(row.op, "newkey") == 0) {
            replayed = CreateKeyLocked(row.root, path, created) != 0;
        } else if (std::strcmp(row.op, "set") == 0) {
            int64_t key = CreateKeyLocked(row.root, path, created);
            replayed = key && SetValueLocked(key, name, RegValue{row.type, row.data});
        } else if (int64_t key = FindKey(row.root, path)) {  // a deletion of what is still there
            if (std::strcmp(row.op, "delvalue") == 0)
                replayed = DeleteValueLocked(key, name, existed);
            else if (key > kRootLocalMachine)
                replayed = DeleteSubtreeLocked(key);
        }
        if (!replayed) break;
    }
    if (replayed) return true;
    lastError_ = ErrorOfDatabase(db_);
    db_.Exec("ROLLBACK");
    burst_ = false;
    burstStartNs_ = 0;
    pending_.clear();
    burstRows_.clear();
    paths_.clear();
    Forget();
    knownSeq_ = -1;
    unsettled_ = std::move(rows);
    return false;
}

void RegistryStore::ResumePending() {
    if (!burst_ && !unsettled_.empty()) OpenBurst();
}

size_t RegistryStore::Unsettled() {
    std::lock_guard lock(mutex_);
    return unsettled_.size();
}

bool RegistryStore::Change(const std::function<bool()>& body) {
    // A full burst is committed before another write joins it. While writes reported done wait
    // for a commit that failed, a new write waits for them: it is refused, and not made, when they
    // still cannot be committed, so the program hears of the trouble from the call that would
    // add to it rather than lose more at its end.
    if ((commitFailed_ || burstWrites_ >= kBurstWrites) && !SettleLocked()) return false;
    if (!burst_ && !OpenBurst()) return false;
    {
        Statement begin(db_, "SAVEPOINT change");
        if (!begin.Run()) return false;
    }
    size_t rows = pending_.size(), burstRows = burstRows_.size();
    bool done = body();
    if (!done) {
        Statement undo(db_, "ROLLBACK TO change");
        undo.Run();
        pending_.resize(rows);
        burstRows_.resize(burstRows);
        paths_.clear();  // ids of keys made by the change may come again
        Forget();
    }
    Statement release(db_, "RELEASE change");
    release.Run();
    ++burstWrites_;
    return done;
}

long RegistryStore::RefusedBecause() {
    std::lock_guard lock(mutex_);
    return commitFailed_ ? lastError_ : 0;
}

bool RegistryStore::Settle() {
    long error = 0;
    return Settle(error);
}

bool RegistryStore::Settle(long& error) {
    std::lock_guard lock(mutex_);
    bool settled = SettleLocked();
    error = settled ? 0 : lastError_;
    return settled;
}

bool RegistryStore::SettleLocked() {
    if (!burst_) {
        if (unsettled_.empty()) return true;
        if (!OpenBurst()) return false;
    }
    burst_ = false;
    burstStartNs_ = 0;
    bool committed = WriteJournal();
    int64_t last = burstChanged_ ? LastSeq() : knownSeq_;
    if (committed && burstChanged_) keeper_.Committing();
    if (committed) {
        Statement commit(db_, "COMMIT");
        committed = commit.Run();
    }
    pending_.clear();
    if (!committed) {
        // The burst's writes stay pending, to be written again at the next try.
        commitFailed_ = true;
        lastError_ = ErrorOfDatabase(db_);
        db_.Exec("ROLLBACK");
        unsettled_ = std::move(burstRows_);
        burstRows_.clear();
        paths_.clear();  // keys made in the burst get their ids again when it is written again
        Forget();
        knownSeq_ = -1;
        return false;
    }
    burstRows_.clear();
    commitFailed_ = false;
    if (burstChanged_) {
        // What is known is the registry as of the burst's last row, which the others now learn of.
        knownSeq_ = last;
        if (last >= 0) published_.Raise(last);
        device_.RingBell();
    }
    return true;
}

// The helper thread: commits a burst that grew old while the program did not wait. It sleeps on a
// lock of its own and takes the store's only for a burst that is due, so the writes it watches
// never wait for it. While the program keeps writing it looks every kBurstAge; after a quiet
// spell it sleeps until the next burst begins.
void RegistryStore::SettleWhenOld() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock wait(settlerMutex_);
    auto lastSeen = Clock::now();
    while (!stopping_) {
        auto now = Clock::now();
        int64_t start = burstStartNs_.load();
        if (start) {
            lastSeen = now;
            auto due = Clock::time_point(Clock::duration(start)) + kBurstAge;
            if (now < due) {
                settlerWake_.wait_until(wait, due);
                continue;
            }
            wait.unlock();
            {
                std::lock_guard lock(mutex_);
                if (burstStartNs_.load() == start) SettleLocked();
            }
            wait.lock();
        } else if (now - lastSeen < 50 * kBurstAge) {
            settlerWake_.wait_until(wait, now + kBurstAge);
        } else {
            settlerIdle_ = true;
            settlerWake_.wait(wait, [this] { return stopping_.load() || burstStartNs_.load() != 0; });
            settlerIdle_ = false;
            lastSeen = Clock::now();
        }
    }
}

int64_t RegistryStore::LastSeq() {
    Statement last(db_, "SELECT COALESCE(MAX(seq), 0) FROM journal");
    return last.Step() ? last.Int(0) : -1;
}

void RegistryStore::Forget() {
    exists_.clear();
    children_.clear();
    values_.clear();
    subKeyLists_.clear();
    valueLists_.clear();
}

bool RegistryStore::Known() {
    if (burst_) return knownSeq_ >= 0;
    if (knownSeq_ >= 0 && published_.Ok() && published_.Load() == knownSeq_) return true;
    Forget();
    knownSeq_ = LastSeq();
    // A program that committed but has not raised the number yet (or never will) is caught up here.
    if (knownSeq_ >= 0) published_.Raise(knownSeq_);
    return knownSeq_ >= 0;
}

int64_t RegistryStore::FindChild(int64_t parent, const std::u16string& name) {
    std::pair<int64_t, std::string> at{parent, Fold(name)};
    bool known = Known();
    if (known) {
        if (auto found = children_.find(at); found != children_.end()) return found->second;
    }
    Statement st(db_, "SELECT id FROM keys WHERE parent = ? AND fold = ?");
    st.Bind(1, parent).Bind(2, at.second);
    int64_t id = st.Step() ? st.Int(0) : 0;
    if (known && !st.Failed()) children_[std::move(at)] = id;
    return id;
}

// Several reads in one read transaction: each statement outside one would take and drop the
// database's read locks on its own. Inside a burst the burst's transaction serves.
class RegistryStore::ReadScope {
public:
    explicit ReadScope(RegistryStore& store) : store_(store) {
        if (store_.burst_) return;
        Statement begin(store_.db_, "BEGIN");
        open_ = begin.Run();
    }
    ~ReadScope() {
        if (!open_) return;
        Statement end(store_.db_, "COMMIT");
        if (!end.Run()) store_.db_.Exec("ROLLBACK");
    }

private:
    RegistryStore& store_;
    bool open_ = false;
};

int64_t RegistryStore::FindKey(int64_t parent, const std::u16string& path) {
    std::lock_guard lock(mutex_);
    ResumePending();
    if (Known()) {
        // A key whose every step is known needs no read of the database.
        if (auto root = exists_.find(parent); root != exists_.end()) {
            if (!root->second) return 0;
            int64_t key = parent;
            bool whole = true;
            for (const auto& part : SplitPath(path)) {
                auto child = children_.find({key, Fold(part)});
                if (child == children_.end()) {
                    whole = false;
                    break;
                }
                if (!child->second) return 0;
                key = child->second;
            }
            if (whole) return key;
        }
    }
    ReadScope reads(*this);
    if (!KeyExists(parent)) return 0;
    int64_t key = parent;
    for (const auto& part : SplitPath(path)) {
        key = FindChild(key, part);
        if (!key) return 0;
    }
    return key;
}

int64_t RegistryStore::CreateKeyLocked(int64_t parent, const std::u16string& path, bool& created) {
    created = false;
    if (!KeyExists(parent)) return 0;
    int64_t key = parent;
    for (const auto& part : SplitPath(path)) {
        int64_t child = FindChild(key, part);
        created = child == 0;
        if (!child) {
            Statement st(db_, "INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)");
            if (!st.Bind(1, key).Bind(2, ToUtf8(part)).Bind(3, Fold(part)).Run()) return 0;
            child = db_.LastInsertId();
            if (!Journal("newkey", child, u"", nullptr)) return 0;
            subKeyLists_.erase(key);
            children_[{key, Fold(part)}] = child;
            exists_[child] = true;
        }
        key = child;
    }
    return key;
}

int64_t RegistryStore::CreateKey(int64_t parent, const std::u16string& path, bool& created) {
    std::lock_guard lock(mutex_);
    created = false;
    // Opening a key that is there writes nothing.
    if (int64_t key = FindKey(parent, path)) return key;
    int64_t key = 0;
    Change([&] { return (key = CreateKeyLocked(parent, path, created)) != 0; });
    return key;
}

bool RegistryStore::KeyExists(int64_t key) {
    std::lock_guard lock(mutex_);
    ResumePending();
    bool known = Known();
    if (known) {
        if (auto found = exists_.find(key); found != exists_.end()) return found->second;
    }
    Statement st(db_, "SELECT 1 FROM keys WHERE id = ?");
    st.Bind(1, key);
    bool exists = st.Step();
    if (known && !st.Failed()) exists_[key] = exists;
    return exists;
}

bool RegistryStore::KeyPath(int64_t key, int64_t& root, std::u16string& path) {
    std::lock_guard lock(mutex_);
    if (auto known = paths_.find(key); known != paths_.end()) {
        root = known->second.first;
        path = known->second.second;
        return true;
    }
    path.clear();
    root = 0;
    int64_t at = key;
    while (at > kRootLocalMachine) {
        Statement st(db_, "SELECT parent, name FROM keys WHERE id = ?");
        st.Bind(1, at);
        if (!st.Step()) return false;
        std::u16string name = FromUtf8(st.Text(1));
        path = path.empty() ? name : name + u"\\" + path;
        at = st.Int(0);
    }
    root = at;
    if (at != kRootCurrentUser && at != kRootLocalMachine) return false;
    paths_[key] = {root, path};
    return true;
}

std::optional<RegValue> RegistryStore::GetValue(int64_t key, const std::u16string& name) {
    std::lock_guard lock(mutex_);
    ResumePending();
    std::pair<int64_t, std::string> at{key, Fold(name)};
    bool known = Known();
    if (known) {
        if (auto found = values_.find(at); found != values_.end()) return found->second;
    }
    Statement st(db_, "SELECT type, data FROM vals WHERE key = ? AND fold = ?");
    st.Bind(1, key).Bind(2, at.second);
    std::optional<RegValue> value;
    if (st.Step()) value = RegValue{uint32_t(st.Int(0)), st.Blob(1)};
    if (known && !st.Failed()) values_[std::move(at)] = value;
    return value;
}

bool RegistryStore::Journal(const char* op, int64_t key, const std::u16string& name, const RegValue* value) {
    int64_t root = 0;
    std::u16string path;
    if (!KeyPath(key, root, path)) return false;
    pending_.push_back(PendingRow{op, root, ToUtf8(path), ToUtf8(name), value ? value->type : 0, value != nullptr,
                                  value ? value->data : std::string()});
    burstRows_.push_back(pending_.back());
    burstChanged_ = true;
    return true;
}

bool RegistryStore::WriteJournal() {
    constexpr size_t kRowsPerStatement = 32;
    // Never destroyed: the end of the program still commits.
    static const auto* texts = [] {
        auto* made = new std::vector<std::string>(kRowsPerStatement + 1);
        for (size_t n = 1; n <= kRowsPerStatement; ++n) {
            (*made)[n] = "INSERT INTO journal(pid, program, op, root, path, name, type, data, at) VALUES";
            for (size_t i = 0; i < n; ++i)
                (*made)[n] += i ? ", (?, ?, ?, ?, ?, ?, ?, ?, ?)" : " (?, ?, ?, ?, ?, ?, ?, ?, ?)";
        }
        return made;
    }();
    const int pid = ProcessId();
    const std::string program = ProgramName();
    const int64_t now = JournalKeeper::Now();
    for (size_t start = 0; start < pending_.size(); start += kRowsPerStatement) {
        size_t count = std::min(kRowsPerStatement, pending_.size() - start);
        Statement st(db_, (*texts)[count].c_str());
        for (size_t i = 0; i < count; ++i) {
            const PendingRow& row = pending_[start + i];
            int at = int(i * 9);
            st.Bind(at + 1, pid).Bind(at + 2, program).Bind(at + 3, row.op).Bind(at + 4, row.root);
            st.Bind(at + 5, row.path).Bind(at + 6, row.name).Bind(at + 7, int64_t(row.type));
            if (row.hasData) {
                st.BindBlob(at + 8, row.data.data(), row.data.size());
            } else {
                st.BindNull(at + 8);
            }
            st.Bind(at + 9, now);
        }
        if (!st.Run()) return false;
    }
    pending_.clear();
    return true;
}

bool RegistryStore::SetValueLocked(int64_t key, const std::u16string& name, const RegValue& value) {
    std::pair<int64_t, std::string> at{key, Fold(name)};
    if (knownSeq_ >= 0) {
        // A rewrite of the value the row holds leaves the row as it is; the journal still has the
        // write, as every watcher does.
        auto known = values_.find(at);
        if (known != values_.end() && known->second && known->second->type == value.type &&
            known->second->data == value.data)
            return Journal("set", key, name, &value);
    }
    // An update keeps the value's row, so enumeration stays in creation order.
    Statement update(db_, "UPDATE vals SET type = ?, data = ? WHERE key = ? AND fold = ?");
    update.Bind(1, int64_t(value.type)).BindBlob(2, value.data.data(), value.data.size());
    update.Bind(3, key).Bind(4, at.second);
    if (!update.Run()) return false;
    if (db_.Changes() == 0) {
        Statement insert(db_, "INSERT INTO vals(key, name, fold, type, data) VALUES(?, ?, ?, ?, ?)");
        insert.Bind(1, key).Bind(2, ToUtf8(name)).Bind(3, at.second).Bind(4, int64_t(value.type));
        insert.BindBlob(5, value.data.data(), value.data.size());
        if (!insert.Run()) return false;
    }
    if (!Journal("set", key, name, &value)) return false;
    valueLists_.erase(key);
    if (knownSeq_ >= 0) values_[std::move(at)] = value;
    return true;
}

bool RegistryStore::SetValue(int64_t key, const std::u16string& name, const RegValue& value) {
    std::lock_guard lock(mutex_);
    return Change([&] { return KeyExists(key) && SetValueLocked(key, name, value); });
}

bool RegistryStore::DeleteValueLocked(int64_t key, const std::u16string& name, bool& existed) {
    Statement st(db_, "DELETE FROM vals WHERE key = ? AND fold = ?");
    if (!st.Bind(1, key).Bind(2, Fold(name)).Run()) return false;
    existed = db_.Changes() > 0;
    if (existed && !Journal("delvalue", key, name, nullptr)) return false;
    if (existed) valueLists_.erase(key);
    if (knownSeq_ >= 0) values_[{key, Fold(name)}] = std::nullopt;
    return true;
}

bool RegistryStore::DeleteValue(int64_t key, const std::u16string& name, bool& existed) {
    std::lock_guard lock(mutex_);
    existed = false;
    return Change([&] { return KeyExists(key) && DeleteValueLocked(key, name, existed); });
}

bool RegistryStore::DeleteSubtreeLocked(int64_t key) {
    // Keys and values below go too: what was known of them is read again.
    Forget();
    std::vector<int64_t> children;
    {
        Statement st(db_, "SELECT id FROM keys WHERE parent = ? ORDER BY id");
        st.Bind(1, key);
        while (st.Step()) children.push_back(st.Int(0));
        if (st.Failed()) return false;
    }
    for (int64_t child : children) {
        if (!DeleteSubtreeLocked(child)) return false;
    }
    // Each value's deletion is a change of its own for those who watch it.
    std::vector<std::u16string> names;
    {
        Statement st(db_, "SELECT name FROM vals WHERE key = ? ORDER BY id");
        st.Bind(1, key);
        while (st.Step()) names.push_back(FromUtf8(st.Text(0)));
    }
    for (const auto& name : names) {
        bool existed = false;
        if (!DeleteValueLocked(key, name, existed)) return false;
    }
    if (!Journal("delkey", key, u"", nullptr)) return false;
    paths_.erase(key);
    Statement st(db_, "DELETE FROM keys WHERE id = ?");
    return st.Bind(1, key).Run();
}

bool RegistryStore::DeleteKey(int64_t key) {
    std::lock_guard lock(mutex_);
    if (key <= kRootLocalMachine) return false;
    bool done = Change([&] { return KeyExists(key) && DeleteSubtreeLocked(key); });
    Forget();
    return done;
}

const std::vector<std::u16string>& RegistryStore::SubKeyList(int64_t key) {
    bool known = Known();
    if (known) {
        if (auto found = subKeyLists_.find(key); found != subKeyLists_.end()) return found->second;
    }
    std::vector<std::u16string> names;
    Statement st(db_, "SELECT name FROM keys WHERE parent = ? ORDER BY id");
    st.Bind(1, key);
    while (st.Step()) names.push_back(FromUtf8(st.Text(0)));
    if (!known || st.Failed()) {
        readList_ = std::move(names);
        return readList_;
    }
    return subKeyLists_[key] = std::move(names);
}

const RegistryStore::ValueList& RegistryStore::ValuesOf(int64_t key) {
    bool known = Known();
    if (known) {
        if (auto found = valueLists_.find(key); found != valueLists_.end()) return found->second;
    }
    ValueList values;
    Statement st(db_, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY id");
    st.Bind(1, key);
    while (st.Step()) values.push_back({FromUtf8(st.Text(0)), RegValue{uint32_t(st.Int(1)), st.Blob(2)}});
    if (!known || st.Failed()) {
        readValues_ = std::move(values);
        return readValues_;
    }
    return valueLists_[key] = std::move(values);
}

std::vector<std::u16string> RegistryStore::SubKeys(int64_t key) {
    std::lock_guard lock(mutex_);
    ResumePending();
    return SubKeyList(key);
}

std::vector<std::pair<std::u16string, RegValue>> RegistryStore::Values(int64_t key) {
    std::lock_guard lock(mutex_);
    ResumePending();
    return ValuesOf(key);
}

bool RegistryStore::SubKeyAt(int64_t key, size_t index, std::u16string& name) {
    std::lock_guard lock(mutex_);
    ResumePending();
    const auto& names = SubKeyList(key);
    if (index >= names.size()) return false;
    name = names[index];
    return true;
}

bool RegistryStore::ValueAt(int64_t key, size_t index, std::u16string& name, RegValue& value) {
    std::lock_guard lock(mutex_);
    ResumePending();
    const ValueList& values = ValuesOf(key);
    if (index >= values.size()) return false;
    name = values[index].first;
    value = values[index].second;
    return true;
}

bool RegistryStore::Update(int64_t root, const std::u16string& path, const std::u16string& name,
                           const std::function<std::optional<RegValue>(const std::optional<RegValue>&)>& update) {
    std::lock_guard lock(mutex_);
    return Change([&] {
        bool created = false;
        int64_t key = CreateKeyLocked(root, path, created);
        if (!key) return false;
        std::optional<RegValue> fresh = update(GetValue(key, name));
        bool existed = false;
        return fresh ? SetValueLocked(key, name, *fresh) : DeleteValueLocked(key, name, existed);
    });
}

std::vector<JournalRow> RegistryStore::JournalAfter(int64_t seq, int limit) {
    bool lost = false;
    return JournalAfter(seq, limit, lost);
}

std::vector<JournalRow> RegistryStore::JournalAfter(int64_t seq, int limit, bool& lost) {
    std::lock_guard lock(mutex_);
    WriteJournal();
    ReadScope reads(*this);  // the rows and the pruning mark of one moment
    lost = keeper_.LostAfter(seq);
    std::vector<JournalRow> rows;
    if (lost) return rows;
    Statement st(db_,
                 "SELECT seq, pid, program, op, root, path, name, type, data FROM journal WHERE seq > ? ORDER BY seq "
                 "LIMIT ?");
    st.Bind(1, seq).Bind(2, limit);
    while (st.Step()) {
        JournalRow row;
        row.seq = st.Int(0);
        row.pid = int(st.Int(1));
        row.program = st.Text(2);
        row.op = st.Text(3);
        row.root = st.Int(4);
        row.path = FromUtf8(st.Text(5));
        row.name = FromUtf8(st.Text(6));
        row.type = uint32_t(st.Int(7));
        row.data = st.Blob(8);
        rows.push_back(std::move(row));
    }
    return rows;
}

int64_t RegistryStore::LastJournalSeq() {
    std::lock_guard lock(mutex_);
    WriteJournal();
    Statement st(db_, "SELECT COALESCE(MAX(seq), 0) FROM journal");
    return st.Step() ? st.Int(0) : 0;
}

// A reader's position is a write: what this program wrote on other connections is committed first,
// so the write never waits for a burst of its own program.
int64_t RegistryStore::AddJournalReader(int64_t seq) {
    SettleRegistryWrites();
    std::lock_guard lock(mutex_);
    return keeper_.AddReader(seq);
}

void RegistryStore::JournalReaderAt(int64_t reader, int64_t seq) {
    {
        std::lock_guard lock(mutex_);
        if (!keeper_.Moved(reader, seq)) return;
    }
    SettleRegistryWrites();
    std::lock_guard lock(mutex_);
    keeper_.Record(reader);
}

void RegistryStore::RemoveJournalReader(int64_t reader) {
    SettleRegistryWrites();
    std::lock_guard lock(mutex_);
    keeper_.RemoveReader(reader);
}

}  // namespace hostce
