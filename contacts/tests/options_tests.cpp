// The options: the stored record and scheme as read and written, the Options page driven as a user
// drives it, what Ok and Cancel apply, and the two shell registrations from every start state.
#include <hostce/reg.h>
#include <pixels.h>

#include <filesystem>

#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contacts/appregistration.h"
#include "contacts/historypane.h"
#include "contacts/optionspopup.h"
#include "contacts/tests/contactsfixture.h"
#include "contacts/tests/drawnpage.h"
#include "framework/qorregistry.h"
#include "framework/qortheme.h"
#include "framework/questionbox.h"
#include "pimdata/selectcontactpage.h"

namespace contactstest {
namespace {

// ---- Registry helpers ----------------------------------------------------------------------------

struct Value {
    // A registry value as raw bytes plus its type. == compares both, so a REG_SZ and a REG_BINARY
    // with the same bytes differ.
    DWORD type;
    std::vector<BYTE> data;
    bool operator==(const Value&) const = default;
};

// UTF-16 text plus its terminator: (size + 1) * 2 bytes. The empty text is two zero bytes.
Value Text(const std::u16string& text) {
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    return Value{REG_SZ, std::vector<BYTE>(p, p + (text.size() + 1) * 2)};
}
// The four bytes of the number in memory order, as RegQueryValueExW returns a REG_DWORD.
Value Dword(DWORD v) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    return Value{REG_DWORD, std::vector<BYTE>(p, p + 4)};
}
// 260 characters and no terminator, as another program may store a text.
Value Unterminated() {
    // 260 characters of two bytes each make 520 bytes, with no terminating zero.
    std::u16string text(260, u'A');
    const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
    return Value{REG_SZ, std::vector<BYTE>(p, p + 520)};
}

// Returns nullopt when the key or the value is missing, or when the value exceeds the 2048-byte
// buffer, since the query then does not return ERROR_SUCCESS. A nullptr name reads the key's
// default value.
std::optional<Value> Read(HKEY root, const WCHAR* path, const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, 0, &key) != ERROR_SUCCESS) return std::nullopt;
    BYTE data[2048];
    DWORD type = 0, size = sizeof(data);
    LONG rc = RegQueryValueExW(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return Value{type, std::vector<BYTE>(data, data + size)};
}

// Creates the key if needed. A value of nullopt deletes the named value, which is how a case
// starts with nothing stored. If the key cannot be made, the ASSERT returns before anything is
// written.
void Write(HKEY root, const WCHAR* path, const WCHAR* name, const std::optional<Value>& value) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, 0, nullptr, &key, &disposition), ERROR_SUCCESS);
    if (value)
        RegSetValueExW(key, name, 0, value->type, value->data.data(), DWORD(value->data.size()));
    else
        RegDeleteValueW(key, name);
    RegCloseKey(key);
}

