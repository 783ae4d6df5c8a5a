// The call log in a test: calls put straight into it, what the phone API reads back, and a log
// whose deletions or information reads fail.
#pragma once

#include <hostce/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hostce::test {

struct LoggedCall {
    int64_t start = 0, end = 0;  // FILETIME, UTC
    int iom = 1;                 // 0 missed, 1 incoming, 2 outgoing
    bool outgoing = false, connected = true, ended = true, roam = false;
    std::u16string number, name, nameType, note;
};

// A call record as the phone writes it; its oid.
int64_t PutCall(const LoggedCall& call);
// The log through the phone API, newest first; every string freed with LocalFree.
std::vector<LoggedCall> ReadCallLog();

void FailCallLogDeletes(bool fail);
// The database's information cannot be read, and the failure leaves no error code.
void FailCallLogInformation(bool fail);

}  // namespace hostce::test
