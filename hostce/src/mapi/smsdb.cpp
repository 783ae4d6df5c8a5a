// The SMS store in SQLite. Message oids come from AUTOINCREMENT and are never reused, so an entry
// identifier of a deleted message never finds another one.
#include "mapi/smsdb.h"

#include <hostce/mapi.h>
#include <hostce/reg.h>

#include <cstring>

#include "core/process.h"
#include "core/utf.h"
#include "device/device.h"
#include "registry/registrystore.h"

namespace hostce {

namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS smsmessages(
  oid INTEGER PRIMARY KEY AUTOINCREMENT, folder INTEGER NOT NULL, sender TEXT NOT NULL,
  subject TEXT NOT NULL, delivery INTEGER NOT NULL, flags INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS smsmessages_folder ON smsmessages(folder, delivery, oid);
CREATE TABLE IF NOT EXISTS smsrecipients(
  oid INTEGER NOT NULL REFERENCES smsmessages(oid) ON DELETE CASCADE, position INTEGER NOT NULL,
  address TEXT NOT NULL, name TEXT NOT NULL, PRIMARY KEY(oid, position)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS smsunread(folder INTEGER PRIMARY KEY, unread INTEGER NOT NULL);
CREATE TRIGGER IF NOT EXISTS smsunread_insert AFTER INSERT ON smsmessages WHEN (new.flags & 1) = 0 BEGIN
  INSERT INTO smsunread(folder, unread) VALUES(new.folder, 1)
    ON CONFLICT(folder) DO UPDATE SET unread = unread + 1;
END;
CREATE TRIGGER IF NOT EXISTS smsunread_delete AFTER DELETE ON smsmessages WHEN (old.flags & 1) = 0 BEGIN
  UPDATE smsunread SET unread = unread - 1 WHERE folder = old.folder;
END;
CREATE TRIGGER IF NOT EXISTS smsunread_update AFTER UPDATE OF folder, flags ON smsmessages
  WHEN (old.flags & 1) = 0 OR (new.flags & 1) = 0 BEGIN
  UPDATE smsunread SET unread = unread - 1 WHERE folder = old.folder AND (old.flags & 1) = 0;
  INSERT INTO smsunread(folder, unread) SELECT new.folder, 1 WHERE (new.flags & 1) = 0
    ON CONFLICT(folder) DO UPDATE SET unread = unread + 1;
END;
CREATE TABLE IF NOT EXISTS smscount(folder INTEGER PRIMARY KEY, count INTEGER NOT NULL);
CREATE TRIGGER IF NOT EXISTS smscount_insert AFTER INSERT ON smsmessages BEGIN
  INSERT INTO smscount(folder, count) VALUES(new.folder, 1)
    ON CONFLICT(folder) DO UPDATE SET count = count + 1;
END;
CREATE TRIGGER IF NOT EXISTS smscount_delete AFTER DELETE ON smsmessages BEGIN
  UPDATE smscount SET count = count - 1 WHERE folder = old.folder;
END;
CREATE TRIGGER IF NOT EXISTS smscount_update AFTER UPDATE OF folder ON smsmessages
  WHEN old.folder <> new.folder BEGIN
  UPDATE smscount SET count = count - 1 WHERE folder = old.folder;
  INSERT INTO smscount(folder, count) VALUES(new.folder, 1)
    ON CONFLICT(folder) DO UPDATE SET count = count + 1;
END;
CREATE TABLE IF NOT EXISTS smsjournal(
  seq INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL, program TEXT NOT NULL, op TEXT NOT NULL,
  oid INTEGER NOT NULL, folder INTEGER NOT NULL, at INTEGER NOT NULL DEFAULT 0);
)";

constexpr char16_t kUnreadKey[] = u"System\\State\\Messages\\SMS\\Unread";

const char* RowsSql(SmsOrder order) {
    switch (order) {
        case SmsOrder::DeliveryAscending:
            return "SELECT oid, folder, sender, subject, delivery, flags FROM smsmessages WHERE folder = ? "
                   "ORDER BY delivery, oid LIMIT ? OFFSET ?";
        case SmsOrder::DeliveryDescending:
            return "SELECT oid, folder, sender, subject, delivery, flags FROM smsmessages WHERE folder = ? "
                   "ORDER BY delivery DESC, oid DESC LIMIT ? OFFSET ?";
        case SmsOrder::Stored:
            break;
    }
    return "SELECT oid, folder, sender, subject, delivery, flags FROM smsmessages WHERE folder = ? "
           "ORDER BY oid LIMIT ? OFFSET ?";
}

SmsMessage RowOf(const Statement& st) {
    SmsMessage message;
    message.oid = st.Int(0);
    message.folder = int(st.Int(1));
    message.sender = FromUtf8(st.Text(2));
    message.subject = FromUtf8(st.Text(3));
    message.delivery = st.Int(4);
    message.flags = uint32_t(st.Int(5));
    return message;
}

}  // namespace

SmsDb::SmsDb(Device& device) : device_(device), db_(device.FsRoot() + "/pim.vol") {
    if (!db_.Ok()) return;
    Transaction tx(db_);
    if (!tx.Ok()) return;
    // The folders' message and unread counts are kept by triggers; a store made before them is
    // counted once here.
    auto made = [&](const char* table) {
        Statement st(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
        st.Bind(1, table);
        return st.Step() || st.Failed();
    };
    bool countUnread = !made("smsunread"), countAll = !made("smscount");
    if (!db_.Exec(kSchema) || !keeper_.Setup()) return;
    if (countUnread && !db_.Exec("INSERT INTO smsunread(folder, unread) SELECT folder, COUNT(*) FROM smsmessages "
                                 "WHERE (flags & 1) = 0 GROUP BY folder")) {
        return;
    }
    if (countAll &&
        !db_.Exec("INSERT INTO smscount(folder, count) SELECT folder, COUNT(*) FROM smsmessages GROUP BY folder")) {
        return;
    }
    ok_ = tx.Commit();
}

std::vector<SmsMessage> SmsDb::Rows(int folder, SmsOrder order, int64_t offset, int64_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<SmsMessage> rows;
    Statement st(db_, RowsSql(order));
    st.Bind(1, int64_t(folder)).Bind(2, limit).Bind(3, offset);
    while (st.Step()) rows.push_back(RowOf(st));
    return rows;
}

int64_t SmsDb::Count(int folder) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT count FROM smscount WHERE folder = ?");
    st.Bind(1, int64_t(folder));
    return st.Step() ? st.Int(0) : 0;
}

int64_t SmsDb::Unread(int folder) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT unread FROM smsunread WHERE folder = ?");
    st.Bind(1, int64_t(folder));
    return st.Step() ? st.Int(0) : 0;
}