bool KeyExists(HKEY root, const WCHAR* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, 0, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The command the shell registration writes: the program's path followed by " -c".
const std::u16string kShellCommand = std::u16string(kProgramPath) + u" -c";

// ---- The stored record and scheme ------------------------------------------------------------------

class Options : public ContactsFixture {
protected:
    void TearDown() override {
        // Restores green so a test that changed the scheme does not colour the next one.
        QorSetThemeIndex(kQorGreen);
        ContactsFixture::TearDown();
    }
};

TEST_F(Options, TheStoredRecordAndSchemeAsReadAndWritten) {
    // Six four-byte fields in record order, 24 bytes in all. The second is the sort order, so 3
    // here reads as "Company name".
    ContactOptions custom{0, 3, 2, 4, 1, 1};
    ContactOptions outOfRange{7, 9, -1, 5, 4, 2};
    // The record cut to size, or padded with zeros up to it.
    auto bytes = [](const ContactOptions& o, size_t size) {
        std::vector<BYTE> data(size, 0);
        std::memcpy(data.data(), &o, std::min(size, sizeof(o)));
        return Value{REG_BINARY, data};
    };
    struct Case {
        const char* what;
        std::optional<Value> record;
        std::optional<Value> scheme;
        ContactOptions loaded;
        int loadedScheme;
        // Recorded separately from the loaded scheme because a stored number outside the six
        // schemes is kept as is, while the pictures follow scheme 0.
        int picturesScheme;        // the scheme the pictures and colours follow
        const char16_t* sortText;  // the sort row's value, null for none
        const char16_t* schemeText;
    };
    ContactOptions defaults;
    // Only a record of exactly 24 bytes replaces the defaults, and fields out of range are loaded
    // unchanged (sortBy 9 has no text). A scheme of 9 or -1 is kept as the theme index, but the
    // colours and pictures use scheme 0.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, defaults, 0, 0, u"Last name", u"Green"},
        {"0 bytes", Value{REG_BINARY, {}}, Dword(3), defaults, 3, 3, u"Last name", u"Pink"},
        {"12 bytes", bytes(custom, 12), Dword(9), defaults, 9, 0, u"Last name", nullptr},
        {"24 bytes", bytes(custom, 24), Dword(DWORD(-1)), custom, -1, 0, u"Company name", nullptr},
        {"28 bytes", bytes(custom, 28), Dword(5), defaults, 5, 5, u"Last name", u"Red"},
        {"fields out of range", bytes(outOfRange, 24), std::nullopt, outOfRange, 0, 0, nullptr, u"Green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QorSetThemeIndex(kQorGreen);
        // Both values are written or deleted before Start, so nothing from the previous case
        // remains.
        Write(HKEY_CURRENT_USER, kQorContactsKey, u"ContactOptions", c.record);
        Write(HKEY_CURRENT_USER, kQorContactsKey, u"ColorScheme", c.scheme);
        Start();
        EXPECT_EQ(std::memcmp(&main->Options(), &c.loaded, sizeof(ContactOptions)), 0);
        EXPECT_EQ(QorThemeIndex(), c.loadedScheme);
        EXPECT_EQ(ThemeColor(), QorSchemeColor(c.picturesScheme));
        EXPECT_EQ(RemapThemeResource(176), QorRemapThemeId(kContactsThemeTable, 8, c.picturesScheme, FALSE, 176));
        const char16_t* sort = COptionsPopup::OptionValueText(kOptionSort, main->Options().sortBy);
        const char16_t* scheme = COptionsPopup::OptionValueText(kOptionScheme, QorThemeIndex());
        EXPECT_EQ(sort ? std::u16string(sort) : u"(none)", c.sortText ? std::u16string(c.sortText) : u"(none)");
        EXPECT_EQ(scheme ? std::u16string(scheme) : u"(none)", c.schemeText ? std::u16string(c.schemeText) : u"(none)");
        // Saving writes one whole record and the scheme as it stands.
        main->SaveOptions();
        EXPECT_EQ(Read(HKEY_CURRENT_USER, kQorContactsKey, u"ContactOptions"), bytes(c.loaded, 24));
        EXPECT_EQ(Read(HKEY_CURRENT_USER, kQorContactsKey, u"ColorScheme"), Dword(DWORD(c.loadedScheme)));
        Stop();
    }
}

TEST_F(Options, EveryValueTextAndNoneOutsideTheLists) {
    struct Case {
        int kind;
        std::vector<const char16_t*> texts;
    };
    const Case cases[] = {
        {kOptionSort, {u"First name", u"Last name", u"Email", u"Company name"}},
        {kOptionSmsHistory, {u"All", u"Incoming", u"Outgoing", u"Off"}},
        {kOptionCallHistory, {u"All", u"Incoming", u"Outgoing", u"Missed", u"Off"}},
        {kOptionScheme, {u"Green", u"Blue", u"Orange", u"Pink", u"Purple", u"Red"}},
        {kOptionHistoryRange, {u"All", u"Last month", u"Last 100", u"Last 200"}},
    };
    // Every index of a list has its text; one past the end and -1 both give null.
    for (const Case& c : cases) {
        for (size_t v = 0; v < c.texts.size(); ++v)
            EXPECT_EQ(std::u16string(COptionsPopup::OptionValueText(c.kind, int(v))), c.texts[v]) << c.kind;
        EXPECT_EQ(COptionsPopup::OptionValueText(c.kind, int(c.texts.size())), nullptr) << c.kind;
        EXPECT_EQ(COptionsPopup::OptionValueText(c.kind, -1), nullptr) << c.kind;
    }
    // For the on/off rows 0 reads Off and 3 reads On.
    for (int kind : {kOptionSlider, kOptionReplaceContacts, kOptionTodayMenu, kOptionAlwaysShowName}) {
        EXPECT_EQ(std::u16string(COptionsPopup::OptionValueText(kind, 0)), u"Off");
        EXPECT_EQ(std::u16string(COptionsPopup::OptionValueText(kind, 3)), u"On");
    }
}

// ---- The page, driven from a timer while it runs ----------------------------------------------------

// Steps run one per tick of a thread timer, so they run inside the page's (and any nested page's)
// loop. A step that returns false is tried again on the next tick.
std::vector<std::function<bool()>> steps;
// The step is taken off the list before it runs, so if it enters a nested loop (a notice), the
// ticks inside that loop run the following steps. A step that returns false goes back to the front
// and is tried on the next tick. The timer ends itself once no steps are left.
void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
    if (steps.empty()) {
        KillTimer(nullptr, id);
        return;
    }
    // A step may run a nested loop (a notice), in which the next ticks run the next steps.
    std::function<bool()> step = std::move(steps.front());
    steps.erase(steps.begin());
    if (!step()) steps.insert(steps.begin(), std::move(step));
}

