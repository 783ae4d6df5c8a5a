// The fixture of the touch-list tests: a host window on a 240 x 320 screen (icon width 32, rows of
// 24 pixels) that forwards its timers to the list and records the commands the list posts and the
// taps it reports, on the virtual clock.
#pragma once

#include <devicetest.h>
#include <inputinjector.h>
#include <virtualclock.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/qortouchlist.h"
#include "framework/qorwnd.h"

class RecordingList : public CQorTouchList {
public:
    std::vector<int> taps;  // the index of every item reported tapped or held
    LRESULT OnItemTapped(POINT, QorListItem* item) override {
        for (int i = 0; i < GetCount(); ++i)
            if (GetItem(i) == item) taps.push_back(i);
        return 0;
    }
};

class ListHost : public CQorWnd {
public:
    RecordingList list;
    std::vector<int> commands;
    int paints = 0;

    LRESULT OnTimer(HWND, WPARAM id, LPARAM) override {
        list.OnTimer(id);
        return 0;
    }
    LRESULT OnCommand(HWND, WPARAM wParam, LPARAM) override {
        commands.push_back(int(wParam));
        return 1;
    }
    LRESULT OnDraw(HDC, RECT*) override {
        ++paints;
        return 1;
    }
};

class TouchListTest : public hostce::test::DeviceTest {
protected:
    void SetUp() override {
        hostce::test::UseScreen(240, 320);
        m_host = std::make_unique<ListHost>();
        ListHost& host = *m_host;
        ASSERT_EQ(host.Create(u"List host", nullptr, GetModuleHandleW(nullptr), u"ClassListHost", 0, 0, 240, 320, 0,
                              WS_POPUP),
                  1);
    }
    void TearDown() override { m_host.reset(); }

    // A list of `rows` text items (command id 100 + index) in (0, 0, 200, 200) with the flags.
    void Fill(int rows, int flags = 0) {
        list().Init(host().window, host().window, GetModuleHandleW(nullptr), flags, FALSE);
        for (int i = 0; i < rows; ++i) list().AddTextItem(u"row", 100 + i, 0, i);
        list().SetRect(0, 0, 200, 200);
    }
    // Moves the clock on and lets the host handle what arrived (at most one tick of each timer).
    void Wait(uint32_t ms) {
        clock.Advance(ms);
        hostce::test::PumpMessages();
    }
    RecordingList& list() { return m_host->list; }
    ListHost& host() { return *m_host; }

    hostce::test::VirtualClock clock;
    std::unique_ptr<ListHost> m_host;
};
