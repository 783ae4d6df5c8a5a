// The telephony API over the phone's radio and lines in the device directory.
#include <hostce/kernel.h>
#include <hostce/tapi.h>
#include <hostce/win.h>

#include <algorithm>
#include <cstring>

#include "core/boundary.h"
#include "device/device.h"
#include "tapi/callwatch.h"
#include "tapi/phoneradio.h"
#include "tapi/tapistate.h"

namespace hostce {

namespace {

// Private message that wakes a session's hidden window. TapiState::Queue posts it with the session
// handle in wParam, but only when that session's queue goes from empty to one event. HiddenProc
// then drains the whole queue, so a single posted message covers every event queued before the
// drain.
constexpr UINT kEventsWaiting = WM_USER + 0x3A1;
constexpr char16_t kHiddenClass[] = u"hostce_tapi_events";
constexpr char16_t kCellularLine[] = u"Cellular Line";
constexpr char16_t kProviderInfo[] = u"Vesk telephony service provider: cellular, infrared and Bluetooth lines";
// The line-state bits this layer can report. lineSetStatusMessages rejects any bit outside this
// set, and lineGetDevCaps advertises exactly this set as dwLineStates.
constexpr DWORD kLineStates = LINEDEVSTATE_OTHER | LINEDEVSTATE_RINGING | LINEDEVSTATE_CONNECTED |
                              LINEDEVSTATE_DISCONNECTED | LINEDEVSTATE_INSERVICE | LINEDEVSTATE_OUTOFSERVICE |
                              LINEDEVSTATE_DEVSPECIFIC | LINEDEVSTATE_REINIT;
// Media modes of the cellular line. Every other line offers only LINEMEDIAMODE_DATAMODEM, both in
// lineGetDevCaps and in lineOpen's owner check.
constexpr DWORD kLineMediaModes = LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM | LINEMEDIAMODE_UNKNOWN;

// Each use goes through PhoneRadio::Read, which reads the phone anew. Changes another program
// makes to the shared phone are therefore seen on the next call.
PhoneRadio& Radio() { return Device::Current()->Service<PhoneRadio>(); }

// A device id is cellular only when it lies inside the line list and its name matches
// kCellularLine exactly. Because of the range check, callers such as TellService may pass a stored
// device id without checking it first.
bool IsCellular(const PhoneRecord& phone, DWORD device) {
    return device < phone.lines.size() && phone.lines[device] == kCellularLine;
}

// Places texts after a record's fixed part: each is copied when the whole record fits, and the
// needed size always counts them all, as the phone's TAPI does.
class VarPart {
public:
    // needed_ starts at the fixed part's size. Each Text call adds the text's UTF-16 bytes plus a
    // terminator. Example: "Cellular Line" (13 characters) adds (13 + 1) * 2 = 28 bytes.
    VarPart(void* record, DWORD fixed) : base_(static_cast<BYTE*>(record)), fixed_(fixed), needed_(fixed) {}
    // Only records the text and where its size and offset go; nothing is written to the record
    // until Finish. This lets the fit test in Finish see the total of all texts first.
    void Text(const std::u16string& text, DWORD* size, DWORD* offset) {
        wanted_.push_back({text, size, offset});
        needed_ += DWORD((text.size() + 1) * 2);
    }
    // Fills the sizes, offsets and the text when they fit; the header's sizes in any case.
    void Finish(DWORD* header) {
        // header is the record's dwTotalSize field. The two DWORDs that follow it are dwNeededSize
        // and dwUsedSize, as in every TAPI variable-size record.
        DWORD total = header[0];
        // The fit test is all-or-nothing. Example: fixed part 200 bytes, texts of 28 and 40 bytes
        // give needed 268. With a total of 250, no text is copied, even though the first one alone
        // would fit.
        bool fits = needed_ <= total;
        DWORD at = fixed_;
        for (auto& w : wanted_) {
            DWORD bytes = DWORD((w.text.size() + 1) * 2);
            // Texts are packed back to back right after the fixed part, in the order Text was
            // called.
            if (fits) {
                std::memcpy(base_ + at, w.text.c_str(), bytes);
                *w.size = bytes;
                *w.offset = at;
                at += bytes;
            } else {
                *w.size = 0;
                *w.offset = 0;
            }
        }
        // needed is reported whether or not the texts fit, so the caller can reallocate at that
        // size and call again.
        header[1] = needed_;
        // When the texts do not fit, only the fixed part counts as used, and every text's size and
        // offset stay zero.
        header[2] = fits ? needed_ : fixed_;
    }

private:
    // A queued text together with the record's size and offset fields it must fill.
    struct Wanted {
        std::u16string text;
        DWORD* size;
        DWORD* offset;
    };
    BYTE* base_;
    DWORD fixed_;
    DWORD needed_;
    std::vector<Wanted> wanted_;
};

// Clears the record below the caller's size fields; false (and LINEERR_STRUCTURETOOSMALL) when
// its total size cannot hold the fixed part.
template <class T>
LONG PrepareRecord(T* record) {
    // A null record is a pointer error, not a size error.
    if (!record) return LINEERR_INVALPOINTER;
    DWORD total = record->dwTotalSize;
    // A record whose total size is smaller than the fixed part gets only its needed size back.
    if (total < sizeof(T)) {
        // dwNeededSize and dwUsedSize are written only if the record is at least large enough to
        // hold the three size fields. Example: a total of 8 bytes gets no write at all, just the
        // error.
        if (total >= 3 * sizeof(DWORD)) {
            record->dwNeededSize = sizeof(T);
            record->dwUsedSize = 3 * sizeof(DWORD);
        }
        return LINEERR_STRUCTURETOOSMALL;
    }
    // Everything after dwTotalSize is zeroed, including dwNeededSize and dwUsedSize. Callers rely
    // on this: lineGetCallInfo ORs bits into dwCallerIDFlags and expects it to start at zero, and
    // all unset fields read as zero.
    std::memset(reinterpret_cast<BYTE*>(record) + sizeof(DWORD), 0, sizeof(T) - sizeof(DWORD));
    return 0;
}

LRESULT CALLBACK HiddenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // All other messages get default handling; the window exists only to be woken by
    // kEventsWaiting.
    if (message != kEventsWaiting) return DefWindowProcW(window, message, wParam, lParam);
    auto app = reinterpret_cast<HLINEAPP>(wParam);
    TapiState& tapi = TapiState::Get();
    // One event at a time: a callback may shut the session down, which drops the rest.
    for (;;) {
        LINECALLBACK callback = nullptr;
        LINEMESSAGE event{};
        {
            // The lock is held only while popping one event and copying the callback, then
            // released before the callback runs. A callback that calls lineShutdown removes the
            // session, so the next pass finds no state and stops.
            std::lock_guard lock(tapi.mutex);
            auto state = tapi.apps.Get(app);
            // An empty queue ends the drain. The next Queue call finds the queue at size one and
            // posts kEventsWaiting again.
            if (!state || state->queue.empty()) break;
            event = state->queue.front();
            state->queue.pop_front();
            callback = state->callback;
        }
        // Sessions using event delivery have no callback. Their events are read with
        // lineGetMessage instead and never reach this window.
        if (callback) {
            callback(event.hDevice, event.dwMessageID, event.dwCallbackInstance, event.dwParam1, event.dwParam2,
                     event.dwParam3);
        }
    }
    return 0;
}

HWND MakeHiddenWindow() {
    // The window manager belongs to the device, so the class is registered wherever it is missing.
    WNDCLASSW cls{};
    // Registration is checked on every call, not once per process. The window manager belongs to
    // the device, so a device without the class gets it registered here.
    if (!GetClassInfoW(nullptr, kHiddenClass, &cls)) {
        cls = WNDCLASSW{};
        cls.lpfnWndProc = HiddenProc;
        cls.lpszClassName = kHiddenClass;
        RegisterClassW(&cls);
    }
    // A zero-sized popup with no parent. It serves only as a target for PostMessageW.
    return CreateWindowExW(0, kHiddenClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Returns null for an unknown or already closed handle; each caller turns that into
// LINEERR_INVALLINEHANDLE.
std::shared_ptr<OpenLine> LineOf(TapiState& tapi, HLINE line) { return tapi.lines.Get(line); }

// Tells every open cellular line of this program that asked for it that the radio's service changed.
void TellService(TapiState& tapi, bool inService) {
    // The caller must hold tapi.mutex, as lineSetEquipmentState does. A line is told only if its
    // lineStates, set through lineSetStatusMessages, include this state bit.
    DWORD state = inService ? LINEDEVSTATE_INSERVICE : LINEDEVSTATE_OUTOFSERVICE;
    PhoneRecord phone = Radio().Read();
    for (HLINE handle : tapi.openOrder) {
        auto line = tapi.lines.Get(handle);
        if (line && IsCellular(phone, line->device) && (line->lineStates & state)) {
            tapi.Queue(line->app, DWORD_PTR(handle), LINE_LINEDEVSTATE, line->callbackInstance, state, 0, 0);
        }
    }
}

// The caller holds tapi.mutex. Removing the line also removes its calls from the call table, so
// their HCALLs become invalid. The handle is also taken out of the session's list and out of
// openOrder.
void CloseLineLocked(TapiState& tapi, HLINE handle) {
    auto line = tapi.lines.Remove(handle);
    if (!line) return;
    for (HCALL call : line->calls) tapi.calls.Remove(call);
    if (auto app = tapi.apps.Get(line->app)) {
        std::erase(app->lines, handle);
    }
    std::erase(tapi.openOrder, handle);
}

}  // namespace

TapiState& TapiState::Get() {
    // Deliberately leaked, so no destructor runs at exit and the state stays usable by code that
    // runs after main returns.
    static auto* state = new TapiState;  // never destroyed: programs may use it after main
    return *state;
}

void TapiState::Queue(HLINEAPP app, DWORD_PTR device, DWORD message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2,
                      DWORD_PTR p3) {
    // Events for a session that is already shut down are dropped silently.
    auto state = apps.Get(app);
    if (!state) return;
    state->queue.push_back(LINEMESSAGE{device, message, instance, p1, p2, p3});
    // A post happens only on the empty-to-nonempty step, which avoids a flood of wake-ups.
    // Sessions using event delivery have no hidden window and are never posted to.
    if (state->hidden && state->queue.size() == 1) PostMessageW(state->hidden, kEventsWaiting, WPARAM(app), 0);
}

LONG TapiState::Reply(HLINEAPP app, LONG result) {
    // The counter is masked to 31 bits so the id is not negative. A masked zero is replaced by the
    // next counter value, so a normal id is never zero. The same id is queued in LINE_REPLY's
    // first parameter with the result in the second, so the program can match the reply to the id
    // this returns.
    LONG id = LONG(nextRequest++ & 0x7FFFFFFF);
    if (id == 0) id = LONG(nextRequest++);
    Queue(app, 0, LINE_REPLY, 0, DWORD_PTR(id), DWORD_PTR(DWORD(result)), 0);
    return id;
}

int TapiState::OfferCall(const std::u16string& number, const std::u16string& name, DWORD* callId) {
    std::lock_guard lock(mutex);
    // The phone is read once under the lock, and every open line is tested against that one
    // snapshot.
    PhoneRecord phone = Radio().Read();
    int offered = 0;
    // One call id is shared by every line reached, and each line gets its own HCALL. The id is
    // used up even when no line is offered the call.
    DWORD id = nextCallId++;
    if (callId) *callId = id;
    // Only open lines with owner privilege on the cellular device get the call. A monitor-only
    // line gets no LINE_APPNEWCALL.
    for (HLINE handle : std::vector<HLINE>(openOrder)) {
        auto line = lines.Get(handle);
        if (!line || !IsCellular(phone, line->device) || !(line->privileges & LINECALLPRIVILEGE_OWNER)) continue;
        auto call = std::make_shared<LineCall>();
        call->line = handle;
        call->id = id;
        call->number = number;
        call->name = name;
        auto hcall = static_cast<HCALL>(calls.Insert(call));
        line->calls.push_back(hcall);
        // LINE_APPNEWCALL is queued before LINE_CALLSTATE, so the program learns the HCALL before
        // that call's first state event.
        Queue(line->app, DWORD_PTR(handle), LINE_APPNEWCALL, line->callbackInstance, 0, DWORD_PTR(hcall),
              LINECALLPRIVILEGE_OWNER);
        Queue(line->app, DWORD_PTR(hcall), LINE_CALLSTATE, line->callbackInstance, LINECALLSTATE_OFFERING, 0,
              LINECALLPRIVILEGE_OWNER);
        ++offered;
    }
    // Returns zero when no owner line is open, and the call is then recorded nowhere.
    return offered;
}

void TapiState::TellCallState(DWORD callId, DWORD state) {
    std::lock_guard lock(mutex);
    for (HLINE handle : std::vector<HLINE>(openOrder)) {
        auto line = lines.Get(handle);
        if (!line) continue;
        for (HCALL hcall : line->calls) {
            auto call = calls.Get(hcall);
            // A call already in the target state is skipped, so repeating a state change queues no
            // duplicate LINE_CALLSTATE.
            if (!call || call->id != callId || call->state == state) continue;
            call->state = state;
            Queue(line->app, DWORD_PTR(hcall), LINE_CALLSTATE, line->callbackInstance, state, 0, 0);
        }
    }
}

}  // namespace hostce

using namespace hostce;

LONG lineInitializeEx(LPHLINEAPP lphLineApp, HINSTANCE, LINECALLBACK lpfnCallback, LPCWSTR lpszFriendlyAppName,
                      LPDWORD lpdwNumDevs, LPDWORD lpdwAPIVersion, LPLINEINITIALIZEEXPARAMS params) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        if (!lphLineApp || !lpdwNumDevs || !lpdwAPIVersion) return LINEERR_INVALPOINTER;
        // With no params, hidden-window delivery is the default, and a callback becomes mandatory.
        DWORD options = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;
        if (params) {
            if (params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS)) return LINEERR_STRUCTURETOOSMALL;
            options = params->dwOptions;
        }
        // Only hidden-window and event delivery are accepted; any other option value is rejected.
        if (options != LINEINITIALIZEEXOPTION_USEHIDDENWINDOW && options != LINEINITIALIZEEXOPTION_USEEVENT) {
            return LINEERR_INVALPARAM;  // this phone has no completion ports
        }
        if (options == LINEINITIALIZEEXOPTION_USEHIDDENWINDOW && !lpfnCallback) return LINEERR_INVALPOINTER;
        // A null friendly name is allowed, but an empty one is rejected.
        if (lpszFriendlyAppName && !*lpszFriendlyAppName) return LINEERR_INVALAPPNAME;
        PhoneRecord phone = Radio().Read();
        auto app = std::make_shared<LineApp>();
        // Under event delivery the callback is ignored even if one is given; events are then read
        // through lineGetMessage.
        app->callback = options == LINEINITIALIZEEXOPTION_USEHIDDENWINDOW ? lpfnCallback : nullptr;
        app->options = options;
        if (options == LINEINITIALIZEEXOPTION_USEHIDDENWINDOW) {
            app->hidden = MakeHiddenWindow();
            // A failed window creation ends the call before any session is recorded, so no handle
            // leaks out.
            if (!app->hidden) return LINEERR_RESOURCEUNAVAIL;
        }
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        HLINEAPP handle = static_cast<HLINEAPP>(tapi.apps.Insert(app));
        if (params) {
            params->dwNeededSize = sizeof(LINEINITIALIZEEXPARAMS);
            params->dwUsedSize = sizeof(LINEINITIALIZEEXPARAMS);
            // The session's handle stands for its event: lineGetMessage reads what waits.
            if (options == LINEINITIALIZEEXOPTION_USEEVENT) params->Handles.hEvent = handle;
        }
        *lphLineApp = handle;
        *lpdwNumDevs = DWORD(phone.lines.size());
        *lpdwAPIVersion = phone.apiVersion;
        return 0;
    });
}