// The running page: the front window, or the page below the choice menu in front.
COptionsPopup* runningPage = nullptr;
// The foreground window's GWL_USERDATA holds its CQorWnd. The last page seen is remembered, so
// while the page's own choice menu is in front the page is still returned. Any other front window,
// such as a question box, gives null.
COptionsPopup* FrontPage() {
    auto* wnd = reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(GetForegroundWindow(), GWL_USERDATA));
    if (auto* page = dynamic_cast<COptionsPopup*>(wnd)) runningPage = page;
    if (runningPage && wnd && wnd == static_cast<CQorWnd*>(&runningPage->m_menu)) return runningPage;
    return dynamic_cast<COptionsPopup*>(wnd);
}

class OptionsPage : public Options {
protected:
    // The page's first paint cross-fades, paced by the tick.
    void SetUp() override {
        Options::SetUp();
        clock.SetReadStep(5);
    }
    // Runs the main window's Options with the steps; each step may look at the page.
    // The steps left when the page ended are reported (a step meant for a notice that never came).
    size_t RunOptions(std::vector<std::function<bool()>> script) {
        // The steps and timer are set up before OnOptions because OnOptions runs the page's loop
        // and returns only once the page has ended. runningPage is cleared so a page from an
        // earlier run is never returned.
        steps = std::move(script);
        runningPage = nullptr;
        SetTimer(nullptr, 0, 20, &RunStep);
        main->OnOptions();
        // Zero means every step ran while the page was up; a nonzero count shows the page ended
        // first.
        size_t left = steps.size();
        steps.clear();
        return left;
    }
    // Opens the row's choices (the row found by its kind) and picks the value.
    static int RowOf(COptionsPopup& page, int kind) {
        for (int i = 0; i < page.m_list.GetCount(); ++i) {
            QorListItem* item = page.m_list.GetItem(i);
            if (item->kind == QorListItem::OwnerDrawn && *static_cast<int32_t*>(item->data) == kind) return i;
        }
        return -1;
    }
    // Returns false while no page is in front, so the step waits for the page's first tick. The
    // row command opens the choice menu, and the text item whose userValue matches is activated.
    // It returns true even when no item matched.
    static bool Choose(int kind, int value) {
        COptionsPopup* page = FrontPage();
        if (!page) return false;
        page->m_list.Select(RowOf(*page, kind), TRUE);
        SendMessageW(page->window, WM_COMMAND, kOptionRowCommand, 0);
        for (int i = 0; i < page->m_menu.GetCount(); ++i)
            if (page->m_menu.GetItem(i)->kind == QorListItem::Text && page->m_menu.GetItem(i)->userValue == value) {
                page->m_menu.Select(i, TRUE);
                page->m_menu.ActivateItem(i);
            }
        return true;
    }
    // F1 is the page's Ok and F2 its Cancel, as the tests below use them.
    static std::function<bool()> Key(UINT key) {
        return [key] {
            SendMessageW(GetForegroundWindow(), WM_KEYUP, key, 0);
            return true;
        };
    }
};

