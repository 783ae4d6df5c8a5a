// The SMS record's strings.
#include "pimdata/smsrecord.h"

#include "framework/qorstringhelper.h"

void SmsRecord::Init() {
    address = nullptr;
    text = nullptr;
    incoming = 0;
    read = 1;
}

void SmsRecord::Free() {
    CQorStringHelper::Free(&address);
    CQorStringHelper::Free(&text);
}

void SmsRecord::CopyFrom(const SmsRecord& other) {
    if (&other == this) return;
    Free();
    address = CQorStringHelper::IsEmpty(other.address) ? nullptr : CQorStringHelper::Duplicate(other.address);
    text = CQorStringHelper::IsEmpty(other.text) ? nullptr : CQorStringHelper::Duplicate(other.text);
    time = other.time;
    incoming = other.incoming;
    read = other.read;
}
