// The window tests' fixture: a fresh device on the virtual clock, a window class whose procedure
// records every message and lets a test answer chosen ones.
#pragma once

#include <devicetest.h>
#include <inputinjector.h>
#include <virtualclock.h>

#include <functional>
#include <optional>
#include <vector>

#include <hostce/kernel.h>
#include <hostce/win.h>

namespace hostce::test {

// One call seen by Proc: the window, the message and both parameters as Proc got them. Proc
// appends them to seen in the order they arrive.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Lets each test create windows of one registered class. It records every message those windows
// receive and can answer chosen messages through handler. Everything goes through current, so only
// one fixture can record at a time.
class WinTest : public DeviceTest {
protected:
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    // current must point at this test before any window exists, because the static Proc reaches
    // the fixture only through it. The class must register, since Make creates every window by
    // this class name.
    void SetUp() override {
        current = this;
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"TestWindow";
        atom = RegisterClassW(&wc);
        ASSERT_NE(atom, 0);
    }

    // IsWindow skips windows a test already destroyed. current is cleared only afterwards, so
    // messages sent during destruction are still recorded.
    void TearDown() override {
        for (HWND h : made)
            if (IsWindow(h)) DestroyWindow(h);
        current = nullptr;
    }

    // r is given as left, top, right, bottom and turned into a size: {10, 0, 20, 10} becomes x 10
    // and width 10. Every returned handle, even a null one, is kept in made.
    HWND Make(DWORD style = WS_POPUP, RECT r = {0, 0, 100, 100}, HWND parent = nullptr, DWORD exStyle = 0,
              LPCWSTR title = u"") {
        HWND h = CreateWindowExW(exStyle, u"TestWindow", title, style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        made.push_back(h);
        return h;
    }

    // The messages of interest one window received, in order.
    std::vector<UINT> Of(HWND h, std::initializer_list<UINT> wanted) const {
        std::vector<UINT> out;
        for (const auto& s : seen)
            if (s.hwnd == h && std::find(wanted.begin(), wanted.end(), s.message) != wanted.end())
                out.push_back(s.message);
        return out;
    }

    // Every recorded message of one kind, from any window, in arrival order.
    std::vector<Seen> All(UINT message) const {
        std::vector<Seen> out;
        for (const auto& s : seen)
            if (s.message == message) out.push_back(s);
        return out;
    }

    // The message is recorded before handler is asked. A handler that returns a value ends the
    // call there, while nullopt falls through to DefWindowProcW. With no current test, nothing is
    // recorded.
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (current) {
            current->seen.push_back(Seen{h, m, w, l});
            if (current->handler)
                if (auto r = current->handler(h, m, w, l)) return *r;
        }
        return DefWindowProcW(h, m, w, l);
    }

    VirtualClock clock;
    InputInjector input;
    ATOM atom = 0;
    Handler handler;
    std::vector<Seen> seen;
    std::vector<HWND> made;
    // A window procedure gets no fixture pointer, so the running test is reached through this
    // static.
    static inline WinTest* current = nullptr;
};

}  // namespace hostce::test