std::optional<SmsMessage> SmsDb::Get(int64_t oid) {
    std::lock_guard lock(mutex_);
    Statement st(db_, "SELECT oid, folder, sender, subject, delivery, flags FROM smsmessages WHERE oid = ?");
    st.Bind(1, oid);
    if (!st.Step()) return std::nullopt;
    SmsMessage message = RowOf(st);
    Statement to(db_, "SELECT address, name FROM smsrecipients WHERE oid = ? ORDER BY position");
    to.Bind(1, oid);
    while (to.Step()) message.recipients.push_back({FromUtf8(to.Text(0)), FromUtf8(to.Text(1))});
    return message;
}

bool SmsDb::Journal(const char* op, int64_t oid, int folder) {
    Statement st(db_, "INSERT INTO smsjournal(pid, program, op, oid, folder, at) VALUES(?, ?, ?, ?, ?, ?)");
    st.Bind(1, ProcessId()).Bind(2, ProgramName()).Bind(3, op).Bind(4, oid).Bind(5, int64_t(folder));
    if (!st.Bind(6, JournalKeeper::Now()).Run()) return false;
    keeper_.Committing();  // the row is the write's last step before its commit
    return true;
}

int64_t SmsDb::Save(const SmsMessage& message) {
    int64_t oid = message.oid;
    {
        std::lock_guard lock(mutex_);
        Transaction tx(db_);
        if (!tx.Ok()) return 0;
        if (oid == 0) {
            Statement st(db_,
                         "INSERT INTO smsmessages(folder, sender, subject, delivery, flags) VALUES(?, ?, ?, ?, ?)");
            st.Bind(1, int64_t(message.folder)).Bind(2, ToUtf8(message.sender)).Bind(3, ToUtf8(message.subject));
            if (!st.Bind(4, message.delivery).Bind(5, int64_t(message.flags)).Run()) return 0;
            oid = db_.LastInsertId();
        } else {
            Statement st(db_,
                         "UPDATE smsmessages SET folder = ?, sender = ?, subject = ?, delivery = ?, flags = ? "
                         "WHERE oid = ?");
            st.Bind(1, int64_t(message.folder)).Bind(2, ToUtf8(message.sender)).Bind(3, ToUtf8(message.subject));
            if (!st.Bind(4, message.delivery).Bind(5, int64_t(message.flags)).Bind(6, oid).Run()) return 0;
            if (db_.Changes() == 0) return 0;
            Statement clear(db_, "DELETE FROM smsrecipients WHERE oid = ?");
            if (!clear.Bind(1, oid).Run()) return 0;
        }
        int64_t position = 0;
        for (const SmsRecipient& to : message.recipients) {
            Statement st(db_, "INSERT INTO smsrecipients(oid, position, address, name) VALUES(?, ?, ?, ?)");
            st.Bind(1, oid).Bind(2, position++).Bind(3, ToUtf8(to.address)).Bind(4, ToUtf8(to.name));
            if (!st.Run()) return 0;
        }
        if (!Journal(message.oid == 0 ? "created" : "changed", oid, message.folder) || !tx.Commit()) return 0;
    }
    device_.RingBell();
    ShowUnread();
    return oid;
}

