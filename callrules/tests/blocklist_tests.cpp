// The block list on a temporary device: its rule file, the refused adds, the change counter, a
// save that cannot write, and the digit rules that block a caller.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phonefiles.h>

#include <hostce/file.h>
#include <climits>
#include <string>
#include <vector>

#include "callrules/blocklist.h"
#include "framework/qorregistry.h"

namespace {

constexpr WCHAR kFile[] = u"\\windows\\vesk_blocklist.dat";

BlockEntry* NewEntry(DWORD kind, const std::u16string& text, LONG oid = 0) {
    auto* entry = new BlockEntry();
    entry->kind = kind;
    text.copy(entry->text, 255);
    entry->contactOid = oid;
    return entry;
}

CallerInfo Caller(const std::u16string& number, LONG oid = -1) {
    CallerInfo caller{};
    number.copy(caller.number, 255);
    caller.contactOid = oid;
    return caller;
}

class BlockList : public hostce::test::DeviceTest {
protected:
    static std::string FileBytes() { return hostce::test::PhoneFileBytes(kFile); }
    static void WriteFile(const std::vector<BlockEntry>& entries, size_t bytes) {
        ASSERT_TRUE(hostce::test::WriteRecords(kFile, entries, bytes));
    }
    static BlockEntry Record(DWORD kind, const std::u16string& text, LONG oid = 0) {
        BlockEntry entry;
        entry.kind = kind;
        text.copy(entry.text, 256);
        entry.contactOid = oid;
        return entry;
    }
    static DWORD Counter() {
        DWORD counter = 0xFFFF;
        QorRegReadDword(kQorSuiteKey, u"Blocklistchanged", &counter);
        return counter;
    }
    static std::vector<std::u16string> Texts(const CBlockList& list) {
        std::vector<std::u16string> texts;
        for (int i = 0; i < list.GetCount(); i++) texts.push_back(list.GetAt(i)->text);
        return texts;
    }
    static bool Exists(const WCHAR* path) { return hostce::test::PhoneFileExists(path); }
};

}  // namespace

TEST_F(BlockList, AFileOfTwoRecordsLoadsBothInEntryOrder) {
    WriteFile({Record(1, u"555"), Record(0, u"Ann", 900), Record(0, u"Bob", 40)}, 1040);
    CBlockList list;
    EXPECT_EQ(list.Load(), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"555", u"Ann"}));

    // Contacts order by OID among themselves, by text against numbers.
    WriteFile({Record(1, u"555"), Record(0, u"Ann", 900), Record(0, u"Bob", 40), Record(2, u"123")}, 2080);
    EXPECT_EQ(list.Load(), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"123", u"555", u"Bob", u"Ann"}));
}

// An unsorted file of every kind, with contacts whose OIDs and names disagree, equal texts and a few
// empty ones: the list takes the order that putting each entry in front of the first one it
// compares below gives (behind the last when it sorts there). Once with short texts, once with
// long ones that share most of their units, up to the end of the field.
TEST_F(BlockList, AnUnsortedFileOfMixedKindsLoadsInTheOrderOfOneSortedInsertAfterAnother) {
    uint32_t seed = 12345;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (size_t shared : {size_t(0), size_t(250)}) {
        SCOPED_TRACE(shared);
        std::vector<BlockEntry> records;
        for (int i = 0; i < 2000; ++i) {
            std::u16string text;
            if (next(50) != 0) {
                text.assign(next(4) ? shared : shared / 2, u'5');
                for (uint32_t k = 0, length = 1 + next(3); k < length; ++k) text += char16_t(u'0' + next(12));
            }
            records.push_back(Record(DWORD(next(4)), text.substr(0, 255), LONG(next(200)) - 20));
        }
        std::vector<const BlockEntry*> expected;
        for (const BlockEntry& record : records) {
            if (!expected.empty() && CompareBlockEntries(&record, expected.back()) >= 0) {
                expected.push_back(&record);
                continue;
            }
            auto at = expected.begin();
            while (at != expected.end() && CompareBlockEntries(&record, *at) >= 0) ++at;
            expected.insert(at, &record);
        }
        WriteFile(records, records.size() * sizeof(BlockEntry));
        CBlockList list;
        ASSERT_EQ(list.Load(), 1);
        ASSERT_EQ(list.GetCount(), int(expected.size()));
        for (int i = 0; i < list.GetCount(); ++i) {
            const BlockEntry* loaded = list.GetAt(i);
            ASSERT_EQ(loaded->kind, expected[size_t(i)]->kind) << i;
            ASSERT_EQ(std::u16string(loaded->text), std::u16string(expected[size_t(i)]->text)) << i;
            ASSERT_EQ(loaded->contactOid, expected[size_t(i)]->contactOid) << i;
        }
    }
}

