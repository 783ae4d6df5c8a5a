// The test kit's view of the device's call log.
#include "calllogstore.h"

#include <hostce/kernel.h>
#include <hostce/phone.h>

#include "calllog/calllogrecords.h"
#include "device/device.h"

namespace hostce::test {

namespace {

// The call log service of the device current now. The fault switches below are set on it.
CallLogDb& Log() { return Device::Current()->Service<CallLogDb>(); }

// Joins the two 32-bit halves into one count, with the high half on top. For example, high 1 and
// low 2 give 4294967298.
int64_t Units(const FILETIME& time) { return int64_t((uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime); }

// Copies the text, turning null into empty, then hands the buffer to LocalFree, so each returned
// string is freed exactly once.
std::u16string Take(LPWSTR text) {
    std::u16string copy = text ? text : u"";
    LocalFree(text);
    return copy;
}

}  // namespace

// Writes into the database directly instead of through the phone API. The four booleans become
// flag bits, and the result is Add's.
int64_t PutCall(const LoggedCall& call) {
    CallLogEntry entry;
    entry.start = call.start;
    entry.end = call.end;
    entry.iom = call.iom;
    entry.flags = (call.outgoing ? kClogOutgoing : 0) | (call.connected ? kClogConnected : 0) |
                  (call.ended ? kClogEnded : 0) | (call.roam ? kClogRoam : 0);
    entry.number = call.number;
    entry.name = call.name;
    entry.nameType = call.nameType;
    entry.note = call.note;
    return Log().Add(entry);
}

// A failed open gives an empty list. Entries are read until PhoneGetCallLogEntry returns anything
// but S_OK, and cbSize is set again for each fresh entry.
std::vector<LoggedCall> ReadCallLog() {
    std::vector<LoggedCall> calls;
    HANDLE log = nullptr;
    if (PhoneOpenCallLog(&log) != S_OK) return calls;
    for (;;) {
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof entry;
        if (PhoneGetCallLogEntry(log, &entry) != S_OK) break;
        LoggedCall call;
        call.start = Units(entry.ftStartTime);
        call.end = Units(entry.ftEndTime);
        call.iom = entry.iom;
        call.outgoing = entry.fOutgoing;
        call.connected = entry.fConnected;
        call.ended = entry.fEnded;
        call.roam = entry.fRoam;
        call.number = Take(entry.pszNumber);
        call.name = Take(entry.pszName);
        call.nameType = Take(entry.pszNameType);
        call.note = Take(entry.pszNote);
        calls.push_back(call);
    }
    PhoneCloseCallLog(log);
    return calls;
}

// Each switch stays as set until it is called again with false.
void FailCallLogDeletes(bool fail) { Log().faults.deletes = fail; }
void FailCallLogInformation(bool fail) { Log().faults.information = fail; }

}  // namespace hostce::test
