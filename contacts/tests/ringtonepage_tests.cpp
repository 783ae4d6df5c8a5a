// The contact ring-tone page: the rows for the phone's sounds and the one selected, what taps
// preview, what Ok and Cancel write to the rule file, its counter and the contact's own tone (the
// file there at opening, made meanwhile, or absent), a failed save, a full list, and pictures.
#include "contacts/ringtonepage.h"

#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <inputinjector.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <pixels.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "contacts/tests/cardfixture.h"
#include "contacts/tests/drawnpage.h"
#include "framework/qortheme.h"
#include "framework/questionbox.h"
#include "sound/tonewave.h"

namespace contactstest {
namespace {

// Registry key under the current user that holds the value Counter reads.
constexpr WCHAR kSuiteKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

// Starts from a zero-filled record, so the copied path and name are followed by zeros and the type
// is a file sound unless one is given.
SoundFileInfo Sound(const std::u16string& path, const std::u16string& name, DWORD type = kSoundTypeFile) {
    SoundFileInfo s{};
    std::copy(path.begin(), path.end(), s.path);
    std::copy(name.begin(), name.end(), s.displayName);
    s.soundType = type;
    return s;
}

// The ring type is always RingTypeRing here, so a contact rule that later reads
// RingTypeVibrateAndRing can only have been written by the page.
RingtoneRule Rule(DWORD kind, LONG oid, const std::u16string& name, const SoundFileInfo& sound) {
    RingtoneRule r;
    r.kind = kind;
    r.ringType = RingTypeRing;
    r.contactOid = oid;
    std::copy(name.begin(), name.end(), r.name);
    r.sound = sound;
    return r;
}

std::vector<RingtoneRule> FileRules() {
    std::string bytes = hostce::test::PhoneFileBytes(kRingtoneRuleFile);
    std::vector<RingtoneRule> rules;
    if (bytes == "<none>") return rules;
    rules.resize(bytes.size() / sizeof(RingtoneRule));
    std::memcpy(rules.data(), bytes.data(), rules.size() * sizeof(RingtoneRule));
    return rules;
}

// Gives 0 when the key can't be opened, so a missing key reads as a counter that was never bumped.
DWORD Counter() {
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSuiteKey, 0, 0, &key) != ERROR_SUCCESS) return 0;
    RegQueryValueExW(key, u"Ringtonerulechanged", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

// Each test starts the program and adds one contact, Ann Lee, whose oid every page opened here is
// shown for.
class RingtonePageTest : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        Start();
        contact = Add({{&IContact::put_FirstName, u"Ann"}, {&IContact::put_LastName, u"Lee"}});
    }
    // The page is opened for the fixture's contact and the script's steps run in order; the page's
    // result comes back.
    INT_PTR Run(CRingtonePage& page, std::vector<Step> script) { return RunListPage(page, contact, script); }
    static Step Up(CRingtonePage& page) { return PageUp(page); }
    // A tap's command on the row: its own command with the row selected.
    static Step Tap(CRingtonePage& page, int row) {
        // Page and row are captured, so the page must outlive the script; the command is sent
        // synchronously, so it is handled before the step returns true and the next step runs.
        return [&page, row] {
            listWindowList.Select(row, TRUE);
            SendMessageW(page.window, WM_COMMAND, listWindowList.GetItem(row)->commandId, 0);
            return true;
        };
    }
    // The contact's own ring tone path, "" for none.
    std::u16string Tone() {
        // The item is released after the lookup; a missing item or one without a tone both give
        // "".
        IItem* item = Session()->ItemFromOid(contact);
        SoundFileInfo tone{};
        int has = item ? Session()->GetRingtone(item, &tone) : 0;
        if (item) item->Release();
        return has ? std::u16string(tone.path) : u"";
    }
    void SetTone(const SoundFileInfo& sound) {
        // Fails the test at once when the contact's item can't be found, since a tone can't be set
        // without it.
        IItem* item = Session()->ItemFromOid(contact);
        ASSERT_NE(item, nullptr);
        Session()->SetRingtone(item, &sound);
        item->Release();
    }
    // The texts of the list's rows in display order, read from the shared list window.
    std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        for (int i = 0; i < listWindowList.GetCount(); ++i) rows.push_back(listWindowList.GetItem(i)->text);
        return rows;
    }

    // Oid of the contact added in SetUp.
    LONG contact = 0;
};