// The loaded entries and those added since leave the list in any order, by Remove, by a reload and
// by the list's end, each once.
TEST_F(BlockList, LoadedAndAddedEntriesLeaveTheListEachOnce) {
    WriteFile({Record(1, u"111"), Record(1, u"222"), Record(1, u"333")}, 3 * sizeof(BlockEntry));
    CBlockList list;
    ASSERT_EQ(list.Load(), 1);
    ASSERT_EQ(list.Add(NewEntry(1, u"444")), 1);
    ASSERT_EQ(list.Remove(list.FindNumber(u"222")), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"111", u"333", u"444"}));
    ASSERT_EQ(list.Remove(list.FindNumber(u"444")), 1);
    ASSERT_EQ(list.Add(NewEntry(1, u"555")), 1);
    ASSERT_EQ(list.Load(), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"111", u"333", u"555"}));
    ASSERT_EQ(list.Remove(list.FindNumber(u"111")), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"333", u"555"}));
}

TEST_F(BlockList, WholeEntriesBeforeAStrayTailLoadAndTheNextSaveWritesACleanFile) {
    WriteFile({Record(1, u"555"), Record(1, u"666")}, 1000);
    CBlockList list;
    EXPECT_EQ(list.Load(), 1);
    EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"555"}));
    EXPECT_EQ(FileBytes().size(), 1000u) << "loading changes no file";
    ASSERT_EQ(list.Add(NewEntry(1, u"777")), 1);
    EXPECT_EQ(FileBytes().size(), 1040u);
    CBlockList again;
    EXPECT_EQ(again.Load(), 1);
    EXPECT_EQ(Texts(again), (std::vector<std::u16string>{u"555", u"777"}));
}

// A list of 10,001 numbers, as an older phone or a hand may write it: the first 10,000 are the list
// (loaded in order, blocking their callers), the last is not, and the full list takes no more.
TEST_F(BlockList, AFileOfTooManyEntriesKeepsItsFirstEntriesAndAFullListTakesNoMore) {
    std::vector<BlockEntry> records;
    for (int n = 0; n <= kQorMaxRecordFileRecords; ++n) {
        std::u16string text = u"555";
        for (int digit = 10000; digit > 0; digit /= 10) text += char16_t(u'0' + n / digit % 10);
        records.push_back(Record(BlockEntryFullNumber, text));
    }
    WriteFile(records, records.size() * sizeof(BlockEntry));
    const std::string before = FileBytes();
    QorRegWriteDword(kQorSuiteKey, u"Blocklistchanged", 5);
    CBlockList list;
    EXPECT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_TRUE(list.IsFull());
    EXPECT_EQ(std::u16string(list.GetAt(0)->text), u"55500000");
    EXPECT_EQ(std::u16string(list.GetAt(kQorMaxRecordFileRecords - 1)->text), u"55509999");
    CallerInfo first = Caller(u"555 00000"), last = Caller(u"555 09999"), beyond = Caller(u"555 10000");
    EXPECT_EQ(list.Matches(&first), 1);
    EXPECT_EQ(list.Matches(&last), 1);
    EXPECT_EQ(list.Matches(&beyond), 0) << "the entry past the most is not read";

    // A full list refuses an add and writes nothing; the entry stays with the caller.
    BlockEntry* entry = NewEntry(BlockEntryFullNumber, u"777");
    EXPECT_EQ(list.Add(entry), 0);
    EXPECT_EQ(list.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_EQ(list.FindNumber(u"777"), nullptr);
    delete entry;
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Counter(), 5u);

    // A removal makes room again: the file holds the list as it was shown, then the new entry, and
    // behind them the entry the list never loaded, which no save drops.
    ASSERT_EQ(list.Remove(list.GetAt(0)), 1);
    EXPECT_EQ(FileBytes().size(), size_t(kQorMaxRecordFileRecords) * sizeof(BlockEntry));
    ASSERT_EQ(list.Add(NewEntry(BlockEntryFullNumber, u"777")), 1);
    const std::string after = FileBytes();
    ASSERT_EQ(after.size(), records.size() * sizeof(BlockEntry));
    EXPECT_EQ(after.substr(after.size() - sizeof(BlockEntry)), before.substr(before.size() - sizeof(BlockEntry)));
    EXPECT_EQ(list.Matches(&beyond), 0) << "the kept entry is still not in the list";
    CBlockList again;
    EXPECT_EQ(again.Load(), 1);
    EXPECT_EQ(again.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_EQ(std::u16string(again.GetAt(0)->text), u"55500001");
    EXPECT_EQ(std::u16string(again.GetAt(kQorMaxRecordFileRecords - 1)->text), u"777");
    EXPECT_EQ(Counter(), 7u);
}

TEST_F(BlockList, AFileWithoutAWholeEntryIsDeletedAndReadAsEmpty) {
    for (size_t bytes : {size_t(519), size_t(0)}) {
        WriteFile({Record(1, u"555"), Record(1, u"666")}, bytes);
        CBlockList list;
        EXPECT_EQ(list.Load(), 0) << bytes;
        EXPECT_EQ(list.GetCount(), 0) << bytes;
        EXPECT_FALSE(Exists(kFile)) << bytes;
    }
    CBlockList list;
    EXPECT_EQ(list.Load(), 0);
    EXPECT_FALSE(Exists(kFile));
}

TEST_F(BlockList, AFilledTextFieldIsCutToEndWithAZero) {
    BlockEntry full = Record(1, u"");
    for (WCHAR& c : full.text) c = u'7';
    full.kind = 9;  // an unknown kind loads like any other
    WriteFile({full}, 520);
    CBlockList list;
    ASSERT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::u16string(list.GetAt(0)->text), std::u16string(255, u'7'));
    EXPECT_EQ(list.GetAt(0)->kind, 9u);
}

