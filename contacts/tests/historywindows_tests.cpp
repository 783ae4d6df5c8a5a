// The windows the History pane and the card open: Call Details, the conversation and the SMS
// message: their rows, header texts and menus, the contact each finds, the read marking, the
// numbers they hand on, and stacks of windows that keep their rows while the pane reloads beneath.
#include <calllogstore.h>
#include <contactscript.h>
#include <messageboxscript.h>
#include <messagestore.h>
#include <pixels.h>
#include <testcontacts.h>

#include <hostce/phonenetwork.h>
#include <hostce/time.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <typeinfo>

#include "contacts/calldetailswnd.h"
#include "contacts/conversationwnd.h"
#include "contacts/listwindowactions.h"
#include "contacts/smsmessagewnd.h"
#include "contacts/tests/contactsfixture.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "framework/statewatch.h"
#include "pimdata/calltexts.h"
#include "pimdata/phoneactions.h"
#include "pimdata/tests/startedprograms.h"

using namespace hostce::test;
using hostce::PhoneNetworkAction;
using hostce::PhoneNetworkCalls;

namespace contactstest {
namespace {

// Checks the Call Details, conversation and SMS message windows that the History pane and the
// contact card open, each run as a real modal page. DoModal returns only when the page ends, so
// PageSteps queues one step per expected page and runs it inside that page's own loop once it
// first activates. A step may open nested pages, so steps are queued in the order the pages come
// up. Helpers read the shared listWindowList and listWindowMenu to turn rows and menus into texts.
constexpr WCHAR kAnnMobile[] = u"+14255550100";
constexpr WCHAR kStranger[] = u"+14255550177";
// Posted to the hidden window with the activated page's HWND in lParam; Proc passes every other
// message to DefWindowProcW.
constexpr UINT kStepMessage = WM_USER + 7;

// The test's steps, one for each page that comes up, each run from that page's own loop (posted to
// a hidden window of the test as the page is first activated).
class PageSteps {
public:
    // Only one PageSteps may live at a time: s_current and the activation hook are process-wide,
    // and the destructor puts the usual hook back. Registering the class name a second time fails,
    // but the class from the first registration remains, so the window is still created.
    PageSteps() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"HistoryWindowsSteps";
        RegisterClassW(&wc);
        m_window = CreateWindowExW(0, u"HistoryWindowsSteps", u"", 0, 0, 0, 1, 1, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        s_current = this;
        CQorPage::SetActivationHook(&Activated);
    }
    ~PageSteps() {
        CQorPage::SetActivationHook(&ContactsTalkKeyActivation);
        s_current = nullptr;
        DestroyWindow(m_window);
    }
    // The next page to come up runs the step (with the page's own object).
    template <class Page>
    void Then(std::function<void(Page&)> step) {
        // Steps run first in, first out, one per newly activated page. The object comes from the
        // page's GWL_USERDATA. A page of another class fails the assertion, which returns from
        // this step without running it and names the class that came.
        m_steps.push_back([step](HWND page) {
            auto* object = dynamic_cast<Page*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(page, GWL_USERDATA)));
            CQorWnd* came = reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(page, GWL_USERDATA));
            ASSERT_NE(object, nullptr) << "another page came up: " << (came ? typeid(*came).name() : "none");
            step(*object);
        });
    }
    // Steps still waiting; 0 after a test shows that every expected page came up.
    size_t Left() const { return m_steps.size(); }

private:
    // The usual activation handling runs first so pages behave as they do outside the test. A page
    // that activates again, for example when a nested window it opened closes, is already in
    // m_seen and gets no second step. The step is posted rather than run here, so it runs from the
    // loop of the modal page afterwards.
    static void Activated(HWND window, WPARAM wParam, LPARAM lParam) {
        ContactsTalkKeyActivation(window, wParam, lParam);
        if (LOWORD(wParam) == WA_INACTIVE || !s_current) return;
        // Pages only: the popup menu reports its activation here as well.
        if (!dynamic_cast<CQorPage*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(window, GWL_USERDATA)))) return;
        if (!s_current->m_seen.insert(window).second) return;
        PostMessageW(s_current->m_window, kStepMessage, 0, LPARAM(window));
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != kStepMessage || !s_current || s_current->m_steps.empty())
            return DefWindowProcW(window, message, wParam, lParam);
        // Moved out and popped before it runs, because a step may open a nested page whose loop
        // delivers the next step message, or may queue more steps with Then; both must find this
        // step already gone.
        auto step = std::move(s_current->m_steps.front());
        s_current->m_steps.pop_front();
        step(HWND(lParam));
        return 0;
    }

    static inline PageSteps* s_current = nullptr;
    HWND m_window = nullptr;
    std::deque<std::function<void(HWND)>> m_steps;
    std::set<HWND> m_seen;
};

// Programs the code under test started, as the test library records them; tests read the entries
// and clear the list between checks.
std::vector<StartedProgram>& started = StartedPrograms::List();

// Joins the two halves into one signed count of 100-nanosecond ticks; Time splits it back, and the
// DWORD casts keep the low and high 32 bits.
int64_t Ticks(const FILETIME& t) { return int64_t((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime); }
FILETIME Time(int64_t ticks) { return FILETIME{DWORD(ticks), DWORD(uint64_t(ticks) >> 32)}; }
// Takes the fields as UTC; the day of week is left 0, which SystemTimeToFileTime ignores.
FILETIME Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0) {
    SYSTEMTIME t{year, month, 0, day, hour, minute, second, 0};
    FILETIME f{};
    SystemTimeToFileTime(&t, &f);
    return f;
}
// Builds the date as if it were UTC, then LocalFileTimeToFileTime shifts it by the zone SetUp
// installs. A local 00:05 therefore comes out as the matching UTC instant and is shown as 12:05 AM
// again.
FILETIME LocalToUtc(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    FILETIME local = Utc(year, month, day, hour, minute), utc{};
    LocalFileTimeToFileTime(&local, &utc);
    return utc;
}
// One second in FILETIME ticks: 75 * kSecond is the 75 s shown as 01:15.
constexpr int64_t kSecond = 10000000;

