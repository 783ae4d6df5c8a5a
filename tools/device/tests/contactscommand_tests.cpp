// The contacts command: seeding the store, changing and deleting contacts, pictures, and what it
// refuses.
#include <devicetest.h>
#include <testpictures.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "commandoutcome.h"
#include "contactscommand.h"

namespace {

using hostce::test::SolidPng;

using hostce::test::DeviceTest;

using clitest::Outcome;

// Runs the contacts command in this process through Capture, so each call sees the contacts that
// earlier calls in the same test left in the fixture's device; args is captured by reference and
// lives until the call returns.
Outcome Contacts(std::vector<std::string> args) {
    return clitest::Capture([&](std::ostream& out, std::ostream& err) { return RunContactsCommand(args, out, err); });
}

using ContactsCommand = DeviceTest;

// Amy is added after Zed but is listed first, so list follows the store's order and not the order
// of the adds. Fields print in a fixed order of their own: Amy's ringtone is given before her
// categories but printed after them.
TEST_F(ContactsCommand, AddedContactsListInTheStoresOrderWithTheirFields) {
    Outcome zed = Contacts({"add", "fileas=Zed", "mobile=+1 425 555 0100", "birthday=1980-05-17"});
    ASSERT_EQ(zed.rc, 0) << zed.err;
    Outcome amy = Contacts({"add", "first=Amy", "fileas=amy", "ringtone=\\Windows\\Ring.wav", "categories=Friends"});
    ASSERT_EQ(amy.rc, 0) << amy.err;
    Outcome list = Contacts({"list"});
    ASSERT_EQ(list.rc, 0);
    // add prints the new contact's oid followed by one newline; dropping the last character gives
    // the oid as list shows it.
    std::string amyOid = amy.out.substr(0, amy.out.size() - 1), zedOid = zed.out.substr(0, zed.out.size() - 1);
    EXPECT_EQ(list.out, "1 oid=" + amyOid +
                            " first=\"Amy\" fileas=\"amy\" categories=\"Friends\" ringtone=\"\\Windows\\Ring.wav\"\n"
                            "2 oid=" +
                            zedOid + " fileas=\"Zed\" mobile=\"+1 425 555 0100\" birthday=1980-05-17\n");
}

// The C1 control is given as its two UTF-8 bytes and is expected back as \x9b, the code point and
// not the bytes. The literal is split after \x9b so that B is not read as one more hex digit.
TEST_F(ContactsCommand, ListWritesTheControlCharactersOfFieldsEscapedAsTheDeviceLogDoes) {
    // Names a program may have stored: a terminal's escape, a line break, a C1 control.
    Outcome made = Contacts({"add", "fileas=\x1b[2JRed\nForged", "company=A\xc2\x9b" "B\x7f"});
    ASSERT_EQ(made.rc, 0) << made.err;
    std::string oid = made.out.substr(0, made.out.size() - 1);
    // ESC and the newline come back as \x1b and \x0a while "[2J" stays as it is, so the contact's
    // entry stays on one line of the list.
    EXPECT_EQ(Contacts({"list"}).out,
              "1 oid=" + oid + " fileas=\"\\x1b[2JRed\\x0aForged\" company=\"A\\x9bB\\x7f\"\n");
}

// "company=" with nothing after the sign clears that field, and fields that set does not name,
// such as fileas, keep their values.
TEST_F(ContactsCommand, SetChangesAndClearsFieldsAndDeleteRemovesTheContact) {
    Outcome made = Contacts({"add", "fileas=A", "mobile=1", "company=Co"});
    std::string oid = made.out.substr(0, made.out.size() - 1);
    ASSERT_EQ(Contacts({"set", oid, "mobile=2", "company="}).rc, 0);
    EXPECT_EQ(Contacts({"list"}).out, "1 oid=" + oid + " fileas=\"A\" mobile=\"2\"\n");
    ASSERT_EQ(Contacts({"delete", oid}).rc, 0);
    EXPECT_EQ(Contacts({"list"}).out, "(no contacts)\n");
    // A second delete of the same oid gives 1, not 2: the oid is well formed, but no contact has
    // it any more.
    EXPECT_EQ(Contacts({"delete", oid}).rc, 1);
}

TEST_F(ContactsCommand, PictureIsStoredFromAHostFileAndCleared) {
    Outcome made = Contacts({"add", "fileas=P"});
    std::string oid = made.out.substr(0, made.out.size() - 1);
    // The picture is an ordinary file in the test device's root directory, handed to the command
    // by its host path.
    std::string file = device.Root() + "/face.png";
    const std::string png = SolidPng(4, 4, 0x00FF00);
    std::ofstream(file, std::ios::binary) << png;
    ASSERT_EQ(Contacts({"picture", oid, file}).rc, 0);
    // list does not print the picture, only its size in bytes, so the expected line is built from
    // png.size().
    const std::string stored = "1 oid=" + oid + " fileas=\"P\" picture=" + std::to_string(png.size()) + "bytes\n";
    EXPECT_EQ(Contacts({"list"}).out, stored);
    // What does not decode as a picture is refused with the reason, and the stored one stays.
    std::string junk = device.Root() + "/junk.png", empty = device.Root() + "/empty.png",
                cut = device.Root() + "/cut.png", link = device.Root() + "/link.png";
    // 123 bytes that no decoder takes.
    std::ofstream(junk, std::ios::binary) << std::string(123, 'x');
    // An empty file, closed as soon as it is made.
    std::ofstream(empty, std::ios::binary).close();
    // The first half of a valid PNG: the header is right, but the image data is cut short.
    std::ofstream(cut, std::ios::binary) << png.substr(0, png.size() / 2);
    // A symlink to an existing system file that is not a picture; it must be refused with the same
    // message as the other three.
    ASSERT_EQ(symlink("/etc/passwd", link.c_str()), 0);
    for (const std::string& refused : {junk, empty, cut, link}) {
        SCOPED_TRACE(refused);
        Outcome got = Contacts({"picture", oid, refused});
        EXPECT_EQ(got.rc, 1);
        EXPECT_EQ(got.err, "vesk-device: '" + refused + "' is not a picture (a PNG or JPEG file that decodes)\n");
    }
    // After the four refusals the first picture's size is still listed, so a refused file neither
    // clears nor replaces the stored picture.
    EXPECT_EQ(Contacts({"list"}).out, stored);
    ASSERT_EQ(Contacts({"picture", oid, "--clear"}).rc, 0);
    EXPECT_EQ(Contacts({"list"}).out, "1 oid=" + oid + " fileas=\"P\"\n");
    // A path that does not exist also fails with 1; its message is not checked here.
    EXPECT_EQ(Contacts({"picture", oid, device.Root() + "/missing.png"}).rc, 1);
}

// Exit code 2 is for words that do not parse: no subcommand, an unknown one, extra words, an oid
// that is not plain decimal (a leading zero or space), or set with no assignments. Exit code 1 is
// for a request that parses but fails: an unknown field, no '=', a bad date, or an oid that no
// contact has. 70000 parses as an oid, since set with it and a field gives 1.
TEST_F(ContactsCommand, BadRequestsAreRefused) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"list", "extra"}, 2},
        {{"delete", "notanumber"}, 2},
        {{"delete", "0777"}, 2},
        {{"delete", " 70000"}, 2},
        {{"set", "70000"}, 2},
        {{"add", "colour=blue"}, 1},
        {{"add", "nofieldsign"}, 1},
        {{"add", "birthday=May 17"}, 1},
        {{"set", "70000", "first=A"}, 1},
    };
    for (const auto& [args, rc] : cases) {
        // The trace names the first two words, or "(none)" for the empty case.
        SCOPED_TRACE(args.empty() ? "(none)" : args[0] + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_EQ(Contacts(args).rc, rc);
    }
    // The store is still empty, so none of the refused adds wrote a contact before failing.
    EXPECT_EQ(Contacts({"list"}).out, "(no contacts)\n") << "a refused add saves nothing";
}

}  // namespace