TEST_F(RingtonePageTest, RowsListTheUsableSoundsAndSelectTheContactsToneWhateverItsCase) {
    // Of these six, only Alpha and Delta are expected as rows after the fixed "- No Ringtone -"
    // row; the others are left out: the "*none*" entry, the nameless and the pathless sounds, and
    // the sound of type 2.
    const std::vector<SoundFileInfo> offered = {
        Sound(u"\\Rings\\Alpha.wav", u"Alpha"),     Sound(u"*none*", u"None", kSoundTypeNone),
        Sound(u"\\Rings\\Nameless.wav", u""),       Sound(u"", u"Pathless"),
        Sound(u"\\Rings\\Buzz.wav", u"Buzz", 2),    Sound(u"\\Rings\\Delta.wav", u"Delta", kSoundTypeNone),
    };
    struct Case {
        SoundFileInfo current;
        std::vector<std::u16string> rows;
        int selected;
    };
    const std::vector<std::u16string> listed = {u"- No Ringtone -", u"Alpha", u"Delta"};
    // No tone selects row 0; "\RINGS\alpha.WAV" matches Alpha despite its case and selects row 1;
    // a tone the phone doesn't offer is appended as a fourth row and selected.
    const Case cases[] = {
        {SoundFileInfo{}, listed, 0},
        {Sound(u"\\RINGS\\alpha.WAV", u"alpha"), listed, 1},
        {Sound(u"\\Rings\\Delta.wav", u"Delta"), listed, 2},
        {Sound(u"\\My Tones\\Own.wav", u"Own"), {u"- No Ringtone -", u"Alpha", u"Delta", u"Own"}, 3},
    };
    for (const Case& c : cases) {
        CRingtonePage page;
        std::vector<std::u16string> rows;
        int selected = -1;
        // Each case swaps the six offered sounds and its own current tone into the page, then
        // refills the list, so rows and selection come only from that case.
        Run(page, {Up(page), [&] {
                       LocalFree(page.m_sounds);
                       page.m_sounds = static_cast<SoundFileInfo*>(LocalAlloc(LPTR, offered.size() * sizeof(SoundFileInfo)));
                       std::copy(offered.begin(), offered.end(), page.m_sounds);
                       page.m_soundCount = int(offered.size());
                       page.m_current = c.current;
                       page.FillList();
                       rows = Rows();
                       selected = listWindowList.m_selected;
                       return true;
                   }});
        // The first eight characters of the case's path, narrowed, tell the failing case apart.
        EXPECT_EQ(rows, c.rows) << std::string(c.current.path, c.current.path + 8);
        EXPECT_EQ(selected, c.selected);
    }
    // A contact whose tone is "*none*" opens on "- No Ringtone -", and the header says so.
    SetTone(Sound(u"*none*", u"none"));
    CRingtonePage page;
    int selected = -1;
    Run(page, {Up(page), [&] {
                   selected = listWindowList.m_selected;
                   return true;
               }});
    EXPECT_EQ(selected, 0);
    // A "*none*" tone is held as an empty current path, which is why row 0 is selected.
    EXPECT_EQ(page.m_current.path[0], 0);
    EXPECT_GT(page.m_soundCount, 0) << "the phone offers its own tones";
}

TEST_F(RingtonePageTest, ASecondTapStopsTheToneAThirdPlaysItAgainAndAnotherRowTakesOver) {
    CRingtonePage page;
    std::vector<std::u16string> heard;  // what plays after each tap, "" for silence
    auto listen = [&] {
        auto playing = hostce::test::SoundPlaying();
        heard.push_back(playing ? playing->sound : u"");
        return true;
    };
    std::u16string first, second;
    // Taken before the script, so only the beep from the pathless row is counted.
    size_t beeps = boxes.Beeps().size();
    Run(page, {Up(page),
               [&] {
                   first = page.SoundOfRow(1)->path;
                   second = page.SoundOfRow(2)->path;
                   return true;
               },
               Tap(page, 1), listen, Tap(page, 1), listen, Tap(page, 1), listen, Tap(page, 2), listen, Tap(page, 0),
               listen, Tap(page, 2), listen,
               [&] {
                   // A sound without a path (the list changed under the page) plays nothing and beeps.
                   const_cast<SoundFileInfo*>(page.SoundOfRow(1))->path[0] = 0;
                   // The next tap reaches row 1 with an empty path.
                   return true;
               },
               Tap(page, 1), listen});
    ASSERT_FALSE(first.empty());
    // Taps on 1, 1, 1, 2, 0, 2, then the emptied 1: the first plays, a repeat stops, a third plays
    // again, row 2 takes over, row 0 is silent, and the pathless row stays silent.
    EXPECT_EQ(heard, (std::vector<std::u16string>{first, u"", first, second, u"", second, u""}));
    EXPECT_EQ(boxes.Beeps().size(), beeps + 1);
    EXPECT_FALSE(hostce::test::SoundPlaying()) << "the page's end stops the preview";
}