// The defaults describe an ended, connected, non-outgoing call from kStranger with no name. Tests
// change fields with designated initializers, but the first Call Details test fills it by
// position, so the field order here is part of that table.
struct CallFacts {
    IOM iom = IOM_INCOMING;
    bool outgoing = false, connected = true, ended = true, roaming = false;
    const WCHAR* number = kStranger;
    const WCHAR* name = nullptr;
    const WCHAR* nameType = nullptr;
    FILETIME start{}, end{};
};
// The strings are cast to non-const because CALLLOGENTRY takes LPWSTR; the tests pass literals or
// null.
CCallHistoryItem CallItem(const CallFacts& f) {
    CALLLOGENTRY e{};
    e.cbSize = sizeof(e);
    e.iom = f.iom;
    e.fOutgoing = f.outgoing;
    e.fConnected = f.connected;
    e.fEnded = f.ended;
    e.fRoam = f.roaming;
    e.ftStartTime = f.start;
    e.ftEndTime = f.end;
    e.pszNumber = const_cast<LPWSTR>(f.number);
    e.pszName = const_cast<LPWSTR>(f.name);
    e.pszNameType = const_cast<LPWSTR>(f.nameType);
    return CCallHistoryItem(e);
}

class HistoryWindows : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        // A fixed zone, so local-time texts and LocalToUtc give the same results on any machine.
        TIME_ZONE_INFORMATION zone = EasternZone();
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
        // The windows slide in and out, paced by the tick count.
        clock.SetReadStep(2);
    }
    StartedPrograms programs;
    CPoomSession* Session() { return CPoomSession::Instance(); }
    // Saves Ann Adams with kAnnMobile as her mobile and returns the new contact's oid, which tests
    // compare with what the windows find.
    LONG Ann() {
        return SaveContact(Session()->Application(), {{&IContact::put_FirstName, u"Ann"},
                                                      {&IContact::put_LastName, u"Adams"},
                                                      {&IContact::put_MobileTelephoneNumber, kAnnMobile},
                                                      {&IContact::put_CompanyName, u"Adams Freight"}});
    }
    CHistoryPane& Pane() { return main->HistoryPane(); }
    // The History pane's rows as the stores hold them now.
    void Reload() {
        Pane().ReloadAll();
        Run();
    }
    template <class Page>
    void Skin(Page& page) {
        ASSERT_EQ(page.SetSkin(&main->BackBuffer(), &main->SkinPainter(), TRUE, TRUE), 1);
    }
    // Returns the page's end code: 1 where a step closes it with Close(1), and 2 in the tests
    // where a call or an SMS reply ends the window.
    template <class Page>
    INT_PTR RunPage(Page& page) {
        Skin(page);
        return page.DoModal(main->window, main->instance, FALSE);
    }
    // The list window's menu, as texts with "-" for a greyed item.
    static std::vector<std::u16string> Menu(CContactListWnd& w) {
        w.ShowMenu();
        std::vector<std::u16string> items;
        for (int i = 0; i < listWindowMenu->GetCount(); ++i) {
            QorListItem* item = listWindowMenu->GetItem(i);
            if (item->kind == QorListItem::Separator) {
                items.push_back(u"|");
                continue;
            }
            items.push_back((item->flags & QorListItem::Disabled ? u"-" : u"") + std::u16string(item->text));
        }
        listWindowMenu->Close();
        return items;
    }
    // Chooses the menu's item as the person would, through the window's menu command.
    void Choose(CContactListWnd& w, const std::u16string& text) {
        clock.Advance(1100);  // the menu that just closed opens again
        w.ShowMenu();
        int index = -1;
        for (int i = 0; i < listWindowMenu->GetCount(); ++i)
            if (listWindowMenu->GetItem(i)->text && text == listWindowMenu->GetItem(i)->text) index = i;
        ASSERT_GE(index, 0) << "no menu item " << std::string(text.begin(), text.end());
        listWindowMenu->m_selected = index;
        w.OnCommand(w.window, kListWindowMenuCommand, 0);
        if (listWindowMenu->window) listWindowMenu->Close();
    }
    // The shared list's owner-drawn rows.
    static int OwnerDrawnRows() {
        int rows = 0;
        for (int i = 0; i < listWindowList.GetCount(); ++i)
            rows += listWindowList.GetItem(i)->kind == QorListItem::OwnerDrawn ? 1 : 0;
        return rows;
    }
    // Each owner-drawn row's data points at its row number, and the label is joined to the value
    // with a space, so "Duration:" and "01:15" give "Duration: 01:15". Rows of other kinds are
    // left out.
    static std::vector<std::u16string> DetailRows(const CCallDetailsWnd& w) {
        std::vector<std::u16string> rows;
        for (int i = 0; i < listWindowList.GetCount(); ++i) {
            QorListItem* item = listWindowList.GetItem(i);
            if (item->kind != QorListItem::OwnerDrawn) continue;
            int row = *static_cast<int*>(item->data);
            WCHAR value[64];
            w.RowValue(row, value);
            rows.push_back(std::u16string(CCallDetailsWnd::RowLabel(row)) + u" " + value);
        }
        return rows;
    }
    // The conversation's rows as "name|number".
    static std::vector<std::u16string> ConversationRows() {
        std::vector<std::u16string> rows;
        for (int i = 0; i < listWindowList.GetCount(); ++i) {
            auto* item = static_cast<CHistoryItem*>(listWindowList.GetItem(i)->data);
            rows.push_back(std::u16string(item->Name()) + u"|" + item->Number());
        }
        return rows;
    }
};

