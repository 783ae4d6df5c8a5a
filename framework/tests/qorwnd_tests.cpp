// The window base: dispatch to slots, creation and its single-instance test, dialogs from the
// program's template, ending and destroying.
#include <devicetest.h>
#include <inputinjector.h>
#include <virtualclock.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/qorwnd.h"

namespace {

using hostce::test::DeviceTest;

// The program's empty dialog template, id 130, 186 x 95 dialog units.
std::vector<WORD> EmptyTemplate() {
    // Nine WORDs hold the 18-byte DLGTEMPLATE header that the memcpy writes; every later push_back
    // lands after it.
    std::vector<WORD> t(9);
    DLGTEMPLATE header{0x80080048, 0, 0, 0, 0, 186, 95};
    std::memcpy(t.data(), &header, sizeof header);
    // In the standard dialog template layout, the three zeros leave the menu, class and title
    // empty, and the 8 is the point size that comes before the face name.
    for (WORD w : {0, 0, 0, 8}) t.push_back(w);
    for (char16_t c : std::u16string_view(u"MS Shell Dlg")) t.push_back(WORD(c));
    // The terminator of the face name ends the template.
    t.push_back(0);
    return t;
}
// This is defined before templateResource in the same translation unit, so it is already built
// when the constructor below takes its data pointer. The vector must not grow later, or that
// pointer would dangle.
const std::vector<WORD> dialogTemplate = EmptyTemplate();
struct TemplateResource {
    TemplateResource() {
        // The table is static so the registered entry outlives the constructor, and the size is in
        // bytes, two per WORD.
        static const HostceEmbeddedResource r[] = {{nullptr, 5, nullptr, 130,
                                                    reinterpret_cast<const unsigned char*>(dialogTemplate.data()),
                                                    DWORD(dialogTemplate.size() * 2)}};
        // Registration runs during static initialisation, before any test, so each DoDialog with
        // 130 can load the template.
        HostceRegisterResources(r, 1);
    }
} templateResource;

// Records the slots it is called in; chosen slots answer with a given result.
class Probe : public CQorWnd {
public:
    // The slot names in call order, and the message numbers that reached OnUserMessage; tests
    // clear calls between sends.
    std::vector<std::string> calls;
    std::vector<UINT> userMessages;
    // Every recording slot returns this value. The default of -1 is the answer the dispatch passes
    // on to DefaultProc.
    LRESULT answer = -1;
    // OnCreate returns this value unchanged; -1 makes Create fail and leave window null.
    LRESULT createAnswer = 1;
    bool defaulted = false;
    POINT lastPoint{};

