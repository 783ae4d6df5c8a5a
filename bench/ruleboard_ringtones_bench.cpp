// Ruleboard's last pages at 480 x 640: the Ringtones page with 50 rules, 25 of them contact rules
// to bring in line with their contacts' own tones, from the tap on its row to its first frame; the
// ring-tone rule dialog with 40 sound files from "Add" to its first frame; the General Options page
// to its first frame; and the program's resident memory on the device process once every page has
// been opened; each printed against its goal.
#include <benchmark/benchmark.h>
#include <inputinjector.h>
#include <phonefiles.h>
#include <runningdevice.h>
#include <tempdevice.h>
#include <testcontacts.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>
#include <hostce/kernel.h>
#include <hostce/sound.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/qorhelpers.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"
#include "ratioreporter.h"
#include "ruleboardbench.h"
#include "residentmemory.h"
#include "ruleboard/generaloptionspage.h"
#include "ruleboard/mainmenupage.h"
#include "ruleboard/ringtoneruledlg.h"
#include "ruleboard/ringtonespage.h"
#include "ruleboard/ruleboardmain.h"
#include "ruleboard/ruleboardshared.h"

namespace {

// One default rule, 25 contact rules and 24 category rules make the 50; the sound files are topped
// up to 40.
constexpr int kRules = 50, kContactRules = 25, kSoundFiles = 40;
constexpr char16_t kRuleFile[] = u"\\windows\\vesk_ringtonerulelist.dat";
constexpr char16_t kRing1[] = u"\\windows\\rings\\Ring 1.wav";
constexpr char16_t kRing2[] = u"\\windows\\rings\\Ring 2.wav";


// Every rule gets "Ring 1", while each test contact's own tone is set to "Ring 2", so every
// contact rule starts out of line with its contact.
RingtoneRule MakeRule(DWORD kind, const char16_t* name, LONG oid) {
    RingtoneRule rule;
    rule.kind = kind;
    rule.contactOid = oid;
    CQorStringHelper::Copy(rule.name, 256, name);
    CQorStringHelper::Copy(rule.sound.path, MAX_PATH, kRing1);
    CQorStringHelper::Copy(rule.sound.displayName, MAX_PATH, u"Ring 1");
    rule.sound.soundType = kSoundTypeFile;
    return rule;
}

// The phone with 25 contacts whose own tone is "Ring 2", 40 sound files, ring-tone handling on and
// the main page up, as the program starts it.
struct Phone : RuleboardPhone {
    std::vector<RingtoneRule> rules;

    Phone() {
        // The same value is written before the device program starts in ResidentAfterEveryPage.
        QorRegWriteDword(kQorSuiteKey, u"GeneralOptions", 15);
        CPoomSession* session = CPoomSession::Instance();
        // Returning before Open leaves up false, so each benchmark skips with "the main page did
        // not open".
        if (!session || !session->Application()) return;
        rules.push_back(MakeRule(RingtoneRuleDefault, u"Default ringtone", 0));
        SoundFileInfo own{};
        CQorStringHelper::Copy(own.path, MAX_PATH, kRing2);
        own.soundType = kSoundTypeFile;
        WCHAR name[32];
        for (int n = 0; n < kContactRules; ++n) {
            // 7 and 25 share no factor, so the names are Contact 00 to 24 out of order: n = 1
            // gives "Contact 07" and n = 4 gives 28 % 25, "Contact 03".
            CQorStringHelper::Format(name, 32, u"Contact %02d", (n * 7) % kContactRules);
            LONG oid = hostce::test::SaveContact(session->Application(), {{&IContact::put_FirstName, name}});
            IItem* item = session->ItemFromOid(oid);
            // As with a missing session, Open is never reached and up stays false.
            if (!item) return;
            session->SetRingtone(item, &own);
            item->Release();
            rules.push_back(MakeRule(RingtoneRuleContact, name, oid));
        }
        for (int n = int(rules.size()); n < kRules; ++n) {
            // 11 and 50 share no factor, so the 24 names are distinct and unordered: n = 26 gives
            // 286 % 50, "Category 36".
            CQorStringHelper::Format(name, 32, u"Category %02d", (n * 11) % kRules);
            rules.push_back(MakeRule(RingtoneRuleCategory, name, 0));
        }
        // Only the count of files already listed is kept; the list is freed at once.
        SNDFILEINFO* listed = nullptr;
        int count = 0;
        SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, &listed, &count);
        if (listed) LocalFree(listed);
        // Only the shortfall is written: with 3 files listed, Tone 03 to Tone 39 are written, 37
        // files.
        for (int n = count; n < kSoundFiles; ++n) {
            CQorStringHelper::Format(name, 32, u"Tone %02d", n);
            std::u16string path = std::u16string(u"\\My Documents\\My Ringtones\\") + name + u".wav";
            // Each file has a .wav name and holds only the four bytes "RIFF".
            hostce::test::WritePhoneFile(path.c_str(), std::string("RIFF"));
        }
        Open();
    }
    // This body runs before the base destructor, so the session is shut down before the main page
    // is destroyed.
    ~Phone() { CPoomSession::Shutdown(); }
    // The rules as the file had them before the page brought the contact rules in line.
    void ResetRules() { hostce::test::WriteRecords(kRuleFile, rules); }
};