// ---- Call Details ----

TEST_F(HistoryWindows, CallDetailsRowsFollowTheCall) {
    Start(kPaneHistory);
    FILETIME start = Utc(2026, 12, 3, 16, 0);
    FILETIME after75 = Time(Ticks(start) + 75 * kSecond);
    // Positional fields follow CallFacts. With no name type the Veduv row is absent, and "zz"
    // shows Unknown. Not connected but outgoing gives Busy/No answer; connected but not ended
    // gives Call dropped. 75 seconds give 01:15.
    struct Case {
        const char* name;
        CallFacts call;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"missed, no kind of number",
         {IOM_MISSED, false, false, false, false, kStranger, nullptr, nullptr, start, start},
         {u"Type: Missed call", u"Duration: 00:00", u"Call status: None", u"In-call roaming: No"}},
        {"outgoing never connected, roaming",
         {IOM_OUTGOING, true, false, true, true, kStranger, u"Adams, Ann", u"w", start, start},
         {u"Type: Outgoing call", u"Veduv: Work", u"Duration: 00:00", u"Call status: Busy/No answer",
          u"In-call roaming: Yes"}},
        {"incoming dropped, a kind the table lacks",
         {IOM_INCOMING, false, true, false, false, kStranger, u"Adams, Ann", u"zz", start, after75},
         {u"Type: Incoming call", u"Veduv: Unknown", u"Duration: 01:15", u"Call status: Call dropped",
          u"In-call roaming: No"}},
        {"incoming completed",
         {IOM_INCOMING, false, true, true, false, kStranger, u"Adams, Ann", u"hfx", start, after75},
         {u"Type: Incoming call", u"Veduv: Home Fax", u"Duration: 01:15", u"Call status: Completed",
          u"In-call roaming: No"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCallHistoryItem item = CallItem(c.call);
        CCallDetailsWnd details(1, &main->Card());
        details.SetCall(&item);
        details.window = main->window;  // the list needs a window to post to
        details.FillList();
        EXPECT_EQ(DetailRows(details), c.rows);
        details.window = nullptr;
        // The list is shared by every window, so it is emptied before the next case fills it.
        listWindowList.Clear();
    }
}

TEST_F(HistoryWindows, DurationsCountUtcSecondsAndAnHourShowsItsHours) {
    FILETIME start = Utc(2026, 12, 3, 16, 0);
    struct Case {
        FILETIME start, end;
        const char16_t* shown;
    } cases[] = {
        {start, Time(Ticks(start) + 75 * kSecond), u"01:15"},
        {start, start, u"00:00"},
        {start, Time(Ticks(start) - 30 * kSecond), u"00:00"},  // an end before the start
        {start, Time(Ticks(start) + 3725 * kSecond), u"1:02:05"},
        {start, Time(Ticks(start) + 3599 * kSecond), u"59:59"},
        // Daylight time begins at 07:00 UTC: the call lasted one hour, the clock moved two.
        {Utc(2026, 3, 8, 6, 30), Utc(2026, 3, 8, 7, 30), u"1:00:00"},
    };
    // Seconds come from UTC ticks, so the daylight jump adds nothing. Hours appear only from 3600
    // s: 3725 s is 1:02:05 and 3599 s is 59:59. An end before the start shows 00:00.
    for (const Case& c : cases) {
        WCHAR shown[64];
        FormatCallDuration(CallSeconds(c.start, c.end), shown, 64);
        EXPECT_EQ(std::u16string(shown), c.shown);
    }
}

TEST_F(HistoryWindows, CallDetailsHeaderShowsTheStartOnATwelveHourClock) {
    struct Case {
        WORD hour, minute;
        const char16_t* shown;
    } cases[] = {{0, 5, u"12:05 AM - 12/16/2026"}, {12, 30, u"12:30 PM - 12/16/2026"}, {23, 59, u"11:59 PM - 12/16/2026"}};
    for (const Case& c : cases) {
        CCallHistoryItem item = CallItem({.start = LocalToUtc(2026, 12, 16, c.hour, c.minute)});
        CCallDetailsWnd details(1, nullptr);
        details.SetCall(&item);
        WCHAR shown[64];
        details.StartText(shown);
        EXPECT_EQ(std::u16string(shown), c.shown);
    }
}

TEST_F(HistoryWindows, CallDetailsFindTheContactByTheNumberAndOfferWhatTheCallAllows) {
    Start(kPaneHistory);
    LONG ann = Ann();
    // A contact filed as "Unknown" must not be taken for every caller without a name.
    SaveContact(Session()->Application(), {{&IContact::put_LastName, u"Unknown"}});
    // With no name logged but Ann's number, Add to contacts is still offered. Without a card,
    // Contact details is greyed even though Ann is found. A stranger finds no contact (0), and a
    // call with no number greys Call as well.
    struct Case {
        const char* name;
        CallFacts call;
        CContactCard* card;
        LONG contact;
        std::vector<std::u16string> menu;
    } cases[] = {
        {"Ann by her number, no name in the log", {.number = kAnnMobile}, &main->Card(), ann,
         {u"Add to contacts", u"Call", u"|", u"Contact details"}},
        {"Ann, opened without the card", {.number = kAnnMobile, .name = u"Adams, Ann"}, nullptr, ann,
         {u"Call", u"|", u"-Contact details"}},
        {"a stranger", {.number = kStranger, .name = u"Lee"}, &main->Card(), 0, {u"Call", u"|", u"-Contact details"}},
        {"no number at all", {.number = nullptr}, &main->Card(), 0, {u"-Call", u"|", u"-Contact details"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCallHistoryItem item = CallItem(c.call);
        CCallDetailsWnd details(1, c.card);
        details.SetCall(&item);
        details.SetDisplayName(item.Name());
        LONG found = -1;
        std::vector<std::u16string> menu;
        // A new PageSteps for each case; the step reads the window's state from inside its loop
        // and then ends it with 1.
        PageSteps steps;
        steps.Then<CCallDetailsWnd>([&](CCallDetailsWnd& w) {
            found = w.m_contact.contactOid;
            menu = Menu(w);
            w.Close(1);
        });
        EXPECT_EQ(RunPage(details), 1);
        EXPECT_EQ(found, c.contact);
        EXPECT_EQ(menu, c.menu);
    }
    // Opening the windows and reading their menus must not have dialled anything.
    EXPECT_TRUE(PhoneNetworkCalls().empty());
}

TEST_F(HistoryWindows, CallDetailsCallDialsTheNumberAndEnds) {
    Start(kPaneHistory);
    CCallHistoryItem item = CallItem({.number = u"+1 (425) 555-0199", .name = u"Lee"});
    CCallDetailsWnd details(1, &main->Card());
    details.SetCall(&item);
    PageSteps steps;
    steps.Then<CCallDetailsWnd>([&](CCallDetailsWnd& w) { Choose(w, u"Call"); });
    // Choosing Call ends the window with 2.
    EXPECT_EQ(RunPage(details), 2);
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].incoming);
    // The dialled number has lost the spaces, brackets and dash of the logged one.
    EXPECT_EQ(calls[0].number, u"+14255550199");
    PhoneNetworkAction(hostce::PhoneAction::Hangup);
}

TEST_F(HistoryWindows, CallDetailsAddToContactsOpensTheEditorWithTheWindowsAwayAndEnds) {
    Start(kPaneHistory);
    CCallHistoryItem item = CallItem({.number = kStranger});
    CCallDetailsWnd details(1, &main->Card());
    details.SetCall(&item);
    ContactScreenScript script;
    bool hiddenMeanwhile = false;
    // Runs while the contact editor is up: the details window and the main window must both be
    // hidden then, and the main window must be shown again afterwards.
    script.meanwhile = [&](const ContactScreenCall&) {
        hiddenMeanwhile = !IsWindowVisible(details.window) && !IsWindowVisible(main->window);
    };
    PageSteps steps;
    steps.Then<CCallDetailsWnd>([&](CCallDetailsWnd& w) { Choose(w, u"Add to contacts"); });
    EXPECT_EQ(RunPage(details), 2);
    ASSERT_EQ(script.calls.size(), 1u);
    EXPECT_EQ(script.calls[0].screen, "edit");
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(IsWindowVisible(main->window));
}

// Call Details opens the card, the card More Info, and each Back finds its window's rows again.
TEST_F(HistoryWindows, CallDetailsKeepTheirRowsThroughTheCardAndAListWindowOverIt) {
    Start(kPaneHistory);
    LONG ann = Ann();
    CCallHistoryItem item = CallItem({.number = kAnnMobile, .name = u"Adams, Ann", .nameType = u"m"});
    CCallDetailsWnd details(1, &main->Card());
    details.SetCall(&item);
    // A list window with a single text row, opened over the card to check that the rows beneath
    // come back when it closes.
    class MoreInfo : public CContactListWnd {
    public:
        void FillList() override {
            listWindowList.Init(window, window, instance, 0, FALSE);
            listWindowList.AddTextItem(u"Company", kListWindowRowCommand, 0, 0);
        }
    };
    std::vector<std::u16string> rowsAfter;
    bool attached = false;
    int selectedAfter = -1;
    int cardAllowsConversation = -1, cardContact = 0;
    PageSteps steps;
    // Row 4 is the last of the five detail rows. Contact details runs the card nested from this
    // step. Once the card returns, the details window must have rebuilt its rows, taken the shared
    // list back and kept row 4 selected.
    steps.Then<CCallDetailsWnd>([&](CCallDetailsWnd& w) {
        listWindowList.Select(4, TRUE);
        Choose(w, u"Contact details");
        rowsAfter = DetailRows(w);
        attached = listWindowList.m_ownerWindow == w.window;
        selectedAfter = listWindowList.m_selected;
        w.Close(1);
    });
    // Queued after the details' step, so it runs when the card opens inside Choose. The More Info
    // step is queued from here, before that window exists, and is next in line.
    steps.Then<CContactCard>([&](CContactCard& card) {
        cardAllowsConversation = card.m_allowConversation;
        cardContact = card.m_contactIndex;
        MoreInfo more;
        Skin(more);
        steps.Then<MoreInfo>([](MoreInfo& m) { m.Close(1); });
        more.DoModal(card.window, card.instance, TRUE);
        card.EndModal(1);
    });
    EXPECT_EQ(RunPage(details), 1);
    EXPECT_EQ(steps.Left(), 0u);
    // A card opened from Call Details doesn't allow the conversation.
    EXPECT_EQ(cardAllowsConversation, 0);
    EXPECT_EQ(cardContact, Session()->IndexOfOid(ann));
    EXPECT_EQ(rowsAfter.size(), 5u);
    EXPECT_TRUE(attached);
    EXPECT_EQ(selectedAfter, 4);
}

// ---- The conversation ----

class Conversation : public HistoryWindows {
protected:
    // A history of calls and messages, newest first in the pane: each its own minute.
    void History() {
        // Six entries, one a minute from 09:00 UTC: Ann's 30-second call, her message, a
        // zero-length stranger call, the stranger's message, an outgoing call to Ann and a message
        // sent to her. Newest first, pane row 0 is the sent message, 1 the outgoing call, 3 the
        // stranger's call and 5 Ann's first call.
        int64_t t = Ticks(Utc(2026, 12, 1, 9, 0));
        // Adds a minute to t and returns it. Braced initializers run left to right, so an .end
        // that reads t sees the value .start just set.
        auto next = [&] { return t += 60 * kSecond; };
        PutCall({.start = next(), .end = t + 30 * kSecond, .number = kAnnMobile, .name = u"Adams, Ann"});
        PutReceivedSms(u"Adams, Ann", u"On my way", next());
        PutCall({.start = next(), .end = t, .number = kStranger});
        PutReceivedSms(kStranger, u"Who is this?", next());
        PutCall({.start = next(), .end = t, .iom = 2, .outgoing = true, .number = kAnnMobile, .name = u"Adams, Ann"});
        PutSentSms(kSentItems, {u"Adams, Ann"}, u"See you", next());
    }
};

TEST_F(Conversation, RowsAreThePersonsItemsInThePanesOrder) {
    History();
    Start(kPaneHistory);
    Reload();
    struct Case {
        const char* name;
        int paneRow;
        std::u16string header;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"a named call", 1, u"Adams, Ann",
         {u"Adams, Ann|Adams, Ann", u"Adams, Ann|" + std::u16string(kAnnMobile), u"Adams, Ann|Adams, Ann",
          u"Adams, Ann|" + std::u16string(kAnnMobile)}},
        // A call of "Unknown" goes by its number: the call and the message of that number.
        {"a call of Unknown", 3, kStranger,
         {std::u16string(kStranger) + u"|" + kStranger, u"Unknown|" + std::u16string(kStranger)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pane().Select(c.paneRow, TRUE);
        std::u16string header;
        std::vector<std::u16string> rows;
        PageSteps steps;
        steps.Then<CConversationWnd>([&](CConversationWnd& w) {
            header = w.m_displayName ? w.m_displayName : u"";
            rows = ConversationRows();
            w.Close(1);
        });
        // Runs the conversation modally from the pane and returns only after the step has closed
        // it.
        Pane().Command(kHistoryConversationCommand, 0);
        EXPECT_EQ(steps.Left(), 0u);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Conversation, TwentyOneRowsOrMoreScrollWithArrowsAndABar) {
    int64_t t = Ticks(Utc(2026, 12, 1, 9, 0));
    // 21 messages from one sender. Each round reloads the pane and opens the conversation of the
    // pane's selection.
    for (int i = 0; i < 21; ++i) PutReceivedSms(kStranger, u"again", t += 60 * kSecond, true);
    Start(kPaneHistory);
    for (int rows : {21, 20}) {
        SCOPED_TRACE(rows);
        Reload();
        int flags = -1, count = 0;
        PageSteps steps;
        steps.Then<CConversationWnd>([&](CConversationWnd& w) {
            flags = listWindowList.m_flags;
            count = listWindowList.GetCount();
            w.Close(1);
        });
        Pane().Command(kHistoryConversationCommand, 0);
        EXPECT_EQ(count, rows);
        // 21 rows turn on both the arrows and the scrollbar; 20 rows leave the flags at 0.
        EXPECT_EQ(flags, rows >= 21 ? CQorTouchList::Arrows | CQorTouchList::Scrollbar : 0);
        // One message fewer for the next round.
        Pane().Select(0, TRUE);
        ASSERT_TRUE(Pane().DeleteSelected());
    }
}

TEST_F(Conversation, ReplyIsOfferedOnMessagesAndGoesToTheWindowsNumber) {
    History();
    Start(kPaneHistory);
    Reload();
    Pane().Select(0, TRUE);  // the message Ann was sent, addressed by her file-as name
    std::vector<std::u16string> onCall, onSms;
    PageSteps steps;
    steps.Then<CConversationWnd>([&](CConversationWnd& w) {
        // Row 0 is the sent message and row 1 a call. SMS Reply is greyed on the call, and Contact
        // details is greyed while no contact matches.
        listWindowList.Select(0, TRUE);
        onSms = Menu(w);
        listWindowList.Select(1, TRUE);  // a call
        onCall = Menu(w);
        // The window's number is that name: the reply goes to it as it stands.
        listWindowList.Select(0, TRUE);
        Choose(w, u"SMS Reply");
    });
    EXPECT_EQ(Pane().Command(kHistoryConversationCommand, 0), 1);
    EXPECT_EQ(onSms, (std::vector<std::u16string>{u"SMS Reply", u"Call", u"|", u"-Contact details"}));
    EXPECT_EQ(onCall, (std::vector<std::u16string>{u"-SMS Reply", u"Call", u"|", u"-Contact details"}));
    // One program started, addressed to the name the message was sent to, exactly as it stands.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].line, u"-service \"SMS\" -to \"Adams, Ann\"");
    // Cleared so that the second round counts only its own start.
    started.clear();

    // Once saved, Ann matches: Contact details is enabled and the reply goes to her mobile instead
    // of the name.
    Ann();
    Pane().Select(5, TRUE);  // Ann's first call, with her number
    std::vector<std::u16string> withContact;
    steps.Then<CConversationWnd>([&](CConversationWnd& w) {
        withContact = Menu(w);
        Choose(w, u"SMS Reply");  // on the message she was sent, to "Adams, Ann"
    });
    EXPECT_EQ(Pane().Command(kHistoryConversationCommand, 0), 1);
    EXPECT_EQ(withContact, (std::vector<std::u16string>{u"SMS Reply", u"Call", u"|", u"Contact details"}));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].line, u"-service \"SMS\" -to \"" + std::u16string(kAnnMobile) + u"\"");
}

TEST_F(Conversation, FromTheCardItListsTheContactsItemsGreysDetailsAndACallEndsIt) {
    History();
    Start(kPaneHistory);
    Reload();
    LONG ann = Ann();
    // Only the oid is set; the conversation finds her items and her company from it.
    ContactRecord record;
    record.contactOid = ann;
    std::vector<std::u16string> rows, menu;
    std::u16string company;
    INT_PTR ended = 0;
    PageSteps steps;
    // The card runs the conversation from its menu, and ends as it ended.
    steps.Then<CContactCard>([&](CContactCard& card) {
        // The card ends with whatever the conversation returned, which is 2 here after Call.
        ended = RunConversationForContact(card, record);
        card.EndModal(ended);
    });
    steps.Then<CConversationWnd>([&](CConversationWnd& w) {
        rows = ConversationRows();
        menu = Menu(w);
        company = w.m_contact.company ? w.m_contact.company : u"";
        Choose(w, u"Call");
    });
    EXPECT_EQ(RunPage(main->Card()), 2);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(menu, (std::vector<std::u16string>{u"SMS Reply", u"Call", u"|", u"-Contact details"}));
    EXPECT_EQ(company, u"Adams Freight");
    // Her number: the first of home, work and mobile that she has.
    auto calls = PhoneNetworkCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, kAnnMobile);
    PhoneNetworkAction(hostce::PhoneAction::Hangup);
}