LONG lineShutdown(HLINEAPP hLineApp) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        HWND hidden = nullptr;
        {
            std::lock_guard lock(tapi.mutex);
            auto app = tapi.apps.Get(hLineApp);
            if (!app) return LINEERR_INVALAPPHANDLE;
            // The loop runs over a copy because CloseLineLocked erases each handle from app->lines
            // while the loop runs.
            for (HLINE line : std::vector<HLINE>(app->lines)) CloseLineLocked(tapi, line);
            hidden = app->hidden;
            tapi.apps.Remove(hLineApp);
        }
        // The window is destroyed after the lock is released, using the handle saved while the
        // lock was still held.
        if (hidden) DestroyWindow(hidden);
        return 0;
    });
}

LONG lineGetMessage(HLINEAPP hLineApp, LPLINEMESSAGE lpMessage, DWORD) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        if (!lpMessage) return LINEERR_INVALPOINTER;
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto app = tapi.apps.Get(hLineApp);
        if (!app) return LINEERR_INVALAPPHANDLE;
        // Never waits, whatever the timeout is. It fails at once for a hidden-window session or
        // when no event is queued.
        if (app->options != LINEINITIALIZEEXOPTION_USEEVENT || app->queue.empty()) return LINEERR_OPERATIONFAILED;
        *lpMessage = app->queue.front();
        app->queue.pop_front();
        return 0;
    });
}