// Every move of the selection stops a playing preview, by keys or by the pen: Down, press and hold
// on another row, and a tap on another row (whose own command then plays that row's sound).
TEST_F(RingtonePageTest, AnyMoveOfTheSelectionStopsThePreviewByKeysOrByThePen) {
    CRingtonePage page;
    hostce::test::InputInjector input;
    std::vector<std::u16string> heard;  // what plays after each step, "" for silence
    auto listen = [&] {
        auto playing = hostce::test::SoundPlaying();
        heard.push_back(playing ? playing->sound : u"");
        return true;
    };
    // Screen point at the middle of a row: the list's top, minus how far it is scrolled, plus the
    // row's own top. With top 40, offset 10, ItemTop 60 and height 30, y is 40 - 10 + 60 + 15 =
    // 105.
    auto centre = [](int row) {
        CQorTouchList& list = listWindowList;
        int top = list.m_itemRect.top - list.m_offset + list.ItemTop(row);
        return POINT{(list.m_itemRect.left + list.m_itemRect.right) / 2, top + list.ItemHeight(row) / 2};
    };
    auto key = [&](UINT vk) {
        return [&input, vk] {
            input.Key(vk);
            return true;
        };
    };
    // A step that holds only while the list's selection is on the given row.
    auto selected = [](int row) { return [row] { return listWindowList.m_selected == row; }; };
    // Two tones long enough to play through the whole test, so only a stop silences them.
    const std::u16string first = u"\\Long A.wav", second = u"\\Long B.wav";
    for (const std::u16string& path : {first, second})
        ASSERT_TRUE(hostce::test::WritePhoneFile(path.c_str(), hostce::ToneWave({{440, 20000}})));
    // After FillList, row 0 is "- No Ringtone -", row 1 is Long A and row 2 is Long B.
    Run(page, {Up(page),
               [&] {
                   LocalFree(page.m_sounds);
                   page.m_sounds = static_cast<SoundFileInfo*>(LocalAlloc(LPTR, 2 * sizeof(SoundFileInfo)));
                   page.m_sounds[0] = Sound(first, u"Long A");
                   page.m_sounds[1] = Sound(second, u"Long B");
                   page.m_soundCount = 2;
                   page.FillList();
                   return true;
               },
               Tap(page, 1), listen, key(VK_DOWN), selected(2), listen,  // keys move it: silence
               key(VK_UP), selected(1), key(VK_RETURN), listen,          // Enter plays the row again
               [&] {
                   POINT p = centre(2);
                   input.Tap(p.x, p.y);
                   return true;
               },
               selected(2), listen,  // a tap on another row plays that one
               [&] {
                   POINT p = centre(1);
                   input.PenDown(p.x, p.y);
                   return true;
               },
               selected(1), listen,  // press and hold moves it: silence
               [&] {
                   POINT p = centre(1);
                   input.PenUp(p.x, p.y);
                   return true;
               },
               listen});
    // Tap plays A; Down stops it; Enter on A plays it again; the pen tap on B plays B; press and
    // hold on A silences it; lifting the pen doesn't start it again.
    EXPECT_EQ(heard, (std::vector<std::u16string>{first, u"", first, second, u"", u""}));
}