bool SmsDb::Delete(int64_t oid) {
    if (failDeletes_) return false;
    {
        std::lock_guard lock(mutex_);
        Transaction tx(db_);
        if (!tx.Ok()) return false;
        Statement find(db_, "SELECT folder FROM smsmessages WHERE oid = ?");
        find.Bind(1, oid);
        if (!find.Step()) return false;
        int folder = int(find.Int(0));
        Statement st(db_, "DELETE FROM smsmessages WHERE oid = ?");
        if (!st.Bind(1, oid).Run() || db_.Changes() == 0) return false;
        if (!Journal("deleted", oid, folder) || !tx.Commit()) return false;
    }
    device_.RingBell();
    ShowUnread();
    return true;
}

int64_t SmsDb::Deliver(const std::u16string& from, const std::u16string& text, int64_t delivery) {
    SmsMessage message;
    message.folder = kSmsReceived;
    message.sender = from;
    message.subject = text;
    message.delivery = delivery;
    return Save(message);
}

void SmsDb::ShowUnread() {
    uint32_t unread = uint32_t(Unread(kSmsReceived));
    RegistryStore& store = device_.Service<RegistryStore>();
    if (!store.Ok()) return;
    RegValue value{REG_DWORD, std::string(reinterpret_cast<const char*>(&unread), 4)};
    // Written only when it changes: most writes (a sent message, a text edited) leave it as it was.
    if (int64_t key = store.FindKey(kRootCurrentUser, kUnreadKey)) {
        auto old = store.GetValue(key, u"Count");
        if (old && old->type == value.type && old->data == value.data) return;
    }
    store.Update(kRootCurrentUser, kUnreadKey, u"Count",
                 [&](const std::optional<RegValue>&) { return std::optional(value); });
}

}  // namespace hostce
