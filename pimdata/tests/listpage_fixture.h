// The list pages' fixture: a contacts session on a temporary device, the contacts program's empty
// page template and built pictures, a back buffer and skin painter, the virtual clock, and a page
// that runs a script once it is up.
#pragma once

#include <hostce/resource.h>
#include <inputinjector.h>
#include <virtualclock.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/qordraw.h"
#include "framework/qorpage.h"
#include "framework/qorskinpainter.h"
#include "framework/qortouchlist.h"
#include "session_fixture.h"

// Runs its script (once) when the page is first active and its loop turns; the script gets the
// most derived page, Self, when one is named.
template <class Page, class Self = void>
class ScriptedPage : public Page {
public:
    using Me = std::conditional_t<std::is_void_v<Self>, ScriptedPage, Self>;
    using Page::Page;
    std::function<void(Me&)> script;
    bool started = false;

    LRESULT OnActivate(HWND w, WPARAM wParam, LPARAM lParam) override {
        LRESULT r = Page::OnActivate(w, wParam, lParam);
        if (LOWORD(wParam) == WA_ACTIVE && !started) {
            started = true;
            PostMessageW(this->window, WM_USER + 1, 0, 0);
        }
        return r;
    }
    LRESULT OnUserMessage(HWND, UINT, WPARAM, LPARAM) override {
        if (script) script(static_cast<Me&>(*this));
        return 1;
    }
};

class ListPageTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        RegisterResources();
        QorForgetDisplayBpp();
        UseScreen(240, 320);
    }
    void TearDown() override {
        QorForgetDisplayBpp();
        SessionTest::TearDown();
    }

    // The screen, as the program would start on it: a program-wide list's font follows the icon.
    void UseScreen(int width, int height) {
        hostce::test::UseScreen(width, height);
        for (CQorTouchList* list : SharedLists()) {
            QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&list->m_font));
            list->m_font = QorCreateFont(GetSystemMetrics(SM_CXICON) * 4 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE);
        }
        m_back.Destroy();
        m_painter.Reset();
        m_painter.Attach(GetDesktopWindow(), GetModuleHandleW(nullptr));
    }
    virtual std::vector<CQorTouchList*> SharedLists() = 0;

    void Skin(CQorPage& page) { ASSERT_EQ(page.SetSkin(&m_back, &m_painter, TRUE, TRUE), 1); }
    INT_PTR Run(CQorPage& page) { return page.DoModal(nullptr, GetModuleHandleW(nullptr), FALSE); }

    // Pumps what arrived after the clock moved on.
    void Wait(uint32_t ms) {
        clock.Advance(ms);
        hostce::test::PumpMessages();
    }

    // The empty template 183 and the contacts program's pictures as the build drew them.
    static void RegisterResources() {
        static std::vector<WORD> dialogTemplate;
        static std::vector<std::string> bytes;
        static std::vector<HostceEmbeddedResource> table;
        if (!table.empty()) return;
        dialogTemplate.resize(9);
        DLGTEMPLATE header{0x80080048, 0, 0, 0, 0, 200, 205};
        std::memcpy(dialogTemplate.data(), &header, sizeof header);
        for (WORD w : {0, 0, 0, 8}) dialogTemplate.push_back(w);
        for (char16_t c : std::u16string_view(u"MS Shell Dlg")) dialogTemplate.push_back(WORD(c));
        dialogTemplate.push_back(0);
        const UINT ids[] = {142, 143, 144, 152, 155, 158, 159, 160, 161, 176, 177, 178, 275, 276, 308};
        bytes.reserve(std::size(ids));
        for (UINT id : ids) {
            std::ifstream in(std::string(VESK_PICTURES) + "/contacts/" + std::to_string(id) + ".png", std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            bytes.push_back(content.str());
            table.push_back({u"GIF", 0, nullptr, WORD(id), reinterpret_cast<const unsigned char*>(bytes.back().data()),
                             DWORD(bytes.back().size())});
        }
        table.push_back({nullptr, 5, nullptr, 183, reinterpret_cast<const unsigned char*>(dialogTemplate.data()),
                         DWORD(dialogTemplate.size() * 2)});
        HostceRegisterResources(table.data(), table.size());
    }

    hostce::test::VirtualClock clock;
    CQorSurface m_back;
    CQorSkinPainter m_painter;
};
