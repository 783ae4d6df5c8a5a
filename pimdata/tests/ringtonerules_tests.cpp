// The ring-tone rule list on a temporary device with a contacts session: its rule file, the default
// rule, refused and accepted adds, the contacts' own ring tones, saves that cannot write and the
// change counter.
#include <gtest/gtest.h>
#include <phonefiles.h>
#include <soundfaults.h>

#include <hostce/file.h>
#include <hostce/sound.h>
#include <string>
#include <vector>

#include "framework/qorregistry.h"
#include "pimdata/ringtonerulelist.h"
#include "session_fixture.h"

namespace {

// The rule file holds RingtoneRule records back to back, which is how Names(bytes) reads it.
constexpr WCHAR kFile[] = u"\\windows\\vesk_ringtonerulelist.dat";
// Registry value under kQorSuiteKey that saves with the notify flag move.
constexpr WCHAR kCounter[] = u"Ringtonerulechanged";
constexpr WCHAR kRing1[] = u"\\windows\\rings\\Ring 1.wav";
constexpr WCHAR kRing2[] = u"\\windows\\rings\\Ring 2.wav";

// Builds a rule on the stack. The name is copied up to 255 characters and the path up to 259. An
// empty path makes the sound kSoundTypeNone; any other path makes it a file.
RingtoneRule Record(DWORD kind, const std::u16string& name, LONG oid = 0, DWORD ringType = RingTypeRing,
                    const std::u16string& path = kRing2) {
    RingtoneRule rule;
    rule.kind = kind;
    rule.ringType = ringType;
    rule.contactOid = oid;
    name.copy(rule.name, 255);
    path.copy(rule.sound.path, 259);
    rule.sound.soundType = path.empty() ? kSoundTypeNone : kSoundTypeFile;
    return rule;
}

// A heap copy for Add and InsertAt, which take the pointer. The tests delete such a rule only
// after Add has refused it.
RingtoneRule* NewRule(DWORD kind, const std::u16string& name, LONG oid = 0, DWORD ringType = RingTypeRing,
                      const std::u16string& path = kRing2) {
    return new RingtoneRule(Record(kind, name, oid, ringType, path));
}

class RingtoneRules : public SessionTest {
protected:
    void TearDown() override {
        // Clears the sound faults a test set, so they do not reach the next test.
        hostce::test::ClearSoundFaults();
        SessionTest::TearDown();
    }

    // The raw bytes of the rule file. Tests compare them before and after to show that nothing was
    // written.
    static std::string FileBytes() { return hostce::test::PhoneFileBytes(kFile); }
    // Writes the records back to back, cut to the given byte count. This makes files with a stray
    // tail or with no whole rule.
    static void WriteFile(const std::vector<RingtoneRule>& rules, size_t bytes) {
        ASSERT_TRUE(hostce::test::WriteRecords(kFile, rules, bytes));
    }
    // The counter, or 99 when it is absent.
    static DWORD Counter() {
        // 99 is outside the four-bit range the counter moves in, so reading it back means the
        // value was never written.
        DWORD counter = 99;
        QorRegReadDword(kQorSuiteKey, kCounter, &counter);
        return counter;
    }
    static std::vector<std::u16string> Names(const CRingtoneRuleList& list) {
        std::vector<std::u16string> names;
        for (int i = 0; i < list.GetCount(); i++) names.push_back(list.GetAt(i)->name);
        return names;
    }
    static std::vector<std::u16string> Names(const std::string& bytes) {
        std::vector<std::u16string> names;
        // Reads only whole records. A tail shorter than one record is skipped.
        for (size_t at = 0; at + sizeof(RingtoneRule) <= bytes.size(); at += sizeof(RingtoneRule)) {
            RingtoneRule rule;
            bytes.copy(reinterpret_cast<char*>(&rule), sizeof rule, at);
            names.push_back(rule.name);
        }
        return names;
    }
    // The contact's own ring-tone path, "" when it has none.
    std::u16string ContactRingtone(LONG oid) {
        IItem* item = session->ItemFromOid(oid);
        // "<no contact>" differs from "", so a missing contact cannot pass as one without a ring
        // tone.
        if (!item) return u"<no contact>";
        SoundFileInfo info;
        int has = session->GetRingtone(item, &info);
        item->Release();
        // A zero result from GetRingtone means the contact has no ring tone.
        return has ? info.path : u"";
    }
    void SetContactRingtone(LONG oid, const WCHAR* path) {
        IItem* item = session->ItemFromOid(oid);
        ASSERT_NE(item, nullptr);
        SoundFileInfo info{};
        CQorStringHelper::Copy(info.path, path);
        info.soundType = kSoundTypeFile;
        EXPECT_EQ(session->SetRingtone(item, &info), 1);
        item->Release();
    }
    static bool Exists(const WCHAR* path) { return hostce::test::PhoneFileExists(path); }
};

}  // namespace