TEST_F(OptionsPage, RowsHeadersAndTheChoiceMenus) {
    // A stored scheme of 9, outside the six, so the scheme's choice menu has no current value to
    // mark.
    Write(HKEY_CURRENT_USER, kQorContactsKey, u"ColorScheme", Dword(9));
    Start();
    std::vector<std::string> seen;
    std::vector<std::u16string> menuTexts;
    std::vector<int> marked;
    bool okHidden = false;
    EXPECT_EQ(RunOptions({[&] {
                              COptionsPopup* page = FrontPage();
                              if (!page) return false;
                              for (int i = 0; i < page->m_list.GetCount(); ++i) {
                                  QorListItem* item = page->m_list.GetItem(i);
                                  if (item->kind == QorListItem::Header) {
                                      std::u16string t(item->text);
                                      seen.push_back(std::string(t.begin(), t.end()));
                                  } else {
                                      seen.push_back(std::to_string(*static_cast<int32_t*>(item->data)));
                                      // Every option row is three quarters of the icon width tall,
                                      // 24 pixels for a 32-pixel icon.
                                      EXPECT_EQ(item->height, GetSystemMetrics(SM_CXICON) * 3 / 4);
                                  }
                              }
                              // The scheme's choices: Blue first, and none marked for a scheme outside the six.
                              page->m_list.Select(RowOf(*page, kOptionScheme), TRUE);
                              SendMessageW(page->window, WM_COMMAND, kOptionRowCommand, 0);
                              for (int i = 0; i < page->m_menu.GetCount(); ++i) {
                                  QorListItem* item = page->m_menu.GetItem(i);
                                  menuTexts.push_back(item->text);
                                  if (item->flags == QorListItem::Unchecked) marked.push_back(i);
                              }
                              return true;
                          },
                          [&] {
                              COptionsPopup* page = FrontPage();
                              // While the menu is open the page offers no Ok, and its taps go nowhere.
                              okHidden = page && page->m_menu.IsBusy(FALSE);
                              page->m_menu.Close();
                              return true;
                          },
                          Key(VK_F2)}),
              0u);
    // Headers are recorded by text and rows by kind number, giving the page's grouping: General
    // (4, 6, 7), Favorites (8), Contacts (1), History (5, 3, 2).
    EXPECT_EQ(seen, (std::vector<std::string>{"General", "4", "6", "7", "Favorites", "8", "Contacts", "1", "History",
                                              "5", "3", "2"}));
    // The menu starts with a caption item and lists the schemes from Blue, not in their index
    // order.
    EXPECT_EQ(menuTexts, (std::vector<std::u16string>{u"Color scheme:", u"Blue", u"Green", u"Orange", u"Pink",
                                                      u"Purple", u"Red"}));
    EXPECT_TRUE(marked.empty());
    EXPECT_TRUE(okHidden);
}

// The tap that closed the choice menu, and any within the next second, does not act on the page.
TEST_F(OptionsPage, TapsAreIgnoredWhileTheChoiceMenuIsBusy) {
    Start();
    // Taps the middle of the row in window coordinates: the list's top, plus the row's top, minus
    // the scroll offset, plus half the row's height.
    auto tapRow = [](int kind) {
        COptionsPopup* page = FrontPage();
        int index = RowOf(*page, kind);
        int y = page->m_list.m_itemRect.top + page->m_list.ItemTop(index) - page->m_list.m_offset +
                page->m_list.ItemHeight(index) / 2;
        LPARAM at = MAKELPARAM((page->m_list.m_itemRect.left + page->m_list.m_itemRect.right) / 2, y);
        SendMessageW(page->window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(page->window, WM_LBUTTONUP, 0, at);
    };
    DWORD closed = 0;
    bool openedWhileBusy = true, openedAfter = false;
    // Choose closes the menu by activating a choice, and the next step taps at once while the menu
    // is still busy.
    EXPECT_EQ(RunOptions({[&] { return Choose(kOptionSort, 2); },
                          [&] {
                              closed = GetTickCount();
                              tapRow(kOptionHistoryRange);
                              return true;
                          },
                          [&] {
                              openedWhileBusy = FrontPage()->m_menu.window != nullptr;
                              return true;
                          },
                          [&] { return GetTickCount() - closed > CQorPopupMenu::kBusyAfterClose + 100; },
                          [&] {
                              tapRow(kOptionHistoryRange);
                              return true;
                          },
                          [&] {
                              COptionsPopup* page = FrontPage();
                              // Given up on after a while, so a menu that never opens ends the page.
                              if (!page->m_menu.window) return GetTickCount() - closed > 5000;
                              openedAfter = true;
                              page->m_menu.Close();
                              return true;
                          },
                          Key(VK_F2)}),
              0u);
    EXPECT_FALSE(openedWhileBusy);
    EXPECT_TRUE(openedAfter);
}

TEST_F(OptionsPage, APickedSchemeRecoloursOnlyThePageAndCancelKeepsEverything) {
    Start();
    auto before = Read(HKEY_CURRENT_USER, kQorContactsKey, u"ColorScheme");
    COLORREF pageColour = 0, programColour = 0;
    UINT pageStrip = 0;
    EXPECT_EQ(RunOptions({[&] { return Choose(kOptionScheme, kQorRed); },
                          [&] {
                              COptionsPopup* page = FrontPage();
                              // False while no page is up or its choice menu is still busy, so the
                              // colours are read only after the picked scheme has been applied to
                              // the page.
                              if (!page || page->m_menu.IsBusy(FALSE)) return false;
                              pageColour = page->m_list.m_thirdTextColor;
                              pageStrip = page->m_list.m_glyphStripId;
                              programColour = ThemeColor();
                              return true;
                          },
                          Key(VK_F2)}),
              0u);
    EXPECT_EQ(pageColour, QorSchemeColor(kQorRed));
    EXPECT_EQ(pageStrip, QorRemapThemeId(kContactsThemeTable, 8, kQorRed, FALSE, 176));
    // After Cancel only the page showed red: the program's colour, theme index and menu stay
    // green, the stored scheme is unchanged, and no record is written.
    EXPECT_EQ(programColour, QorSchemeColor(kQorGreen));
    EXPECT_EQ(QorThemeIndex(), kQorGreen);
    EXPECT_EQ(main->Menu().m_thirdTextColor, QorSchemeColor(kQorGreen));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kQorContactsKey, u"ColorScheme"), before);
    EXPECT_FALSE(Read(HKEY_CURRENT_USER, kQorContactsKey, u"ContactOptions"));
}

