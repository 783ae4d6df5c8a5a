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

void CCheekGuardWnd::HandOverPostCall(const PostCallRequest& request) {
    PostCallHandOver& copy = m_lastPostCall;
    Strings::Copy(copy.name, request.name ? request.name : u"");
    Strings::Copy(copy.number, request.number ? request.number : u"");
    Strings::Copy(copy.numberType, request.numberType ? request.numberType : u"");
    Strings::Copy(copy.location, request.location ? request.location : u"");
    copy.contactOid = request.contactOid;
    copy.start = request.start;
    copy.seconds = request.seconds;
    copy.blockList = request.blockList;
    copy.kind = request.kind;
    ++m_postCallCount;
    m_postCall.ShowCall(request);
    m_postCall.BringToFront(1);
}

int CCheekGuardWnd::ShowPostCall() {
    Hide();
    if (m_call.decision == CallDecisionBlocked) return 0;
    LONG count = 0;
    if (!ReadActiveCallCount(&count)) count = 0;
    if (count >= 1) {
        OnCallConnected();
        return 2;
    }
    PostCallRequest request{m_call.name,  m_call.number,  m_call.numberType,    m_call.location, m_call.contactOid,
                            m_call.start, m_call.seconds, m_engine.BlockList(), m_call.kind};
    HandOverPostCall(request);
    return 1;
}

void CCheekGuardWnd::OnIncomingCall() {
    LONG count = 0;
    if (ReadActiveCallCount(&count) && count > 1) {
        // A waiting call: the first call's record stays.
        Hide();
        return;
    }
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
    ReadCallerName();
    ReadCallerNumber();
    ReadNumberType();
    DecideCall(0);
}

void CCheekGuardWnd::OnCallerOidChanged() {
    LONG before = m_call.contactOid;
    ReadCallerOid();
    if (m_call.state == InCallRinging) DecideCall(0);
    if (before == -1 && m_call.contactOid != -1) LoadCallerPicture();
}

void CCheekGuardWnd::OnCalling(DWORD status) {
    // Only a call being dialled starts a record; the bit clears again when it connects or ends.
    if (!(status & kPhoneStatusCalling)) return;
    ResetCall();
    m_call.kind = CallKindOutgoing;
    ReadCallerName();
    ReadCallerNumber();
    LoadCallerPicture();
    ShowCallerLocation();
    ReadNumberType();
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
    if (message < kMsgWatchFirst || message > kMsgWatchLast) return -1;
    DWORD value = DWORD(wParam);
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
            if (value & kPhoneStatusTalking)
                OnCallConnected();
            else
                OnCallEnded();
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
            ReadCallerOid();
            ReadNumberType();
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