    // Records the slot and returns the answer the test set, so one object serves every case.
    LRESULT Note(const char* slot) {
        calls.push_back(slot);
        return answer;
    }
    // OnCreate does not call Note, so creating the window leaves calls empty.
    LRESULT OnCreate(HWND, WPARAM, LPARAM) override { return createAnswer; }
    LRESULT OnSize(HWND, WPARAM, LPARAM) override { return Note("OnSize"); }
    LRESULT OnKeyDown(HWND, WPARAM, LPARAM) override { return Note("OnKeyDown"); }
    LRESULT OnKeyUp(HWND, WPARAM, LPARAM) override { return Note("OnKeyUp"); }
    LRESULT OnChar(HWND, WPARAM, LPARAM) override { return Note("OnChar"); }
    LRESULT OnCommand(HWND, WPARAM, LPARAM) override { return Note("OnCommand"); }
    LRESULT OnTimer(HWND, WPARAM, LPARAM) override { return Note("OnTimer"); }
    LRESULT OnHotKey(HWND, WPARAM, LPARAM) override { return Note("OnHotKey"); }
    LRESULT OnCopyData(HWND, WPARAM, LPARAM) override { return Note("OnCopyData"); }
    LRESULT OnHelp(HWND, WPARAM, LPARAM) override { return Note("OnHelp"); }
    LRESULT OnNotify(HWND, WPARAM, LPARAM) override { return Note("OnNotify"); }
    LRESULT OnSettingChange(HWND, WPARAM, LPARAM) override { return Note("OnSettingChange"); }
    LRESULT OnCtlColorStatic(HWND, WPARAM, LPARAM) override { return Note("OnCtlColorStatic"); }
    LRESULT OnCtlColorBtn(HWND, WPARAM, LPARAM) override { return Note("OnCtlColorBtn"); }
    LRESULT OnEnterMenuLoop(HWND, WPARAM, LPARAM) override { return Note("OnEnterMenuLoop"); }
    LRESULT OnExitMenuLoop(HWND, WPARAM, LPARAM) override { return Note("OnExitMenuLoop"); }
    LRESULT OnSysColorChange(HWND, WPARAM, LPARAM) override { return Note("OnSysColorChange"); }
    LRESULT OnHScroll(HWND, WPARAM, LPARAM) override { return Note("OnHScroll"); }
    LRESULT OnVScroll(HWND, WPARAM, LPARAM) override { return Note("OnVScroll"); }
    LRESULT OnDrawItem(HWND, WPARAM, LPARAM) override { return Note("OnDrawItem"); }
    LRESULT OnMeasureItem(HWND, WPARAM, LPARAM) override { return Note("OnMeasureItem"); }
    LRESULT OnMessage3FF(HWND, WPARAM, LPARAM) override { return Note("OnMessage3FF"); }
    // The base hands over the point already split from lParam; it is kept so the test can check
    // how it was split.
    LRESULT OnLButtonDown(HWND, POINT p) override {
        lastPoint = p;
        return Note("OnLButtonDown");
    }
    // One slot serves a range of messages, so the number is recorded to check which ones arrived.
    LRESULT OnUserMessage(HWND, UINT message, WPARAM, LPARAM) override {
        userMessages.push_back(message);
        return Note("OnUserMessage");
    }
    // OnClose passes on to the base, so the base's closing work still runs after the call is
    // recorded.
    LRESULT OnClose(HWND w, WPARAM wp, LPARAM lp) override {
        calls.push_back("OnClose");
        return CQorWnd::OnClose(w, wp, lp);
    }
    // DefaultProc notes that it was reached, then keeps the base behaviour.
    LRESULT DefaultProc(HWND w, UINT m, WPARAM wp, LPARAM lp) override {
        defaulted = true;
        return CQorWnd::DefaultProc(w, m, wp, lp);
    }
};

class Wnd : public DeviceTest {
protected:
    hostce::test::VirtualClock clock;
};

// On success Create returns 1 and on failure 0, as the tests check. The window is a parentless 100
// x 100 popup at the origin.
int CreateProbe(CQorWnd& w, LPCWSTR title = u"Probe", LPCWSTR cls = u"ClassProbe", DWORD style = WS_POPUP) {
    return w.Create(title, nullptr, GetModuleHandleW(nullptr), cls, 0, 0, 100, 100, 0, style);
}

TEST_F(Wnd, EachMessageReachesItsSlotAndMinusOneGoesOnToTheDefault) {
    struct Case {
        UINT message;
        const char* slot;
    } cases[] = {
        {WM_SIZE, "OnSize"},
        {WM_KEYDOWN, "OnKeyDown"},
        {WM_KEYUP, "OnKeyUp"},
        {WM_CHAR, "OnChar"},
        {WM_COMMAND, "OnCommand"},
        {WM_TIMER, "OnTimer"},
        {WM_HOTKEY, "OnHotKey"},
        {WM_COPYDATA, "OnCopyData"},
        {WM_HELP, "OnHelp"},
        {WM_NOTIFY, "OnNotify"},
        {WM_SETTINGCHANGE, "OnSettingChange"},
        {WM_CTLCOLORSTATIC, "OnCtlColorStatic"},
        {WM_CTLCOLORBTN, "OnCtlColorBtn"},
        {WM_ENTERMENULOOP, "OnEnterMenuLoop"},
        {WM_EXITMENULOOP, "OnExitMenuLoop"},
        {WM_SYSCOLORCHANGE, "OnSysColorChange"},
        {WM_HSCROLL, "OnHScroll"},
        {WM_VSCROLL, "OnVScroll"},
        {WM_DRAWITEM, "OnDrawItem"},
        {WM_MEASUREITEM, "OnMeasureItem"},
        {0x03FF, "OnMessage3FF"},
        {0x0400, "OnUserMessage"},
        {0x0612, "OnUserMessage"},
    };
    Probe p;
    ASSERT_EQ(CreateProbe(p), 1);
    for (const auto& c : cases) {
        // 0 is among the answers so that only -1, and not every falsy value, is taken as "go on to
        // the default".
        for (LRESULT answer : {LRESULT(-1), LRESULT(0), LRESULT(9)}) {
            p.calls.clear();
            p.defaulted = false;
            p.answer = answer;
            // SendMessageW runs the window procedure before it returns, so calls and defaulted are
            // complete here.
            LRESULT r = SendMessageW(p.window, c.message, 0, 0);
            ASSERT_EQ(p.calls, std::vector<std::string>{c.slot}) << c.message;
            // With -1 the result comes from the default procedure, so r is only compared for 0 and
            // 9.
            EXPECT_EQ(p.defaulted, answer == -1) << c.message;
            if (answer != -1) {
                EXPECT_EQ(r, answer);
            }
        }
    }
    // Each user message was sent three times; the first and last entries show that 0x0400 and
    // 0x0612 both reached the slot with their own numbers.
    EXPECT_EQ(p.userMessages.front(), 0x0400u);
    EXPECT_EQ(p.userMessages.back(), 0x0612u);
}

TEST_F(Wnd, PenPointsAreTheHalvesOfLParamWithoutSign) {
    Probe p;
    ASSERT_EQ(CreateProbe(p), 1);
    // WORD(-3) is 65533 in the low half of lParam. Expecting 65533 rather than -3 shows the base
    // takes the halves unsigned.
    SendMessageW(p.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(-3), 7));
    EXPECT_EQ(p.lastPoint.x, 65533);
    EXPECT_EQ(p.lastPoint.y, 7);
}