TEST_F(RingtoneRules, AnAbsentFileBecomesTheDefaultRuleAloneWithoutMovingTheCounter) {
    CRingtoneRuleList list;
    // With no file, Load still succeeds. It makes the default rule and writes it to the file, but
    // the counter stays absent.
    EXPECT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), 1);
    const RingtoneRule* rule = list.GetAt(0);
    EXPECT_EQ(rule->kind, DWORD(RingtoneRuleDefault));
    EXPECT_EQ(rule->ringType, DWORD(RingTypeVibrateAndRing));
    EXPECT_EQ(rule->contactOid, 0);
    EXPECT_EQ(std::u16string(rule->name), u"Default ringtone");
    EXPECT_EQ(std::u16string(rule->sound.path), kRing1);
    // The display name is the file name without folder and extension.
    EXPECT_EQ(std::u16string(rule->sound.displayName), u"Ring 1");
    EXPECT_EQ(rule->sound.soundType, kSoundTypeFile);
    EXPECT_EQ(Names(FileBytes()), (std::vector<std::u16string>{u"Default ringtone"}));
    EXPECT_EQ(Counter(), 99u);
}

TEST_F(RingtoneRules, FileSizesDecideWhatLoadsWhatIsKeptAndWhatIsDeleted) {
    // Three records. Each case below cuts the file to a different size.
    const std::vector<RingtoneRule> records = {Record(RingtoneRuleDefault, u"Mine"),
                                               Record(RingtoneRuleCategory, u"Golf"),
                                               Record(RingtoneRuleContact, u"Ann", 900)};
    struct Case {
        size_t bytes;
        std::vector<std::u16string> loaded;
    };
    // Example: sizeof(RingtoneRule) + 10 bytes is one whole rule, "Mine", followed by 10 stray
    // bytes. Only "Mine" loads.
    const Case cases[] = {
        // A whole file with its default rule first is read as it is and not rewritten.
        {2 * sizeof(RingtoneRule), {u"Mine", u"Golf"}},
        {3 * sizeof(RingtoneRule), {u"Mine", u"Golf", u"Ann"}},
        // Whole rules before a stray tail load; the file stays until the next save.
        {2 * sizeof(RingtoneRule) - 1, {u"Mine"}},
        {sizeof(RingtoneRule) + 10, {u"Mine"}},
        // A file without a whole rule is deleted and replaced by the default rule alone.
        {sizeof(RingtoneRule) - 1, {u"Default ringtone"}},
        {0, {u"Default ringtone"}},
    };
    for (const Case& c : cases) {
        WriteFile(records, c.bytes);
        const std::string before = FileBytes();
        CRingtoneRuleList list;
        EXPECT_EQ(list.Load(), 1) << c.bytes;
        EXPECT_EQ(Names(list), c.loaded) << c.bytes;
        // When the file's own default rule loads, the file must stay byte for byte as written.
        // Otherwise the file now holds the default rule alone.
        if (c.loaded.front() == u"Mine") {
            EXPECT_EQ(FileBytes(), before) << c.bytes;
        } else {
            EXPECT_EQ(Names(FileBytes()), c.loaded) << c.bytes;
        }
    }
    // None of these loads wrote the counter.
    EXPECT_EQ(Counter(), 99u);
}

