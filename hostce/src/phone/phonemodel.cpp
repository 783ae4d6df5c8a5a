// The phone's calls and their state values.
#include "phone/phonemodel.h"

#include <fcntl.h>
#include <hostce/phone.h>
#include <hostce/reg.h>
#include <hostce/tapi.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "calllog/calllogrecords.h"
#include "core/clock.h"
#include "core/process.h"
#include "device/device.h"
#include "device/hostfile.h"
#include "mapi/smsdb.h"
#include "pim/contactprops.h"
#include "pim/contactstore.h"
#include "registry/registrystore.h"
#include "tapi/calltable.h"
#include "tapi/phoneradio.h"
#include "tapi/tapistate.h"

namespace hostce {

// The table is read from the calls file and written back to it under the lock. next is the id the
// next new call takes, and it only ever rises.
struct PhoneModel::CallTable {
    int next = 1;
    std::vector<PhoneCall> list;
};

namespace {

constexpr char16_t kPhoneKey[] = u"System\\State\\Veduv";
constexpr char16_t kBatteryKey[] = u"System\\State\\Battery";
// These are the Status bits that WriteCalls owns; every other bit of Status is kept as another
// writer left it.
constexpr uint32_t kCallBits = kStatusOnHold | kStatusIncoming | kStatusCalling | kStatusTalking;
// Written as the caller OID while the contact match waits, in place of a real OID.
constexpr uint32_t kUnknownOid = 0xFFFFFFFF;

// The four bytes are in host order, as Modify and Number copy them back.
RegValue Dword(uint32_t value) { return RegValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4)}; }

// The terminating null is included, (size + 1) * 2 bytes, so u"12" is stored as 6 bytes.
RegValue Text(const std::u16string& text) {
    return RegValue{REG_SZ, std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2)};
}

// Writes of the phone's state values, each only when the value really changes.
class StateValues {
public:
    explicit StateValues(RegistryStore& store) : store_(store) {}

    // Type and bytes are compared first, so an unchanged value causes no Update. A missing key or
    // value always goes through to the write.
    void Set(int64_t root, const char16_t* key, const char16_t* name, const RegValue& value) {
        int64_t id = store_.FindKey(root, key);
        if (id) {
            auto old = store_.GetValue(id, name);
            if (old && old->type == value.type && old->data == value.data) return;
        }
        store_.Update(root, key, name, [&](const std::optional<RegValue>&) { return std::optional(value); });
    }
    // Works only on kPhoneKey under the local machine root. A value that is already absent is not
    // touched, and the empty result from the update takes the value away.
    void Remove(const char16_t* name) {
        int64_t id = store_.FindKey(kRootLocalMachine, kPhoneKey);
        if (!id || !store_.GetValue(id, name)) return;
        store_.Update(kRootLocalMachine, kPhoneKey, name,
                      [](const std::optional<RegValue>&) { return std::optional<RegValue>(); });
    }
    // A read-modify-write of a DWORD in one transaction, so that another program's change to the
    // value in between (the radio's bit, a reset count) is kept; skipped when nothing changes.
    void Modify(int64_t root, const char16_t* key, const char16_t* name,
                const std::function<uint32_t(uint32_t)>& change) {
        // The first read sits outside the transaction and only decides whether to skip. The change
        // is applied again to the value read inside Update, so it must give the same answer for
        // the same input. The key check lets a missing key, which reads as 0, still be created
        // when the change leaves 0.
        uint32_t now = Number(root, key, name);
        if (change(now) == now && store_.FindKey(root, key)) return;
        store_.Update(root, key, name, [&](const std::optional<RegValue>& old) {
            uint32_t value = 0;
            // A missing value, or one that is not a 4-byte DWORD, counts as 0.
            if (old && old->type == REG_DWORD && old->data.size() == 4) std::memcpy(&value, old->data.data(), 4);
            return std::optional(Dword(change(value)));
        });
    }
    uint32_t Number(int64_t root, const char16_t* key, const char16_t* name) {
        int64_t id = store_.FindKey(root, key);
        auto value = id ? store_.GetValue(id, name) : std::nullopt;
        uint32_t number = 0;
        if (value && value->type == REG_DWORD && value->data.size() == 4) std::memcpy(&number, value->data.data(), 4);
        return number;
    }
    void Phone(const char16_t* name, uint32_t value) { Set(kRootLocalMachine, kPhoneKey, name, Dword(value)); }
    void Phone(const char16_t* name, const std::u16string& text) {
        Set(kRootLocalMachine, kPhoneKey, name, Text(text));
    }

private:
    RegistryStore& store_;
};