TEST_F(Wnd, CreateResultIsReturnedUnchangedAndMinusOneFailsCreation) {
    Probe p;
    // OnCreate answers -1, so Create must return 0 and leave no handle on the object.
    p.createAnswer = -1;
    EXPECT_EQ(CreateProbe(p), 0);
    EXPECT_EQ(p.window, nullptr);
    // The creation message's result as it comes back from the window procedure.
    Probe bound;
    ASSERT_EQ(CreateProbe(bound, u"Other", u"ClassOther"), 1);
    Probe q;
    q.createAnswer = 42;
    // The first member of CREATESTRUCTW, lpCreateParams, carries the object that WindowProc binds
    // on WM_CREATE.
    CREATESTRUCTW record{&q};
    // Called directly, WM_CREATE returns q's 42 unchanged and binds q to bound's handle.
    EXPECT_EQ(CQorWnd::WindowProc(bound.window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&record)), 42);
    EXPECT_EQ(q.window, bound.window);
    q.window = nullptr;  // the window still belongs to bound
    // The direct call rebound the handle to q. Putting bound back makes later messages and
    // teardown reach bound rather than the stack object q.
    SetWindowLongPtrW(bound.window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&bound));
}

TEST_F(Wnd, QuitDispatchedToAWindowIsHandledLikeClose) {
    Probe p;
    ASSERT_EQ(CreateProbe(p), 1);
    // A WM_QUIT posted to a window carries that handle, so DispatchMessageW delivers it to the
    // window procedure, which treats it as a close.
    PostMessageW(p.window, WM_QUIT, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, p.window, 0, 0, PM_REMOVE));
    DispatchMessageW(&msg);
    EXPECT_EQ(p.calls, std::vector<std::string>{"OnClose"});
    // A second quit, this time for the thread with a null hwnd, is expected in the queue once the
    // close handling has run.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.hwnd, nullptr);
}

TEST_F(Wnd, ASecondWindowOfTheSameClassAndTitleIsRefusedAndTheFirstComesForward) {
    Probe first, other, second;
    ASSERT_EQ(CreateProbe(first, u"Calls", u"CallClass", WS_POPUP | WS_VISIBLE), 1);
    ASSERT_EQ(CreateProbe(other, u"Else", u"ClassElse", WS_POPUP | WS_VISIBLE), 1);
    // other is the newer visible window, so it holds the foreground. Any later change must
    // therefore come from the refused Create.
    ASSERT_EQ(GetForegroundWindow(), other.window);
    // The class and title match first: Create returns 0, makes no window, and brings first to the
    // foreground.
    EXPECT_EQ(CreateProbe(second, u"Calls", u"CallClass"), 0);
    EXPECT_EQ(GetForegroundWindow(), first.window);
    EXPECT_EQ(second.window, nullptr);
}