// History -> conversation -> message, while new messages arrive and the pane cuts its oldest rows:
// the conversation keeps its own texts and rows, and takes the tapped row again.
TEST_F(Conversation, ItSurvivesThePaneReloadingAndCuttingWhileAMessageIsOpen) {
    // Two messages from the stranger, then 98 from another number, so at 100 entries in all,
    // "first" is pane row 99.
    int64_t t = Ticks(Utc(2026, 12, 1, 9, 0));
    PutReceivedSms(kStranger, u"first", t += 60 * kSecond);
    PutReceivedSms(kStranger, u"second", t += 60 * kSecond);
    for (int i = 0; i < 98; ++i) PutReceivedSms(u"+14255550300", u"noise", t += 60 * kSecond, true);
    Start(kPaneHistory);
    main->Options().historyRange = 2;  // the last 100
    Reload();
    ASSERT_EQ(Pane().GetCount(), 100);
    Pane().Select(99, TRUE);  // the oldest, "first"
    std::u16string name;
    std::vector<std::u16string> texts;
    int selected = -1, unreadRead = -1;
    PageSteps steps;
    steps.Then<CConversationWnd>([&](CConversationWnd& w) {
        ASSERT_EQ(listWindowList.GetCount(), 2);
        listWindowList.Select(0, TRUE);  // "second"
        // Opens the selected message nested; this step stays inside the call until that window
        // closes.
        w.OnCommand(w.window, kConversationSmsRowCommand, 0);
        // These are read after the message has closed and the conversation has rebuilt its rows
        // from the pane. Only "second" is left, it is still selected, and opening it has marked it
        // read (1).
        name = w.m_name;
        for (int i = 0; i < listWindowList.GetCount(); ++i) {
            auto* sms = static_cast<CSmsHistoryItem*>(listWindowList.GetItem(i)->data);
            texts.push_back(sms->m_message->text);
            if (i == 0) unreadRead = int(sms->m_message->read);
        }
        selected = listWindowList.m_selected;
        w.Close(1);
    });
    steps.Then<CSmsMessageWnd>([&](CSmsMessageWnd& m) {
        // A 101st message arrives and the main window is sent the new unread count while the
        // message is open. The test expects this to reload the pane and push "first" out of the
        // last 100.
        PutReceivedSms(u"+14255550301", u"new", t += 60 * kSecond);
        SendMessageW(main->window, 1527, GetUnreadSmsCount(), 0);
        m.Close(1);
    });
    Pane().Command(kHistoryConversationCommand, 0);
    EXPECT_EQ(steps.Left(), 0u);
    EXPECT_EQ(name, kStranger);
    // "first" left the pane's last 100; the conversation lists what the pane holds now.
    EXPECT_EQ(texts, std::vector<std::u16string>{u"second"});
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(unreadRead, 1);
}