TEST_F(BlockList, RefusedAddsLeaveTheEntryWithTheCallerAndWriteNothing) {
    CBlockList list;
    ASSERT_EQ(list.Add(NewEntry(1, u"800 555 123")), 1);
    ASSERT_EQ(list.Add(NewEntry(0, u"Ann", 900)), 1);
    const std::string saved = FileBytes();
    const DWORD counter = Counter();

    struct Case {
        DWORD kind;
        const char16_t* text;
        LONG oid;
    };
    const Case refused[] = {
        {0, u"Nobody", -1}, {0, u"Nobody", 0},      {0, u"Nobody", 1},      {1, u"", 0},
        {2, u"", 0},        {1, u"800 555 123", 0}, {0, u"Ann again", 900},
    };
    for (const Case& c : refused) {
        BlockEntry* entry = NewEntry(c.kind, c.text, c.oid);
        EXPECT_EQ(list.Add(entry), 0) << c.kind << " " << c.oid;
        delete entry;
    }
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(Counter(), counter);

    // The same text under another kind is another entry; the comparison is case-sensitive.
    EXPECT_EQ(list.Add(NewEntry(2, u"800 555 123")), 1);
    EXPECT_EQ(list.Add(NewEntry(0, u"Ann", 901)), 1);
    EXPECT_EQ(list.GetCount(), 4);
}

TEST_F(BlockList, AddAndRemoveRewriteTheFileThatAnotherListLoads) {
    CBlockList writer;
    ASSERT_EQ(writer.Add(NewEntry(1, u"555")), 1);
    ASSERT_EQ(writer.Add(NewEntry(0, u"Ann", 900)), 1);
    EXPECT_EQ(FileBytes().size(), 1040u);

    CBlockList reader;
    ASSERT_EQ(reader.Load(), 1);
    EXPECT_EQ(Texts(reader), (std::vector<std::u16string>{u"555", u"Ann"}));
    EXPECT_EQ(reader.GetAt(1)->contactOid, 900);

    ASSERT_EQ(writer.Remove(writer.FindNumber(u"555")), 1);
    ASSERT_EQ(reader.Load(), 1);
    EXPECT_EQ(Texts(reader), (std::vector<std::u16string>{u"Ann"}));
}

TEST_F(BlockList, EverySaveMovesTheCounterInFourBits) {
    CBlockList list;
    list.Save();
    EXPECT_EQ(Counter(), 1u);
    QorRegWriteDword(kQorSuiteKey, u"Blocklistchanged", 15);
    list.Add(NewEntry(1, u"555"));
    EXPECT_EQ(Counter(), 0u);
    list.Remove(list.GetAt(0));
    EXPECT_EQ(Counter(), 1u);
}