// Each round times one run of the page from creation to the end of its first OnDraw.
void RingtonesPageToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.up) return state.SkipWithError("the main page did not open");
    DWORD before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Rewriting the file untimed gives every round the same 25 out-of-line contact rules.
        phone.ResetRules();
        QorRegReadDword(kQorSuiteKey, u"Ringtonerulechanged", &before);
        state.ResumeTiming();
        FirstFrame<CRingtonesPage> page;
        benchmark::DoNotOptimize(page.RunModal(phone.main.window, phone.instance, FALSE));
        state.PauseTiming();
        // Starting from before means a failed read counts as no change.
        DWORD after = before;
        QorRegReadDword(kQorSuiteKey, u"Ringtonerulechanged", &after);
        if (after == before) state.SkipWithError("the contact rules were not brought in line");
        state.ResumeTiming();
    }
}
BENCHMARK(RingtonesPageToFirstFrame)->Unit(benchmark::kMillisecond);

void RuleDialogToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.up) return state.SkipWithError("the main page did not open");
    // The rule file is reset once, before the page loads it, and the page stays up for every
    // round.
    phone.ResetRules();
    CRingtonesPage page;
    if (!phone.Show(page, u"ClassRingtones"))
        return state.SkipWithError("the page did not open");
    for (auto _ : state) {
        FirstFrame<CRingtoneRuleDlg> dialog;
        benchmark::DoNotOptimize(dialog.RunModal(page.window, phone.instance, FALSE));
        state.PauseTiming();
        // Fewer than 40 listed files would time a lighter dialog than the one stated.
        if (dialog.soundFileCount < kSoundFiles) state.SkipWithError("the sound files are not all listed");
        state.ResumeTiming();
    }
    // The page goes before the phone's destructor takes down the main page and the temporary
    // device.
    page.CQorWnd::Destroy();
}
BENCHMARK(RuleDialogToFirstFrame)->Unit(benchmark::kMillisecond);

void GeneralOptionsToFirstFrame(benchmark::State& state) {
    Phone phone;
    if (!phone.up) return state.SkipWithError("the main page did not open");
    for (auto _ : state) {
        // Nothing is checked after the run; only the time to the first frame counts.
        FirstFrame<CGeneralOptionsPage> page;
        benchmark::DoNotOptimize(page.RunModal(phone.main.window, phone.instance, FALSE));
    }
}
BENCHMARK(GeneralOptionsToFirstFrame)->Unit(benchmark::kMillisecond);

// It stays 0 when the run is skipped, and main then prints no memory line.
double residentMb = 0;

