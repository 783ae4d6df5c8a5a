// The contact-screen script and the picture stream limit over the store's own hooks.
#include "contactscript.h"

#include "pim/contactscreens.h"

namespace hostce::test {

ContactScreenScript::ContactScreenScript() {
    SetContactScreenHook([this](const ContactScreenRequest& request) {
        ContactScreenCall call{request.screen, request.oid, request.owner};
        calls.push_back(call);
        if (meanwhile) meanwhile(call);
    });
}

ContactScreenScript::~ContactScreenScript() { SetContactScreenHook({}); }

PictureStreamLimit::PictureStreamLimit(uint64_t bytes) { SetPictureStreamCapacity(bytes); }
PictureStreamLimit::~PictureStreamLimit() { SetPictureStreamCapacity(UINT64_MAX); }

}  // namespace hostce::test