LONG lineNegotiateAPIVersion(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD low, DWORD high, LPDWORD lpdwAPIVersion,
                             LPLINEEXTENSIONID lpExtensionID) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        if (!lpdwAPIVersion || !lpExtensionID) return LINEERR_INVALPOINTER;
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto app = tapi.apps.Get(hLineApp);
        if (!app) return LINEERR_INVALAPPHANDLE;
        PhoneRecord phone = Radio().Read();
        if (dwDeviceID >= phone.lines.size()) return LINEERR_BADDEVICEID;
        // The phone speaks one API version, which must lie inside [low, high]. Example: low
        // 0x10004 with high 0x20000 yields 0x20000, while low 0x20001 fails. An inverted range
        // always fails.
        if (low > high || phone.apiVersion < low || phone.apiVersion > high) return LINEERR_INCOMPATIBLEAPIVERSION;
        *lpdwAPIVersion = phone.apiVersion;
        *lpExtensionID = LINEEXTENSIONID{};
        // Non-cellular lines get an all-zero extension id.
        if (IsCellular(phone, dwDeviceID)) *lpExtensionID = LINEEXTENSIONID{0x6D6F6276, 0x43656C6C, 0x0, 0x1};
        // Records the version negotiated for this device in the session.
        app->apiVersions[dwDeviceID] = phone.apiVersion;
        return 0;
    });
}