TEST_F(RingtoneRules, AStrayTailIsGoneWithTheNextSave) {
    WriteFile({Record(RingtoneRuleDefault, u"Mine"), Record(RingtoneRuleCategory, u"Golf"),
               Record(RingtoneRuleCategory, u"Cut")},
              2 * sizeof(RingtoneRule) + 100);
    CRingtoneRuleList list;
    ASSERT_EQ(list.Load(), 1);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Mine", u"Golf"}));
    // Save(0) writes only the whole rules, so the stray tail is gone.
    EXPECT_EQ(list.Save(0), 1);
    EXPECT_EQ(FileBytes().size(), 2 * sizeof(RingtoneRule));
    EXPECT_EQ(Names(FileBytes()), (std::vector<std::u16string>{u"Mine", u"Golf"}));
}

// 10,001 rules without a default one: the first 10,000 are the list, which is full, so no default
// rule is put in front of them, no rule is added, and the file stays as it was.
TEST_F(RingtoneRules, AFileOfTooManyRulesKeepsItsFirstAndAFullListTakesNoDefaultNorAnotherRule) {
    // The last record has its own name, so a list that kept more than 10,000 rules would show it.
    std::vector<RingtoneRule> many(10001, Record(RingtoneRuleCategory, u"Golf"));
    many.back() = Record(RingtoneRuleCategory, u"Last");
    WriteFile(many, many.size() * sizeof(RingtoneRule));
    const std::string before = FileBytes();
    CRingtoneRuleList list;
    EXPECT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_TRUE(list.IsFull());
    EXPECT_EQ(std::u16string(list.GetAt(0)->name), u"Golf");
    EXPECT_EQ(std::u16string(list.GetAt(kQorMaxRecordFileRecords - 1)->name), u"Golf");
    RingtoneRule kept = Record(RingtoneRuleCategory, u"Work");
    // The list is full, so Add and InsertAt both refuse the rule even with the save flag, and
    // nothing is written.
    EXPECT_EQ(list.Add(&kept, 1), 0);
    EXPECT_EQ(list.InsertAt(&kept, 0, 1), 0);
    EXPECT_EQ(list.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Counter(), 99u);

    // With its default rule first the list reads the same way, that rule included.
    many.front() = Record(RingtoneRuleDefault, u"Default ringtone");
    WriteFile(many, many.size() * sizeof(RingtoneRule));
    EXPECT_EQ(list.Load(), 1);
    ASSERT_EQ(list.GetCount(), kQorMaxRecordFileRecords);
    EXPECT_EQ(list.GetAt(0)->kind, DWORD(RingtoneRuleDefault));
    // The load left all 10,001 records in the file.
    EXPECT_EQ(FileBytes().size(), many.size() * sizeof(RingtoneRule));
}

TEST_F(RingtoneRules, AFileWithoutADefaultRuleFirstGetsOneInFrontAndKeepsTheCounter) {
    // The counter starts at 5, to show that the load leaves it alone.
    QorRegWriteDword(kQorSuiteKey, kCounter, 5);
    // The default rule "Late" stands second. It keeps its place, and a new default rule is put in
    // front of it.
    WriteFile({Record(RingtoneRuleCategory, u"Golf"), Record(RingtoneRuleDefault, u"Late")}, 2 * sizeof(RingtoneRule));
    CRingtoneRuleList list;
    EXPECT_EQ(list.Load(), 1);
    const std::vector<std::u16string> expected = {u"Default ringtone", u"Golf", u"Late"};
    EXPECT_EQ(Names(list), expected);
    EXPECT_EQ(Names(FileBytes()), expected);
    EXPECT_EQ(Counter(), 5u);
}

