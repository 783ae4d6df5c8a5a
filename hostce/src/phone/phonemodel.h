// The phone's network side and its call handling: incoming calls (with the caller's contact found
// by the contacts store's matching, at once or late), ringing, answering, holding, call waiting,
// calls ended by either side, missed and outgoing calls. Every step writes the phone's state values
// in the order the programs rely on and each finished call adds a call-log entry. Also the battery,
// the signal, the operator and arriving SMS messages.
//
// The calls live in the file "calls" of the device directory, so that successive commands of the
// device CLI (or a restarted device process) continue the same calls. Each operation runs under the
// file's lock from reading the calls to the last state value written.
#pragma once

#include <hostce/phonenetwork.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostce {

class Device;

// Bits of HKLM "System\State\Veduv" "Status".
inline constexpr uint32_t kStatusRadioOff = 0x10;
inline constexpr uint32_t kStatusOnHold = 0x4000;
inline constexpr uint32_t kStatusIncoming = 0x10000;
inline constexpr uint32_t kStatusCalling = 0x20000;
inline constexpr uint32_t kStatusTalking = 0x20000000;

// One step on the calls, as the device process is asked for it (its number on the wire).
enum class PhoneStep : uint32_t {
    Incoming,
    IncomingLateOid,
    Dial,
    Answer,
    Reject,
    Hangup,
    HangupRemote,
    Hold,
    TalkKey,
    EndKey,
};
inline constexpr uint32_t kNoLateOid = 0xFFFFFFFF;
// Runs a step on the current device's phone model; callId names the call of an answer, a hang-up
// or a hold (0: the one the phone picks).
PhoneResult RunPhoneStep(PhoneStep step, const std::u16string& number, const std::u16string& name,
                         int callId = 0);

class PhoneModel {
public:
    explicit PhoneModel(Device& device) : device_(device) {}

    // The network offers a call. With lateOid the contact is not known yet ("Incoming Caller OID"
    // is -1) until ResolveLateOid.
    PhoneResult Incoming(const std::u16string& number, const std::u16string& name, bool lateOid);
    // Writes the contact of a ringing call whose contact was left for later.
    PhoneResult ResolveLateOid();
    // The Talk key: answers the ringing call (a connected call goes on hold); without one, the
    // dialled call's far end answers. A call id (PhoneCall::id) names the call: NoCall when it is
    // neither ringing nor dialled.
    PhoneResult Answer(int id = 0);
    // The End key on a ringing call.
    PhoneResult Reject();
    // Ends a call: from here (the End key) the connected or dialled call; from the far end the
    // ringing call first (a missed call), else the connected one; or the call with the id.
    PhoneResult Hangup(bool remote, int id = 0);
    // Puts the connected call on hold, resumes a held one, or swaps the two; with an id, holds
    // that call when it is connected, or resumes it (holding the connected one) when it is held.
    PhoneResult Hold(int id = 0);
    // The phone's own keys, for whoever routes them: Talk answers a ringing call; End turns a
    // ringing call away, else ends the connected, dialled or held call.
    PhoneResult TalkKey();
    PhoneResult EndKey();
    // Dials a number from the phone (the phone application or the make-call request).
    PhoneResult Dial(const std::u16string& number);
    std::vector<PhoneCall> Calls();

    // Battery in percent (0 to 100), signal strength (0 to 100), the operator's name.
    bool SetBattery(int percent);
    int BatteryPercent();
    bool SetSignal(int level);
    bool SetOperator(const std::u16string& name);
    // An SMS from the network lands unread in the received folder; its oid, 0 on failure.
    int64_t ReceiveSms(const std::u16string& from, const std::u16string& text);

private:
    struct CallTable;
    PhoneResult Change(const std::function<PhoneResult(CallTable&)>& change);
    PhoneResult EndCall(CallTable& calls, size_t index, bool missed);
    void Match(PhoneCall& call);

    Device& device_;
};

}  // namespace hostce