// A message of the same person arrives while the tapped one is open: the rows are cloned again with
// it on top, and the tapped message stays selected where it now stands.
TEST_F(Conversation, ReturningFromAMessageSelectsTheTappedEntryWhereverItNowStands) {
    int64_t t = Ticks(Utc(2026, 12, 1, 9, 0));
    PutReceivedSms(kStranger, u"first", t += 60 * kSecond);
    PutReceivedSms(kStranger, u"second", t += 60 * kSecond);
    Start(kPaneHistory);
    Reload();
    Pane().Select(0, TRUE);
    std::u16string selectedText;
    int rows = 0;
    PageSteps steps;
    steps.Then<CConversationWnd>([&](CConversationWnd& w) {
        ASSERT_EQ(listWindowList.GetCount(), 2);
        // Row 1 is "first". "third" arrives while it is open, so on return there are 3 rows and
        // "first" is selected at index 2.
        listWindowList.Select(1, TRUE);  // "first"
        w.OnCommand(w.window, kConversationSmsRowCommand, 0);
        rows = listWindowList.GetCount();
        if (auto* sms = dynamic_cast<CSmsHistoryItem*>(w.SelectedItem())) selectedText = sms->m_message->text;
        w.Close(1);
    });
    steps.Then<CSmsMessageWnd>([&](CSmsMessageWnd& m) {
        PutReceivedSms(kStranger, u"third", t += 60 * kSecond);
        SendMessageW(main->window, 1527, GetUnreadSmsCount(), 0);
        m.Close(1);
    });
    Pane().Command(kHistoryConversationCommand, 0);
    EXPECT_EQ(steps.Left(), 0u);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(selectedText, u"first");
}

