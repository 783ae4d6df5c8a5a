// The checks a number or an address passes before it is dialled or handed to the messaging program.
#include <gtest/gtest.h>

#include <string>

#include "pimdata/numbercheck.h"

namespace {

// One input with the two results expected for it: whether it passes as a dialable number and
// whether it passes as a mail address. None of the cases below expects both.
struct Case {
    std::u16string text;
    BOOL number;
    BOOL address;
};

TEST(NumberCheck, NumbersAndAddressesAreTakenOnlyWhenTheyCannotChangeACommandLine) {
    // 64 digits are the longest number that passes; the case with one more digit is refused.
    const std::u16string longNumber(64, u'5');
    // 251 letters plus "@x.o" make 255 characters, which pass as an address; "@x.or" makes 256,
    // which is refused.
    const std::u16string longLocal(255 - 4, u'a');
    const Case cases[] = {
        {u"+1 (425) 555-0100", TRUE, FALSE},
        {u"555.0100p12w3*#", TRUE, FALSE},
        {u"5550100P1W2", TRUE, FALSE},
        {longNumber, TRUE, FALSE},
        {longNumber + u"5", FALSE, FALSE},
        {u"555-CALL", FALSE, FALSE},
        {u"555\"0100", FALSE, FALSE},
        {u"555\t0100", FALSE, FALSE},
        {u"", FALSE, FALSE},
        {u"ann@example.com", FALSE, TRUE},
        {u"ann.example.com", FALSE, FALSE},
        {u"ann@ex@ample.com", FALSE, FALSE},
        {u"ann @example.com", FALSE, FALSE},
        {u"ann\"@example.com", FALSE, FALSE},
        {u"ann@example.com\n", FALSE, FALSE},
        {longLocal + u"@x.o", FALSE, TRUE},
        {longLocal + u"@x.or", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        // The narrowing copy keeps only each character's low byte, which is enough to name these
        // ASCII cases in a failure.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(IsDialableNumber(c.text.c_str()), c.number);
        EXPECT_EQ(IsMailAddress(c.text.c_str()), c.address);
    }
    // Both checks refuse a null pointer.
    EXPECT_FALSE(IsDialableNumber(nullptr));
    EXPECT_FALSE(IsMailAddress(nullptr));
}

}  // namespace