TEST_F(OptionsPage, OkAppliesTheSchemeToTheProgramAndWritesBothValues) {
    Start();
    // A nonzero count, so the test can see Ok drop the kept Select Contact list.
    sharedContactCount = 3;
    EXPECT_EQ(RunOptions({[&] { return Choose(kOptionScheme, kQorRed); }, [&] { return Choose(kOptionSort, 0); },
                          [&] {
                              COptionsPopup* page = FrontPage();
                              // Ok is pressed only once the choice menu has finished closing,
                              // since the page offers no Ok while the menu is busy.
                              return page && !page->m_menu.IsBusy(FALSE);
                          },
                          Key(VK_F1)}),
              0u);
    EXPECT_EQ(QorThemeIndex(), kQorRed);
    EXPECT_EQ(main->Menu().m_thirdTextColor, QorSchemeColor(kQorRed));
    EXPECT_EQ(main->Menu().m_glyphStripId, QorRemapThemeId(kContactsThemeTable, 8, kQorRed, FALSE, 176));
    EXPECT_EQ(sharedContactCount, 0) << "the kept Select Contact list is dropped";
    EXPECT_EQ(main->Options().sortBy, 0);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kQorContactsKey, u"ColorScheme"), Dword(kQorRed));
    // The default record with only the sort changed. Ok writes all 24 bytes, and the memcmp checks
    // each field.
    ContactOptions expected;
    expected.sortBy = 0;
    auto record = Read(HKEY_CURRENT_USER, kQorContactsKey, u"ContactOptions");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->data.size(), 24u);
    EXPECT_EQ(std::memcmp(record->data.data(), &expected, 24), 0) << "the slider field stays 1";
}

// Ok reads the History pane's stores again only when a choice it lists by changed.
TEST_F(OptionsPage, OkReloadsTheHistoryOnlyForAHistoryChoice) {
    struct Case {
        int kind;
        int value;
        bool reloads;
    } cases[] = {
        {kOptionSort, 0, false},
        {kOptionAlwaysShowName, 1, false},
        {kOptionScheme, kQorBlue, false},
        {kOptionSmsHistory, 1, true},
        {kOptionCallHistory, 3, true},
        {kOptionHistoryRange, 2, true},
    };
    Start();
    auto* history = dynamic_cast<CHistoryPane*>(main->Pane(kPaneHistory));
    ASSERT_NE(history, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // fullCalls counts the History pane's full reads, so a rise across one Ok shows a reload.
        int before = history->m_reads.fullCalls;
        EXPECT_EQ(RunOptions({[&] { return Choose(c.kind, c.value); },
                              [&] {
                                  COptionsPopup* page = FrontPage();
                                  return page && !page->m_menu.IsBusy(FALSE);
                              },
                              Key(VK_F1)}),
                  0u);
        EXPECT_EQ(history->m_reads.fullCalls > before, c.reloads);
    }
}

