// Rule files on a temporary device: the replacement through a temporary, what a reader finds after
// a save that broke off, and the 4-bit change counter.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <phonefiles.h>

#include <hostce/file.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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
    // The names in the file's folder that start with its name, but the file itself.
    std::vector<std::string> SideFiles() {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(u"\\windows\\vesk_test.dat*", &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            std::string name;
            for (const WCHAR* c = found.cFileName; *c; ++c) name += char(*c);
            if (name != "vesk_test.dat") names.push_back(name);
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return names;
    }
    static std::string Records(const std::string& letters) {
        std::string bytes;
        for (char c : letters) bytes += std::string(5, c) + '\0';
        return bytes;
    }
};

}  // namespace

TEST_F(QorRecordFile, SaveWritesTheRecordsInOrderAndLeavesNoSideFiles) {
    Record a{"aaaaa"}, b{"bbbbb"};
    EXPECT_EQ(Save({&a, nullptr, &b}), 1);
    EXPECT_EQ(Content(kPath), std::string("aaaaa\0bbbbb\0", 12));
    Record c{"ccccc"};
    EXPECT_EQ(Save({&c}), 1);
    EXPECT_EQ(Content(kPath), std::string("ccccc\0", 6));
    EXPECT_EQ(SideFiles(), std::vector<std::string>{});
}

TEST_F(QorRecordFile, ASaveThatCannotWriteKeepsTheOldFile) {
    Put(kPath, "old!");
    Record a{"aaaaa"}, b{"bbbbb"};
    for (long allowed : {-1L, 0L, 7L}) {
        device.FailWrites(kPath, allowed);
        EXPECT_EQ(Save({&a, &b}), 0) << allowed;
        EXPECT_EQ(Content(kPath), "old!") << allowed;
        EXPECT_EQ(SideFiles(), std::vector<std::string>{}) << allowed;
        device.ClearFileFaults();
    }
    EXPECT_EQ(Save({&a}), 1);
}

// An older phone's save wrote "<path>.tmp" and "<path>.new"; what one that broke off left goes with
// the next save.
TEST_F(QorRecordFile, WhatAnOlderSaveLeftBesideTheFileGoesWithTheNextSave) {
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

// Four programs saving the list and four loading it, all at once: every load finds an old list or a
// new one, whole, never none; every save succeeds (none failed to write its own records), and no
// temporary is left beside the file.
TEST_F(QorRecordFile, FourSaversAndFourLoadersNeverTearTheList) {
    // Saver k writes k + 1 records, each of them k.
    auto list = [](int k) {
        Record r{};
        std::memset(r.bytes, 'a' + k, sizeof r.bytes);
        return r;
    };
    Record first = list(0);
    ASSERT_EQ(Save({&first}), 1);
    constexpr int kSaves = 150;
    std::atomic<int> failedSaves{0}, loads{0}, nothing{0}, torn{0};
    std::atomic<int> saversLeft{4};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k] {
            Record r = list(k);
            CQorPtrArray array(0, 8);
            for (int i = 0; i <= k; ++i) array.Add(&r);
            for (int i = 0; i < kSaves; ++i)
                if (QorSaveRecordFile(kPath, array, sizeof(Record)) != 1) ++failedSaves;
            --saversLeft;
        });
        threads.emplace_back([&] {
            while (saversLeft > 0) {
                FILE* file = nullptr;
                int count = 0;
                ++loads;
                if (QorOpenRecordFileForLoad(kPath, sizeof(Record), &file, &count) != QorRecordFileRecords) {
                    ++nothing;
                    continue;
                }
                Record records[5]{};
                size_t read = fread(records, sizeof(Record), 5, file);
                fclose(file);
                bool whole = count >= 1 && count <= 4 && read == size_t(count);
                for (int i = 0; whole && i < count; ++i)
                    whole = std::memcmp(&records[i], &records[0], sizeof(Record)) == 0 && records[0].bytes[0] == 'a' + count - 1;
                if (!whole) ++torn;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failedSaves.load(), 0);
    EXPECT_EQ(nothing.load(), 0) << "of " << loads.load() << " loads";
    EXPECT_EQ(torn.load(), 0) << "of " << loads.load() << " loads";
    EXPECT_GT(loads.load(), 0);
    EXPECT_EQ(SideFiles(), std::vector<std::string>{}) << "no temporary is left";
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

// A file longer than any list: the list holds its first records, and every save writes the records
// it never loaded behind its own, unchanged (a stray part of a record is dropped), wherever the
// list's own end has moved; a save whose copy of them fails keeps the old file.
TEST_F(QorRecordFile, ASaveKeepsTheRecordsAListNeverLoaded) {
    const size_t most = size_t(kQorMaxRecordFileRecords);
    std::string file = std::string(most * sizeof(Record), 'r') + Records("xyz") + "str";
    Put(kPath, file);
    FILE* opened = nullptr;
    int count = 0, keptFrom = 0;
    ASSERT_EQ(QorOpenRecordFileForLoad(kPath, sizeof(Record), &opened, &count, &keptFrom), QorRecordFileRecords);
    fclose(opened);
    EXPECT_EQ(count, kQorMaxRecordFileRecords);
    EXPECT_EQ(keptFrom, kQorMaxRecordFileRecords);

    Record a{"aaaaa"}, b{"bbbbb"};
    CQorPtrArray two(0, 8);
    two.Add(&a);
    two.Add(&b);
    ASSERT_EQ(QorSaveRecordFile(kPath, two, sizeof(Record), &keptFrom), 1);
    EXPECT_EQ(Content(kPath), Records("abxyz"));
    EXPECT_EQ(keptFrom, 2);
    // One taken out: the kept records follow the list's new end.
    two.RemoveAt(0);
    ASSERT_EQ(QorSaveRecordFile(kPath, two, sizeof(Record), &keptFrom), 1);
    EXPECT_EQ(Content(kPath), Records("bxyz"));
    EXPECT_EQ(keptFrom, 1);
    // A copy of them that cannot be written fails the save and keeps the file.
    device.FailWrites(kPath, long(2 * sizeof(Record)));
    two.Add(&a);
    EXPECT_EQ(QorSaveRecordFile(kPath, two, sizeof(Record), &keptFrom), 0);
    device.ClearFileFaults();
    EXPECT_EQ(Content(kPath), Records("bxyz"));
    EXPECT_EQ(keptFrom, 1);
    EXPECT_EQ(SideFiles(), std::vector<std::string>{});
    // An emptied list still keeps them.
    CQorPtrArray none(0, 8);
    ASSERT_EQ(QorSaveRecordFile(kPath, none, sizeof(Record), &keptFrom), 1);
    EXPECT_EQ(Content(kPath), Records("xyz"));
    EXPECT_EQ(keptFrom, 0);
    // A list that holds the whole file writes only its own.
    opened = nullptr;
    ASSERT_EQ(QorOpenRecordFileForLoad(kPath, sizeof(Record), &opened, &count, &keptFrom), QorRecordFileRecords);
    fclose(opened);
    EXPECT_EQ(keptFrom, -1);
    ASSERT_EQ(QorSaveRecordFile(kPath, two, sizeof(Record), &keptFrom), 1);
    EXPECT_EQ(Content(kPath), Records("ba"));
}
