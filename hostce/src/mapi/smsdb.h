// The SMS store of one device in fs/pim.vol: the three folders' messages with their recipients, and
// the change journal every write appends to in the same transaction. It keeps each folder's message
// and unread counts as the messages change (so counting costs the same at any size), and shows the
// received folder's unread count in the phone's state values. Shared by every program on the
// device; safe from several threads of one.
#pragma once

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

// Folder ids; each is one of the "SMS" store's folders.
enum SmsFolder : int { kSmsReceived = 1, kSmsOutgoing = 2, kSmsSent = 3 };

struct SmsRecipient {
    std::u16string address;
    std::u16string name;
};

struct SmsMessage {
    int64_t oid = 0;
    int folder = kSmsReceived;
    std::u16string sender;
    std::u16string subject;  // an SMS's text
    int64_t delivery = 0;    // FILETIME, UTC
    uint32_t flags = 0;      // MSGFLAG_READ, ...
    std::vector<SmsRecipient> recipients;
};

// Order of a folder's rows: as stored, or by delivery time (ties by age in the store).
enum class SmsOrder { Stored, DeliveryAscending, DeliveryDescending };

class SmsDb {
public:
    explicit SmsDb(Device& device);

    bool Ok() const { return ok_; }

    // A folder's messages from offset in the order, without their recipients.
    std::vector<SmsMessage> Rows(int folder, SmsOrder order, int64_t offset, int64_t limit);
    int64_t Count(int folder);
    int64_t Unread(int folder);
    std::optional<SmsMessage> Get(int64_t oid);  // with its recipients

    // Writes a new message (oid 0) or replaces the fields of one; the new oid, 0 on failure.
    int64_t Save(const SmsMessage& message);
    bool Delete(int64_t oid);

    // The phone's side: an SMS from the network lands unread in the received folder.
    int64_t Deliver(const std::u16string& from, const std::u16string& text, int64_t delivery);

    // Test kit: makes every delete fail, as a store that cannot be written does.
    void FailDeletes(bool fail) { failDeletes_ = fail; }

private:
    bool Journal(const char* op, int64_t oid, int folder);
    // Shows the received folder's unread count in HKCU "System\State\Messages\SMS\Unread" "Count".
    void ShowUnread();

    Device& device_;
    std::mutex mutex_;
    SqliteDb db_;
    JournalKeeper keeper_{db_, "smsjournal"};  // nobody reads it yet: it keeps its last minute
    bool ok_ = false;
    std::atomic<bool> failDeletes_{false};
};

}  // namespace hostce