TEST_F(Wnd, WithAnEmptyTitleNoSearchIsMadeAndNothingComesForward) {
    Probe first, other, second;
    ASSERT_EQ(CreateProbe(first, u"", u"CallClass", WS_POPUP | WS_VISIBLE), 1);
    ASSERT_EQ(CreateProbe(other, u"Else", u"ClassElse", WS_POPUP | WS_VISIBLE), 1);
    // The class is still held by the first object, so the second cannot register it.
    EXPECT_EQ(CreateProbe(second, u"", u"CallClass"), 0);
    // The refusal here comes from the class registration, not from a search, so the foreground
    // stays with other.
    EXPECT_EQ(GetForegroundWindow(), other.window);
}

TEST_F(Wnd, ANullClassNameRegistersTheDefaultClassUntilDestroy) {
    Probe p;
    // A null class name makes Create register and use QorClassDefault.
    ASSERT_EQ(CreateProbe(p, u"Plain", nullptr), 1);
    EXPECT_EQ(FindWindowW(u"QorClassDefault", u"Plain"), p.window);
    EXPECT_EQ(p.Destroy(), 1);
    EXPECT_FALSE(IsWindow(FindWindowW(u"QorClassDefault", u"Plain")));
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QorClassDefault";
    // RegisterClassW would fail while the class was still registered, so a non-zero atom shows
    // Destroy unregistered it.
    EXPECT_NE(RegisterClassW(&wc), 0);  // unregistered by Destroy
}

