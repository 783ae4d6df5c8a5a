// Rule files on a temporary device: the replacement through a temporary, what a reader finds after
// a save that broke off, and the 4-bit change counter.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phonefiles.h>

#include <hostce/file.h>
#include <atomic>
#include <string>
#include <thread>

#include "framework/qorrecordfile.h"
#include "framework/qorregistry.h"

namespace {

constexpr WCHAR kPath[] = u"\\windows\\vesk_test.dat";
constexpr WCHAR kTemp[] = u"\\windows\\vesk_test.dat.tmp";
constexpr WCHAR kComplete[] = u"\\windows\\vesk_test.dat.new";

struct Record {
    char bytes[6];
};

class QorRecordFile : public hostce::test::DeviceTest {
protected:
    // The file's whole content, or "<none>".
    static std::string Content(const WCHAR* path) { return hostce::test::PhoneFileBytes(path); }
    static void Put(const WCHAR* path, const std::string& content) {
        ASSERT_TRUE(hostce::test::WritePhoneFile(path, content));
    }
    static int Save(std::initializer_list<Record*> records) {
        CQorPtrArray array(0, 8);
        for (Record* record : records) array.Add(record);
        return QorSaveRecordFile(kPath, array, sizeof(Record));
    }
    static bool Exists(const WCHAR* path) { return hostce::test::PhoneFileExists(path); }
};

}  // namespace

TEST_F(QorRecordFile, SaveWritesTheRecordsInOrderAndLeavesNoSideFiles) {
    Record a{"aaaaa"}, b{"bbbbb"};
    EXPECT_EQ(Save({&a, nullptr, &b}), 1);
    EXPECT_EQ(Content(kPath), std::string("aaaaa\0bbbbb\0", 12));
    Record c{"ccccc"};
    EXPECT_EQ(Save({&c}), 1);
    EXPECT_EQ(Content(kPath), std::string("ccccc\0", 6));
    EXPECT_FALSE(Exists(kTemp));
    EXPECT_FALSE(Exists(kComplete));
}

TEST_F(QorRecordFile, ASaveThatCannotWriteKeepsTheOldFile) {
    Put(kPath, "old!");
    Record a{"aaaaa"}, b{"bbbbb"};
    for (long allowed : {-1L, 0L, 7L}) {
        device.FailWrites(kPath, allowed);
        EXPECT_EQ(Save({&a, &b}), 0) << allowed;
        EXPECT_EQ(Content(kPath), "old!") << allowed;
        EXPECT_FALSE(Exists(kTemp)) << allowed;
        EXPECT_FALSE(Exists(kComplete)) << allowed;
        device.ClearFileFaults();
    }
    EXPECT_EQ(Save({&a}), 1);
}

TEST_F(QorRecordFile, ALeftoverTemporaryIsOverwrittenByTheNextSave) {
    Put(kTemp, "half a reco");
    Put(kComplete, "stale");
    Put(kPath, "old!");
    Record a{"aaaaa"};
    EXPECT_EQ(Save({&a}), 1);
    EXPECT_EQ(Content(kPath), std::string("aaaaa\0", 6));
    EXPECT_FALSE(Exists(kTemp));
    EXPECT_FALSE(Exists(kComplete));
}

TEST_F(QorRecordFile, AReaderTakesTheCompleteSaveWhenTheFileIsGone) {
    Put(kComplete, "new!");
    FILE* file = QorOpenRecordFile(kPath);
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(Content(kPath), "new!");
    EXPECT_FALSE(Exists(kComplete));
}

TEST_F(QorRecordFile, AReaderNeverTakesAnUnfinishedTemporary) {
    Put(kTemp, "half");
    EXPECT_EQ(QorOpenRecordFile(kPath), nullptr);
    EXPECT_FALSE(Exists(kPath));
    // Beside a file, an outdated complete save is ignored.
    Put(kPath, "file");
    Put(kComplete, "other");
    FILE* file = QorOpenRecordFile(kPath);
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(Content(kPath), "file");
}