TEST_F(RingtonePageTest, OkWritesTheContactsRuleOrItsOwnToneAndCancelWritesNothing) {
    // When the rule file is written: before the page opens, after it opens but before the choice,
    // or never.
    enum File { AtOpening, Meanwhile, Absent };
    const SoundFileInfo old = Sound(u"\\Old.wav", u"Old");
    const SoundFileInfo fallback = Sound(u"\\Default.wav", u"Default");
    struct Case {
        File file;
        bool soundRow;
        bool hadRule;
        bool ok;
    };
    std::vector<Case> cases;
    // Absent has no file to hold a rule, so hadRule is skipped there: 8 cases each for AtOpening
    // and Meanwhile, plus 4 for Absent, 20 in all.
    for (File f : {AtOpening, Meanwhile, Absent})
        for (bool soundRow : {false, true})
            for (bool hadRule : {false, true})
                for (bool ok : {true, false})
                    if (f != Absent || !hadRule) cases.push_back({f, soundRow, hadRule, ok});
    for (const Case& c : cases) {
        // A label such as "1 sound rule ok", the number being the file's enum value.
        std::string what = std::to_string(c.file) + (c.soundRow ? " sound" : " row0") + (c.hadRule ? " rule" : "") +
                           (c.ok ? " ok" : " cancel");
        // Each case starts with no rule file and with Old as the contact's own tone.
        std::remove(device.HostPath(kRingtoneRuleFile).c_str());
        SetTone(old);
        // A default rule and a category rule always come first; the contact's rule is third when
        // hadRule.
        std::vector<RingtoneRule> rules = {Rule(RingtoneRuleDefault, 0, u"Default ringtone", fallback),
                                           Rule(RingtoneRuleCategory, 0, u"Family", old)};
        if (c.hadRule) rules.push_back(Rule(RingtoneRuleContact, contact, u"Lee, Ann", old));
        if (c.file == AtOpening) {
            ASSERT_TRUE(hostce::test::WriteRecords(kRingtoneRuleFile, rules));
        }
        DWORD counter = Counter();
        CRingtonePage page;
        std::u16string chosen;
        // F1 is Ok and gives 1, F2 is Cancel and gives 2; the Meanwhile file is written only after
        // the page is up.
        INT_PTR result = Run(page, {Up(page), [&] {
                                        if (c.file == Meanwhile) hostce::test::WriteRecords(kRingtoneRuleFile, rules);
                                        int row = c.soundRow ? 1 : 0;
                                        listWindowList.Select(row, TRUE);
                                        if (c.soundRow) chosen = page.SoundOfRow(1)->path;
                                        SendMessageW(page.window, WM_KEYUP, c.ok ? VK_F1 : VK_F2, 0);
                                        return true;
                                    }});
        EXPECT_EQ(result, c.ok ? 1 : 2) << what;
        std::vector<RingtoneRule> after = FileRules();
        // Without a rule file, the choice lands on the contact's own tone: Cancel keeps Old, Ok on
        // a sound sets it, and Ok on row 0 clears it.
        if (c.file == Absent) {
            EXPECT_TRUE(after.empty()) << what << ": no rule file is made";
            EXPECT_EQ(Tone(), !c.ok ? old.path : c.soundRow ? chosen : u"") << what;
            continue;
        }
        // A change needs Ok plus either a sound to add or an old rule to remove; Ok on row 0
        // without a rule changes nothing.
        bool changes = c.ok && (c.soundRow || c.hadRule);
        // Each save bumps the counter: the old rule's removal and the new rule's addition.
        DWORD saves = changes ? (c.hadRule ? 1 : 0) + (c.soundRow ? 1 : 0) : 0;
        EXPECT_EQ(Counter(), (counter + saves) & 15) << what;
        // Ok on row 0 with the contact's rule removes it: 3 rules become 2. Ok on a sound replaces
        // that rule, or adds a fourth rule where there was none.
        ASSERT_EQ(after.size(), rules.size() + (changes ? (c.soundRow ? 1 : 0) - (c.hadRule ? 1 : 0) : 0)) << what;
        // The other rules stay as they were.
        EXPECT_EQ(after[1].kind, DWORD(RingtoneRuleCategory)) << what;
        EXPECT_EQ(std::u16string(after[1].name), u"Family") << what;
        int mine = 0;
        for (const RingtoneRule& r : after)
            if (r.kind == RingtoneRuleContact && r.contactOid == contact) {
                ++mine;
                if (changes) {
                    EXPECT_EQ(r.ringType, DWORD(RingTypeVibrateAndRing)) << what;
                    EXPECT_EQ(std::u16string(r.sound.path), chosen) << what;
                    EXPECT_EQ(std::u16string(r.name), u"Lee, Ann") << what;
                }
            }
        // After a change there is one contact rule for a sound and none for row 0; otherwise the
        // rule count is as it was.
        EXPECT_EQ(mine, changes ? (c.soundRow ? 1 : 0) : (c.hadRule ? 1 : 0)) << what;
        // Row 0 without a rule leaves the contact's own tone.
        EXPECT_EQ(Tone(), !changes ? old.path : c.soundRow ? chosen : u"") << what;
    }
}