// ---- The SMS message ----

TEST_F(HistoryWindows, SmsHeaderShowsReceivedOrSentWithATwoDigitYear) {
    struct Case {
        WORD year;
        bool incoming;
        const char16_t* shown;
    } cases[] = {{2009, true, u"Received: 14:07 - 03/09/09"},
                 {1999, false, u"Sent: 14:07 - 03/09/99"},
                 {2100, true, u"Received: 14:07 - 03/09/00"}};
    for (const Case& c : cases) {
        SmsRecord record;
        record.Init();
        record.time = LocalToUtc(c.year, 3, 9, 14, 7);
        record.incoming = c.incoming;
        CSmsMessageWnd w(1, nullptr);
        w.SetMessage(record);
        WCHAR shown[64];
        w.TimeText(shown);
        EXPECT_EQ(std::u16string(shown), c.shown);
    }
}

TEST_F(HistoryWindows, OpeningAnUnreadMessageMarksItReadInTheStoreAndAReadOneLeavesTheStore) {
    int64_t t = Ticks(Utc(2026, 12, 1, 9, 0));
    PutReceivedSms(kStranger, u"unread", t);
    PutReceivedSms(u"+14255550188", u"read here, unread in the store", t + kSecond);
    Start(kPaneHistory);
    // The read state of the inbox message with that text, or false when no message has it.
    auto stored = [](const std::u16string& text) {
        for (const StoredSms& m : SmsInFolder(kInbox))
            if (m.text == text) return m.read;
        return false;
    };
    // In both rounds the window's copy ends up read. Only the unread record is written back to the
    // store as read; the record that already claims read stays unread in the store.
    for (bool read : {false, true}) {
        SmsRecord record;
        record.Init();
        record.address = CQorStringHelper::Duplicate(read ? u"+14255550188" : kStranger);
        record.text = CQorStringHelper::Duplicate(read ? u"read here, unread in the store" : u"unread");
        record.time = Time(read ? t + kSecond : t);
        record.incoming = 1;
        record.read = read;
        CSmsMessageWnd w(1, nullptr);
        w.SetMessage(record);
        EXPECT_EQ(w.m_message.read, 1u);
        EXPECT_EQ(stored(record.text), !read);
    }
}