LONG lineNegotiateExtVersion(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion, DWORD low, DWORD high,
                             LPDWORD lpdwExtVersion) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        if (!lpdwExtVersion) return LINEERR_INVALPOINTER;
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto app = tapi.apps.Get(hLineApp);
        if (!app) return LINEERR_INVALAPPHANDLE;
        PhoneRecord phone = Radio().Read();
        if (dwDeviceID >= phone.lines.size()) return LINEERR_BADDEVICEID;
        // The API version must equal the phone's exactly, not merely fall inside a range.
        if (dwAPIVersion != phone.apiVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
        // Only the cellular line has an extension.
        if (!IsCellular(phone, dwDeviceID) || low > high || phone.extVersion < low || phone.extVersion > high) {
            return LINEERR_INCOMPATIBLEEXTVERSION;
        }
        *lpdwExtVersion = phone.extVersion;
        return 0;
    });
}

LONG lineGetDevCaps(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAPIVersion, DWORD, LPLINEDEVCAPS caps) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        // Only the session handle is checked; the caps do not depend on which session asks.
        if (!tapi.apps.Get(hLineApp)) return LINEERR_INVALAPPHANDLE;
        PhoneRecord phone = Radio().Read();
        if (dwDeviceID >= phone.lines.size()) return LINEERR_BADDEVICEID;
        if (dwAPIVersion != phone.apiVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
        // Size and device checks run before the record is touched. A rejected call therefore
        // leaves the record unchanged, apart from the needed size that PrepareRecord may write.
        if (LONG rc = PrepareRecord(caps)) return rc;
        bool cellular = IsCellular(phone, dwDeviceID);
        // Derived from the device index: device 2 reports 0x102.
        caps->dwPermanentLineID = 0x100 + dwDeviceID;
        caps->dwStringFormat = STRINGFORMAT_UNICODE;
        caps->dwAddressModes = 1;
        caps->dwNumAddresses = 1;
        caps->dwBearerModes = 1;
        caps->dwMediaModes = cellular ? kLineMediaModes : LINEMEDIAMODE_DATAMODEM;
        // Only the cellular line can carry an active call; the other lines report zero.
        caps->dwMaxNumActiveCalls = cellular ? 1 : 0;
        caps->dwLineStates = kLineStates;
        VarPart var(caps, sizeof(LINEDEVCAPS));
        // The provider text comes first and the line name second. Both use VarPart's
        // all-or-nothing fit.
        var.Text(kProviderInfo, &caps->dwProviderInfoSize, &caps->dwProviderInfoOffset);
        var.Text(phone.lines[dwDeviceID], &caps->dwLineNameSize, &caps->dwLineNameOffset);
        var.Finish(&caps->dwTotalSize);
        return 0;
    });
}