TEST_F(RingtoneRules, TheDefaultSoundFallsBackToTheFirstOfferedFileAndElseThereIsNoDefault) {
    // The phone offers its files sorted by name: the user's "Chime" before the phone's rings.
    hostce::test::FailSndGetSound();
    {
        CRingtoneRuleList list;
        list.Load();
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(std::u16string(list.GetAt(0)->sound.path), u"\\My Documents\\My Ringtones\\Chime.wav");
        EXPECT_EQ(std::u16string(list.GetAt(0)->sound.displayName), u"Chime");
    }

    // Without any sound the list holds the file's rules only, and the file stays as it was.
    hostce::test::FailSndGetSoundFileList();
    WriteFile({Record(RingtoneRuleCategory, u"Golf")}, sizeof(RingtoneRule));
    const std::string before = FileBytes();
    CRingtoneRuleList list;
    EXPECT_EQ(list.Load(), 1);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Golf"}));
    EXPECT_EQ(FileBytes(), before);

    // With no file and no sound the list is empty, and no file is created.
    DeleteFileW(kFile);
    EXPECT_EQ(list.Load(), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(Exists(kFile));
}

TEST_F(RingtoneRules, AddRefusesTheSameContactOrTheSameCategoryNameOnly) {
    CRingtoneRuleList list;
    list.Load();
    // One category rule and one contact rule are saved. The snapshot and the counter below show
    // that the later Add calls with 0 write nothing.
    ASSERT_EQ(list.Add(NewRule(RingtoneRuleCategory, u"Golf"), 1), 1);
    ASSERT_EQ(list.Add(NewRule(RingtoneRuleContact, u"Ann", 900, RingTypeRing), 1), 1);
    const std::string saved = FileBytes();
    const DWORD counter = Counter();

    struct Case {
        DWORD kind;
        const char16_t* name;
        LONG oid;
        DWORD ringType;
        int added;
    };
    // A category is a duplicate by its exact name and a contact by its oid alone, whatever the
    // name. In these cases the ring type never makes a rule differ.
    const Case cases[] = {
        {RingtoneRuleCategory, u"Golf", 0, RingTypeVibrate, 0},
        {RingtoneRuleContact, u"Someone else", 900, RingTypeVibrate, 0},
        // Letter case makes another category; another OID another contact.
        {RingtoneRuleCategory, u"golf", 0, RingTypeRing, 1},
        {RingtoneRuleContact, u"Ann", 901, RingTypeRing, 1},
        // A category and a contact never clash; default rules and unknown kinds are never duplicates.
        {RingtoneRuleCategory, u"Ann", 900, RingTypeRing, 1},
        {RingtoneRuleDefault, u"Default ringtone", 0, RingTypeRing, 1},
        {9, u"Golf", 0, RingTypeRing, 1},
        {9, u"Golf", 0, RingTypeRing, 1},
    };
    int count = list.GetCount();
    // An accepted rule goes to the end, and the list keeps that same pointer. A refused rule stays
    // the caller's and is deleted here.
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        RingtoneRule* rule = NewRule(c.kind, c.name, c.oid, c.ringType);
        int added = list.Add(rule, 0);
        EXPECT_EQ(added, c.added) << "case " << i;
        if (added) {
            EXPECT_EQ(list.GetAt(count++), rule);
        } else {
            delete rule;
        }
    }
    EXPECT_EQ(list.GetCount(), count);
    // Adds without the save flag write nothing.
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(Counter(), counter);
}

TEST_F(RingtoneRules, AContactRuleCarriesItsSoundIntoTheContactAndRemoveClearsIt) {
    const LONG ann = Add({{&IContact::put_FirstName, u"Ann"}});
    const LONG bob = Add({{&IContact::put_FirstName, u"Bob"}});
    ASSERT_NE(ann, 0);
    // The second contact starts with Ring 1, so the rule without a sound can be seen to clear it.
    SetContactRingtone(bob, kRing1);

    CRingtoneRuleList list;
    list.Load();
    RingtoneRule* annRule = NewRule(RingtoneRuleContact, u"Ann", ann, RingTypeRing, kRing2);
    // Adding with the save flag writes the rule's sound into that contact.
    ASSERT_EQ(list.Add(annRule, 1), 1);
    EXPECT_EQ(ContactRingtone(ann), kRing2);
    // A rule of no sound takes the contact's ring tone away.
    ASSERT_EQ(list.Add(NewRule(RingtoneRuleContact, u"Bob", bob, RingTypeRing, u""), 1), 1);
    EXPECT_EQ(ContactRingtone(bob), u"");

    // A second list reads the file, which shows that Add with 1 saved.
    CRingtoneRuleList reader;
    reader.Load();
    EXPECT_EQ(Names(reader), (std::vector<std::u16string>{u"Default ringtone", u"Ann", u"Bob"}));

    // Removing the contact rule clears that contact's ring tone and saves the list without it.
    ASSERT_EQ(list.Remove(annRule), 1);
    EXPECT_EQ(ContactRingtone(ann), u"");
    reader.Load();
    EXPECT_EQ(Names(reader), (std::vector<std::u16string>{u"Default ringtone", u"Bob"}));

    // A category rule touches no contact.
    SetContactRingtone(ann, kRing1);
    // A category rule carries a contact oid here, yet neither adding nor removing it changes that
    // contact.
    RingtoneRule* golf = NewRule(RingtoneRuleCategory, u"Golf", ann);
    ASSERT_EQ(list.Add(golf, 1), 1);
    ASSERT_EQ(list.Remove(golf), 1);
    EXPECT_EQ(ContactRingtone(ann), kRing1);
}

