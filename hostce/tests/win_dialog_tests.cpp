// Modal dialogs from memory templates: their start, the owner while they run, Enter and Escape,
// nesting, the quit state, and the system's message boxes.
#include <cstring>
#include <thread>

#include <hostce/shell.h>
#include <messageboxscript.h>

#include "win/desktop.h"
#include "win_fixture.h"

namespace hostce::test {
namespace {

// A template with no controls, the programs' style and "MS Shell Dlg" at 8 points.
std::vector<WORD> Template(short cx, short cy) {
    // Nine words hold the 18-byte DLGTEMPLATE header. The four words after it are the empty menu,
    // class and title and the point size 8, followed by the terminated typeface name.
    std::vector<WORD> t(9);
    DLGTEMPLATE header{0x80080048, 0, 0, 0, 0, cx, cy};
    // The header is copied bytewise rather than stored through a WORD pointer cast to the struct.
    std::memcpy(t.data(), &header, sizeof header);
    for (WORD w : {0, 0, 0, 8}) t.push_back(w);
    for (char16_t c : std::u16string_view(u"MS Shell Dlg")) t.push_back(WORD(c));
    t.push_back(0);
    return t;
}

class Dialogs : public WinTest {
protected:
    // The static callback reaches the fixture through current. It records every message in seen,
    // then forwards to the test's handler, or returns 0 when none is set.
    static INT_PTR CALLBACK DlgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
        auto* self = static_cast<Dialogs*>(current);
        self->seen.push_back(Seen{h, m, w, l});
        return self->dialog ? self->dialog(h, m, w, l) : 0;
    }
    // The template vector lives until the modal loop returns, which covers the whole time the
    // dialog reads it. The result is the value passed to EndDialog.
    INT_PTR Run(HWND owner, LPARAM init = 0, short cx = 200, short cy = 205) {
        auto t = Template(cx, cy);
        return DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), owner, DlgProc, init);
    }
    // Tests set this to a lambda that captures their locals by reference. This works because Run
    // returns before those locals go out of scope.
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> dialog;
};

TEST_F(Dialogs, StartsAtTheTemplateSizeWithTheOwnerDisabledAndActivatesAfterInit) {
    HWND owner = Make(WS_POPUP | WS_VISIBLE, {0, 0, 480, 640});
    std::vector<UINT> order;
    RECT startRect{};
    BOOL ownerEnabled = TRUE;
    dialog = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            order.push_back(m);
            // The init value given to Run arrives as the lParam of WM_INITDIALOG.
            EXPECT_EQ(l, 1234);
            GetWindowRect(h, &startRect);
            return 77;
        }
        if (m == WM_ACTIVATE && LOWORD(w) == WA_ACTIVE) {
            order.push_back(m);
            ownerEnabled = IsWindowEnabled(owner);
            // The page's own move to the screen gives it the size it lays out from.
            MoveWindow(h, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        }
        if (m == WM_SIZE) {
            order.push_back(m);
            // The size follows the dialog's own move to the screen, so the screen here is 480 x
            // 640.
            EXPECT_EQ(l, MAKELPARAM(480, 640));
            EndDialog(h, 5);
        }
        return 0;
    };
    EXPECT_EQ(Run(owner, 1234), 5);
    EXPECT_EQ(order, (std::vector<UINT>{WM_INITDIALOG, WM_ACTIVATE, WM_SIZE}));
    // 200 x 205 dialog units with icons of 64: base units 12 x 26.
    EXPECT_EQ(startRect.right - startRect.left, 600);
    EXPECT_EQ(startRect.bottom - startRect.top, 666);
    // The owner is disabled while the dialog runs and enabled again once it ends.
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
    // Activation goes back to the owner when the dialog ends.
    EXPECT_EQ(All(WM_ACTIVATE).back().hwnd, owner);
    EXPECT_EQ(LOWORD(All(WM_ACTIVATE).back().wParam), WA_ACTIVE);
}

TEST_F(Dialogs, EnterAndEscapeBecomeOkAndCancelOnceAndKeyUpsPassThrough) {
    struct Case {
        UINT key;
        WPARAM command;
    } cases[] = {{VK_RETURN, IDOK}, {VK_ESCAPE, IDCANCEL}};
    for (const auto& c : cases) {
        std::vector<UINT> keys;
        std::vector<WPARAM> commands;
        dialog = [&](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            // The key is sent on activation, so it arrives while the modal loop is running.
            if (m == WM_ACTIVATE && LOWORD(w) == WA_ACTIVE) input.Key(c.key);
            if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR) keys.push_back(m);
            if (m == WM_COMMAND) commands.push_back(w);
            if (m == WM_KEYUP) EndDialog(h, 1);
            return 0;
        };
        EXPECT_EQ(Run(nullptr), 1);
        EXPECT_EQ(commands, (std::vector<WPARAM>{c.command}));
        EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYUP}));
    }
}

