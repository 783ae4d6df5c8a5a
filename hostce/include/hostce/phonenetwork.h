// The phone's network side and its own keys, as the device's command line plays them: calls
// offered by the network, answered, turned away, held and ended, numbers dialled, and the battery,
// signal, operator and arriving SMS messages. While the device process runs, the call steps go to
// the phone it hosts, so the phone application's windows follow the calls and a late contact is
// written by its timer; without one they act on the device directory at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostce {

enum class CallState { Ringing, Dialing, Connected, Held };
// "ringing", "dialing", "connected" or "held": the word the call table and the command line use.
const char* CallStateName(CallState state);

struct PhoneCall {
    int id = 0;
    bool incoming = true;
    CallState state = CallState::Ringing;
    int64_t start = 0;        // FILETIME, UTC: when it began to ring or to be dialled
    bool oidPending = false;  // the contact is written late
    uint32_t oid = 0;         // the matched contact, 0 for none
    int tapiProcess = 0;      // the program whose lines were offered the call, and the call's id there
    uint32_t tapiId = 0;
    std::u16string number;
    std::u16string givenName;  // the name the network gave, if any
    std::u16string name;       // the name shown: the contact's when one matched
    std::u16string label;      // the short label of the number's field ("m", "w", "h", ...)
};

enum class PhoneResult { Ok, RadioOff, NoCall, Busy, BadNumber, Failed };
const char* PhoneResultText(PhoneResult result);

// What the user or the far end does to the calls up.
enum class PhoneAction { Answer, Reject, Hangup, HangupRemote, Hold, TalkKey, EndKey };

// The network offers a call. lateOidMs >= 0 leaves the caller's contact unknown for that long
// (then it is written); without a device process the call waits that long before it returns.
PhoneResult PhoneNetworkIncoming(const std::u16string& number, const std::u16string& name, int lateOidMs);
// callId names the call of an answer, a hang-up or a hold (PhoneCall::id; 0: the one the phone
// picks): NoCall when there is no such call or it is in no state for the action.
PhoneResult PhoneNetworkAction(PhoneAction action, int callId = 0);
PhoneResult PhoneNetworkDial(const std::u16string& number);
// The calls up, oldest first.
std::vector<PhoneCall> PhoneNetworkCalls();

bool PhoneNetworkSetBattery(int percent);
bool PhoneNetworkSetSignal(int level);
bool PhoneNetworkSetOperator(const std::u16string& name);
// An SMS from the network lands unread in the received folder; its oid, 0 on failure.
int64_t PhoneNetworkReceiveSms(const std::u16string& from, const std::u16string& text);

}  // namespace hostce