TEST_F(HistoryWindows, AMessageWithoutTextOrAddressShowsAnEmptyListOverTheOpenersRows) {
    Start(kPaneHistory);
    // Exposes the protected RunNested so the step can open the message over the details.
    struct Opener : CCallDetailsWnd {
        using CCallDetailsWnd::CCallDetailsWnd;
        using CContactListWnd::RunNested;
    };
    // A connected, ended call from kStranger with no name type gives 4 owner-drawn rows, and those
    // must be back once the message closes.
    CCallHistoryItem item = CallItem({.name = u"Lee"});
    for (bool noText : {true, false}) {
        SCOPED_TRACE(noText);
        Opener details(1, nullptr);
        details.SetCall(&item);
        int rows = -1, rowsAfter = -1;
        bool owned = false;
        PageSteps steps;
        steps.Then<Opener>([&](Opener& w) {
            SmsRecord record;
            record.Init();
            // First round: no text but an address; second round: text but no address.
            record.text = noText ? nullptr : CQorStringHelper::Duplicate(u"text");
            record.address = noText ? CQorStringHelper::Duplicate(kStranger) : nullptr;
            CSmsMessageWnd message(1, nullptr);
            message.SetMessage(record);
            Skin(message);
            steps.Then<CSmsMessageWnd>([&](CSmsMessageWnd& m) {
                rows = listWindowList.GetCount();
                owned = listWindowList.m_ownerWindow == m.window;
                m.Close(1);
            });
            w.RunNested(message, FALSE);
            rowsAfter = OwnerDrawnRows();
            w.Close(1);
        });
        RunPage(details);
        EXPECT_EQ(rows, 0);
        EXPECT_TRUE(owned);
        EXPECT_EQ(rowsAfter, 4);
    }
}

