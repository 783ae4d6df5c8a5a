// A contacts session on a temporary device, and small helpers to fill the store through the
// phone's own object model.
#pragma once

#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/poom.h>
#include <testcontacts.h>
#include <initializer_list>
#include <string>

#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"

using hostce::test::ContactField;

class SessionTest : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        session = new CPoomSession(nullptr);
        ASSERT_EQ(session->IsInitialised(), 1);
        ASSERT_EQ(CPoomSession::Instance(), session);
    }
    void TearDown() override { CPoomSession::Shutdown(); }

    // Saves a new contact with the fields given and returns its OID (0 on failure).
    LONG Add(std::initializer_list<ContactField> fields) {
        return hostce::test::SaveContact(session->Application(), fields);
    }

    // The field text of a contact as a string ("<null>" for no text), the heap copy freed.
    std::u16string Field(int code, LONG oid) {
        WCHAR* text = session->FieldTextByOid(code, oid);
        std::u16string result = text ? text : u"<null>";
        CQorStringHelper::Free(&text);
        return result;
    }

    CPoomSession* session = nullptr;
};
