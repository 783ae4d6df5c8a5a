// The phone's network side for the device's command line: through the device process's phone
// when one runs, else on the phone model of this process.
#include <hostce/phonenetwork.h>
#include <hostce/time.h>
#include <unistd.h>

#include "core/wire.h"
#include "core/wireframes.h"
#include "device/device.h"
#include "phone/phonemodel.h"

namespace hostce {

namespace {

// The phone model is the current device's service, looked up again on each call rather than kept.
PhoneModel& Model() { return Device::Current()->Service<PhoneModel>(); }

// One step on the running device's phone; false when no device process answers.
bool AskDevice(PhoneStep step, const std::u16string& number, const std::u16string& name, int lateOidMs,
               PhoneResult& result, int callId = 0) {
    // A negative descriptor means no device process runs for this device root; the caller then
    // runs the step on this process's model.
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    if (fd < 0) return false;
    // A negative delay travels as kNoLateOid, and any other as its milliseconds, so 500 goes as
    // 500.
    wire::Phone request{uint32_t(step), number, name, lateOidMs < 0 ? kNoLateOid : uint32_t(lateOidMs),
                        uint32_t(callId)};
    std::vector<uint8_t> reply;
    bool ok = wire::SendFrame(fd, wire::Write(request, 1)) && wire::ReceiveFrame(fd, reply);
    close(fd);
    // A failed send or receive counts as no answer, so the caller runs the step here.
    if (!ok) return false;
    wire::Number code;
    // An unreadable reply, or a code above PhoneResult::Failed's value, becomes Failed; the device
    // still answered, so the function returns true.
    result = wire::ReadReply(reply, code) && code.value <= uint32_t(PhoneResult::Failed) ? PhoneResult(code.value)
                                                                                         : PhoneResult::Failed;
    return true;
}

}  // namespace

PhoneResult RunPhoneStep(PhoneStep step, const std::u16string& number, const std::u16string& name, int callId) {
    PhoneModel& phone = Model();
    // The two incoming steps differ only in the lateOid flag, and the two hang-ups only in the
    // remote flag; Reject, TalkKey and EndKey ignore callId.
    switch (step) {
        case PhoneStep::Incoming:
            return phone.Incoming(number, name, false);
        case PhoneStep::IncomingLateOid:
            return phone.Incoming(number, name, true);
        case PhoneStep::Dial:
            return phone.Dial(number);
        case PhoneStep::Answer:
            return phone.Answer(callId);
        case PhoneStep::Reject:
            return phone.Reject();
        case PhoneStep::Hangup:
            return phone.Hangup(false, callId);
        case PhoneStep::HangupRemote:
            return phone.Hangup(true, callId);
        case PhoneStep::Hold:
            return phone.Hold(callId);
        case PhoneStep::TalkKey:
            return phone.TalkKey();
        case PhoneStep::EndKey:
            return phone.EndKey();
    }
    // A step number outside the enumerators, as can arrive from the wire, ends here as Failed.
    return PhoneResult::Failed;
}

PhoneResult PhoneNetworkIncoming(const std::u16string& number, const std::u16string& name, int lateOidMs) {
    PhoneResult result = PhoneResult::Failed;
    // Any delay of zero or more picks the late step; 0 writes the contact straight after the call
    // is offered.
    PhoneStep step = lateOidMs >= 0 ? PhoneStep::IncomingLateOid : PhoneStep::Incoming;
    // The delay goes with the request, and the device's result is returned as it is, without
    // waiting here.
    if (AskDevice(step, number, name, lateOidMs, result)) return result;
    result = RunPhoneStep(step, number, name);
    // The wait and the late contact happen only once the call was offered with Ok.
    if (result == PhoneResult::Ok && lateOidMs >= 0) {
        Sleep(DWORD(lateOidMs));
        // The call may have ended meanwhile: then there is no contact to write.
        if (Model().ResolveLateOid() == PhoneResult::Failed) result = PhoneResult::Failed;
    }
    return result;
}

PhoneResult PhoneNetworkAction(PhoneAction action, int callId) {
    // An action picks its step by its position in this table, so the table's order must follow
    // PhoneAction's.
    static constexpr PhoneStep kSteps[] = {PhoneStep::Answer,       PhoneStep::Reject, PhoneStep::Hangup,
                                           PhoneStep::HangupRemote, PhoneStep::Hold,   PhoneStep::TalkKey,
                                           PhoneStep::EndKey};
    PhoneStep step = kSteps[size_t(action)];
    PhoneResult result = PhoneResult::Failed;
    // Actions carry no number or name, and -1 means no late contact.
    if (AskDevice(step, u"", u"", -1, result, callId)) return result;
    return RunPhoneStep(step, u"", u"", callId);
}

PhoneResult PhoneNetworkDial(const std::u16string& number) {
    PhoneResult result = PhoneResult::Failed;
    if (AskDevice(PhoneStep::Dial, number, u"", -1, result)) return result;
    return RunPhoneStep(PhoneStep::Dial, number, u"");
}

// These reads and settings always use this process's model and never ask the device process.
std::vector<PhoneCall> PhoneNetworkCalls() { return Model().Calls(); }
bool PhoneNetworkSetBattery(int percent) { return Model().SetBattery(percent); }
bool PhoneNetworkSetSignal(int level) { return Model().SetSignal(level); }
bool PhoneNetworkSetOperator(const std::u16string& name) { return Model().SetOperator(name); }
int64_t PhoneNetworkReceiveSms(const std::u16string& from, const std::u16string& text) {
    return Model().ReceiveSms(from, text);
}

}  // namespace hostce