// The program on the device process with each of the main page's first four rows opened and left
// again, and the rule dialog opened from the Ringtones page, then its resident set.
void ResidentAfterEveryPage(benchmark::State& state) {
    hostce::test::TempDevice device;
    QorRegWriteDword(kQorSuiteKey, u"GeneralOptions", 15);
    if (!hostce::SetDeviceScreen(480, 640)) return state.SkipWithError("the screen cannot be set");
    hostce::test::RunningDevice running(VESK_DEVICE_TOOL);
    if (!running.Up()) return state.SkipWithError("the device process did not start");
    int icon = 0, left = 0, bottom = 0;
    RECT add{};
    {
        // Where the rows and the buttons are, from the pages' own layout at this screen.
        hostce::test::UseScreen(480, 640);
        // With an icon of 32, left = (480 - 160) / 2 = 160, and each row's tap lands at x = 160 +
        // 80 = 240, the middle of the screen.
        QorForgetDisplayBpp();
        icon = GetSystemMetrics(SM_CXICON);
        left = (480 - 5 * icon) / 2;
        // These pages live only in this block, to read positions; they are never shown on the
        // device process.
        CMainMenuPage main;
        InitAppGlobals(main, GetDesktopWindow(), GetModuleHandleW(nullptr));
        CRingtonesPage page;
        RuleboardShared& shared = Ruleboard();
        page.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
        page.Create(u"Ringtones", nullptr, GetModuleHandleW(nullptr), u"ClassRingtones", 0, 0, 480, 640, 0,
                    WS_POPUP | WS_VISIBLE);
        hostce::test::PumpMessages();
        // The Add button's rectangle and the middle height of the soft-key row are read from the
        // laid-out page.
        add = page.addButton.m_rect;
        bottom = (page.m_softKeyRect.top + page.m_softKeyRect.bottom) / 2;
        // The list is cleared and the rule file deleted, so the device program starts without this
        // page's rules.
        page.CQorWnd::Destroy();
        Ruleboard().pageList.Clear();
        DeleteFileW(kRuleFile);
    }
    // A down and an up at one point, then waiting for the device to settle.
    auto tap = [](int x, int y) {
        hostce::SendDevicePen(WM_LBUTTONDOWN, x, y);
        hostce::SendDevicePen(WM_LBUTTONUP, x, y);
        hostce::SyncDevice(10000);
    };
    // The count of visible "Dialog" windows owned by pid: 0 with only the main page up, 1 with a
    // page, 2 with the rule dialog over it.
    auto pages = [](int pid) {
        std::vector<hostce::DeviceWindow> windows;
        std::vector<hostce::DeviceProgram> programs;
        int n = 0;
        if (hostce::ListDeviceWindows(windows, programs))
            for (const auto& w : windows) n += w.processId == pid && w.visible && w.className == u"Dialog";
        return n;
    };
    for (auto _ : state) {
        hostce::test::ChildProcess program(RULEBOARD_PROGRAM, {});
        int pid = program.Pid();
        if (!running.WaitForShownWindow(u"CallClass")) return state.SkipWithError("the program did not show");
        hostce::SyncDevice(10000);
        for (int row = 0; row < 4; ++row) {
            // With an icon of 32, row 0 is tapped at y = 32 + 16 = 48 and row 3 at 32 + 96 + 16 =
            // 144.
            tap(left + 5 * icon / 2, icon + row * icon + icon / 2);
            if (!hostce::test::WaitUntil([&] { return pages(pid) == 1; })) return state.SkipWithError("no page");
            // The fourth row's page is where Add is tapped; the rule dialog shows as a second
            // Dialog window.
            if (row == 3) {
                tap((add.left + add.right) / 2, (add.top + add.bottom) / 2);
                if (!hostce::test::WaitUntil([&] { return pages(pid) == 2; }))
                    return state.SkipWithError("no rule dialog");
                // Cancel sits at three quarters of the width, x = 360, on the soft-key row.
                tap(480 - 480 / 4, bottom);  // Cancel
                if (!hostce::test::WaitUntil([&] { return pages(pid) == 1; })) return state.SkipWithError("stuck");
            }
            // Back, again when a tap was taken as the end of a gesture.
            if (!hostce::test::WaitUntil([&] {
                    // Back, at x = 120, is tapped only while a page is still up, and again on each
                    // retry.
                    if (pages(pid)) tap(480 / 4, bottom);
                    return pages(pid) == 0;
                }))
                return state.SkipWithError("the page did not close");
        }
        hostce::SyncDevice(10000);
        // Only the last iteration's value is kept; with one iteration it is the only one.
        residentMb = double(ResidentKb(pid)) / 1024.0;
    }
}
// One iteration: each run starts the program and walks every page once.
BENCHMARK(ResidentAfterEveryPage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto line = [&](const char* name, const char* what) {
        // The reporter's time is in milliseconds; times 1000 gives microseconds, and all three
        // share the 50000 us goal.
        double us = reporter.Time(name) * 1000;
        if (us > 0)
            std::printf("%s %10.1f us (goal: under 50000 us%s)\n", what, us, us < 50000 ? ", met" : ", NOT met");
    };
    // The descriptions are padded to one width so the times line up in a column.
    line("RingtonesPageToFirstFrame", "Ringtones page of 50 rules (25 brought in line), tap to first frame");
    line("RuleDialogToFirstFrame", "rule dialog with 40 sound files, \"Add\" to first frame             ");
    line("GeneralOptionsToFirstFrame", "General Options page, tap to first frame                           ");
    // A zero value means the memory run was skipped or never finished.
    if (residentMb > 0)
        std::printf("the program's resident memory after every page was opened once: %.1f MB (goal: under 20 MB%s)\n",
                    residentMb, residentMb < 20 ? ", met" : ", NOT met");
    benchmark::Shutdown();
    return 0;
}