TEST_F(BlockList, RemoveOfAForeignPointerDeletesNothing) {
    CBlockList list;
    ASSERT_EQ(list.Add(NewEntry(1, u"555")), 1);
    const DWORD counter = Counter();
    BlockEntry foreign = Record(1, u"555");
    EXPECT_EQ(list.Remove(&foreign), 0);
    EXPECT_EQ(list.Remove(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(Counter(), counter);
}

TEST_F(BlockList, ASaveThatCannotWriteKeepsTheOldFileAndTheCounter) {
    CBlockList list;
    ASSERT_EQ(list.Add(NewEntry(1, u"555")), 1);
    const std::string saved = FileBytes();
    const DWORD counter = Counter();

    device.FailWrites(kFile, 600);
    BlockEntry* entry = NewEntry(1, u"666");
    EXPECT_EQ(list.Add(entry), 0);
    // Refused means the caller still owns it: the list must not hold it too.
    EXPECT_EQ(list.GetCount(), 1);
    delete entry;
    // With the file refused outright, even an empty list cannot be saved.
    device.ClearFileFaults();
    device.FailWrites(kFile, -1);
    BlockEntry* held = list.GetAt(0);
    EXPECT_EQ(list.Remove(held), 0);
    EXPECT_EQ(list.GetAt(0), held);
    EXPECT_EQ(list.Save(), 0);
    device.ClearFileFaults();

    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(Counter(), counter);
    EXPECT_FALSE(Exists(u"\\windows\\vesk_blocklist.dat.tmp"));
    CBlockList reader;
    ASSERT_EQ(reader.Load(), 1);
    EXPECT_EQ(Texts(reader), (std::vector<std::u16string>{u"555"}));
}

TEST_F(BlockList, DigitRulesDecideWhichCallersAreBlocked) {
    struct Case {
        DWORD kind;
        const char16_t* entry;
        const char16_t* caller;
        int blocked;
    };
    const Case cases[] = {
        // One leading 1 is dropped on each side, whatever surrounds the digits.
        {1, u"1 800 555 123", u"800555123", 1},
        {1, u"800 555 123", u"+1 (800) 555-123", 1},
        {1, u"Home 800-555-123", u"800 555 1234", 0},
        {1, u"11 800", u"1800", 0},
        {1, u"800 555", u"80055", 0},
        {1, u"80055", u"800 555", 0},
        // An entry without digits equals a caller with no digits or a lone 1.
        {1, u"Unknown", u"", 1},
        {1, u"Unknown", u"1", 1},
        {1, u"Unknown", u"2", 0},
        // Prefixes and area codes.
        {2, u"Prefix +1 (425) 5", u"+1 425 555 012", 1},
        {3, u"(425)", u"+1 425 555 012", 1},
        {3, u"(425)", u"+1 426 555 012", 0},
        {2, u"4255", u"425", 0},
        {2, u"Call 1-425", u"4255550123", 1},
        {2, u"11", u"1", 0},
        // A kind the list does not know never matches.
        {7, u"425", u"425", 0},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        CBlockList list;
        ASSERT_EQ(list.Add(NewEntry(c.kind, c.entry)), 1) << "case " << i;
        CallerInfo caller = Caller(c.caller);
        EXPECT_EQ(list.Matches(&caller), c.blocked) << "case " << i;
        if (c.kind == 1) {
            EXPECT_EQ(list.MatchFullNumber(&caller, c.entry), c.blocked) << "case " << i;
        } else if (c.kind == 2 || c.kind == 3) {
            EXPECT_EQ(list.MatchPrefix(&caller, c.entry), c.blocked) << "case " << i;
        }
    }
    // Only the first 255 characters of an entry's text count: here the digits after "425".
    std::u16string longText = std::u16string(252, u' ') + u"42555";
    CBlockList cut;
    ASSERT_EQ(cut.Add(NewEntry(2, longText.c_str())), 1);
    CallerInfo near = Caller(u"4259999");
    EXPECT_EQ(cut.Matches(&near), 1);
    EXPECT_EQ(cut.MatchPrefix(&near, longText.c_str()), 1);

    CBlockList list;
    EXPECT_EQ(list.Matches(nullptr), 0);
    CallerInfo anyone = Caller(u"123");
    EXPECT_EQ(list.Matches(&anyone), 0);
}

TEST_F(BlockList, APrefixWithoutDigitsIsRefusedAndFromAFileBlocksNobody) {
    const char16_t* digitless[] = {u"Everyone", u"+1", u"1", u"(1)"};
    CBlockList list;
    std::vector<BlockEntry> records;
    for (DWORD kind : {2u, 3u}) {
        for (size_t i = 0; i < std::size(digitless); i++) {
            const char16_t* text = digitless[i];
            BlockEntry* entry = NewEntry(kind, text);
            EXPECT_EQ(list.Add(entry), 0) << kind << " case " << i;
            delete entry;
            records.push_back(Record(kind, text));
        }
    }
    EXPECT_FALSE(Exists(kFile));
    // "+1 2" keeps a digit after the leading 1 and is a prefix like any other.
    ASSERT_EQ(list.Add(NewEntry(2, u"+1 2")), 1);

    WriteFile(records, records.size() * sizeof(BlockEntry));
    ASSERT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), int(records.size()));
    const char16_t* callers[] = {u"", u"1", u"+44 20 7946 0000", u"+1 425 555 012"};
    for (size_t i = 0; i < std::size(callers); i++) {
        CallerInfo caller = Caller(callers[i]);
        EXPECT_EQ(list.Matches(&caller), 0) << "caller " << i;
        EXPECT_EQ(list.MatchPrefix(&caller, u"+1"), 0) << "caller " << i;
    }
}

