// The phone network's side of a call in a test on the running device: a call comes in, and the
// user or the far end hangs up, as the device CLI's call and hangup commands play them, without a
// start of the CLI for each step.
#pragma once

#include <hostce/phonenetwork.h>

#include <string>

namespace hostce::test {

// The network offers a call from the number (digits and '+'); true when it did.
inline bool NetworkCall(const std::string& number) {
    return PhoneNetworkIncoming(std::u16string(number.begin(), number.end()), u"", -1) == PhoneResult::Ok;
}

// The call the phone picks is ended by the user (End) or, remote, by the far end; true when there
// was one to end.
inline bool NetworkHangUp(bool remote = false) {
    return PhoneNetworkAction(remote ? PhoneAction::HangupRemote : PhoneAction::Hangup) == PhoneResult::Ok;
}

}  // namespace hostce::test
