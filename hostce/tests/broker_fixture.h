// The broker tests' fixture: a fresh device, a window whose procedure records the private
// messages it is given, and the helpers that write values and pump the queue.
#pragma once

#include <devicetest.h>

#include <hostce/snapi.h>
#include <hostce/win.h>

#include <vector>

namespace hostce::test {

struct Note {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Note&) const = default;
};

inline void PrintTo(const Note& n, std::ostream* os) {
    *os << "{" << n.message << ", 0x" << std::hex << n.wParam << std::dec << ", " << n.lParam << "}";
}

class BrokerTest : public DeviceTest {
protected:
    void SetUp() override {
        notes.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"BrokerTestWindow";
        RegisterClassW(&wc);
        window =
            CreateWindowExW(0, u"BrokerTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override {
        for (HREGNOTIFY h : handles) RegistryCloseNotification(h);
        DestroyWindow(window);
    }

    HREGNOTIFY Watch(HKEY root, const char16_t* key, const char16_t* value, UINT message,
                     NOTIFICATIONCONDITION* condition = nullptr, DWORD userData = 0) {
        HREGNOTIFY h = nullptr;
        EXPECT_EQ(RegistryNotifyWindow(root, key, value, window, message, userData, condition, &h), S_OK);
        handles.push_back(h);
        return h;
    }

    // Dispatches everything the queue holds now; returns the notes taken since the last call.
    std::vector<Note> Pump() {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::vector<Note> taken;
        taken.swap(notes);
        return taken;
    }

    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m >= WM_USER) notes.push_back(Note{m, w, l});
        return DefWindowProcW(h, m, w, l);
    }

    HWND window = nullptr;
    std::vector<HREGNOTIFY> handles;
    static inline std::vector<Note> notes;
};

}  // namespace hostce::test
