// The in-call window: the record and state of the current call, the decision of each incoming
// call, the keys pressed for the phone, and the hand-over of a finished call.
#include "ringhost/cheekguardwnd.h"

#include <hostce/gdi.h>
#include <hostce/power.h>
#include <hostce/shell.h>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorstringhelper.h"
#include "ringhost/location/callerlocation.h"
#include "ringhost/ringhoststate.h"

namespace {

using Strings = CQorStringHelper;

constexpr WCHAR kUnknown[] = u"Unknown";
constexpr WCHAR kPhoneWindow[] = u"Veduv";
constexpr WCHAR kPhoneDialogClass[] = u"Dialog";
constexpr WCHAR kPhoneDialogTitle[] = u"Veduv - Incoming";
// The task bar and the input-panel button hidden.
constexpr DWORD kFullScreenFlags = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON;

HWND WithOwnedWindows(HWND window) { return reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(window) | 1); }

int Level(LONG value) {
    int level = int(value / 10);
    if (level < 0) return 0;
    return level > 9 ? 9 : level;
}

}  // namespace

CCheekGuardWnd::CCheekGuardWnd() {
    paintsItself = 1;
    Strings::Copy(m_call.label, u"Unlock Cheek Guard");
    m_call.selection = -1;
    m_call.state = InCallIdle;
    m_call.kind = CallKindIncoming;
    m_call.contactOid = -1;
    m_call.appliedDecision = 3;
    Strings::Copy(m_call.name, kUnknown);
    Strings::Copy(m_call.number, kUnknown);
    Strings::Copy(m_call.shownNumber, kUnknown);
    Strings::Copy(m_call.location, kUnknown);
    Strings::Copy(m_call.localTime, kUnknown);
    int icon = GetSystemMetrics(SM_CXICON);
    m_stateFont = QorCreateFont(icon * 5 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_textFont = QorCreateFont(icon * 13 / 32, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_smallFont = QorCreateFont(icon * 2 / 5, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_buttonFont = QorCreateFont(icon * 4 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

CCheekGuardWnd::~CCheekGuardWnd() {
    if (m_hotKeyRegistered && window) UnregisterHotKey(window, kTalkHotKey);
    m_postCall.Destroy();
    for (HFONT* font : {&m_stateFont, &m_textFont, &m_smallFont, &m_buttonFont})
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(font));
    m_contact.Free();
}

void CCheekGuardWnd::SetSkin(CQorSurface* backBuffer, CQorSkinPainter* skinPainter) {
    m_backBuffer = backBuffer;
    m_skinPainter = skinPainter;
    m_postCall.SetSkin(backBuffer, skinPainter, FALSE, TRUE);
}

int CCheekGuardWnd::LoadImages(HWND owner, HINSTANCE instance) {
    m_owner = owner;
    LoadScreenPictures(owner, instance);
    LoadCallerTable(m_codeTable, instance);
    return 1;
}

int CCheekGuardWnd::Create(HINSTANCE instance) {
    if (window) return 1;
    if (!CQorWnd::Create(u"Cheek Guard", nullptr, instance, u"ClassCheekGuard", 0, 0, GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN), WS_EX_TOPMOST, WS_VISIBLE)) {
        return 0;
    }
    ShowWindow(window, SW_HIDE);
    return 1;
}

LRESULT CCheekGuardWnd::OnCreate(HWND window, WPARAM, LPARAM) {
    this->window = window;
    ReadBattery();
    ReadSignal();
    m_postCall.LoadImages(window, instance);
    m_postCall.Create(instance);
    InvalidateRect(window, nullptr, FALSE);
    return 1;
}

void CCheekGuardWnd::SetState(int state) {
    if (m_call.state == InCallRinging && state != InCallRinging && m_hotKeyRegistered) {
        UnregisterHotKey(window, kTalkHotKey);
        m_hotKeyRegistered = 0;
    }
    m_call.state = state;
}

void CCheekGuardWnd::Hide() {
    if (window) ShowWindow(window, SW_HIDE);
}

void CCheekGuardWnd::Repaint() {
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CCheekGuardWnd::FullScreen(BOOL repaint) {
    SHFullScreen(window, kFullScreenFlags);
    MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), repaint);
}

void CCheekGuardWnd::PressKey(BYTE virtualKey) {
    keybd_event(virtualKey, 0x45, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(virtualKey, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

void CCheekGuardWnd::KillCallTimers() {
    if (!window) return;
    for (UINT_PTR id : {kTimerDuration, kTimerGlobe, kTimerPhoneDialog, kTimerPostCall, kTimerFront, kTimerDecide})
        KillTimer(window, id);
    m_globeTurning = 0;
}

void CCheekGuardWnd::ResetCall() {
    GetLocalTime(&m_call.start);
    m_postCall.Hide();
    if (window) {
        // A timer of the last call must not bring this call forward or end it.
        KillTimer(window, kTimerPhoneDialog);
        KillTimer(window, kTimerPostCall);
        KillTimer(window, kTimerFront);
    }
    Strings::Copy(m_call.name, kUnknown);
    Strings::Copy(m_call.number, kUnknown);
    Strings::Copy(m_call.shownNumber, kUnknown);
    Strings::Copy(m_call.location, kUnknown);
    Strings::Copy(m_call.localTime, kUnknown);
    m_call.numberType[0] = 0;
    m_dragging = 0;
    m_knobOffset = 0;
    m_call.kind = CallKindIncoming;
    m_call.appliedDecision = 3;
    m_call.contactOid = -1;
    m_guardShown = 0;
    m_locked = 0;
    m_call.decision = CallDecisionRing;
    m_call.ringApplied = 0;
    m_call.appliedFlags = 0;
    m_call.seconds = 0;
    m_call.selection = -1;
}

void CCheekGuardWnd::ReadCallerNumber() {
    if (!::ReadIncomingCallerNumber(m_call.number, 64)) ::ReadCallerNumber(m_call.number, 64);
    // Shown as the phone gives it until the caller is located.
    Strings::Copy(m_call.shownNumber, m_call.number);
    RepaintRect(m_rects.numberLine);
}

void CCheekGuardWnd::ReadCallerName() {
    if (!::ReadIncomingCallerName(m_call.name, 256) && !::ReadCallerName(m_call.name, 256)) {
        Strings::Copy(m_call.name, kUnknown);
        m_call.numberType[0] = 0;
    }
    Repaint();
    Strings::Copy(m_engine.Caller()->name, m_call.name);
}

void CCheekGuardWnd::ReadCallerOid() {
    LONG oid = -1;
    // The phone takes the incoming caller's values away when a call that never connected is
    // over; such a call keeps its contact rather than take the other call's "Caller OID".
    if (!::ReadIncomingCallerOid(&oid) && m_call.kind != CallKindIncoming) ::ReadCallerOid(&oid);
    if (oid != -1) m_call.contactOid = oid;
}

void CCheekGuardWnd::ReadNumberType() {
    if (!ReadLastCallerPropName(m_call.numberType)) m_call.numberType[0] = 0;
    Repaint();
}

void CCheekGuardWnd::ReadOperator() {
    ReadOperatorName(m_call.operatorName, 64);
    Repaint();
}

void CCheekGuardWnd::ReadBattery() {
    SYSTEM_POWER_STATUS_EX status{};
    if (GetSystemPowerStatusEx(&status, TRUE)) m_batteryLevel = Level(status.BatteryLifePercent);
    RepaintRect(m_rects.title);
}

void CCheekGuardWnd::ReadSignal() {
    LONG strength = 0;
    if (ReadSignalStrength(&strength)) m_signalLevel = Level(strength);
    Repaint();
}

// Every lookup starts by clearing the place, so a caller not located leaves none. The phone's
// number stays as it is for dialling back and blocking; only the shown text is formatted.
void CCheekGuardWnd::ShowCallerLocation() {
    if (LocateCaller(m_codeTable, m_call.number, m_call.shownNumber, 64, m_call.location, 256)) ShowLocalTime();
}

void CCheekGuardWnd::ShowLocalTime() { FormatLocalTime(m_codeTable, m_call.localTime, 64); }

int CCheekGuardWnd::DecideCall(int retry) {
    KillTimer(window, kTimerDecide);
    if (m_call.contactOid == -1) ReadCallerOid();
    m_engine.SetCaller(m_call.number);
    Strings::Copy(m_engine.Caller()->name, m_call.name);
    m_engine.Caller()->contactOid = m_call.contactOid;
    DWORD flags = 0;
    int decision = m_engine.Decide(&flags);
    m_call.decision = decision;
    if (retry && m_call.contactOid == -1 && decision != CallDecisionBlocked) {
        // The contact may still be looked up: decide once more when it had time.
        SetTimer(window, kTimerDecide, 600, nullptr);
        return decision;
    }
    if (decision == CallDecisionBlocked || decision == CallDecisionIgnored) {
        if (m_call.ringApplied) m_engine.StopRing();
        Reject();
    } else if (!m_call.ringApplied || decision != m_call.appliedDecision || flags != m_call.appliedFlags) {
        m_engine.StopRing();
        m_engine.ApplyRingRule(&flags);
        m_call.ringApplied = 1;
    }
    m_call.appliedDecision = decision;
    m_call.appliedFlags = flags;
    return decision;
}

int CCheekGuardWnd::Answer() {
    m_engine.StopRing();
    if (m_call.state == InCallRinging) {
        SetState(InCallAnswered);
        KillCallTimers();
    }
    Hide();
    // The Talk key goes to the phone, never to this window's own hot key.
    if (m_hotKeyRegistered) {
        UnregisterHotKey(window, kTalkHotKey);
        m_hotKeyRegistered = 0;
    }
    PressKey(kTalkKey);
    for (int i = 0; i < 10; ++i) {
        Sleep(50);
        WCHAR title[64] = {};
        HWND front = GetForegroundWindow();
        if (front) GetWindowTextW(front, title, 64);
        Strings::Trim(title);
        if (Strings::Compare(title, kPhoneWindow) == 0) break;
    }
    PressKey(kTalkKey);
    PressKey(kTalkKey);
    return 1;
}

int CCheekGuardWnd::Reject() {
    PressKey(kEndKey);
    SetState(InCallIdle);
    KillCallTimers();
    return 1;
}

BOOL CCheekGuardWnd::BringToFront(int repeat) {
    if (!window) return 0;
    if (m_call.state != InCallConnected && !IncomingScreenEnabled()) return 0;
    SetForegroundWindow(WithOwnedWindows(window));
    FullScreen(TRUE);
    ShowWindow(window, SW_SHOW);
    BOOL result = SetForegroundWindow(WithOwnedWindows(window));
    if (!result) QorTrace(u"SetForegroundWindow() failed");
    if (repeat) SetTimer(window, kTimerFront, 250, nullptr);
    return result;
}

void CCheekGuardWnd::QueuePostCall(const InCallRecord& call) {
    if (m_pendingCount == kMostPending) {
        // Never more than a few: the oldest gives way.
        for (int i = 1; i < kMostPending; ++i) m_pending[i - 1] = m_pending[i];
        --m_pendingCount;
    }
    PostCallHandOver& copy = m_pending[m_pendingCount++];
    Strings::Copy(copy.name, call.name);
    Strings::Copy(copy.number, call.shownNumber[0] ? call.shownNumber : call.number);
    Strings::Copy(copy.phoneNumber, call.number);
    Strings::Copy(copy.numberType, call.numberType);
    Strings::Copy(copy.location, call.location);
    copy.contactOid = call.contactOid;
    copy.start = call.start;
    copy.seconds = call.seconds;
    copy.blockList = m_engine.BlockList();
    copy.kind = call.kind;
}

void CCheekGuardWnd::ShowNextPostCall() {
    // None left: the front goes on to the window under the phone server's screens, the one that
    // held it before the call (the home screen when nothing else is open).
    if (m_pendingCount == 0) return;
    m_lastPostCall = m_pending[0];
    for (int i = 1; i < m_pendingCount; ++i) m_pending[i - 1] = m_pending[i];
    --m_pendingCount;
    const PostCallHandOver& copy = m_lastPostCall;
    PostCallRequest request{copy.name,  copy.number,  copy.numberType, copy.location, copy.contactOid,
                            copy.start, copy.seconds, copy.blockList,  copy.kind,     copy.phoneNumber};
    ++m_postCallCount;
    m_postCall.ShowCall(request);
    m_postCall.BringToFront(1);
}

int CCheekGuardWnd::CallsUp() const {
    LONG count = 0;
    if (!ReadActiveCallCount(&count)) count = 0;
    return count > 0 ? int(count) : 0;
}

int CCheekGuardWnd::ShowPostCall() {
    if (m_call.decision == CallDecisionBlocked) {
        Hide();
        return 0;
    }
    QueuePostCall(m_call);
    // Another call still up keeps the front; every finished call gets its screen once none is.
    if (CallsUp() >= 1) {
        Hide();
        return 2;
    }
    // The post-call screen comes up before this one goes, so the front passes between the two.
    ShowNextPostCall();
    Hide();
    return 1;
}

void CCheekGuardWnd::OnPostCallGone() {
    if (CallsUp() >= 1 || (window && IsWindowVisible(window))) return;
    ShowNextPostCall();
}

void CCheekGuardWnd::OnIncomingCall() {
    LONG count = 0;
    if (ReadActiveCallCount(&count) && count > 1) {
        // A waiting call: the first call's record stays, and the waiting one gets its own.
        if (!m_otherLive) ReadSecondCall(1);
        Hide();
        return;
    }
    // The ringing call the screen already shows.
    if (m_call.state == InCallRinging) return;
    ShowIncomingScreen();
}

void CCheekGuardWnd::ShowIncomingScreen() {
    ResetCall();
    int screen = IncomingScreenEnabled();
    ReadCallerNumber();
    ReadCallerName();
    ReadCallerOid();
    DecideCall(1);
    ReadNumberType();
    ShowCallerLocation();
    LoadCallerPicture();
    if (screen && m_call.decision != CallDecisionBlocked && m_call.decision != CallDecisionIgnored) {
        m_hotKeyRegistered = RegisterHotKey(window, kTalkHotKey, 0x2001, kTalkKey) ? 1 : 0;
        SetState(InCallRinging);
        ReadOperator();
        ShowLocalTime();
        if (m_codeTable.GetSelected()) StartGlobe();
        SetTimer(window, kTimerPhoneDialog, 100, nullptr);
        Repaint();
        BringToFront(1);
    } else {
        Hide();
    }
}

void CCheekGuardWnd::OnIncomingEnded() {
    m_engine.StopRing();
    if (m_call.state == InCallConnected) return;
    SetState(InCallIdle);
    KillCallTimers();
    Hide();
    if (PostCallEnabled()) SetTimer(window, kTimerPostCall, 300, nullptr);
}

void CCheekGuardWnd::OnCallerNameKnown() {
    if (m_call.state != InCallRinging || m_call.contactOid != -1) return;
    ReadCallerOid();
    if (m_call.contactOid == -1) return;
    TakeFoundContact();
}

// The phone writes a late contact's name before its id, and this window may hear of either first
// or find the id at its second look: whichever finds the contact takes all of it.
void CCheekGuardWnd::TakeFoundContact() {
    ReadCallerName();
    // The number keeps its located text unless the phone gives another number.
    WCHAR number[64] = {};
    if (::ReadIncomingCallerNumber(number, 64) && Strings::Compare(number, m_call.number) != 0) {
        ReadCallerNumber();
        ShowCallerLocation();
    }
    ReadNumberType();
    DecideCall(0);
    // The contact became known here: its picture is loaded now, and only now.
    LoadRecordPicture();
    Repaint();
}

void CCheekGuardWnd::OnCallerOidChanged() {
    // The contact of a call that rings; a waiting call's never reaches the call that is up.
    if (m_call.kind != CallKindIncoming) return;
    LONG before = m_call.contactOid;
    ReadCallerOid();
    if (before == -1 && m_call.contactOid != -1 && m_call.state == InCallRinging) {
        TakeFoundContact();
        return;
    }
    if (m_call.state == InCallRinging) DecideCall(0);
    if (before == -1 && m_call.contactOid != -1) {
        LoadRecordPicture();
        Repaint();
    }
}

void CCheekGuardWnd::OnCallerOidKnown() {
    // "Caller OID" belongs to the phone's current call: only that call's record takes it.
    WCHAR number[64] = {};
    if (!::ReadCallerNumber(number, 64)) return;
    InCallRecord* call = nullptr;
    if (m_call.kind != CallKindEnded && Strings::Compare(number, m_call.number) == 0)
        call = &m_call;
    else if (m_otherLive && Strings::Compare(number, m_other.number) == 0)
        call = &m_other;
    if (!call) return;
    LONG oid = -1;
    if (!::ReadIncomingCallerOid(&oid) && call->kind != CallKindIncoming) ::ReadCallerOid(&oid);
    if (oid != -1) call->contactOid = oid;
    // The last caller's kind of number is the screen's call's only while it is the one call up.
    if (call == &m_call && !m_otherLive) ReadNumberType();
}

void CCheekGuardWnd::OnCalling(DWORD status) {
    // Only a call being dialled starts a record; the bit clears again when it connects or ends.
    if (!(status & kPhoneStatusCalling)) return;
    LONG count = 0;
    if (ReadActiveCallCount(&count) && count > 1) {
        // Dialled while another call is up: that call keeps its record and its screen.
        if (!m_otherLive) ReadSecondCall(0);
        return;
    }
    ResetCall();
    m_call.kind = CallKindOutgoing;
    ReadCallerName();
    ReadCallerNumber();
    LoadCallerPicture();
    ShowCallerLocation();
    ReadNumberType();
}

// ---- Two calls ----

void CCheekGuardWnd::StartRecord(InCallRecord& call) {
    call = InCallRecord{};
    Strings::Copy(call.label, u"Unlock Cheek Guard");
    Strings::Copy(call.name, kUnknown);
    Strings::Copy(call.location, kUnknown);
    Strings::Copy(call.localTime, kUnknown);
    Strings::Copy(call.number, kUnknown);
    Strings::Copy(call.shownNumber, kUnknown);
    call.contactOid = -1;
    call.selection = -1;
    call.kind = CallKindIncoming;
    call.decision = CallDecisionRing;
    call.appliedDecision = 3;
    GetLocalTime(&call.start);
}

void CCheekGuardWnd::LocateRecord(InCallRecord& call) {
    LocateCaller(m_codeTable, call.number, call.shownNumber, 64, call.location, 256);
    // The table's selection stays the screen's call's.
    WCHAR shown[64], place[256];
    LocateCaller(m_codeTable, m_call.number, shown, 64, place, 256);
}

void CCheekGuardWnd::ReadSecondCall(int incoming) {
    InCallRecord& call = m_other;
    StartRecord(call);
    LONG oid = -1;
    if (incoming) {
        ::ReadIncomingCallerNumber(call.number, 64);
        ::ReadIncomingCallerName(call.name, 256);
        ::ReadIncomingCallerOid(&oid);
        if (!ReadLastCallerPropName(call.numberType)) call.numberType[0] = 0;
        call.state = InCallRinging;
    } else {
        ::ReadCallerNumber(call.number, 64);
        ::ReadCallerName(call.name, 256);
        ::ReadCallerOid(&oid);
        call.kind = CallKindOutgoing;
    }
    if (oid != -1) call.contactOid = oid;
    LocateRecord(call);
    m_otherLive = 1;
}

void CCheekGuardWnd::ShowGuard() {
    if (!CheekGuardEnabled()) {
        Hide();
        return;
    }
    m_guardShown = 1;
    m_locked = 1;
    m_knobOffset = 0;
    m_dragging = 0;
    BringToFront(1);
    Repaint();
}

void CCheekGuardWnd::SwapCalls() {
    InCallRecord held = m_call;
    m_call = m_other;
    m_other = held;
    ShowCallerLocation();
    CodeEntry* entry = m_codeTable.GetSelected();
    m_call.globeFrame = entry ? entry->globeFrame : 0;
    LoadRecordPicture();
    SetTimer(window, kTimerDuration, 1000, nullptr);
    ShowGuard();
}

void CCheekGuardWnd::TakeOverSecondCall() {
    KillCallTimers();
    InCallRecord second = m_other;
    m_otherLive = 0;
    SetState(InCallIdle);
    if (second.state == InCallRinging) {
        // Still ringing: its own incoming-call screen, its ring and its globe.
        ShowIncomingScreen();
        return;
    }
    m_call = second;
    ShowCallerLocation();
    CodeEntry* entry = m_codeTable.GetSelected();
    m_call.globeFrame = entry ? entry->globeFrame : 0;
    LoadRecordPicture();
    if (m_call.state == InCallConnected) {
        SetTimer(window, kTimerDuration, 1000, nullptr);
        ShowGuard();
    } else {
        Hide();
    }
}

bool CCheekGuardWnd::FollowTwoCalls() {
    if (!m_otherLive) return false;
    LONG count = 0;
    if (!ReadActiveCallCount(&count)) count = 0;
    DWORD status = 0;
    ReadPhoneStatus(&status);
    WCHAR current[64] = {};
    int known = ::ReadCallerNumber(current, 64);
    auto isCurrent = [&](const InCallRecord& call) { return known && Strings::Compare(current, call.number) == 0; };
    bool otherIsCurrent = isCurrent(m_other) && !isCurrent(m_call);
    InCallRecord& other = m_other;
    // What the second call has become since it was last seen.
    bool answered = other.state == InCallRinging && !(status & kPhoneStatusIncoming) && (count >= 2 || otherIsCurrent);
    bool connected =
        other.kind == CallKindOutgoing && !(status & kPhoneStatusCalling) && (count >= 2 || otherIsCurrent);
    if (answered) other.kind = CallKindIncomingConnected;
    if (connected) {
        other.kind = CallKindOutgoingConnected;
        other.numberType[0] = 0;
    }
    if (answered || connected) {
        other.state = InCallConnected;
        other.seconds = 0;
        GetLocalTime(&other.start);
    }
    if (count >= 2) {
        if (other.state == InCallRinging) {
            // Still waiting: its contact may be found meanwhile.
            LONG oid = -1;
            if (::ReadIncomingCallerOid(&oid) && oid != -1) other.contactOid = oid;
            ::ReadIncomingCallerName(other.name, 256);
        } else if (answered || connected ||
                   (other.state == InCallConnected && m_call.state == InCallConnected && otherIsCurrent)) {
            // The call that connected, or the one taken off hold, is the screen's call.
            SwapCalls();
        }
        return true;
    }
    // One of the two calls is over, or both are.
    bool otherRemains = count >= 1 && (other.state == InCallRinging     ? (status & kPhoneStatusIncoming) != 0
                                       : other.kind == CallKindOutgoing ? (status & kPhoneStatusCalling) != 0
                                                                        : otherIsCurrent);
    int postCall = PostCallEnabled();
    if (!otherRemains) {
        m_otherLive = 0;
        // A dialled call that never connected gets no screen, as with one call.
        if (postCall && other.kind != CallKindOutgoing) QueuePostCall(other);
        if (count >= 1) {
            if (m_call.state == InCallConnected) ShowGuard();
            return true;
        }
        // Both are over: the screen's call goes its own way, or its screen never comes.
        if (m_call.state != InCallConnected && CallsUp() == 0) ShowNextPostCall();
        return false;
    }
    // The screen's call is over: it waits for its screen while the other takes the front.
    bool ended = m_call.state == InCallConnected || (m_call.kind == CallKindIncoming && m_call.state != InCallAnswered);
    if (postCall && ended && m_call.decision != CallDecisionBlocked) QueuePostCall(m_call);
    m_call.kind = CallKindEnded;
    TakeOverSecondCall();
    return true;
}

void CCheekGuardWnd::OnCallConnected() {
    KillTimer(window, kTimerPhoneDialog);
    KillTimer(window, kTimerPostCall);
    LONG count = 0;
    if (ReadActiveCallCount(&count) && count > 1) return;
    m_call.decision = CallDecisionRing;
    if (m_call.kind == CallKindIncoming) {
        m_call.kind = CallKindIncomingConnected;
    } else {
        m_call.kind = CallKindOutgoingConnected;
        m_call.numberType[0] = 0;
        ShowCallerLocation();
        CodeEntry* entry = m_codeTable.GetSelected();
        m_call.globeFrame = entry ? entry->globeFrame : 0;
    }
    SetState(InCallConnected);
    m_call.seconds = 0;
    SetTimer(window, kTimerDuration, 1000, nullptr);
    GetLocalTime(&m_call.start);
    if (CheekGuardEnabled()) {
        m_guardShown = 1;
        m_locked = 1;
        m_knobOffset = 0;
        BringToFront(1);
        Repaint();
    } else {
        Hide();
    }
}

void CCheekGuardWnd::OnCallEnded() {
    // Only the end of the screen's connected call: a waiting call that took the screen over when
    // the first call ended rings on.
    if (m_call.state == InCallRinging || (m_call.state == InCallIdle && m_call.kind == CallKindIncoming)) return;
    KillCallTimers();
    int handed = 0;
    if (!PostCallEnabled()) {
        Hide();
    } else if (m_call.state == InCallConnected) {
        handed = ShowPostCall();
    }
    // A call still up has taken the record over; otherwise this call is done.
    if (handed != 2) {
        m_call.kind = CallKindEnded;
        SetState(InCallIdle);
    }
    if (m_call.state != InCallConnected) Hide();
}

LRESULT CCheekGuardWnd::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMsgPostCallGone) {
        OnPostCallGone();
        return 1;
    }
    if (message < kMsgWatchFirst || message > kMsgWatchLast) return -1;
    DWORD value = DWORD(wParam);
    // While two calls are up every change of the phone's calls is read from its values as they
    // stand, so neither call's values reach the other's record.
    switch (message) {
        case kMsgIncoming:
        case kMsgCallerName:
        case kMsgCalling:
        case kMsgTalking:
        case kMsgCallCount:
        case kMsgCallerNumber:
        case kMsgIncomingOid:
        case kMsgCallerOid:
            if (FollowTwoCalls()) return 1;
            break;
        default:
            break;
    }
    switch (message) {
        case kMsgIncoming:
            if (value & kPhoneStatusIncoming)
                OnIncomingCall();
            else
                OnIncomingEnded();
            break;
        case kMsgCallerName:
            OnCallerNameKnown();
            break;
        case kMsgCalling:
            OnCalling(value);
            break;
        case kMsgTalking:
            if (value & kPhoneStatusTalking) {
                OnCallConnected();
            } else {
                OnCallEnded();
                if (m_call.state == InCallRinging || m_call.kind == CallKindIncoming) break;
            }
            m_engine.StopRing();
            break;
        case kMsgBattery:
            ReadBattery();
            break;
        case kMsgSignal:
            ReadSignal();
            break;
        case kMsgOperator:
            ReadOperator();
            break;
        case kMsgIncomingOid:
            OnCallerOidChanged();
            break;
        case kMsgCallerOid:
            OnCallerOidKnown();
            break;
        case kMsgCallCount:
        case kMsgCallerNumber:
            break;
        default:
            m_engine.OnNotify(message, wParam, lParam);
            break;
    }
    return 1;
}

LRESULT CCheekGuardWnd::OnTimer(HWND window, WPARAM timerId, LPARAM) {
    switch (timerId) {
        case kTimerDuration:
            ++m_call.seconds;
            if (m_otherLive && m_other.state == InCallConnected) ++m_other.seconds;
            RepaintRect(m_rects.duration);
            return 1;
        case kTimerGlobe: {
            if (!m_codeTable.GetSelected()) {
                KillTimer(window, kTimerGlobe);
                m_globeTurning = 0;
                return 1;
            }
            if (!TurnGlobe(m_codeTable, m_call.globeFrame)) {
                KillTimer(window, kTimerGlobe);
                m_globeTurning = 0;
            }
            RepaintNow(m_rects.globe);
            return 1;
        }
        case kTimerPhoneDialog: {
            HWND dialog = FindWindowW(kPhoneDialogClass, kPhoneDialogTitle);
            if (!dialog) return 1;
            Sleep(250);
            ShowWindow(dialog, SW_HIDE);
            KillTimer(window, kTimerPhoneDialog);
            SetForegroundWindow(WithOwnedWindows(window));
            FullScreen(FALSE);
            return 1;
        }
        case kTimerPostCall:
            KillTimer(window, kTimerPostCall);
            ShowPostCall();
            return 1;
        case kTimerFront:
            KillTimer(window, kTimerFront);
            BringToFront(0);
            return 1;
        case kTimerDecide:
            KillTimer(window, kTimerDecide);
            // Only a call whose contact was not known waits for this look.
            if (m_call.contactOid == -1) ReadCallerOid();
            if (m_call.contactOid != -1)
                TakeFoundContact();
            else
                DecideCall(0);
            return 1;
        default:
            return -1;
    }
}

LRESULT CCheekGuardWnd::OnActivate(HWND window, WPARAM wParam, LPARAM) {
    // The default handling gives the window the focus, so the keys come here.
    if (LOWORD(wParam) != WA_INACTIVE) {
        FullScreen(TRUE);
        return -1;
    }
    if (m_call.state != InCallRinging || !IncomingScreenEnabled()) return -1;
    // A call answered or ended elsewhere (the phone's own keys) before this window heard of it:
    // the phone's window that came for it stays.
    DWORD status = 0;
    if (ReadPhoneStatus(&status) && !(status & kPhoneStatusIncoming)) return -1;
    // Whatever took the foreground from the ringing screen is put away.
    HWND front = GetForegroundWindow();
    if (!front || front == window) front = FindWindowW(kPhoneDialogClass, kPhoneDialogTitle);
    if (front && front != window) ShowWindow(front, SW_HIDE);
    BringToFront(0);
    return -1;
}

LRESULT CCheekGuardWnd::OnHotKey(HWND, WPARAM, LPARAM lParam) {
    if (HIWORD(lParam) != kTalkKey) return -1;
    // Talk answers only a ringing call; between calls it belongs to the phone.
    if (m_call.state != InCallRinging) return 1;
    Answer();
    return 1;
}

LRESULT CCheekGuardWnd::OnKeyUp(HWND, WPARAM wParam, LPARAM) {
    bool ringing = m_call.state == InCallRinging;
    switch (wParam) {
        case VK_RETURN:
            if (!ringing) return 1;
            if (m_call.selection == 0)
                Answer();
            else if (m_call.selection == 1)
                Reject();
            else
                m_engine.StopRing();
            break;
        case VK_LEFT:
            if (!ringing) return 1;
            m_call.selection = m_call.selection - 1 < 0 ? 1 : m_call.selection - 1;
            break;
        case VK_RIGHT:
            if (!ringing) return 1;
            m_call.selection = m_call.selection + 1 > 1 ? 0 : m_call.selection + 1;
            break;
        case VK_UP:
        case VK_DOWN:
            m_call.selection = -1;
            m_engine.StopRing();
            break;
        case kTalkKey:
            break;
        default:
            return -1;
    }
    Repaint();
    return 1;
}

LRESULT CCheekGuardWnd::OnChar(HWND window, WPARAM wParam, LPARAM) {
    WCHAR c = WCHAR(wParam);
    if (c >= u'A' && c <= u'Z') c = WCHAR(c - u'A' + u'a');
    switch (c) {
        case u'g':
            m_call.globeFrame = 0;
            StartGlobe();
            return 1;
        case u'q':
            PostQuitMessage(0);
            return 1;
        case u'r':
            Repaint();
            return 1;
        case u's':
            BringToFront(0);
            return 1;
        case u't':
            SetTimer(window, kTimerDuration, 1000, nullptr);
            return 1;
        default:
            return -1;
    }
}