LONG lineGetAddressCaps(HLINEAPP hLineApp, DWORD dwDeviceID, DWORD dwAddressID, DWORD dwAPIVersion, DWORD,
                        LPLINEADDRESSCAPS caps) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        if (!tapi.apps.Get(hLineApp)) return LINEERR_INVALAPPHANDLE;
        PhoneRecord phone = Radio().Read();
        if (dwDeviceID >= phone.lines.size()) return LINEERR_BADDEVICEID;
        if (dwAPIVersion != phone.apiVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
        // Each line has exactly one address, with id 0.
        if (dwAddressID != 0) return LINEERR_INVALADDRESSID;
        if (LONG rc = PrepareRecord(caps)) return rc;
        bool cellular = IsCellular(phone, dwDeviceID);
        caps->dwLineDeviceID = dwDeviceID;
        caps->dwAddressSharing = 1;
        caps->dwCallerIDFlags = LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME | LINECALLPARTYID_UNKNOWN;
        caps->dwCallStates = LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED |
                             LINECALLSTATE_CONNECTED | LINECALLSTATE_DISCONNECTED;
        caps->dwMaxNumActiveCalls = cellular ? 1 : 0;
        VarPart var(caps, sizeof(LINEADDRESSCAPS));
        // The cellular line's address is the phone's own number; the other lines have none.
        if (cellular && !phone.number.empty()) var.Text(phone.number, &caps->dwAddressSize, &caps->dwAddressOffset);
        var.Finish(&caps->dwTotalSize);
        return 0;
    });
}

