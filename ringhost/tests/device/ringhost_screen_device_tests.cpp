// The incoming-call screen of the real Ringhost on the device, as the phone's user sees and
// touches it: a caller with a contact and a picture, the screen in front of the phone
// application's dialog with the caller's name, place and settled globe, IGNORE and ANSWER tapped,
// the cheek guard unlocked by a drag; and the ring tone a user chooses while the server runs.
// The screen is read back from the device's composed screen at the rectangles of the server's
// own layout, and compared with what the server's drawing code draws for the same texts.
#include <calllogstore.h>
#include <devicesteps.h>
#include <devicetest.h>
#include <networkcalls.h>
#include <phonefiles.h>
#include <phoneline.h>
#include <runningdevice.h>
#include <testcontacts.h>
#include <testpictures.h>
#include <waituntil.h>

#include <hostce/deviceprocess.h>
#include <hostce/gdi.h>
#include <hostce/phonenetwork.h>
#include <hostce/snapi.h>
#include <hostce/sound.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qorsurface.h"
#include "pimdata/poomsession.h"
#include "pimdata/ringtonerulelist.h"
#include "ringhost/cheekguardwnd.h"
#include "ringhost/location/callerlocation.h"
#include "ringhost/ringhostwnd.h"

namespace hostce::test {
namespace {

const std::string kTool = VESK_DEVICE_TOOL;
const std::string kRinghost = VESK_RINGHOST;
constexpr WCHAR kSeattle[] = u"+12065550100";
constexpr WCHAR kPhoneKey[] = u"System\\State\\Veduv";
constexpr COLORREF kPictureColour = RGB(40, 120, 220);

bool NoCalls() { return PhoneNetworkCalls().empty(); }
bool CallIs(CallState state) {
    auto calls = PhoneNetworkCalls();
    return calls.size() == 1 && calls[0].state == state;
}

int IndexOf(const std::vector<DeviceWindow>& windows, const std::u16string& title) {
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i].title == title) return int(i);
    return -1;
}
bool GuardShown() {
    auto windows = DeviceWindows();
    int at = IndexOf(windows, u"Cheek Guard");
    return at >= 0 && windows[size_t(at)].visible;
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

// The device's composed screen as it is now.
class ScreenNow {
public:
    ScreenNow() : dc_(GetDC(nullptr)) {}
    ~ScreenNow() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenNow(const ScreenNow&) = delete;
    ScreenNow& operator=(const ScreenNow&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    // The share of the text's solid ink, drawn by the server's text drawing in the rectangle, that
    // the screen shows in the ink's colour there.
    double Ink(const WCHAR* text, const RECT& rect, UINT format, HFONT font, COLORREF ink) const {
        int w = rect.right - rect.left, h = rect.bottom - rect.top;
        CQorSurface drawn;
        if (FAILED(drawn.CreateSize(dc_, w, h, FALSE, TRUE, FALSE, 24))) return 0;
        drawn.FillRect(RECT{0, 0, w, h}, ink == 0 ? 0xFFFFFF : 0x000000);
        QorDrawText(drawn.dc, text, RECT{0, 0, w, h}, format, font, ink, TRANSPARENT);
        int solid = 0, shown = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (drawn.GetPixel(x, y) != ink) continue;
                ++solid;
                if (Near(At(rect.left + x, rect.top + y), ink, 0x30)) ++shown;
            }
        }
        return solid ? double(shown) / solid : 0;
    }

    // The share of the globe frame's opaque pixels the screen shows at the globe box.
    double Globe(const CQorSurface& strip, int frame, const RECT& box) const {
        int e = strip.Height(), opaque = 0, same = 0;
        for (int y = 0; y < e; ++y) {
            for (int x = 0; x < e; ++x) {
                if (strip.GetAlpha(frame * e + x, y) != 255) continue;
                ++opaque;
                if (Near(At(box.left + x, box.top + y), strip.GetPixel(frame * e + x, y), 12)) ++same;
            }
        }
        return opaque ? double(same) / opaque : 0;
    }

private:
    HDC dc_;
};