// Another program saving the list in a loop never makes a load find no list, nor half of one.
TEST_F(QorRecordFile, EveryLoadDuringSavesFindsAWholeList) {
    Record a{"aaaaa"}, b{"bbbbb"}, c{"ccccc"};
    ASSERT_EQ(Save({&a, &b}), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread saver([&] {
        while (!stop) {
            if (Save({&a, &b}) == 1) ++saves;
            if (Save({&c, &c, &c}) == 1) ++saves;
        }
    });
    int nothing = 0, wrong = 0;
    for (int i = 0; i < 10000; ++i) {
        FILE* file = nullptr;
        int count = 0;
        if (QorOpenRecordFileForLoad(kPath, sizeof(Record), &file, &count) != QorRecordFileRecords) {
            ++nothing;
            continue;
        }
        Record first{};
        bool read = fread(&first, sizeof first, 1, file) == 1;
        fclose(file);
        bool whole = read && ((count == 2 && first.bytes[0] == 'a') || (count == 3 && first.bytes[0] == 'c'));
        if (!whole) ++wrong;
    }
    stop = true;
    saver.join();
    EXPECT_EQ(nothing, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(saves.load(), 0);
}

TEST_F(QorRecordFile, ALoadCountsTheWholeRecordsUpToTheMostWithoutChangingTheFile) {
    const size_t most = size_t(kQorMaxRecordFileRecords) * sizeof(Record);
    struct Case {
        size_t bytes;
        QorRecordFileLoad result;
        int count;
        bool kept;
    } const cases[] = {
        {0, QorRecordFileNothing, 0, false},
        {sizeof(Record) - 1, QorRecordFileNothing, 0, false},  // no whole record
        {sizeof(Record), QorRecordFileRecords, 1, true},
        {2 * sizeof(Record) + 5, QorRecordFileRecords, 2, true},  // a stray tail is not counted
        {most, QorRecordFileRecords, kQorMaxRecordFileRecords, true},
        {most + sizeof(Record) - 1, QorRecordFileRecords, kQorMaxRecordFileRecords, true},
        {most + sizeof(Record), QorRecordFileRecords, kQorMaxRecordFileRecords, true},  // the first are read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Put(kPath, std::string(c.bytes, 'r'));
        FILE* file = reinterpret_cast<FILE*>(1);
        int count = -1;
        EXPECT_EQ(QorOpenRecordFileForLoad(kPath, sizeof(Record), &file, &count), c.result);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(file != nullptr, c.result == QorRecordFileRecords);
        if (file) {
            Record first{};
            EXPECT_EQ(fread(&first, sizeof first, 1, file), 1u) << "the file is open at its first record";
            fclose(file);
        }
        EXPECT_EQ(Exists(kPath), c.kept);
        if (c.kept) {
            EXPECT_EQ(Content(kPath).size(), c.bytes) << "a load never changes the file";
        }
    }
    FILE* file = nullptr;
    int count = -1;
    DeleteFileW(kPath);
    EXPECT_EQ(QorOpenRecordFileForLoad(kPath, sizeof(Record), &file, &count), QorRecordFileNothing);
    EXPECT_EQ(count, 0);
}

TEST_F(QorRecordFile, TheChangeCounterCountsInFourBits) {
    struct Case {
        bool present;
        DWORD before, after;
    };
    const Case cases[] = {{false, 0, 1}, {true, 0, 1}, {true, 7, 8}, {true, 15, 0}, {true, 0x1234, 5}};
    for (const Case& c : cases) {
        QorRegDeleteValue(kQorSuiteKey, u"Testchanged");
        if (c.present) QorRegWriteDword(kQorSuiteKey, u"Testchanged", c.before);
        QorBumpChangeCounter(u"Testchanged");
        DWORD counter = 99;
        ASSERT_EQ(QorRegReadDword(kQorSuiteKey, u"Testchanged", &counter), S_OK);
        EXPECT_EQ(counter, c.after) << c.before;
    }
    // A value that is not a number counts as 0.
    const BYTE two[2] = {9, 9};
    QorRegWriteBinary(kQorSuiteKey, u"Testchanged", two, 2);
    QorBumpChangeCounter(u"Testchanged");
    DWORD counter = 99;
    QorRegReadDword(kQorSuiteKey, u"Testchanged", &counter);
    EXPECT_EQ(counter, 1u);
}