TEST_F(OptionsPage, TheSoftResetNoticeShowsOnlyWhenTheShellHandlerChanges) {
    // The phone's handler is stored first, so the page starts with Replace Contacts off.
    Write(HKEY_LOCAL_MACHINE, kShellKey, u"1", Text(u"\\windows\\phonecontacts.exe"));
    Start();
    int notices = 0;
    // Any question box in front must carry the soft reset notice, and is answered with F1. The
    // step always returns true.
    auto answerNotices = [&] {
        auto* wnd = reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(GetForegroundWindow(), GWL_USERDATA));
        if (auto* box = dynamic_cast<CQuestionBox*>(wnd)) {
            EXPECT_EQ(std::u16string(box->m_text), kSoftResetNotice);
            ++notices;
            SendMessageW(box->window, WM_KEYUP, VK_F1, 0);
        }
        return true;
    };
    // Switched on (the page starts with the phone's handler: Off).
    EXPECT_EQ(RunOptions({[&] { return Choose(kOptionReplaceContacts, 1); },
                          [&] {
                              COptionsPopup* page = FrontPage();
                              return page && !page->m_menu.IsBusy(FALSE);
                          },
                          Key(VK_F1), answerNotices}),
              0u);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kShellKey, u"1"), Text(kShellCommand));
    // Ok again with nothing changed: no notice.
    notices = 0;
    // With nothing changed the page ends on Ok without a notice. The answering step, which only a
    // notice's loop would run, is therefore left over, giving a count of 1.
    EXPECT_EQ(RunOptions({[&] { return FrontPage() != nullptr; }, Key(VK_F1), answerNotices}), 1u)
        << "no notice to answer";
    EXPECT_EQ(notices, 0);
    // Switched off again: the notice once more, and the phone's handler back.
    EXPECT_EQ(RunOptions({[&] { return Choose(kOptionReplaceContacts, 0); },
                          [&] {
                              COptionsPopup* page = FrontPage();
                              return page && !page->m_menu.IsBusy(FALSE);
                          },
                          Key(VK_F1), answerNotices}),
              0u);
    EXPECT_EQ(notices, 1);
    // Switching off puts the phone's own command back in place of the program's.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kShellKey, u"1"), Text(u"\\windows\\phonecontacts.exe"));
}

// The page for a person to look at: at both resolutions, with the choice menu open, and in each
// scheme as the page previews it.
TEST_F(OptionsPage, Screenshots) {
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    const char* const names[] = {"green", "blue", "orange", "pink", "purple", "red"};
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}}) {
        Screen(w, h);
        QorForgetDisplayBpp();
        Start();
        const std::string size = "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        std::set<COLORREF> headerColours;
        // Each saved picture is also checked: the title, Ok shown only while no choice menu is
        // open, and the selection. With the menu open every choice holds text; without it the
        // first header's background is collected.
        auto save = [&](const std::string& what) {
            return [=, &headerColours] {
                COptionsPopup* page = FrontPage();
                if (!page) return false;
                UpdateWindow(page->window);
                if (page->m_menu.window) UpdateWindow(page->m_menu.window);
                HDC screen = GetDC(nullptr);
                EXPECT_TRUE(hostce::test::SavePng(screen, shots + "/contacts_" + what + size)) << what;
                ReleaseDC(nullptr, screen);
                SCOPED_TRACE(what + size);
                auto shown = ScreenNow();
                bool menu = page->m_menu.window != nullptr;
                EXPECT_TRUE(TitleShows(*shown, *page, u"Options"));
                // Ok waits while the choice menu is open.
                EXPECT_TRUE(SoftKeysShow(*shown, *page, !menu, true));
                if (menu) {
                    RECT r{};
                    GetWindowRect(page->m_menu.window, &r);
                    POINT origin{r.left, r.top};
                    CQorTouchList& choices = page->m_menu;
                    EXPECT_TRUE(SelectionShown(*shown, choices, choices.m_selected, choices.GetCount() - 1, origin));
                    for (int row = 0; row < choices.GetCount(); ++row)
                        EXPECT_TRUE(HoldsWhiteText(*shown, RowOnScreen(choices, row, origin))) << "choice " << row;
                } else {
                    CQorTouchList& list = page->m_list;
                    EXPECT_TRUE(SelectionShown(*shown, list, list.m_selected, list.m_selected + 1));
                    // The first group's header, in the colours of the scheme the page previews.
                    headerColours.insert(hostce::test::BackgroundOf(*shown, RowOnScreen(list, 0)));
                }
                return true;
            };
        };
        // True once the page is up and its choice menu has finished closing, so the next picture
        // shows the applied preview.
        auto settled = [] {
            COptionsPopup* page = FrontPage();
            return page && !page->m_menu.IsBusy(FALSE);
        };
        std::vector<std::function<bool()>> script = {save("options")};
        script.push_back([] {
            COptionsPopup* page = FrontPage();
            page->m_list.Select(RowOf(*page, kOptionScheme), TRUE);
            SendMessageW(page->window, WM_COMMAND, kOptionRowCommand, 0);
            return true;
        });
        script.push_back(save("options_menu"));
        script.push_back([] {
            FrontPage()->m_menu.Close();
            return true;
        });
        // Each scheme is picked, settled and saved in turn. Six distinct header backgrounds are
        // expected, one per scheme's preview.
        for (int scheme = 0; scheme < kQorSchemeCount; ++scheme) {
            script.push_back([scheme] { return Choose(kOptionScheme, scheme); });
            script.push_back(settled);
            script.push_back(save(std::string("options_") + names[scheme]));
        }
        // Cancel ends the page, so none of the previewed schemes reaches the program.
        script.push_back(Key(VK_F2));
        EXPECT_EQ(RunOptions(script), 0u);
        EXPECT_EQ(headerColours.size(), size_t(kQorSchemeCount)) << "each scheme's preview has its own colours";
        // Stopped before the next screen size so the program starts again at that size.
        Stop();
    }
}