LONG lineSetAppPriority(LPCWSTR lpszAppFilename, DWORD dwMediaMode, LPLINEEXTENSIONID, DWORD dwRequestMode, LPCWSTR,
                        DWORD dwPriority) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        // Validates its arguments only. No priority is stored, so a valid call has no lasting
        // effect.
        if (!lpszAppFilename || !*lpszAppFilename) return LINEERR_INVALAPPNAME;
        if (dwMediaMode == 0 && dwRequestMode == 0) return LINEERR_INVALMEDIAMODE;
        // Clearing the lowest set bit leaves a nonzero value whenever two or more bits are set.
        // Example: 0x6 & 0x5 = 0x4 is rejected, while 0x4 & 0x3 = 0 passes.
        if (dwMediaMode & (dwMediaMode - 1)) return LINEERR_INVALMEDIAMODE;  // one mode at a time
        if (dwPriority > 1) return LINEERR_INVALPARAM;
        return 0;
    });
}

LONG lineOpen(HLINEAPP hLineApp, DWORD dwDeviceID, LPHLINE lphLine, DWORD dwAPIVersion, DWORD dwExtVersion,
              DWORD_PTR dwCallbackInstance, DWORD dwPrivileges, DWORD dwMediaModes, LPLINECALLPARAMS const) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        if (!lphLine) return LINEERR_INVALPOINTER;
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto app = tapi.apps.Get(hLineApp);
        if (!app) return LINEERR_INVALAPPHANDLE;
        PhoneRecord phone = Radio().Read();
        if (dwDeviceID >= phone.lines.size()) return LINEERR_BADDEVICEID;
        if (dwAPIVersion != phone.apiVersion) return LINEERR_INCOMPATIBLEAPIVERSION;
        bool cellular = IsCellular(phone, dwDeviceID);
        // Zero asks for no extension. Any other value is accepted only on the cellular line, and
        // only if it equals the phone's extension version.
        if (dwExtVersion != 0 && (!cellular || dwExtVersion != phone.extVersion)) return LINEERR_INCOMPATIBLEEXTVERSION;
        constexpr DWORD kAll = LINECALLPRIVILEGE_NONE | LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER;
        // The privileges must be non-zero and contain no unknown bits. LINECALLPRIVILEGE_NONE must
        // stand alone, so NONE | MONITOR is rejected.
        if (dwPrivileges == 0 || (dwPrivileges & ~kAll) ||
            ((dwPrivileges & LINECALLPRIVILEGE_NONE) && dwPrivileges != LINECALLPRIVILEGE_NONE)) {
            return LINEERR_INVALPRIVSELECT;
        }
        DWORD lineModes = cellular ? kLineMediaModes : LINEMEDIAMODE_DATAMODEM;
        // Only an owner must name media modes, and they must all belong to the line. Example: an
        // owner on a non-cellular line asking for interactive voice is rejected.
        if ((dwPrivileges & LINECALLPRIVILEGE_OWNER) && (dwMediaModes == 0 || (dwMediaModes & ~lineModes))) {
            return LINEERR_INVALMEDIAMODE;
        }
        auto line = std::make_shared<OpenLine>();
        line->app = hLineApp;
        line->device = dwDeviceID;
        line->callbackInstance = dwCallbackInstance;
        line->privileges = dwPrivileges;
        line->mediaModes = dwMediaModes;
        // Calls the phone model of another program plays reach the owner from now on.
        if (cellular && (dwPrivileges & LINECALLPRIVILEGE_OWNER)) Device::Current()->Service<CallWatch>();
        HLINE handle = static_cast<HLINE>(tapi.lines.Insert(line));
        app->lines.push_back(handle);
        // openOrder keeps lines oldest first, and OfferCall and TellService visit lines in that
        // order.
        tapi.openOrder.push_back(handle);
        *lphLine = handle;
        return 0;
    });
}

LONG lineClose(HLINE hLine) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        // The handle is checked first so that closing an unknown or already closed line is an
        // error, not a silent no-op.
        if (!tapi.lines.Get(hLine)) return LINEERR_INVALLINEHANDLE;
        CloseLineLocked(tapi, hLine);
        return 0;
    });
}