void Screenshot(const std::string& name) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    std::string path = std::string(VESK_SCREENSHOT_DIR) + "/" + name + ".png";
    EXPECT_TRUE(SaveDeviceScreenshot(path)) << path;
}

// The fonts of the in-call window, made as the window makes them.
struct ScreenFonts {
    HFONT text, small;
    ScreenFonts() {
        int icon = GetSystemMetrics(SM_CXICON);
        text = QorCreateFont(icon * 13 / 32, 700, TRUE, u"Tahoma", 0, 0, FALSE);
        small = QorCreateFont(icon * 2 / 5, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    }
    ~ScreenFonts() {
        DeleteObject(text);
        DeleteObject(small);
    }
};

class IncomingScreenOnTheDevice : public DeviceTest {};

TEST_F(IncomingScreenOnTheDevice, ACallerWithAPictureShowsInFrontOfThePhoneIsIgnoredThenAnsweredAndUnlocked) {
    {
        CPoomSession session(nullptr);
        LONG oid = SaveContact(session.Application(), {{&IContact::put_FirstName, u"Ada"},
                                                       {&IContact::put_LastName, u"Rainier"},
                                                       {&IContact::put_MobileTelephoneNumber, kSeattle}});
        ASSERT_GT(oid, 0);
        ASSERT_TRUE(WritePhoneFile(u"\\caller.png", SolidPng(120, 90, kPictureColour)));
        ASSERT_EQ(session.SetPictureFromFile(oid, u"\\caller.png"), S_OK);
    }
    CPoomSession::Shutdown();
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(kRinghostClass));
    ASSERT_TRUE(running.WaitForWindow(u"ClassCheekGuard"));
    ASSERT_TRUE(SyncDevice(10000));