// Short labels for the contact property a number matched; any other property gives an empty label.
const char16_t* LabelOf(CEPROPID prop) {
    switch (prop) {
        case kMobilePhone:
            return u"m";
        case kHomePhone:
            return u"h";
        case kHome2Phone:
            return u"h2";
        case kHomeFax:
            return u"hfx";
        case kBusinessPhone:
            return u"w";
        case kBusiness2Phone:
            return u"w2";
        case kBusinessFax:
            return u"wfx";
        case kPager:
            return u"pgr";
        case kCarPhone:
            return u"car";
        default:
            return u"";
    }
}

// Also writes Last Incoming Caller PropName, which RemoveIncoming leaves in place.
void WriteIncoming(StateValues& state, const PhoneCall& call) {
    state.Phone(u"Incoming Caller Number", call.number);
    state.Phone(u"Incoming Caller Name", call.name);
    state.Phone(u"Last Incoming Caller PropName", call.label);
    // While the match waits (oidPending), kUnknownOid marks that the name shown is only the one
    // given.
    state.Phone(u"Incoming Caller OID", call.oidPending ? kUnknownOid : call.oid);
}

void WriteCaller(StateValues& state, const PhoneCall& call) {
    state.Phone(u"Caller Number", call.number);
    state.Phone(u"Caller Name", call.name);
    state.Phone(u"Caller OID", call.oidPending ? kUnknownOid : call.oid);
}

// The call count first, then the status bits the calls give: a program that sees a bit change
// already reads the count that goes with it.
void WriteCalls(StateValues& state, const std::vector<PhoneCall>& list) {
    state.Phone(u"Active Call Count", uint32_t(list.size()));
    // A held call sets talking as well as on-hold, so one connected and one held call give talking
    // | on-hold.
    uint32_t bits = 0;
    for (const PhoneCall& call : list) {
        switch (call.state) {
            case CallState::Ringing:
                bits |= kStatusIncoming;
                break;
            case CallState::Dialing:
                bits |= kStatusCalling;
                break;
            case CallState::Connected:
                bits |= kStatusTalking;
                break;
            case CallState::Held:
                bits |= kStatusTalking | kStatusOnHold;
                break;
        }
    }
    // Only the call bits are replaced inside Update, so any other bit another writer set survives.
    state.Modify(kRootLocalMachine, kPhoneKey, u"Status",
                 [bits](uint32_t status) { return (status & ~kCallBits) | bits; });
}

// The label and the plain caller values stay; only the incoming ones go.
void RemoveIncoming(StateValues& state) {
    state.Remove(u"Incoming Caller Number");
    state.Remove(u"Incoming Caller Name");
    state.Remove(u"Incoming Caller OID");
}

// Only the process that offered the call to TAPI tells its lines; a call from another process, or
// with no TAPI id, tells no one.
void TellLines(const PhoneCall& call, std::initializer_list<DWORD> states) {
    if (call.tapiProcess != ProcessId() || call.tapiId == 0) return;
    for (DWORD state : states) TapiState::Get().TellCallState(call.tapiId, state);
}

// The number must be non-empty, at most 64 UTF-16 units long, and free of control characters.
// Digits are not required, so any printable text passes.
bool IsNumberText(const std::u16string& number) {
    if (number.empty() || number.size() > 64) return false;
    for (char16_t c : number) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

int FindId(const std::vector<PhoneCall>& list, int id) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id) return int(i);
    }
    return -1;
}