TEST_F(HistoryWindows, TheMessageRowIsTallEnoughForItsWholeWrappedText) {
    Start(kPaneHistory);
    std::u16string longText;
    // Forty words, "worda " through "wordn ", cycling the letters a to z, so the text wraps over
    // several lines.
    for (int i = 0; i < 40; ++i) longText += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
    // Three quarters of the icon width. A row is never shorter than twice this, and "Hi" is
    // exactly that height.
    int base = GetSystemMetrics(SM_CXICON) * 3 / 4;
    struct Case {
        const char* name;
        std::u16string text;
    } cases[] = {{"short", u"Hi"}, {"long", longText}, {"many lines", u"one\ntwo\nthree\nfour\nfive\nsix\nseven"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmsRecord record;
        record.Init();
        record.text = CQorStringHelper::Duplicate(c.text.c_str());
        record.address = CQorStringHelper::Duplicate(kStranger);
        CSmsMessageWnd w(1, nullptr);
        w.SetMessage(record);
        int height = 0;
        RECT needed{};
        PageSteps steps;
        steps.Then<CSmsMessageWnd>([&](CSmsMessageWnd& m) {
            height = listWindowList.GetItem(0)->height;
            // The text as the row draws it, at the row's width.
            needed = RECT{0, 0, listWindowList.m_itemRect.right - listWindowList.m_itemRect.left, 0};
            HDC dc = GetDC(m.window);
            HGDIOBJ old = SelectObject(dc, m.m_titleFont);
            DrawTextW(dc, c.text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(m.window, dc);
            m.Close(1);
        });
        RunPage(w);
        EXPECT_GE(height, 2 * base);
        EXPECT_GE(height, needed.bottom - needed.top);
        if (c.text == u"Hi") {
            EXPECT_EQ(height, 2 * base);
        }
    }
}

TEST_F(HistoryWindows, RepliesAndCallsGoToTheContactsMobileElseTheAddress) {
    Start(kPaneHistory);
    Ann();
    struct Case {
        const char* name;
        const WCHAR* address;
        const WCHAR* target;
    } cases[] = {
        {"from Ann's file-as name", u"Adams, Ann", kAnnMobile},
        {"from a stranger", kStranger, kStranger},
        {"from an alphabetic sender", u"BANK", u"BANK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        SmsRecord record;
        record.Init();
        record.text = CQorStringHelper::Duplicate(u"Hello");
        record.address = CQorStringHelper::Duplicate(c.address);
        CSmsMessageWnd w(1, &main->Card());
        w.SetMessage(record);
        PageSteps steps;
        steps.Then<CSmsMessageWnd>([&](CSmsMessageWnd& m) { Choose(m, u"SMS Reply"); });
        EXPECT_EQ(RunPage(w), 2);
        ASSERT_EQ(started.size(), 1u);
        // The reply starts tmail.exe with the SMS service and the quoted target.
        EXPECT_EQ(started[0].image, u"tmail.exe");
        EXPECT_EQ(started[0].line, u"-service \"SMS\" -to \"" + std::u16string(c.target) + u"\"");
    }
}

// ---- What goes to the phone and the messaging program ----

// An alphabetic sender has no number: the beep and the word, nothing dialled, the window stays.
TEST_F(HistoryWindows, CallingAnAlphabeticSenderSaysThereIsNoNumberToDial) {
    Start(kPaneHistory);
    SmsRecord record;
    record.Init();
    record.text = CQorStringHelper::Duplicate(u"Your code is 1234");
    record.address = CQorStringHelper::Duplicate(u"BANK");
    CSmsMessageWnd w(1, &main->Card());
    w.SetMessage(record);
    MessageBoxScript boxes;
    std::u16string notice;
    PageSteps steps;
    // Call opens the question box nested inside Choose, and its own step dismisses the box. Only
    // then does this step close the message with 1, because the failed call left it open.
    steps.Then<CSmsMessageWnd>([&](CSmsMessageWnd& m) {
        Choose(m, u"Call");
        m.Close(1);
    });
    steps.Then<CQuestionBox>([&](CQuestionBox& box) {
        notice = box.m_text ? box.m_text : u"";
        box.OnLeftSoftKey();
    });
    EXPECT_EQ(RunPage(w), 1);
    EXPECT_EQ(notice, kNoNumberToDialText);
    // Exactly one beep, the MB_ICONHAND one.
    EXPECT_EQ(boxes.Beeps(), std::vector<UINT>{MB_ICONHAND});
    EXPECT_TRUE(PhoneNetworkCalls().empty());
}

// ---- Pictures for a person to look at ----

TEST_F(Conversation, ScreenshotsOfEachWindowAndItsMenuAtBothResolutions) {
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    History();
    // The newest entry of all, so it is row 0 of Ann's conversation.
    PutReceivedSms(u"Adams, Ann",
                   u"The parcel is at the depot. Pick it up before six, or call me and I will bring it round "
                   u"tomorrow morning.",
                   Ticks(Utc(2026, 12, 1, 9, 30)));
    // Ann is saved in the first round only; the second round reuses the oid to check the
    // conversation's contact.
    LONG ann = 0;
    for (int w : {240, 480}) {
        // 240x320, then 480x640.
        Screen(w, w * 4 / 3);
        Start(kPaneHistory);
        if (!ann) ann = Ann();
        Reload();
        std::string size = std::to_string(w) + "x" + std::to_string(w * 4 / 3);
        // Saves the whole screen. With withMenu it then moves the clock on as Choose does, opens
        // the page's menu, saves a second file with _menu_ in its name and closes the menu.
        auto save = [&](CQorWnd& page, const std::string& what, bool withMenu) {
            UpdateWindow(page.window);
            Run();
            HDC screen = GetDC(nullptr);
            EXPECT_TRUE(SavePng(screen, shots + "/contacts_" + what + "_" + size + ".png")) << what;
            ReleaseDC(nullptr, screen);
            if (!withMenu) return;
            clock.Advance(1100);
            static_cast<CContactListWnd&>(page).ShowMenu();
            ASSERT_TRUE(listWindowMenu->window) << what;
            UpdateWindow(listWindowMenu->window);
            Run();
            screen = GetDC(nullptr);
            EXPECT_TRUE(SavePng(screen, shots + "/contacts_" + what + "_menu_" + size + ".png")) << what;
            ReleaseDC(nullptr, screen);
            listWindowMenu->Close();
        };
        PageSteps steps;
        // The conversation opens the long message and then Ann's call at row 2, each nested and
        // ended by its own step, so the steps are queued in that order.
        steps.Then<CConversationWnd>([&](CConversationWnd& c) {
            EXPECT_EQ(c.m_contact.contactOid, ann);
            save(c, "conversation", true);
            listWindowList.Select(0, TRUE);  // the long message
            c.OnCommand(c.window, kConversationSmsRowCommand, 0);
            listWindowList.Select(2, TRUE);  // her call
            c.OnCommand(c.window, kConversationCallRowCommand, 0);
            c.Close(1);
        });
        steps.Then<CSmsMessageWnd>([&](CSmsMessageWnd& m) {
            save(m, "smsmessage", true);
            m.Close(1);
        });
        steps.Then<CCallDetailsWnd>([&](CCallDetailsWnd& d) {
            save(d, "calldetails", true);
            d.Close(1);
        });
        // Newest first: row 0 is the 09:30 message, row 1 the sent one and row 2 Ann's outgoing
        // call.
        Pane().Select(2, TRUE);  // a call of Ann's
        Pane().Command(kHistoryConversationCommand, 0);
        EXPECT_EQ(steps.Left(), 0u);
        Stop();
    }
}

}  // namespace
}  // namespace contactstest