TEST_F(Wnd, EndModalOnAWindowHandlesItsQueueThenEndsTheLoop) {
    Probe p;
    ASSERT_EQ(CreateProbe(p), 1);
    // This is posted before EndModal, so it is already in the queue when EndModal runs.
    PostMessageW(p.window, WM_COMMAND, 1, 0);
    // EndModal handles the queued message (OnCommand runs before it returns), then posts a quit
    // that carries the code.
    p.EndModal(5);
    EXPECT_EQ(p.calls, std::vector<std::string>{"OnCommand"});
    MSG msg;
    int loops = 0;
    while (GetMessageW(&msg, nullptr, 0, 0)) ++loops;
    EXPECT_EQ(loops, 0);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(Wnd, EndModalWithoutAWindowDoesNothing) {
    Probe p;
    // With no window, EndModal posts nothing, not even a quit.
    p.EndModal(3);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A page that opens another page from its first activation, as pages do from a command.
class Page : public CQorWnd {
public:
    // child is opened from the handler and endWith goes to EndModal. The results record what the
    // nested DoDialog calls returned, and log is shared by both pages.
    Page* child = nullptr;
    INT_PTR endWith = 0;
    INT_PTR childResult = 0;
    INT_PTR againResult = 0;
    std::vector<std::string>* log = nullptr;
    bool started = false;
    // Only the first WA_ACTIVE starts the work, since the nested dialogs reactivate this page.
    // Returning -1 lets activation also reach the default handling.
    LRESULT OnActivate(HWND, WPARAM w, LPARAM) override {
        if (LOWORD(w) == WA_ACTIVE && !started) {
            started = true;
            // The work is posted rather than done here, so the nested dialog opens from this
            // dialog's running loop after activation completes.
            PostMessageW(window, WM_USER, 0, 0);
        }
        return -1;
    }
    LRESULT OnUserMessage(HWND, UINT, WPARAM, LPARAM) override {
        // DoDialog on an object whose dialog is already open returns 1 without opening a second
        // one.
        againResult = DoDialog(nullptr, GetModuleHandleW(nullptr), 130);
        // The nested DoDialog blocks here until the inner page ends, and returns its EndModal
        // value.
        if (child) childResult = child->DoDialog(window, GetModuleHandleW(nullptr), 130);
        EndModal(endWith);
        return 1;
    }
    LRESULT OnDestroy(HWND w, WPARAM wp, LPARAM lp) override {
        // endWith tells the pages apart, so the log shows the order of destruction.
        log->push_back(endWith == 1 ? "outer" : "inner");
        return CQorWnd::OnDestroy(w, wp, lp);
    }
};

TEST_F(Wnd, DialogsNestEndInOrderWithTheirResultsAndDoDialogOnAnOpenOneReturnsOne) {
    std::vector<std::string> log;
    Page outer, inner;
    outer.child = &inner;
    outer.endWith = 1;
    inner.endWith = 2;
    outer.log = inner.log = &log;
    // The outer dialog returns its own endWith, 1.
    EXPECT_EQ(outer.DoDialog(nullptr, GetModuleHandleW(nullptr), 130), 1);
    EXPECT_EQ(outer.childResult, 2);
    EXPECT_EQ(outer.againResult, 1);
    EXPECT_EQ(inner.againResult, 1);
    // The inner page is destroyed first, because its DoDialog returns inside the outer page's
    // handler.
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(outer.window, nullptr);
}

TEST_F(Wnd, DoDialogWithoutTheTemplateFails) {
    Page p;
    // No template is registered under 4711, so DoDialog returns -1 without a window.
    EXPECT_EQ(p.DoDialog(nullptr, GetModuleHandleW(nullptr), 4711), -1);
}

TEST_F(Wnd, CloseEndsADialogWithZero) {
    class Closing : public CQorWnd {
        LRESULT OnCreate(HWND w, WPARAM, LPARAM) override {
            // The message is posted, so the close is handled once the dialog loop runs; closing
            // ends the dialog with 0.
            PostMessageW(w, WM_CLOSE, 0, 0);
            return 1;
        }
    } page;
    EXPECT_EQ(page.DoDialog(nullptr, GetModuleHandleW(nullptr), 130), 0);
}

TEST_F(Wnd, DestroyUnbindsTheWindowSoAMessageAfterTheObjectIsGoneReachesTheDefault) {
    // A page that destroys and deletes itself from a handler; its dialog window lives on until the
    // loop sees the end.
    class Leaving : public CQorWnd {
    public:
        LONG_PTR* bound = nullptr;
        LRESULT* later = nullptr;
        LRESULT OnCreate(HWND w, WPARAM, LPARAM) override {
            PostMessageW(w, WM_USER, 0, 0);
            return 1;
        }
        LRESULT OnUserMessage(HWND, UINT message, WPARAM, LPARAM) override {
            // If WM_USER + 1 reached a live object, it would get 7; the test expects 0 from the
            // default instead.
            if (message != WM_USER) return 7;  // would be answered by a live object
            // Members are copied to locals first, because this is deleted below.
            HWND own = window;
            LONG_PTR* boundOut = bound;
            LRESULT* laterOut = later;
            Destroy();
            *boundOut = GetWindowLongPtrW(own, GWL_USERDATA);
            delete this;
            *laterOut = SendMessageW(own, WM_USER + 1, 0, 0);
            return 1;
        }
    };
    LONG_PTR bound = -1;
    LRESULT later = -1;
    auto* page = new Leaving;
    page->bound = &bound;
    page->later = &later;
    // The dialog still ends with 1, but page is deleted and must not be used after this call.
    EXPECT_EQ(page->DoDialog(nullptr, GetModuleHandleW(nullptr), 130), 1);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(later, 0);
}

TEST_F(Wnd, PaintGoesToOnDrawWithTheClientRectangleOnlyWhileThePagePaintsItself) {
    class Drawing : public CQorWnd {
    public:
        RECT drawn{};
        int draws = 0;
        LRESULT OnDraw(HDC dc, RECT* client) override {
            EXPECT_NE(dc, nullptr);
            // The client rectangle starts at 0,0, so its right and bottom equal the popup's 120 x
            // 90 size.
            drawn = *client;
            ++draws;
            return 1;
        }
    } w;
    ASSERT_EQ(w.Create(u"D", nullptr, nullptr, u"ClassDraw", 5, 5, 120, 90, 0, WS_POPUP | WS_VISIBLE), 1);
    // The new visible window has a pending paint, which UpdateWindow delivers at once.
    UpdateWindow(w.window);
    EXPECT_EQ(w.draws, 1);
    EXPECT_EQ(w.drawn.right, 120);
    EXPECT_EQ(w.drawn.bottom, 90);
    // With paintsItself zero, WM_PAINT goes to the default procedure, so draws stays at 1.
    w.paintsItself = 0;
    InvalidateRect(w.window, nullptr, FALSE);
    UpdateWindow(w.window);
    EXPECT_EQ(w.draws, 1);
    RECT update;
    // A false result means the default procedure validated the region.
    EXPECT_FALSE(GetUpdateRect(w.window, &update, FALSE));  // the default procedure painted
}

}  // namespace