// Returns the index of the first call in that state, or -1. Incoming and Dial allow at most one
// ringing and one dialing call, so the first match is the only one.
int Find(const std::vector<PhoneCall>& list, CallState state) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].state == state) return int(i);
    }
    return -1;
}

}  // namespace

// Failed, and any value outside the named ones, fall through to the last text.
const char* PhoneResultText(PhoneResult result) {
    switch (result) {
        case PhoneResult::Ok:
            return "ok";
        case PhoneResult::RadioOff:
            return "the phone's radio is off";
        case PhoneResult::NoCall:
            return "there is no such call";
        case PhoneResult::Busy:
            return "the phone is busy with other calls";
        case PhoneResult::BadNumber:
            return "not a phone number";
        case PhoneResult::Failed:
            break;
    }
    return "the phone's state could not be written";
}

// Every read and write of the call table goes through here. The table is read (an absent file is
// an empty table with next 1), the change runs, and only when the formatted text differs is the
// file replaced and the bell rung. A failed replace makes the result Failed.
PhoneResult PhoneModel::Change(const std::function<PhoneResult(CallTable&)>& change) {
    std::string path = device_.Root() + "/calls";
    int lock = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) return PhoneResult::Failed;
    // The lock is held until the end, across read, change and write, so two processes never
    // interleave their read-modify-write of the table; even Calls takes it exclusively.
    while (flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lock);
            return PhoneResult::Failed;
        }
    }
    CallTable calls;
    if (int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ParseCallTable(ReadWholeFd(fd), calls.next, calls.list);
        close(fd);
    }
    // This text is the baseline: a change that returns early, such as Busy or NoCall, leaves it
    // equal, and nothing is written or rung.
    std::string before = FormatCallTable(calls.next, calls.list);
    PhoneResult result = change(calls);
    std::string after = FormatCallTable(calls.next, calls.list);
    if (after != before) {
        // Rung once the table is in place: the programs' lines read it when the bell rings.
        if (ReplaceHostFile(path, after)) {
            device_.RingBell();
        } else {
            result = PhoneResult::Failed;
        }
    }
    close(lock);
    return result;
}

// Starts from the given name with no OID or label, so a number that no longer matches drops any
// earlier match. A matched contact's FileAs replaces the name only when it is non-empty, and an
// unavailable contact store leaves the call unmatched.
void PhoneModel::Match(PhoneCall& call) {
    call.oid = 0;
    call.label.clear();
    call.name = call.givenName;
    ContactStore& contacts = device_.Service<ContactStore>();
    if (!contacts.Ok()) return;
    CEPROPID matched = 0;
    CEOID oid = contacts.FindByNumber(call.number, matched);
    if (!oid) return;
    call.oid = oid;
    call.label = LabelOf(matched);
    std::u16string fileAs;
    if (contacts.FileAs(oid, fileAs) && !fileAs.empty()) call.name = fileAs;
}

// Number and radio are checked before the lock is taken. The call is refused as Busy when two
// calls exist or one already rings. With lateOid the contact match waits for ResolveLateOid, and
// the given name shows meanwhile. The call is offered to TAPI before it enters the table, and
// tapiProcess limits TellLines to this process.
PhoneResult PhoneModel::Incoming(const std::u16string& number, const std::u16string& name, bool lateOid) {
    if (!IsNumberText(number)) return PhoneResult::BadNumber;
    if (!device_.Service<PhoneRadio>().Read().radioOn) return PhoneResult::RadioOff;
    return Change([&](CallTable& calls) {
        if (calls.list.size() >= 2 || Find(calls.list, CallState::Ringing) >= 0) return PhoneResult::Busy;
        PhoneCall call;
        call.id = calls.next++;
        call.incoming = true;
        call.state = CallState::Ringing;
        call.start = Clock::Get().UtcFileTime();
        call.number = number;
        call.givenName = name;
        call.oidPending = lateOid;
        if (lateOid) {
            call.name = name;
        } else {
            Match(call);
        }
        DWORD tapiId = 0;
        TapiState::Get().OfferCall(number, call.name, &tapiId);
        call.tapiProcess = ProcessId();
        call.tapiId = tapiId;
        StateValues state(device_.Service<RegistryStore>());
        // The caller is known before the incoming bit announces the call.
        WriteIncoming(state, call);
        calls.list.push_back(call);
        WriteCalls(state, calls.list);
        return PhoneResult::Ok;
    });
}