// Ok with a sound while every write of the rule file fails: the page still closes with 1, and
// nothing it stores changes.
TEST_F(RingtonePageTest, AFailedSaveLeavesFileAndToneAsTheyWere) {
    const SoundFileInfo old = Sound(u"\\Old.wav", u"Old");
    std::vector<RingtoneRule> rules = {Rule(RingtoneRuleDefault, 0, u"Default ringtone", old),
                                       Rule(RingtoneRuleContact, contact, u"Lee, Ann", old)};
    auto okOnSound = [this](CRingtonePage& page) {
        return std::vector<Step>{Up(page), [&page] {
                                     listWindowList.Select(1, TRUE);
                                     SendMessageW(page.window, WM_KEYUP, VK_F1, 0);
                                     return true;
                                 }};
    };
    SetTone(old);
    ASSERT_TRUE(hostce::test::WriteRecords(kRingtoneRuleFile, rules));
    // Taken before the page opens, to compare the whole file byte for byte afterwards.
    std::string bytes = hostce::test::PhoneFileBytes(kRingtoneRuleFile);
    DWORD counter = Counter();
    device.FailWrites(kRingtoneRuleFile, 0);
    {
        CRingtonePage page;
        EXPECT_EQ(Run(page, okOnSound(page)), 1);
    }
    device.ClearFileFaults();
    EXPECT_EQ(hostce::test::PhoneFileBytes(kRingtoneRuleFile), bytes);
    EXPECT_EQ(Counter(), counter);
    EXPECT_EQ(Tone(), old.path);
}

// A rule file of 10,001 rules without one for the contact: its first 10,000 make a full list, so
// Ok with a sound says so in a box and changes nothing, and the page stays for another choice.
TEST_F(RingtonePageTest, OkOnAFullRuleListSaysSoAndLeavesFileAndToneAsTheyWere) {
    const SoundFileInfo old = Sound(u"\\Old.wav", u"Old");
    SetTone(old);
    // Every rule but the first is a category rule, so none belongs to the contact.
    std::vector<RingtoneRule> many(10001, Rule(RingtoneRuleCategory, 0, u"Work", old));
    many.front() = Rule(RingtoneRuleDefault, 0, u"Default ringtone", old);
    ASSERT_TRUE(hostce::test::WriteRecords(kRingtoneRuleFile, many));
    const std::string bytes = hostce::test::PhoneFileBytes(kRingtoneRuleFile);
    DWORD counter = Counter();
    size_t beeps = boxes.Beeps().size();
    std::string notice = "(no box)", repainted = "(not compared)";
    bool stayed = false;
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    auto screenAs = [&](const std::string& name) {
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(hostce::test::SavePng(screen, shots + "/" + name));
        ReleaseDC(nullptr, screen);
    };
    CRingtonePage page;
    INT_PTR result =
        Run(page, {Up(page),
                   [&] {
                       listWindowList.Select(1, TRUE);
                       InvalidateRect(page.window, nullptr, FALSE);
                       UpdateWindow(page.window);
                       screenAs("contacts_ringtone_before_full.png");
                       // Posted rather than sent, so this step returns before the page handles Ok,
                       // and the next step can look for the box.
                       PostMessageW(page.window, WM_KEYUP, VK_F1, 0);
                       return true;
                   },
                   [&] {
                       // Returns false while no box is in front, so the step is not counted as
                       // done yet.
                       CQuestionBox* box = Front<CQuestionBox>();
                       if (!box) return false;
                       notice.clear();
                       // The box's text, narrowed character by character for comparison with a
                       // plain string.
                       for (const WCHAR* c = box->m_text; c && *c; ++c) notice += char(*c);
                       screenAs("contacts_ringtone_full.png");
                       // The left soft key dismisses the box, returning control to the page.
                       box->OnLeftSoftKey();
                       return true;
                   },
                   [&] {
                       stayed = Front<CRingtonePage>() == &page;
                       UpdateWindow(page.window);
                       HDC screen = GetDC(nullptr);
                       // An empty answer means the page, once repainted, matches the picture taken
                       // before the box.
                       repainted = hostce::test::CompareWithPng(screen, shots + "/contacts_ringtone_before_full.png");
                       ReleaseDC(nullptr, screen);
                       // Cancel ends the page, which is where the result of 2 comes from.
                       SendMessageW(page.window, WM_KEYUP, VK_F2, 0);
                       return true;
                   }});
    EXPECT_EQ(notice, "The list of ringtone rules is full. Remove a rule to add a new one.");
    EXPECT_TRUE(stayed) << "the page stays after the box";
    EXPECT_EQ(repainted, "") << "the page is whole again after the box";
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(hostce::test::PhoneFileBytes(kRingtoneRuleFile) == bytes) << "nothing stored is lost or rewritten";
    EXPECT_EQ(Counter(), counter);
    EXPECT_EQ(Tone(), old.path);
    // The full list is reported in a box, not with a beep.
    EXPECT_EQ(boxes.Beeps().size(), beeps);
}

