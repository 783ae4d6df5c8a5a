// The phone server in-process on a temporary device, with the phone's calls played by the phone
// model, the virtual clock, and the phone application played by two small windows ("Veduv" and
// its incoming-call dialog) and a key hook that answers and ends calls as the phone's keys do.
#pragma once

#include <devicetest.h>
#include <gtest/gtest.h>
#include <inputinjector.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <testcontacts.h>
#include <virtualclock.h>

#include <hostce/poom.h>
#include <hostce/snapi.h>
#include <hostce/sound.h>
#include <memory>
#include <string>
#include <vector>

#include "callrules/blocklist.h"
#include "callrules/calloptionlist.h"
#include "pimdata/poomsession.h"
#include "ringhost/ringhostwnd.h"

namespace ringhosttest {

using Keys = std::vector<std::string>;

inline constexpr WCHAR kSuiteKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin";

class RinghostFixture : public hostce::test::DeviceTest {
public:
    void SetUp() override {
        SNDFILEINFO info{};
        SndGetSound(SND_EVENT_RINGTONELINE1, &info);
        session = new CPoomSession(nullptr);
        s_current = this;
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, PhoneKeys, nullptr, 0);
        WNDCLASSW phoneClass{};
        phoneClass.lpfnWndProc = DefWindowProcW;
        phoneClass.lpszClassName = u"PhoneApp";
        RegisterClassW(&phoneClass);
        // The phone application's incoming-call dialog is of the system's dialog class.
        phoneClass.lpszClassName = u"Dialog";
        RegisterClassW(&phoneClass);
        phoneWindow = CreateWindowExW(0, u"PhoneApp", u"Veduv", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
        phoneDialog =
            CreateWindowExW(0, u"Dialog", u"Veduv - Incoming", 0, 0, 100, 240, 120, nullptr, nullptr, nullptr, nullptr);
        probe = CreateWindowExW(0, u"PhoneApp", u"Probe", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(phoneWindow) << "phone";
        ASSERT_TRUE(phoneDialog) << "dialog";
        ASSERT_TRUE(probe);
        server = std::make_unique<CRinghostWnd>();
        ASSERT_EQ(server->Start(GetModuleHandleW(nullptr)), 1);
        hostce::test::PumpMessages();
    }
    void TearDown() override {
        server.reset();
        if (hook) UnhookWindowsHookEx(hook);
        DestroyWindow(phoneWindow);
        DestroyWindow(phoneDialog);
        DestroyWindow(probe);
        s_current = nullptr;
        CPoomSession::Shutdown();
    }

    hostce::PhoneModel& Phone() { return hostce::test::DevicePhone(); }
    CCheekGuardWnd& InCall() { return server->InCall(); }

    // Handles what arrived, then lets the time pass in steps of 10 ms.
    void Run(uint32_t ms = 0) {
        hostce::test::PumpMessages();
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            hostce::test::PumpMessages();
        }
    }
    // Lets the time pass until the clock reads tick (the server's own waits move it too).
    void RunTo(uint64_t tick) {
        hostce::test::PumpMessages();
        while (clock.Ticks() < tick) {
            clock.Advance(10);
            hostce::test::PumpMessages();
        }
    }
    // A call from the network; the phone application's dialog comes up for a call still ringing.
    void Ring(const std::u16string& number, bool lateContact = false) {
        ASSERT_EQ(Phone().Incoming(number, u"", lateContact), hostce::PhoneResult::Ok);
        rangAt = clock.Ticks();
        Run();
        if (Ringing()) {
            ShowWindow(phoneDialog, SW_SHOW);
            SetForegroundWindow(phoneDialog);
        }
        Run();
    }
    bool Ringing() {
        for (const hostce::PhoneCall& call : Phone().Calls())
            if (call.state == hostce::CallState::Ringing) return true;
        return false;
    }
    // The keys the server pressed since the last look.
    Keys Pressed() {
        Keys seen;
        seen.swap(keys);
        return seen;
    }
    bool Shown() { return InCall().window && IsWindowVisible(InCall().window); }
    static bool RingToneSounds() {
        auto playing = hostce::test::SoundPlaying();
        return playing && playing->category == u"RingToneVesk";
    }
    // Whether a Talk press would be taken by a hot key before the phone sees it.
    bool TalkTaken() {
        if (!RegisterHotKey(probe, 99, 0, CCheekGuardWnd::kTalkKey)) return true;
        UnregisterHotKey(probe, 99);
        return false;
    }
    void UserKey(UINT key) {
        input.Key(key);
        Run();
    }
    static void SetOptions(DWORD options) {
        RegistrySetDWORD(HKEY_CURRENT_USER, kSuiteKey, u"GeneralOptions", options);
    }
    static void Block(DWORD kind, const std::u16string& text, LONG oid = 0) {
        CBlockList list;
        list.Load();
        BlockEntry* entry = new BlockEntry;
        entry->kind = kind;
        text.copy(entry->text, 255);
        entry->contactOid = oid;
        if (list.Add(entry) != 1) delete entry;
    }
    // Replaces the calling rules as the settings program does: the file, then its counter.
    static void SetCallOptions(const std::vector<CallOption>& rules) {
        hostce::test::WriteRecords(u"\\windows\\vesk_calloptionlist.dat", rules);
        NotifyCallOptionListChanged();
    }
    LONG Contact(const WCHAR* last, const WCHAR* mobile) {
        return hostce::test::SaveContact(
            session->Application(), {{&IContact::put_LastName, last}, {&IContact::put_MobileTelephoneNumber, mobile}});
    }

    hostce::test::VirtualClock clock;
    hostce::test::InputInjector input;
    CPoomSession* session = nullptr;
    std::unique_ptr<CRinghostWnd> server;
    HWND phoneWindow = nullptr, phoneDialog = nullptr, probe = nullptr;
    HHOOK hook = nullptr;
    Keys keys;
    bool phoneComesForward = true;  // the phone application's window comes up when a call is answered
    uint64_t rangAt = 0;            // the tick the last call came in

private:
    // The phone's own handling of its Talk and End keys: a press the server synthesized, or the
    // user's press that no hot key takes.
    void PhoneKey(DWORD vk, bool injected) {
        if (vk != CCheekGuardWnd::kTalkKey && vk != CCheekGuardWnd::kEndKey) return;
        if (injected) keys.push_back(vk == CCheekGuardWnd::kTalkKey ? "Talk" : "End");
        if (!injected && vk == CCheekGuardWnd::kTalkKey && TalkTaken()) return;
        if (vk == CCheekGuardWnd::kEndKey) {
            Phone().EndKey();
            ShowWindow(phoneDialog, SW_HIDE);
        } else if (Phone().TalkKey() == hostce::PhoneResult::Ok && phoneComesForward) {
            ShowWindow(phoneDialog, SW_HIDE);
            ShowWindow(phoneWindow, SW_SHOW);
            SetForegroundWindow(phoneWindow);
        }
    }
    static LRESULT CALLBACK PhoneKeys(int code, WPARAM wParam, LPARAM lParam) {
        auto* key = reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam);
        if (code == HC_ACTION && wParam == WM_KEYDOWN && s_current)
            s_current->PhoneKey(key->vkCode, (key->flags & LLKHF_INJECTED) != 0);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline RinghostFixture* s_current = nullptr;
};

}  // namespace ringhosttest