// Only a ringing call whose match is pending is resolved. The incoming values are rewritten with
// the real OID, which is 0 when no contact matches.
PhoneResult PhoneModel::ResolveLateOid() {
    return Change([&](CallTable& calls) {
        int ringing = Find(calls.list, CallState::Ringing);
        if (ringing < 0 || !calls.list[size_t(ringing)].oidPending) return PhoneResult::NoCall;
        PhoneCall& call = calls.list[size_t(ringing)];
        Match(call);
        call.oidPending = false;
        StateValues state(device_.Service<RegistryStore>());
        state.Phone(u"Last Incoming Caller PropName", call.label);
        state.Phone(u"Incoming Caller Name", call.name);
        state.Phone(u"Incoming Caller OID", call.oid);
        return PhoneResult::Ok;
    });
}

// Without an id, the ringing call is answered if there is one; otherwise the first dialing call
// connects. An id must name the ringing call or a dialing one, and naming a dialing call takes the
// dialing branch even while another call rings. Answering a ringing call first puts every
// connected call on hold.
PhoneResult PhoneModel::Answer(int id) {
    return Change([&](CallTable& calls) {
        StateValues state(device_.Service<RegistryStore>());
        int ringing = Find(calls.list, CallState::Ringing);
        if (id) {
            int chosen = FindId(calls.list, id);
            if (chosen < 0 || (chosen != ringing && calls.list[size_t(chosen)].state != CallState::Dialing))
                return PhoneResult::NoCall;
            if (chosen != ringing) ringing = -1;
        }
        if (ringing >= 0) {
            for (PhoneCall& other : calls.list) {
                if (other.state == CallState::Connected) other.state = CallState::Held;
            }
            PhoneCall& call = calls.list[size_t(ringing)];
            call.state = CallState::Connected;
            WriteCaller(state, call);
            WriteCalls(state, calls.list);
            // The incoming call is over once it is answered.
            RemoveIncoming(state);
            TellLines(call, {LINECALLSTATE_CONNECTED});
            return PhoneResult::Ok;
        }
        // Connecting a dialing call only changes the status values; no caller value or TAPI state
        // is written here.
        int dialing = id ? FindId(calls.list, id) : Find(calls.list, CallState::Dialing);
        if (dialing < 0) return PhoneResult::NoCall;
        calls.list[size_t(dialing)].state = CallState::Connected;
        WriteCalls(state, calls.list);
        return PhoneResult::Ok;
    });
}