    // Where the server draws, by its own layout of this screen.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const CheekGuardLayout layout = CCheekGuardWnd::Layout(width, height);
    ScreenFonts fonts;
    CCodeTable table;
    table.SetModule(GetModuleHandleW(nullptr));
    ASSERT_TRUE(table.Load());
    WCHAR shown[64], place[256] = u"Unknown";
    ASSERT_TRUE(LocateCaller(table, kSeattle, shown, 64, place, 256));
    ASSERT_EQ(std::u16string(place), u"Washington");
    const CodeEntry* entry = table.GetSelected();
    ASSERT_TRUE(entry);
    // The globe strip as the server loads it, through a hidden window of this program's own.
    WNDCLASSW cls{};
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = u"ScreenProbe";
    RegisterClassW(&cls);
    HWND probe = CreateWindowExW(0, u"ScreenProbe", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(probe);
    CQorSurface globe;
    ASSERT_TRUE(SUCCEEDED(QorLoadGif(&globe, 144, probe, GetModuleHandleW(nullptr), TRUE)));
    DestroyWindow(probe);
    int side = layout.globe.bottom - layout.globe.top;
    ASSERT_TRUE(SUCCEEDED(QorScaleSurface(&globe, &globe, kGlobeFrames * side, side, FALSE, kQorKeyColor)));

    ASSERT_TRUE(NetworkCall("+12065550100"));
    WCHAR name[256] = {};
    ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, kPhoneKey, u"Incoming Caller Name", name, 256), S_OK);
    ASSERT_NE(std::u16string(name).find(u"Rainier"), std::u16string::npos);
    ASSERT_TRUE(WaitUntil(GuardShown));
    {
        // In front of the phone application's dialog, which the server then puts away.
        auto windows = DeviceWindows();
        int guard = IndexOf(windows, u"Cheek Guard"), dialog = IndexOf(windows, u"Veduv - Incoming");
        ASSERT_GE(dialog, 0);
        EXPECT_TRUE(!windows[size_t(dialog)].visible || guard < dialog);
        EXPECT_TRUE(windows[size_t(guard)].foreground);
        EXPECT_EQ(windows[size_t(guard)].right, width);
        EXPECT_EQ(windows[size_t(guard)].bottom, height);
    }
    EXPECT_TRUE(WaitUntil([] {
        auto windows = DeviceWindows();
        int dialog = IndexOf(windows, u"Veduv - Incoming");
        return dialog >= 0 && !windows[size_t(dialog)].visible && GuardShown();
    }));
    // The globe settles on the place's frame (about a second's turn) and marks the place.
    auto settled = [&] { return ScreenNow().Globe(globe, entry->globeFrame, layout.globe) > 0.97; };
    EXPECT_TRUE(WaitUntil(settled));
    ASSERT_TRUE(SyncDevice(10000));
    Screenshot("ringhost_device_ringing");
    {
        ScreenNow screen;
        UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | kQorEndEllipsis;
        EXPECT_GT(screen.Ink(name, layout.nameLine, centred, fonts.text, 0xFFFFFF), 0.9) << "the caller's name";
        EXPECT_LT(screen.Ink(u"Unknown", layout.nameLine, centred, fonts.text, 0xFFFFFF), 0.6);
        EXPECT_GT(screen.Ink(shown, layout.numberLine, centred, fonts.text, 0xFFFFFF), 0.9) << "the number";
        EXPECT_GT(screen.Ink(u"Washington", layout.locationLine, centred, fonts.small, 0x000000), 0.9);
        EXPECT_LT(screen.Ink(u"Unknown", layout.locationLine, centred, fonts.small, 0x000000), 0.6);
        EXPECT_LT(screen.Globe(globe, (entry->globeFrame + 8) % kGlobeFrames, layout.globe), 0.8);
        int e = side;
        COLORREF marker =
            screen.At(layout.globe.left + e * entry->globeX / 100, layout.globe.top + e * entry->globeY / 100);
        EXPECT_TRUE(Near(marker, RGB(255, 255, 0), 0x10)) << std::hex << marker << " the place's yellow marker";
        // The caller's own picture, not the default one, in the middle of its box.
        const RECT& p = layout.picture;
        EXPECT_TRUE(Near(screen.At((p.left + p.right) / 2, (p.top + p.bottom) / 2), kPictureColour, 0x10));
    }

    // IGNORE turns the call away: the phone logs it as not connected.
    POINT ignore{(layout.ignore.left + layout.ignore.right) / 2, (layout.ignore.top + layout.ignore.bottom) / 2};
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, ignore.x, ignore.y));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, ignore.x, ignore.y));
    EXPECT_TRUE(WaitUntil(NoCalls)) << "IGNORE pressed End";
    EXPECT_TRUE(WaitUntil([] { return !GuardShown(); }));
    auto log = ReadCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].number, u"+12065550100");
    EXPECT_FALSE(log[0].connected);
    EXPECT_FALSE(log[0].outgoing);

    // A second call, answered on the screen: the cheek guard locks the connected call until its
    // knob is slid to the end of the track.
    ASSERT_TRUE(NetworkCall("+12065550100"));
    ASSERT_TRUE(WaitUntil(GuardShown));
    ASSERT_TRUE(SyncDevice(10000));
    POINT answer{(layout.answer.left + layout.answer.right) / 2, (layout.answer.top + layout.answer.bottom) / 2};
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, answer.x, answer.y));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, answer.x, answer.y));
    ASSERT_TRUE(WaitUntil([] { return CallIs(CallState::Connected); })) << "ANSWER pressed Talk";
    ASSERT_TRUE(WaitUntil(GuardShown));
    int trackHeight = layout.track.bottom - layout.track.top;
    RECT label{layout.track.left, layout.track.top, layout.track.right - 4 * (GetSystemMetrics(SM_CXSMICON) / 4),
               layout.track.bottom};
    auto locked = [&] {
        return ScreenNow().Ink(u"Unlock Cheek Guard", label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, fonts.text,
                               0xEEEEEE) > 0.9;
    };
    EXPECT_TRUE(WaitUntil(locked)) << "the slider in place of the buttons";
    ASSERT_TRUE(SyncDevice(10000));
    Screenshot("ringhost_device_locked");
    // A tap on the buttons' place does nothing while locked.
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, ignore.x, ignore.y));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, ignore.x, ignore.y));
    ASSERT_TRUE(SyncDevice(10000));
    EXPECT_TRUE(CallIs(CallState::Connected));
    EXPECT_TRUE(GuardShown());

    // The knob, at the track's left end, dragged past the end.
    POINT knob{layout.track.left + trackHeight, (layout.track.top + layout.track.bottom) / 2};
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONDOWN, knob.x, knob.y));
    ASSERT_TRUE(SyncDevice(10000));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(SendDevicePen(WM_MOUSEMOVE, knob.x + (width - 1 - knob.x) * step / 4, knob.y));
    ASSERT_TRUE(SendDevicePen(WM_LBUTTONUP, width - 1, knob.y));
    EXPECT_TRUE(WaitUntil([] { return !GuardShown(); })) << "the guard unlocked";
    EXPECT_TRUE(CallIs(CallState::Connected)) << "the call goes on";

    ASSERT_TRUE(NetworkHangUp());
    EXPECT_TRUE(WaitUntil(NoCalls));
    log = ReadCallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].connected);
    ASSERT_TRUE(SyncDevice(10000));
}

