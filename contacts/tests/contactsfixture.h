// The contacts program's main window in-process on a temporary device, on the virtual clock, with
// panes a test can lend it that note what reaches them.
#pragma once

#include <devicetest.h>
#include <gtest/gtest.h>
#include <inputinjector.h>
#include <virtualclock.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/contactsmainwnd.h"
#include "contacts/paneindex.h"
#include "framework/qorhardwarekeys.h"
#include "framework/qorpage.h"
#include "framework/qortouchlist.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"

namespace contactstest {

// A pane that notes every operation the main window calls on it, and takes pen and keys when told.
class NotingPane : public CPaneBase, public CQorTouchList {
public:
    std::vector<std::string> calls;
    int takePen = 0, takeKeys = 0;

    int PenDown(int x, int y) override { return Note("down", takePen); }
    int PenUp(int x, int y) override { return Note("up", takePen); }
    int PenMove(int x, int y) override { return Note("move", takePen); }
    LRESULT Timer(UINT_PTR id, LPARAM) override { return Note("timer " + std::to_string(id), 0); }
    int KeyDown(HWND, WPARAM, LPARAM) override { return Note("keydown", takeKeys); }
    int KeyUp(HWND, WPARAM, LPARAM) override { return Note("keyup", takeKeys); }
    LRESULT UserMessage(HWND, UINT message, WPARAM, LPARAM) override {
        return Note("message " + std::to_string(message), 0);
    }
    LRESULT PimNotify(UINT message, WPARAM, LPARAM) override { return Note("pim " + std::to_string(message), 0); }
    void DropFocus() override { Note("dropfocus", 0); }
    void Shown() override { Note("shown", 0); }
    void AddMenuItems() override;
    int Paint(HDC, RECT paneRect, RECT clipBox) override { return PaintPaneBackground(*this, paneRect, clipBox); }

    int Note(const std::string& what, int result) {
        calls.push_back(what);
        return result;
    }
    bool Got(const std::string& what) const {
        for (const auto& c : calls)
            if (c == what) return true;
        return false;
    }
};

inline void NotingPane::AddMenuItems() {
    if (CContactsMainWnd* main = ContactsMainWindow()) main->Menu().AddTextItem(u"Pane item", 40001, 0, 0);
}

// Answers the next question box the program opens, as the person would with a soft key, and keeps
// what it asked.
class ScriptedQuestion {
public:
    ScriptedQuestion(INT_PTR answer, std::u16string* asked) {
        s_answer = answer;
        s_asked = asked;
        CQorPage::SetActivationHook(&Activated);
    }
    ~ScriptedQuestion() { CQorPage::SetActivationHook(&ContactsTalkKeyActivation); }

private:
    static void Activated(HWND window, WPARAM wParam, LPARAM lParam) {
        ContactsTalkKeyActivation(window, wParam, lParam);
        auto* box = dynamic_cast<CQuestionBox*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(window, GWL_USERDATA)));
        if (LOWORD(wParam) != WA_ACTIVE || !box) return;
        if (s_asked && box->m_text) *s_asked = box->m_text;
        PostMessageW(window, WM_KEYUP, s_answer == CQuestionBox::kYes ? VK_F1 : VK_F2, 0);
    }
    static inline INT_PTR s_answer = 0;
    static inline std::u16string* s_asked = nullptr;
};

class ContactsFixture : public hostce::test::DeviceTest {
protected:
    void SetUp() override { Screen(240, 320); }
    void TearDown() override {
        main.reset();
        CQorHardwareKeys::Release();
        CPoomSession::Shutdown();
    }

    // The window and the contacts session it made go, as at the program's end.
    void Stop() {
        main.reset();
        lent.clear();
        CPoomSession::Shutdown();
    }
    void Screen(int w, int h) {
        width = w, height = h;
        hostce::test::UseScreen(w, h);
    }
    // The main window as the program builds it, on the start mode's pane, shown or hidden.
    void Start(int mode = kPaneFavorites, bool shown = true) {
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
        CQorPage::SetActivationHook(&ContactsTalkKeyActivation);
        main = std::make_unique<CContactsMainWnd>(mode);
        ASSERT_EQ(main->Create(kContactsTitle, nullptr, GetModuleHandleW(nullptr), kContactsClass, 0, 0, width, height,
                               0, WS_VISIBLE),
                  1);
        if (!shown) main->Hide();
        hostce::test::PumpMessages();
        UpdateWindow(main->window);
    }
    // Lends the main window a noting pane at the index, laid out and attached as its own.
    NotingPane& Lend(int index) {
        auto pane = std::make_unique<NotingPane>();
        NotingPane& p = *pane;
        p.Attach(main->window, main->instance, &main->BackBuffer(), &main->WorkSurface(), &main->SkinPainter(),
                 &main->Options(), main.get());
        const RECT& r = main->Pane(index)->m_rect;
        p.CPaneBase::SetRect(r.left, r.top, r.right, r.bottom);
        main->LendPane(index, &p);
        lent.push_back(std::move(pane));
        return p;
    }
    void Run(uint32_t ms = 0) {
        hostce::test::PumpMessages();
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            hostce::test::PumpMessages();
        }
    }
    bool Shown() { return main && IsWindowVisible(main->window); }

    hostce::test::VirtualClock clock;
    int width = 240, height = 320;
    std::unique_ptr<CContactsMainWnd> main;
    std::vector<std::unique_ptr<NotingPane>> lent;
};

}  // namespace contactstest