namespace {

// A year outside 100 to 4499 gets its own reason, even with five digits. 2001-02-29 is in range,
// but 2001 is not a leap year, so it is a bad date.
TEST_F(ContactsCommand, AnUnknownFieldAndADateTheStoreCannotKeepAreRefusedWithTheReason) {
    // The error message names every field in this order.
    const std::string kKnown =
        "first, middle, last, fileas, mobile, home, home2, homefax, work, work2, workfax, pager, car, email1, "
        "email2, email3, company, department, jobtitle, categories, webpage, homestreet, homecity, homestate, "
        "homepostal, homecountry, workstreet, workcity, workstate, workpostal, workcountry, notes, ringtone, "
        "birthday, anniversary";
    const std::pair<std::string, std::string> cases[] = {
        {"colour=blue", "vesk-device: unknown field 'colour' (the fields: " + kKnown + ")\n"},
        {"birthday=4500-01-01",
         "vesk-device: birthday '4500-01-01' is outside the years the store keeps (100 to 4499)\n"},
        {"anniversary=0099-12-31",
         "vesk-device: anniversary '0099-12-31' is outside the years the store keeps (100 to 4499)\n"},
        {"birthday=67636-05-17",
         "vesk-device: birthday '67636-05-17' is outside the years the store keeps (100 to 4499)\n"},
        {"birthday=2001-02-29", "vesk-device: bad date '2001-02-29' (YYYY-MM-DD)\n"},
    };
    for (const auto& [assignment, err] : cases) {
        SCOPED_TRACE(assignment);
        Outcome got = Contacts({"add", "fileas=A", assignment});
        EXPECT_EQ(got.rc, 1);
        EXPECT_EQ(got.err, err);
    }
    EXPECT_EQ(Contacts({"list"}).out, "(no contacts)\n");
    // The dates at both ends of the range are kept and listed back unchanged, with the year padded
    // to four digits (0100).
    Outcome kept = Contacts({"add", "fileas=B", "birthday=4499-12-31", "anniversary=0100-01-01"});
    ASSERT_EQ(kept.rc, 0) << kept.err;
    EXPECT_EQ(Contacts({"list"}).out, "1 oid=" + kept.out.substr(0, kept.out.size() - 1) +
                                          " fileas=\"B\" birthday=4499-12-31 anniversary=0100-01-01\n");
}

}  // namespace