TEST_F(BlockList, AContactEntryBlocksOnlyItsOwnContact) {
    CBlockList list;
    ASSERT_EQ(list.Add(NewEntry(0, u"Ann", 900)), 1);
    CallerInfo ann = Caller(u"555", 900), other = Caller(u"555", 901);
    EXPECT_EQ(list.Matches(&ann), 1);
    EXPECT_EQ(list.Matches(&other), 0);

    // Only a foreign file can hold a contact entry without a contact: it matches no caller.
    WriteFile({Record(0, u"Ghost", 1), Record(0, u"Ghost", -1)}, 1040);
    ASSERT_EQ(list.Load(), 1);
    for (LONG oid : {-1, 0, 1}) {
        CallerInfo caller = Caller(u"", oid);
        EXPECT_EQ(list.Matches(&caller), 0) << oid;
    }
}

TEST_F(BlockList, FindLooksUpExactTextsAndRealContacts) {
    CBlockList list;
    ASSERT_EQ(list.Add(NewEntry(1, u"Home 555")), 1);
    ASSERT_EQ(list.Add(NewEntry(0, u"Ann", 900)), 1);
    EXPECT_EQ(list.FindNumber(u"Home 555"), list.GetAt(0));
    EXPECT_EQ(list.FindNumber(u"home 555"), nullptr);
    EXPECT_EQ(list.FindNumber(u"555"), nullptr);
    EXPECT_EQ(list.FindNumber(u""), nullptr);
    EXPECT_EQ(list.FindNumber(nullptr), nullptr);
    EXPECT_EQ(list.FindContact(900), list.GetAt(1));
    EXPECT_EQ(list.FindContact(901), nullptr);
    for (LONG oid : {-1, 0, 1}) EXPECT_EQ(list.FindContact(oid), nullptr);
}

TEST_F(BlockList, CompareOrdersContactsByOidWithoutOverflow) {
    BlockEntry low = Record(0, u"Low", INT_MIN), high = Record(0, u"High", INT_MAX);
    EXPECT_LT(CompareBlockEntries(&low, &high), 0);
    EXPECT_GT(CompareBlockEntries(&high, &low), 0);
    EXPECT_EQ(CompareBlockEntries(&low, &low), 0);
    BlockEntry number = Record(1, u"Apple"), empty = Record(1, u"");
    EXPECT_LT(CompareBlockEntries(&number, &low), 0);
    EXPECT_EQ(CompareBlockEntries(&number, &empty), -1);
    EXPECT_EQ(CompareBlockEntries(&empty, &number), -1);
    EXPECT_EQ(CompareBlockEntries(nullptr, &number), -1);
}

TEST_F(BlockList, StripToDigitsKeepsTheDigitsInOrder) {
    WCHAR text[] = u"+1 (425) 555-01\u0662x";
    CBlockList::StripToDigits(text);
    EXPECT_EQ(std::u16string(text), u"142555501");
}
