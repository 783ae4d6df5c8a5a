// UTF-16 <-> UTF-8 on the host side of the stand-in.
#include <gtest/gtest.h>

#include "core/utf.h"

// The text needs two-, three- and four-byte UTF-8 forms, the last one a UTF-16 surrogate pair;
// each broken input comes out as exactly one U+FFFD.
TEST(Utf, RoundTripsEveryPlaneAndReplacesWhatIsBroken) {
    std::u16string text = u"Zürich \u20AC \U0001F600";
    EXPECT_EQ(hostce::FromUtf8(hostce::ToUtf8(text)), text);
    EXPECT_EQ(hostce::ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx") << "an unpaired surrogate";
    EXPECT_EQ(hostce::FromUtf8("\xC0\x80"), u"\xFFFD") << "an overlong form";
    EXPECT_EQ(hostce::FromUtf8("\xE2\x82"), u"\xFFFD") << "a cut sequence";
    EXPECT_EQ(hostce::FromUtf8("\xED\xA0\x80"), u"\xFFFD") << "an encoded surrogate";
}
