// The message box's buttons by type, the answers of its keys, and where its buttons lie.
#include <gtest/gtest.h>

#include <hostce/win.h>

#include <string>

#include "win/messageboxlayout.h"

namespace hostce {
namespace {

struct Case {
    UINT type;
    const char* labels;  // left to right, joined by spaces
    int enter;
    int escape;
};

TEST(MessageBoxButtons, EachTypeHasItsButtonsItsDefaultAndItsEscape) {
    const Case cases[] = {
        {MB_OK, "OK", IDOK, IDOK},
        {MB_OKCANCEL, "OK Cancel", IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, "OK Cancel", IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "Abort Retry Ignore", IDIGNORE, 0},
        {MB_YESNOCANCEL | MB_ICONQUESTION, "Yes No Cancel", IDYES, IDCANCEL},
        {MB_YESNO, "Yes No", IDYES, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, "Yes No", IDNO, IDNO},
        // A default button the type does not have is its first.
        {MB_YESNO | MB_DEFBUTTON3, "Yes No", IDYES, IDNO},
        {MB_RETRYCANCEL, "Retry Cancel", IDRETRY, IDCANCEL},
        // An unknown type is a plain OK box.
        {0x9, "OK", IDOK, IDOK},
    };
    for (const auto& c : cases) {
        MessageBoxButtons buttons = ButtonsOf(c.type);
        std::u16string labels;
        for (int i = 0; i < buttons.count; ++i) labels += (i ? u" " : u"") + std::u16string(ButtonLabel(buttons.answers[i]));
        EXPECT_EQ(labels, std::u16string(c.labels, c.labels + std::char_traits<char>::length(c.labels))) << c.type;
        EXPECT_EQ(DefaultAnswerOf(c.type), c.enter) << c.type;
        EXPECT_EQ(EscapeAnswerOf(c.type), c.escape) << c.type;
    }
}

TEST(MessageBoxButtons, TheButtonsLieSideBySideAtTheFootOfTheBox) {
    for (int scale : {1, 2}) {
        for (int count : {1, 2, 3}) {
            int width = 224 * scale, height = 120 * scale;
            RECT previous{};
            for (int i = 0; i < count; ++i) {
                RECT r = MessageBoxButtonRect(i, count, width, height, scale);
                EXPECT_GT(r.left, 0);
                EXPECT_LT(r.right, width);
                EXPECT_EQ(r.bottom, height - 8 * scale);
                EXPECT_EQ(r.bottom - r.top, 28 * scale);
                if (i) {
                    EXPECT_GT(r.left, previous.right) << "no overlap";
                }
                previous = r;
            }
            // The row is centred.
            RECT first = MessageBoxButtonRect(0, count, width, height, scale);
            EXPECT_LE(std::abs(first.left - (width - previous.right)), 1) << count;
        }
    }
}

}  // namespace
}  // namespace hostce