TEST_F(RingtoneRules, RemoveOfARuleNotInTheListTouchesNothing) {
    const LONG ann = Add({{&IContact::put_FirstName, u"Ann"}});
    CRingtoneRuleList list;
    list.Load();
    ASSERT_EQ(list.Add(NewRule(RingtoneRuleContact, u"Ann", ann), 1), 1);
    const std::string saved = FileBytes();
    const DWORD counter = Counter();

    // The same rule from another list: equal bytes, but not one of this list's own.
    RingtoneRule foreign = Record(RingtoneRuleContact, u"Ann", ann);
    // Remove goes by the pointer. A rule with equal bytes at another address is refused, and so is
    // null.
    EXPECT_EQ(list.Remove(&foreign), 0);
    EXPECT_EQ(list.Remove(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(ContactRingtone(ann), kRing2);
    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(Counter(), counter);
}

TEST_F(RingtoneRules, ASaveThatCannotWriteKeepsTheFileTheCounterTheContactAndTheListInStep) {
    const LONG ann = Add({{&IContact::put_FirstName, u"Ann"}});
    const LONG bob = Add({{&IContact::put_FirstName, u"Bob"}});
    CRingtoneRuleList list;
    list.Load();
    RingtoneRule* annRule = NewRule(RingtoneRuleContact, u"Ann", ann, RingTypeRing, kRing2);
    ASSERT_EQ(list.Add(annRule, 1), 1);
    ASSERT_EQ(list.Add(NewRule(RingtoneRuleCategory, u"Golf"), 1), 1);
    const std::string saved = FileBytes();
    const DWORD counter = Counter();

    // From here on, writes to the rule file fail until ClearFileFaults.
    device.FailWrites(kFile, 2000);
    // A refused rule is the caller's again, and its contact keeps the ring tone it had.
    RingtoneRule* bobRule = NewRule(RingtoneRuleContact, u"Bob", bob, RingTypeRing, kRing2);
    // The failed save keeps the rule out of the list, leaves the second contact without a ring
    // tone and gives the rule back to the caller.
    EXPECT_EQ(list.Add(bobRule, 1), 0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(ContactRingtone(bob), u"");
    delete bobRule;
    // A rule that cannot be removed stays in its place, and so does its contact's ring tone.
    EXPECT_EQ(list.Remove(annRule), 0);
    EXPECT_EQ(list.GetAt(1), annRule);
    EXPECT_EQ(ContactRingtone(ann), kRing2);
    EXPECT_EQ(list.Save(1), 0);
    // An inserted rule is the list's, saved or not.
    RingtoneRule* inserted = NewRule(RingtoneRuleCategory, u"Chess");
    // InsertAt reports the failed save, yet the rule stays at index 1 and belongs to the list, so
    // it is not deleted.
    EXPECT_EQ(list.InsertAt(inserted, 1, 1), 0);
    EXPECT_EQ(list.GetAt(1), inserted);
    device.ClearFileFaults();

    EXPECT_EQ(FileBytes(), saved);
    EXPECT_EQ(Counter(), counter);
    // The failed saves left no temporary file behind.
    EXPECT_FALSE(Exists(u"\\windows\\vesk_ringtonerulelist.dat.tmp"));
    CRingtoneRuleList reader;
    reader.Load();
    // The file still holds the rules from before the faults, so the inserted "Chess" was never
    // written.
    EXPECT_EQ(Names(reader), (std::vector<std::u16string>{u"Default ringtone", u"Ann", u"Golf"}));
}

TEST_F(RingtoneRules, InsertAtPlacesTheRuleAndRefusesBadIndexes) {
    CRingtoneRuleList list;
    list.Load();
    ASSERT_EQ(list.Add(NewRule(RingtoneRuleCategory, u"A"), 0), 1);
    ASSERT_EQ(list.Add(NewRule(RingtoneRuleCategory, u"B"), 0), 1);
    // Index 1 puts the rule just after the default rule; index GetCount() appends it.
    EXPECT_EQ(list.InsertAt(NewRule(RingtoneRuleCategory, u"C"), 1, 0), 1);
    EXPECT_EQ(list.InsertAt(NewRule(RingtoneRuleCategory, u"D"), list.GetCount(), 0), 1);
    const std::vector<std::u16string> expected = {u"Default ringtone", u"C", u"A", u"B", u"D"};
    EXPECT_EQ(Names(list), expected);
    EXPECT_EQ(Names(FileBytes()), expected);

    RingtoneRule kept = Record(RingtoneRuleCategory, u"E");
    // GetCount() + 1 and -1 are out of range, and null is refused. In each case the list is
    // unchanged.
    EXPECT_EQ(list.InsertAt(&kept, list.GetCount() + 1, 1), 0);
    EXPECT_EQ(list.InsertAt(&kept, -1, 1), 0);
    EXPECT_EQ(list.InsertAt(nullptr, 0, 1), 0);
    EXPECT_EQ(Names(list), expected);
    EXPECT_EQ(Counter(), 99u);
}

TEST_F(RingtoneRules, EveryNotifyingSaveMovesTheCounterOnceInFourBits) {
    CRingtoneRuleList list;
    list.Load();
    EXPECT_EQ(Counter(), 99u);
    // An absent counter counts as 0, so the first save with the notify flag writes 1. Save(0)
    // leaves it.
    list.Save(1);
    EXPECT_EQ(Counter(), 1u);
    list.Save(0);
    EXPECT_EQ(Counter(), 1u);
    // From 15, one notifying Add wraps the counter to 0: it moves in four bits.
    QorRegWriteDword(kQorSuiteKey, kCounter, 15);
    RingtoneRule* golf = NewRule(RingtoneRuleCategory, u"Golf");
    list.Add(golf, 1);
    EXPECT_EQ(Counter(), 0u);
    // The Add without save leaves the counter at 0. Remove then moves it to 1, and InsertAt with 1
    // moves it to 2.
    list.Add(NewRule(RingtoneRuleCategory, u"Chess"), 0);
    EXPECT_EQ(Counter(), 0u);
    list.Remove(golf);
    EXPECT_EQ(Counter(), 1u);
    list.InsertAt(NewRule(RingtoneRuleCategory, u"Golf"), 1, 1);
    EXPECT_EQ(Counter(), 2u);
}

TEST_F(RingtoneRules, ARecordFromAnotherProgramIsCutToItsFieldsAndKeptAsItIs) {
    // Every field is filled to its end. Loading ends the strings at 255, 259 and 259 characters.
    RingtoneRule odd = Record(RingtoneRuleDefault, u"");
    for (WCHAR& c : odd.name) c = u'n';
    for (WCHAR& c : odd.sound.path) c = u'p';
    for (WCHAR& c : odd.sound.displayName) c = u'd';
    // Kind 7 and ring type 77 are values the list does not know.
    RingtoneRule unknown = Record(7, u"Golf", 0, 77);
    WriteFile({odd, unknown}, 2 * sizeof(RingtoneRule));

    CRingtoneRuleList list;
    list.Load();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(std::u16string(list.GetAt(0)->name), std::u16string(255, u'n'));
    EXPECT_EQ(std::u16string(list.GetAt(0)->sound.path), std::u16string(259, u'p'));
    EXPECT_EQ(std::u16string(list.GetAt(0)->sound.displayName), std::u16string(259, u'd'));
    // A kind and a ring type the list does not know load and save unchanged.
    ASSERT_EQ(list.Save(0), 1);
    CRingtoneRuleList reader;
    reader.Load();
    EXPECT_EQ(reader.GetAt(1)->kind, 7u);
    EXPECT_EQ(reader.GetAt(1)->ringType, 77u);
}