LONG lineSetStatusMessages(HLINE hLine, DWORD dwLineStates, DWORD dwAddressStates) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto line = LineOf(tapi, hLine);
        if (!line) return LINEERR_INVALLINEHANDLE;
        // Any bit outside kLineStates is rejected. A zero value is allowed and turns off every
        // line-state event.
        if (dwLineStates & ~kLineStates) return LINEERR_INVALPARAM;
        if (dwAddressStates) return LINEERR_INVALPARAM;  // the addresses report no states
        line->lineStates = dwLineStates;
        line->addressStates = dwAddressStates;
        return 0;
    });
}

LONG lineSetEquipmentState(HLINE hLine, DWORD dwState) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto line = LineOf(tapi, hLine);
        if (!line) return LINEERR_INVALLINEHANDLE;
        if (!IsCellular(Radio().Read(), line->device)) return LINEERR_OPERATIONUNAVAIL;
        // Any value in range that is not FULL turns the radio off.
        if (dwState < LINEEQUIPSTATE_MINIMUM || dwState > LINEEQUIPSTATE_FULL) return LINEERR_INVALPARAM;
        bool on = dwState == LINEEQUIPSTATE_FULL;
        bool was = true;
        // The radio turns at once; the network registration follows lineRegister.
        if (!Radio().Change([&](PhoneRecord& phone) {
                was = phone.radioOn;
                phone.radioOn = on;
            })) {
            return LINEERR_OPERATIONFAILED;
        }
        // Lines are told only when the radio actually changed. Setting the same state again still
        // replies, but sends no service event.
        if (was != on) TellService(tapi, on);
        // Succeeds asynchronously: the request id is returned, and a LINE_REPLY with result 0 is
        // queued.
        return tapi.Reply(line->app, 0);
    });
}

LONG lineGetEquipmentState(HLINE hLine, LPDWORD lpdwState, LPDWORD lpdwRadioSupport) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        if (!lpdwState) return LINEERR_INVALPOINTER;
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto line = LineOf(tapi, hLine);
        if (!line) return LINEERR_INVALLINEHANDLE;
        PhoneRecord phone = Radio().Read();
        if (!IsCellular(phone, line->device)) return LINEERR_OPERATIONUNAVAIL;
        *lpdwState = phone.radioOn ? LINEEQUIPSTATE_FULL : LINEEQUIPSTATE_MINIMUM;
        if (lpdwRadioSupport) *lpdwRadioSupport = phone.radioOn ? 2 : 1;
        return 0;
    });
}

// The trailing parameter is ignored.
LONG lineRegister(HLINE hLine, DWORD dwRegisterMode, LPCWSTR lpszOperator, DWORD) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto line = LineOf(tapi, hLine);
        if (!line) return LINEERR_INVALLINEHANDLE;
        if (!IsCellular(Radio().Read(), line->device)) return LINEERR_OPERATIONUNAVAIL;
        // Only automatic and manual registration are accepted, and manual mode needs a non-empty
        // operator name.
        if (dwRegisterMode != LINEREGMODE_AUTOMATIC && dwRegisterMode != LINEREGMODE_MANUAL) return LINEERR_INVALPARAM;
        if (dwRegisterMode == LINEREGMODE_MANUAL && (!lpszOperator || !*lpszOperator)) return LINEERR_INVALPARAM;
        LONG result = 0;
        // The lambda can only report failure through result. When the radio is off it returns
        // without changing the record, and the error is returned after Change finishes.
        bool ok = Radio().Change([&](PhoneRecord& phone) {
            if (!phone.radioOn) {
                result = LINEERR_OPERATIONFAILED;  // no network without the radio
                return;
            }
            // Automatic mode keeps the stored operator name.
            if (dwRegisterMode == LINEREGMODE_MANUAL) phone.operatorName = lpszOperator;
            phone.registered = true;
        });
        if (!ok) return LINEERR_OPERATIONFAILED;
        if (result) return result;
        return tapi.Reply(line->app, 0);
    });
}