// Removes the call, logs it, then rewrites the state values for the calls that remain. iom is 2
// for an outgoing call, 1 for an incoming call that connected and 0 for one that never did, so a
// rejected ringing call logs iom 0 without the connected flag. A failed log write gives Failed,
// and the call is still gone from the table.
PhoneResult PhoneModel::EndCall(CallTable& calls, size_t index, bool missed) {
    // The call is copied before the erase, because a reference into the list would not survive the
    // erase.
    PhoneCall call = calls.list[index];
    calls.list.erase(calls.list.begin() + std::ptrdiff_t(index));
    bool connected = call.state == CallState::Connected || call.state == CallState::Held;

    // The entry is there before the state values say the call is over, so a program that reacts to
    // them finds it.
    CallLogEntry entry;
    entry.start = call.start;
    entry.end = Clock::Get().UtcFileTime();
    entry.iom = !call.incoming ? 2 : connected ? 1 : 0;
    entry.flags = (call.incoming ? 0 : kClogOutgoing) | (connected ? kClogConnected : 0) | kClogEnded;
    entry.callerIdType = call.number.empty() ? 0 : 2;
    entry.number = call.number;
    entry.name = call.name;
    entry.nameType = call.label;
    bool logged = device_.Service<CallLogDb>().Add(entry) != 0;

    StateValues state(device_.Service<RegistryStore>());
    // The caller values move to the first remaining call that is not ringing; with none, they keep
    // the ended call's values.
    for (const PhoneCall& other : calls.list) {
        if (other.state != CallState::Ringing) {
            WriteCaller(state, other);
            break;
        }
    }
    WriteCalls(state, calls.list);
    if (call.state == CallState::Ringing) RemoveIncoming(state);
    if (missed) {
        // The missed count lives under the current user, not the local machine, and is raised by
        // one inside a single read-modify-write.
        state.Modify(kRootCurrentUser, kPhoneKey, u"Missed Call Count", [](uint32_t count) { return count + 1; });
    }
    TellLines(call, {LINECALLSTATE_DISCONNECTED, LINECALLSTATE_IDLE});
    return logged ? PhoneResult::Ok : PhoneResult::Failed;
}

PhoneResult PhoneModel::Reject() {
    return Change([&](CallTable& calls) {
        int ringing = Find(calls.list, CallState::Ringing);
        if (ringing < 0) return PhoneResult::NoCall;
        // A call the user turned away is logged as missed but does not count as one.
        return EndCall(calls, size_t(ringing), false);
    });
}

// With an id, that call ends, and it counts as missed only when the remote side ends it while it
// still rings. Without an id, a remote hangup ends a ringing call first, as missed. Otherwise the
// connected call ends first, then a dialing one, then a held one, so a local hangup leaves a
// waiting ringing call alone while another call is up.
PhoneResult PhoneModel::Hangup(bool remote, int id) {
    return Change([&](CallTable& calls) {
        if (id) {
            int chosen = FindId(calls.list, id);
            if (chosen < 0) return PhoneResult::NoCall;
            return EndCall(calls, size_t(chosen), remote && calls.list[size_t(chosen)].state == CallState::Ringing);
        }
        int ringing = Find(calls.list, CallState::Ringing);
        if (remote && ringing >= 0) return EndCall(calls, size_t(ringing), true);
        for (CallState state : {CallState::Connected, CallState::Dialing, CallState::Held}) {
            int index = Find(calls.list, state);
            if (index >= 0) return EndCall(calls, size_t(index), false);
        }
        // The End key with nothing but a ringing call turns that call away.
        if (ringing >= 0) return EndCall(calls, size_t(ringing), false);
        return PhoneResult::NoCall;
    });
}

// Only a ringing call is answered; with none, the talk key does nothing and reports NoCall.
PhoneResult PhoneModel::TalkKey() {
    for (const PhoneCall& call : Calls()) {
        if (call.state == CallState::Ringing) return Answer();
    }
    return PhoneResult::NoCall;
}

// A ringing call is turned away ahead of any connected call; otherwise the key is a local hangup.
PhoneResult PhoneModel::EndKey() {
    for (const PhoneCall& call : Calls()) {
        if (call.state == CallState::Ringing) return Reject();
    }
    return Hangup(false);
}

// Say A is connected and B held. With no id they swap: A goes on hold, and B connects and becomes
// the caller. Naming A holds it and leaves B held, so both end up held, while naming B swaps them.
// With only a held call, it resumes.
PhoneResult PhoneModel::Hold(int id) {
    return Change([&](CallTable& calls) {
        int connected = Find(calls.list, CallState::Connected), held = Find(calls.list, CallState::Held);
        if (connected < 0 && held < 0) return PhoneResult::NoCall;
        // One call named: held when it is connected (the held one stays held), resumed when held
        // (the connected one goes on hold, as a swap).
        if (id) {
            int chosen = FindId(calls.list, id);
            if (chosen < 0 || (chosen != connected && chosen != held)) return PhoneResult::NoCall;
            if (chosen == connected) held = -1;
        }
        if (connected >= 0) calls.list[size_t(connected)].state = CallState::Held;
        if (held >= 0) calls.list[size_t(held)].state = CallState::Connected;
        StateValues state(device_.Service<RegistryStore>());
        if (held >= 0) WriteCaller(state, calls.list[size_t(held)]);
        WriteCalls(state, calls.list);
        return PhoneResult::Ok;
    });
}

