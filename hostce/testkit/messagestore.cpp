// The test kit's view of the device's SMS store.
#include "messagestore.h"

#include <hostce/mapi.h>

#include "device/device.h"
#include "mapi/smsdb.h"

namespace hostce::test {

namespace {

// Every helper here looks up the SmsDb service of whichever device is current at the moment of the
// call.
SmsDb& Db() { return Device::Current()->Service<SmsDb>(); }

}  // namespace

// The text is stored as the subject; a received message has a sender and no recipients, and
// MSGFLAG_READ is its only flag when read is set. The oid is what Save returns.
int64_t PutReceivedSms(const std::u16string& from, const std::u16string& text, int64_t utcFileTime, bool read) {
    SmsMessage message;
    message.folder = kSmsReceived;
    message.sender = from;
    message.subject = text;
    message.delivery = utcFileTime;
    message.flags = read ? MSGFLAG_READ : 0;
    return Db().Save(message);
}

// The folder is used as given; each address becomes a recipient with the same string in both
// fields, and these messages are always marked read.
int64_t PutSentSms(int folder, const std::vector<std::u16string>& to, const std::u16string& text, int64_t utcFileTime) {
    SmsMessage message;
    message.folder = folder;
    message.subject = text;
    message.delivery = utcFileTime;
    message.flags = MSGFLAG_READ;
    for (const auto& address : to) message.recipients.push_back({address, address});
    return Db().Save(message);
}

std::vector<StoredSms> SmsInFolder(int folder) {
    std::vector<StoredSms> list;
    // Reads the folder's rows newest first with the range 0 and 1000000, then reloads each by oid;
    // a row whose Get yields nothing is skipped, so the list can be shorter than the rows.
    for (const SmsMessage& row : Db().Rows(folder, SmsOrder::DeliveryDescending, 0, 1000000)) {
        auto message = Db().Get(row.oid);
        if (!message) continue;
        StoredSms stored{message->oid,
                         message->sender,
                         message->subject,
                         message->delivery,
                         (message->flags & MSGFLAG_READ) != 0,
                         {}};
        // Only the recipients' addresses are kept, in stored order.
        for (const auto& to : message->recipients) stored.to.push_back(to.address);
        list.push_back(stored);
    }
    return list;
}

void FailSmsDeletes(bool fail) { Db().FailDeletes(fail); }

}  // namespace hostce::test