class RingToneOnTheDevice : public DeviceTest {};

bool RingsWith(const std::u16string& sound) {
    auto playing = SoundPlaying();
    return playing && playing->category == u"RingToneVesk" && playing->sound == sound;
}

// The phone's own ring tone becomes the suite's default ring tone when the server first makes its
// rules; the tone the user picks afterwards for every caller (the settings program saves the
// default rule and moves the counter) rings the next call without a restart.
TEST_F(RingToneOnTheDevice, ARingToneChosenWhileTheServerRunsRingsTheNextCall) {
    const std::u16string first = u"\\Windows\\First Tone.wav", chosen = u"\\Windows\\Chosen Tone.wav";
    for (const auto& path : {first, chosen}) ASSERT_TRUE(WritePhoneFile(path.c_str(), std::string("RIFF")));
    SNDFILEINFO tone{};
    first.copy(tone.szPathName, MAX_PATH - 1);
    tone.sstType = SND_SOUNDTYPE_FILE;
    ASSERT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &tone, TRUE), S_OK);
    RunningDevice running(kTool);
    ASSERT_TRUE(running.Up());
    ChildProcess ringhost(kRinghost, {});
    ASSERT_TRUE(running.WaitForWindow(kRinghostClass));
    ASSERT_TRUE(SyncDevice(10000));

    ASSERT_TRUE(NetworkCall("5550177"));
    EXPECT_TRUE(WaitUntil([&] { return RingsWith(first); }));
    ASSERT_TRUE(NetworkHangUp(true));
    ASSERT_TRUE(WaitUntil([] { return !SoundPlaying(); }));

    {
        CRingtoneRuleList rules;
        rules.Load();
        ASSERT_GE(rules.GetCount(), 1);
        RingtoneRule* fallback = rules.GetAt(0);
        ASSERT_EQ(fallback->kind, RingtoneRuleDefault);
        EXPECT_EQ(std::u16string(fallback->sound.path), first);
        std::fill(std::begin(fallback->sound.path), std::end(fallback->sound.path), u'\0');
        chosen.copy(fallback->sound.path, MAX_PATH - 1);
        ASSERT_EQ(rules.Save(1), 1);
    }
    // This program's writes reach the others once it waits.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    ASSERT_TRUE(SyncDevice(10000));
    ASSERT_TRUE(NetworkCall("5550177"));
    EXPECT_TRUE(WaitUntil([&] { return RingsWith(chosen); }));
    ASSERT_TRUE(NetworkHangUp(true));
    EXPECT_TRUE(WaitUntil(NoCalls));
    ASSERT_TRUE(SyncDevice(10000));
}

}  // namespace
}  // namespace hostce::test
