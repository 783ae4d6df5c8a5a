// The SMS store in a test: messages put straight into its folders (received, outgoing, sent),
// what the folders hold, and a store whose deletions fail.
#pragma once

#include <hostce/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostce::test {

// Folders by the store's ids: 1 received, 2 outgoing, 3 sent.
inline constexpr int kInbox = 1, kOutbox = 2, kSentItems = 3;

// A received message, unread unless read is set; its oid.
int64_t PutReceivedSms(const std::u16string& from, const std::u16string& text, int64_t utcFileTime, bool read = false);
// A message in the outgoing or sent folder, to each address in turn (the last is the one shown).
int64_t PutSentSms(int folder, const std::vector<std::u16string>& to, const std::u16string& text, int64_t utcFileTime);

struct StoredSms {
    int64_t oid = 0;
    std::u16string sender, text;
    int64_t utcFileTime = 0;
    bool read = false;
    std::vector<std::u16string> to;
};
// A folder's messages, newest first.
std::vector<StoredSms> SmsInFolder(int folder);

void FailSmsDeletes(bool fail);

}  // namespace hostce::test