// ---- The registrations ------------------------------------------------------------------------------

struct StartState {
    const char* what;
    bool key;
    // When key is false nothing is written and the key itself is absent.
    std::optional<Value> value;  // every value the registration replaces starts as this
    bool kept;                   // the value is the phone's own: backed up and restored
};

// Missing, absent and empty values are not kept: registration backs up nothing for them. The
// phone's command, another program's command, a number and the unterminated text are kept and
// restored on undo.
const StartState kStartStates[] = {
    {"missing key", false, std::nullopt, false},
    {"missing value", true, std::nullopt, false},
    {"empty", true, Text(u""), false},
    {"the phone's value", true, Text(u"\\windows\\phonecontacts.exe"), true},
    {"another program's value", true, Text(u"\"\\windows\\othercontacts.exe\" -c"), true},
    {"a number", true, Dword(7), true},
    {"520 bytes without a terminator", true, Unterminated(), true},
};

// The calls made after the first registration, named for the trace by kSequenceNames in the same
// order.
enum Sequence { Once, Twice, EditedBetween, UndoneTwice };
const char* const kSequenceNames[] = {"register", "register twice", "register, edit, register",
                                      "register, unregister, unregister"};

class Registration : public hostce::test::DeviceTest {};

TEST_F(Registration, TheShellHandlerFromEveryStartState) {
    for (const StartState& s : kStartStates) {
        for (Sequence seq : {Once, Twice, EditedBetween, UndoneTwice}) {
            SCOPED_TRACE(std::string(s.what) + ": " + kSequenceNames[seq]);
            // Each run starts with the key deleted, so the start state alone decides what
            // registration finds.
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, kShellKey);
            if (s.key) Write(HKEY_LOCAL_MACHINE, kShellKey, u"1", s.value);
            CAppRegistration reg;
            EXPECT_EQ(reg.ShellHandlerRegistered(), 0);
            reg.RegisterShell();
            if (seq == Twice) reg.RegisterShell();
            // The edit is made only where the key exists, since registration never creates it.
            if (seq == EditedBetween && s.key) {
                Write(HKEY_LOCAL_MACHINE, kShellKey, u"1", Text(u"edited"));
                reg.RegisterShell();
            }
            if (!s.key) {
                EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kShellKey)) << "the key is never made";
                EXPECT_EQ(reg.ShellHandlerRegistered(), 0);
                continue;
            }
            EXPECT_EQ(reg.ShellHandlerRegistered(), 1);
            EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kShellKey, u"1"), Text(kShellCommand));
            // The backup is the start value when it is kept. When it is not kept, an edit made
            // while registered becomes the backup, because no earlier backup existed.
            std::optional<Value> backup = s.kept ? s.value : std::nullopt;
            if (seq == EditedBetween && !s.kept) backup = Text(u"edited");
            EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kShellKey, u"VeskLocation"), backup);
            if (seq != UndoneTwice) continue;
            // Undoing twice must match undoing once: the kept value or empty text comes back, and
            // the backup value is gone.
            reg.UnregisterShell();
            reg.UnregisterShell();
            EXPECT_EQ(reg.ShellHandlerRegistered(), 0);
            EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kShellKey, u"1"), s.kept ? s.value : Text(u""));
            EXPECT_FALSE(Read(HKEY_LOCAL_MACHINE, kShellKey, u"VeskLocation"));
        }
    }
}

