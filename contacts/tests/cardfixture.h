// The contact card and the pages it opens, run in the main window on a temporary device: steps
// that a thread timer runs inside the running page (and inside any page opened over it), contacts
// saved with the fields a case needs, and what the card asked the messaging program to do.
#pragma once

#include <hostce/poom.h>
#include <messageboxscript.h>
#include <testcontacts.h>

#include <functional>
#include <string>
#include <vector>

#include "contacts/contactcard.h"
#include "contacts/tests/contactsfixture.h"
#include "framework/qorstringhelper.h"
#include "pimdata/contactlistwnd.h"
#include "pimdata/phoneactions.h"
#include "pimdata/tests/startedprograms.h"

namespace contactstest {

using hostce::test::ContactField;
using Step = std::function<bool()>;

inline std::vector<Step>& CardSteps() {
    static std::vector<Step> steps;
    return steps;
}

// One step per tick of a thread timer, so steps run inside whichever page's loop is running; a step
// that returns false is tried again on the next tick.
inline void CALLBACK RunCardStep(HWND, UINT, UINT_PTR id, DWORD) {
    auto& steps = CardSteps();
    if (steps.empty()) {
        KillTimer(nullptr, id);
        return;
    }
    Step step = std::move(steps.front());
    steps.erase(steps.begin());
    if (!step()) steps.insert(steps.begin(), std::move(step));
}

// What the card started: the program and its command line.
inline std::vector<StartedProgram>& Started() { return StartedPrograms::List(); }

// The page in front, as the given class, or null.
template <class Page>
Page* Front() {
    return dynamic_cast<Page*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(GetForegroundWindow(), GWL_USERDATA)));
}

class CardFixture : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        // The pages' first paints slide and fade, paced by the tick.
        clock.SetReadStep(5);
    }
    void TearDown() override {
        CardSteps().clear();
        ContactsFixture::TearDown();
    }

    CPoomSession* Session() { return CPoomSession::Instance(); }
    CContactCard& Card() { return main->Card(); }
    LONG Add(std::initializer_list<ContactField> fields) {
        return hostce::test::SaveContact(Session()->Application(), fields);
    }
    // Changes one text field of a saved contact.
    void Change(LONG oid, HRESULT (STDMETHODCALLTYPE IContact::*put)(BSTR), const char16_t* value) {
        IDispatch* item = nullptr;
        ASSERT_EQ(Session()->Application()->GetItemFromOid(oid, &item), S_OK);
        IContact* contact = nullptr;
        item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
        ASSERT_NE(contact, nullptr);
        (contact->*put)(const_cast<BSTR>(value));
        contact->Save();
        contact->Release();
        item->Release();
    }

    // Opens the card on the contact as the panes do and runs the steps inside it; the card's
    // result. A card still open after the last step is closed with Back.
    INT_PTR OpenCard(LONG oid, std::vector<Step> script, BOOL animate = FALSE) {
        script.push_back([this] {
            if (Card().window) SendMessageW(Card().window, WM_KEYUP, VK_F1, 0);
            return true;
        });
        CardSteps() = std::move(script);
        UINT_PTR timer = SetTimer(nullptr, 0, 20, &RunCardStep);
        Card().SetContact(Session()->IndexOfOid(oid));
        Card().SetSkin(&main->BackBuffer(), &main->SkinPainter(), TRUE, TRUE);
        INT_PTR result = Card().DoModal(main->window, main->instance, animate);
        KillTimer(nullptr, timer);
        CardSteps().clear();
        return result;
    }
    // Runs a list page on the contact with the steps, as the card opens it; a page still open
    // after the last step ends with 0.
    INT_PTR RunListPage(CContactListWnd& page, LONG oid, std::vector<Step> script) {
        script.push_back([&page] {
            if (page.window) page.Close(0);
            return true;
        });
        CardSteps() = std::move(script);
        UINT_PTR timer = SetTimer(nullptr, 0, 20, &RunCardStep);
        page.m_contactIndex = Session()->IndexOfOid(oid);
        page.SetSkin(&main->BackBuffer(), &main->SkinPainter(), TRUE, TRUE);
        INT_PTR result = page.DoModal(main->window, main->instance, FALSE);
        KillTimer(nullptr, timer);
        CardSteps().clear();
        return result;
    }
    static Step PageUp(CQorWnd& page) {
        return [&page] { return page.window != nullptr; };
    }
    // The card's rows as their kinds.
    std::vector<int> CardRows() {
        std::vector<int> kinds;
        for (int i = 0; i < Card().m_list.GetCount(); ++i)
            kinds.push_back(*static_cast<int32_t*>(Card().m_list.GetItem(i)->data));
        return kinds;
    }
    // A step that selects the card's row of the kind and sends its command.
    Step ChooseRow(int kind) {
        return [this, kind] {
            if (!Card().window) return false;
            CQorTouchList& list = Card().m_list;
            for (int i = 0; i < list.GetCount(); ++i) {
                QorListItem* item = list.GetItem(i);
                if (*static_cast<int32_t*>(item->data) != kind) continue;
                list.Select(i, TRUE);
                PostMessageW(Card().window, WM_COMMAND, item->commandId, 0);
                return true;
            }
            ADD_FAILURE() << "no row of kind " << kind;
            return true;
        };
    }
    Step Command(int command) {
        return [this, command] {
            if (!Card().window) return false;
            PostMessageW(Card().window, WM_COMMAND, command, 0);
            return true;
        };
    }
    // A key-up to the window in front.
    static Step KeyUp(UINT key) {
        return [key] {
            SendMessageW(GetForegroundWindow(), WM_KEYUP, key, 0);
            return true;
        };
    }
    template <class Page>
    static Step WaitFor() {
        return [] { return Front<Page>() != nullptr; };
    }

    hostce::test::MessageBoxScript boxes;
    StartedPrograms programs;
};

}  // namespace contactstest