// The dial is refused while a call rings or dials, or when two calls exist. A connected call goes
// on hold, so the new call is the only one not held. The caller values take the new number, and no
// TAPI line is told here.
PhoneResult PhoneModel::Dial(const std::u16string& number) {
    if (!IsNumberText(number)) return PhoneResult::BadNumber;
    if (!device_.Service<PhoneRadio>().Read().radioOn) return PhoneResult::RadioOff;
    return Change([&](CallTable& calls) {
        if (calls.list.size() >= 2 || Find(calls.list, CallState::Ringing) >= 0 ||
            Find(calls.list, CallState::Dialing) >= 0) {
            return PhoneResult::Busy;
        }
        for (PhoneCall& other : calls.list) {
            if (other.state == CallState::Connected) other.state = CallState::Held;
        }
        PhoneCall call;
        call.id = calls.next++;
        call.incoming = false;
        call.state = CallState::Dialing;
        call.start = Clock::Get().UtcFileTime();
        call.number = number;
        Match(call);
        StateValues state(device_.Service<RegistryStore>());
        WriteCaller(state, call);
        calls.list.push_back(call);
        WriteCalls(state, calls.list);
        return PhoneResult::Ok;
    });
}

// A snapshot taken under the exclusive lock; the change leaves the table as it was read, so
// nothing is written.
std::vector<PhoneCall> PhoneModel::Calls() {
    std::vector<PhoneCall> list;
    Change([&](CallTable& calls) {
        list = calls.list;
        return PhoneResult::Ok;
    });
    return list;
}

// The value reads back as the test of success. For example, 50 gives 0x00320001, 20 gives
// 0x00140002 and 3 gives 0x00030004.
bool PhoneModel::SetBattery(int percent) {
    if (percent < 0 || percent > 100) return false;
    // The strength in the high word; the low word says high, low or critical as the power status does.
    uint32_t flag = percent <= 5 ? 4 : percent < 34 ? 2 : 1;
    StateValues state(device_.Service<RegistryStore>());
    state.Set(kRootLocalMachine, kBatteryKey, u"Main", Dword(uint32_t(percent) << 16 | flag));
    return BatteryPercent() == percent;
}

// The high word of the value; a missing value reads as 0.
int PhoneModel::BatteryPercent() {
    StateValues state(device_.Service<RegistryStore>());
    return int(state.Number(kRootLocalMachine, kBatteryKey, u"Main") >> 16);
}

// The value is read back after the write, so a write the store dropped gives false.
bool PhoneModel::SetSignal(int level) {
    if (level < 0 || level > 100) return false;
    StateValues state(device_.Service<RegistryStore>());
    state.Phone(u"Signal Strength Raw", uint32_t(level));
    return state.Number(kRootLocalMachine, kPhoneKey, u"Signal Strength Raw") == uint32_t(level);
}

// The operator name goes through the radio's record rather than the registry, and the result is
// that record's Change.
bool PhoneModel::SetOperator(const std::u16string& name) {
    return device_.Service<PhoneRadio>().Change([&](PhoneRecord& phone) { phone.operatorName = name; });
}

// The message is delivered with the current UTC time, and the store's result is passed through.
int64_t PhoneModel::ReceiveSms(const std::u16string& from, const std::u16string& text) {
    return device_.Service<SmsDb>().Deliver(from, text, Clock::Get().UtcFileTime());
}

}  // namespace hostce