TEST_F(Registration, TheTodayItemFromEveryStartState) {
    for (const StartState& s : kStartStates) {
        for (Sequence seq : {Once, Twice, EditedBetween, UndoneTwice}) {
            SCOPED_TRACE(std::string(s.what) + ": " + kSequenceNames[seq]);
            RegDeleteKeyW(HKEY_CURRENT_USER, kTodayKey);
            // Both the item's caption (the default value) and its Open value start as the state's
            // value.
            if (s.key) {
                Write(HKEY_CURRENT_USER, kTodayKey, nullptr, s.value);
                Write(HKEY_CURRENT_USER, kTodayKey, u"Open", s.value);
            }
            CAppRegistration reg;
            EXPECT_EQ(reg.TodayItemRegistered(), 0);
            reg.RegisterToday();
            if (seq == Twice) reg.RegisterToday();
            // Unlike the shell case, the caption is edited even when the key was missing, since
            // registration has created it by then.
            if (seq == EditedBetween) {
                Write(HKEY_CURRENT_USER, kTodayKey, nullptr, Text(u"Edited"));
                reg.RegisterToday();
            }
            EXPECT_EQ(reg.TodayItemRegistered(), 1);
            EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, nullptr), Text(u"Favorites"));
            EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"Open"), Text(kProgramPath));
            std::optional<Value> backup = s.kept ? s.value : std::nullopt;
            // A caption edited while the item is ours is not the phone's: the first backup stands.
            EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"VeskName"), backup);
            EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"VeskLocation"), backup);
            if (seq != UndoneTwice) continue;
            reg.UnregisterToday();
            reg.UnregisterToday();
            EXPECT_EQ(reg.TodayItemRegistered(), 0);
            // Without both backups the phone's own item comes back.
            EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, nullptr), s.kept ? s.value : Text(u"Contacts"));
            EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"Open"), s.kept ? s.value : Text(u":MSCONTACTS"));
            EXPECT_FALSE(Read(HKEY_CURRENT_USER, kTodayKey, u"VeskName"));
            EXPECT_FALSE(Read(HKEY_CURRENT_USER, kTodayKey, u"VeskLocation"));
        }
    }
}

// A fresh phone has its own contacts application behind both; registering and undoing both
// returns to exactly that, and each change of the today item is posted to the home screen.
UINT refreshes = 0;
// Counts only the refresh posts that name the today item.
LRESULT CALLBACK HomeScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTodayRefreshMessage && wParam == kTodayItem) ++refreshes;
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Registration, AFreshPhoneRegisteredAndUndoneIsAFreshPhoneAgainAndTheHomeScreenHearsOfIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HomeScreenProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"DesktopExplorerWindow";
    RegisterClassW(&wc);
    // A window of this class is made so the registration's refresh posts have somewhere to arrive.
    HWND home = CreateWindowExW(0, u"DesktopExplorerWindow", u"Desktop", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_TRUE(home);
    const Value phoneCommand = Text(u"\\windows\\phonecontacts.exe");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kShellKey, u"1"), phoneCommand);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, nullptr), Text(u"Contacts"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"Open"), Text(u":MSCONTACTS"));
    CAppRegistration reg;
    refreshes = 0;
    reg.RegisterShell();
    reg.RegisterToday();
    hostce::test::PumpMessages();
    // Only the today item's change posts a refresh, so registering both gives one post and undoing
    // both gives a second.
    EXPECT_EQ(refreshes, 1u);
    EXPECT_EQ(reg.ShellHandlerRegistered() + reg.TodayItemRegistered(), 2);
    reg.UnregisterShell();
    reg.UnregisterToday();
    hostce::test::PumpMessages();
    EXPECT_EQ(refreshes, 2u);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kShellKey, u"1"), phoneCommand);
    EXPECT_FALSE(Read(HKEY_LOCAL_MACHINE, kShellKey, u"VeskLocation"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, nullptr), Text(u"Contacts"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"Open"), Text(u":MSCONTACTS"));
    EXPECT_FALSE(Read(HKEY_CURRENT_USER, kTodayKey, u"VeskName"));
    DestroyWindow(home);
    // Without a home screen the post goes nowhere and says so.
    EXPECT_FALSE(PostMessageW(GetDesktopWindow(), kTodayRefreshMessage, kTodayItem, 0));
}

TEST_F(Registration, UndoingAnItemThatNoLongerNamesTheProgramChangesNothing) {
    CAppRegistration reg;
    // The phone's command is in place when the item is registered, so it becomes the backup in
    // VeskLocation.
    Write(HKEY_CURRENT_USER, kTodayKey, u"Open", Text(u":MSCONTACTS"));
    reg.RegisterToday();
    Write(HKEY_CURRENT_USER, kTodayKey, u"Open", Text(u"\\windows\\other.exe"));
    reg.UnregisterToday();
    // Undo finds another program's command in Open and leaves the caption, Open and the backup as
    // they are.
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"Open"), Text(u"\\windows\\other.exe"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, nullptr), Text(u"Favorites"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER, kTodayKey, u"VeskLocation"), Text(u":MSCONTACTS"));
}

}  // namespace
}  // namespace contactstest