// What the page's picture shows: its title, Ok and Cancel, the header's three lines beside the
// picture (the name, "Current ringtone:", the tone), every row's name, and the bar on the row of
// the contact's tone.
void CheckPicture(CRingtonePage& page) {
    auto shown = ScreenNow();
    EXPECT_TRUE(TitleShows(*shown, page, u"Set Contact Ringtone"));
    EXPECT_TRUE(SoftKeysShow(*shown, page, true, true));
    const RECT& header = page.m_headerRect;
    // The header is split into three equal bands to the right of the picture; a header 60 pixels
    // tall gives bands 0 to 20, 20 to 40 and 40 to 60.
    int left = page.m_pictureRect.right, third = (header.bottom - header.top) / 3;
    for (int line = 0; line < 3; ++line)
        EXPECT_TRUE(HoldsWhiteText(
            *shown, RECT{left, header.top + line * third, header.right, header.top + (line + 1) * third}))
            << "header line " << line;
    // Greater than 0 because the contact has a real tone, which sits below the "- No Ringtone -"
    // row.
    ASSERT_GT(listWindowList.m_selected, 0) << "the contact's tone is selected";
    EXPECT_TRUE(SelectionShown(*shown, listWindowList, listWindowList.m_selected, 0));
    for (int row = 0; row < listWindowList.GetCount(); ++row)
        EXPECT_TRUE(HoldsWhiteText(*shown, RowOnScreen(listWindowList, row))) << "row " << row;
}

TEST_F(RingtonePageTest, Screenshots) {
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    // Two sizes times two schemes give four pictures; the nonzero scheme adds "purple_" to the
    // file name.
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
        // The program is stopped before the screen size changes, and the display depth is
        // forgotten so the next start reads it afresh.
        Stop();
        Screen(w, h);
        QorForgetDisplayBpp();
        for (int scheme : {0, 4}) {
            QorSetThemeIndex(scheme);
            Start();
            SetTone(Sound(u"\\windows\\rings\\Ring 2.wav", u"Ring 2"));
            CRingtonePage page;
            Run(page, {Up(page), [&] {
                           InvalidateRect(page.window, nullptr, FALSE);
                           UpdateWindow(page.window);
                           HDC screen = GetDC(nullptr);
                           EXPECT_TRUE(hostce::test::SavePng(screen, shots + "/contacts_ringtone_" +
                                                                         (scheme ? "purple_" : "") + std::to_string(w) +
                                                                         "x" + std::to_string(h) + ".png"));
                           ReleaseDC(nullptr, screen);
                           CheckPicture(page);
                           return true;
                       }});
            // Stopped after each picture so the next scheme or size starts a fresh program.
            Stop();
        }
    }
    // Puts the scheme back to 0, so later tests don't start in the purple one.
    QorSetThemeIndex(0);
}

}  // namespace
}  // namespace contactstest