LONG lineGetCallInfo(HCALL hCall, LPLINECALLINFO info) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto call = tapi.calls.Get(hCall);
        if (!call) return LINEERR_INVALCALLHANDLE;
        // The line is looked up but not required. If it is gone, the device id reads as 0 while
        // hLine still carries the stored handle.
        auto line = tapi.lines.Get(call->line);
        if (LONG rc = PrepareRecord(info)) return rc;
        info->hLine = call->line;
        info->dwLineDeviceID = line ? line->device : 0;
        info->dwBearerMode = 1;
        info->dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
        info->dwCallID = call->id;
        info->dwCallStates = LINECALLSTATE_IDLE | LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED |
                             LINECALLSTATE_CONNECTED | LINECALLSTATE_DISCONNECTED;
        // Every call here is an incoming call offered by OfferCall.
        info->dwOrigin = 4;  // inbound
        info->dwNumOwners = 1;
        VarPart var(info, sizeof(LINECALLINFO));
        if (!call->number.empty()) {
            info->dwCallerIDFlags |= LINECALLPARTYID_ADDRESS;
            var.Text(call->number, &info->dwCallerIDSize, &info->dwCallerIDOffset);
        }
        if (!call->name.empty()) {
            info->dwCallerIDFlags |= LINECALLPARTYID_NAME;
            var.Text(call->name, &info->dwCallerIDNameSize, &info->dwCallerIDNameOffset);
        }
        // Reached only when the call has neither a number nor a name, which relies on
        // PrepareRecord having zeroed the flags.
        if (!info->dwCallerIDFlags) info->dwCallerIDFlags = LINECALLPARTYID_UNKNOWN;
        var.Finish(&info->dwTotalSize);
        return 0;
    });
}

LONG lineGetCallStatus(HCALL hCall, LPLINECALLSTATUS status) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto call = tapi.calls.Get(hCall);
        if (!call) return LINEERR_INVALCALLHANDLE;
        if (LONG rc = PrepareRecord(status)) return rc;
        status->dwCallState = call->state;
        status->dwCallPrivilege = LINECALLPRIVILEGE_OWNER;
        GetLocalTime(&status->tStateEntryTime);
        // The status has no variable part, so the needed and used sizes are both the fixed size.
        // The state entry time is filled with the current local time at each call.
        status->dwNeededSize = sizeof(LINECALLSTATUS);
        status->dwUsedSize = sizeof(LINECALLSTATUS);
        return 0;
    });
}

namespace {

// Moves a call to a new state and tells its line.
LONG MoveCall(HCALL hCall, DWORD from, DWORD to) {
    TapiState& tapi = TapiState::Get();
    std::lock_guard lock(tapi.mutex);
    auto call = tapi.calls.Get(hCall);
    // The caller holds no lock; this function takes tapi.mutex itself.
    if (!call) return LINEERR_INVALCALLHANDLE;
    auto line = tapi.lines.Get(call->line);
    if (!line) return LINEERR_INVALCALLHANDLE;
    // from is a mask of allowed states, so a single test covers every source state lineDrop
    // accepts.
    if (!(call->state & from)) return LINEERR_INVALCALLSTATE;
    call->state = to;
    // The LINE_REPLY is queued before the LINE_CALLSTATE, so the program sees its request's reply
    // ahead of the state change. The returned request id is what lineAccept and lineDrop give
    // back.
    LONG id = tapi.Reply(line->app, 0);
    tapi.Queue(line->app, DWORD_PTR(hCall), LINE_CALLSTATE, line->callbackInstance, to, 0, 0);
    return id;
}

}  // namespace

// Only an offered call can be accepted. A second lineAccept fails with LINEERR_INVALCALLSTATE.
LONG lineAccept(HCALL hCall, LPCSTR, DWORD) {
    return Guarded<LONG>(LINEERR_NOMEM,
                         [&] { return MoveCall(hCall, LINECALLSTATE_OFFERING, LINECALLSTATE_ACCEPTED); });
}

LONG lineDrop(HCALL hCall, LPCSTR, DWORD) {
    return Guarded<LONG>(LINEERR_NOMEM, [&] {
        // Any state but idle may be dropped. Dropping an idle call fails, and it does not queue a
        // second IDLE event.
        return MoveCall(
            hCall,
            LINECALLSTATE_OFFERING | LINECALLSTATE_ACCEPTED | LINECALLSTATE_CONNECTED | LINECALLSTATE_DISCONNECTED,
            LINECALLSTATE_IDLE);
    });
}

LONG lineDeallocateCall(HCALL hCall) {
    return Guarded<LONG>(LINEERR_NOMEM, [&]() -> LONG {
        TapiState& tapi = TapiState::Get();
        std::lock_guard lock(tapi.mutex);
        auto call = tapi.calls.Get(hCall);
        if (!call) return LINEERR_INVALCALLHANDLE;
        // The only owner frees a call only once it is idle.
        if (call->state != LINECALLSTATE_IDLE) return LINEERR_INVALCALLSTATE;
        // Removing the call from its line's list keeps TellCallState from visiting the freed
        // handle.
        if (auto line = tapi.lines.Get(call->line)) std::erase(line->calls, hCall);
        tapi.calls.Remove(hCall);
        return 0;
    });
}