TEST_F(Dialogs, OtherKeysReachTheDialog) {
    std::vector<WPARAM> downs;
    dialog = [&](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        // F1 is not translated, so its key down reaches the dialog procedure.
        if (m == WM_ACTIVATE && LOWORD(w) == WA_ACTIVE) input.Key(VK_F1);
        if (m == WM_KEYDOWN) downs.push_back(w);
        if (m == WM_KEYUP) EndDialog(h, 2);
        return 0;
    };
    EXPECT_EQ(Run(nullptr), 2);
    EXPECT_EQ(downs, (std::vector<WPARAM>{VK_F1}));
}

// Each dialog, on init, posts WM_USER + depth to the main window and WM_USER to itself. The outer
// dialog's WM_USER opens a nested dialog that ends with 7, and then the outer one ends with 3.
TEST_F(Dialogs, LoopsNestEndInOrderAndKeepServingTheMainWindow) {
    HWND main = Make(WS_POPUP | WS_VISIBLE);
    int depth = 0;
    std::vector<INT_PTR> results;
    dialog = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            ++depth;
            PostMessageW(main, WM_USER + depth, 0, 0);
            PostMessageW(h, WM_USER, 0, 0);
        }
        if (m == WM_USER) {
            if (depth == 1) {
                results.push_back(Run(h));
                EndDialog(h, 3);
            } else {
                EndDialog(h, 7);
            }
        }
        // depth counts open dialogs, so the nested dialog posts WM_USER + 2 and takes the branch
        // that ends it.
        if (m == WM_DESTROY) --depth;
        return 0;
    };
    EXPECT_EQ(Run(main), 3);
    EXPECT_EQ(results, (std::vector<INT_PTR>{7}));
    // The main window received both posted messages in the order they were posted, so each loop
    // kept dispatching to it.
    EXPECT_EQ(Of(main, {WM_USER + 1, WM_USER + 2}), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

TEST_F(Dialogs, TheQuitStateEndsEveryLoopAndStaysForTheOuterLoop) {
    dialog = [&](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) PostMessageW(h, WM_USER, 0, 0);
        if (m == WM_USER) {
            // The static level persists across both dialog procedures. The outer dialog's WM_USER
            // opens the nested dialog, and the nested one's WM_USER posts the quit.
            static int level = 0;
            if (++level == 1)
                Run(h);
            else
                PostQuitMessage(4);
        }
        return 0;
    };
    // The quit ends the nested loop and then the outer loop. WM_QUIT must still be in the queue
    // afterwards, carrying the code 4.
    Run(nullptr);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 4u);
}

TEST_F(Dialogs, AQuitPostedWhileASentMessageIsServedEndsTheLoopAndStaysForTheOuterLoop) {
    std::thread sender;
    dialog = [&](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR {
        // Another thread's send is served inside the loop's own fetch, as another program's is.
        if (m == WM_INITDIALOG) sender = std::thread([h] { SendMessageW(h, WM_USER + 5, 0, 0); });
        if (m == WM_USER + 5) PostQuitMessage(6);
        return 0;
    };
    // A loop ended by the quit, rather than by EndDialog, returns 0. Joining afterwards guarantees
    // the send has completed.
    EXPECT_EQ(Run(nullptr), 0);
    sender.join();
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 6u);
}

TEST_F(Dialogs, AMissingTemplateFails) {
    // Without a template no dialog is created, and the call returns -1.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, nullptr, DlgProc, 0), -1);
}

TEST_F(Dialogs, MessageBoxesTakeScriptedAnswersAndOtherwiseTheirDefaultButton) {
    // Only the first box has a scripted answer. The others take their default button: No for
    // MB_DEFBUTTON2 of Yes/No, and OK for an OK box.
    MessageBoxScript script;
    script.Answer(IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, u"Would you like to close?", u"Ringhost", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Ringhost", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"About", u"Ruleboard", MB_OK), IDOK);
    auto asked = script.Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].text, u"Would you like to close?");
    EXPECT_EQ(asked[0].caption, u"Ringhost");
    MessageBeep(MB_ICONHAND);
    MessageBeep(0xFFFFFFFF);
    // Beeps are recorded in order with their exact values, including 0xFFFFFFFF.
    EXPECT_EQ(script.Beeps(), (std::vector<UINT>{MB_ICONHAND, 0xFFFFFFFF}));
}

TEST_F(Dialogs, FullScreenStateKeepsTheNewerOfEachPair) {
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    // SHFS_SHOWTASKBAR replaces the hidden taskbar from the same pair, while the hidden SIP button
    // from the other pair stays.
    SHFullScreen(h, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    SHFullScreen(h, SHFS_SHOWTASKBAR);
    EXPECT_EQ(CurrentDesktop().FullScreenState(h), DWORD(SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON));
}

}  // namespace
}  // namespace hostce::test
