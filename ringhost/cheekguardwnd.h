// CCheekGuardWnd: the phone server's in-call window. Hidden except while an incoming call rings
// and while a call is connected, it keeps the record of the current call, has each incoming call
// decided by the rule engine, rejects with the End key, answers with the Talk key, hides the phone
// application's own incoming-call dialog and hands each finished call to the post-call screen.
#pragma once

#include <hostce/time.h>
#include <hostce/win.h>

#include "callrules/callruleengine.h"
#include "codeatlas/shared/codetable.h"
#include "framework/qornineslice.h"
#include "framework/qorsurface.h"
#include "framework/qorwnd.h"
#include "pimdata/contactrecord.h"
#include "ringhost/postcallrequest.h"
#include "ringhost/postcallwnd.h"

class CQorSkinPainter;

enum InCallState : int {
    InCallIdle = 0,
    InCallRinging = 1,   // the incoming-call screen is up
    InCallAnswered = 2,  // answered here, the phone not yet connected
    InCallConnected = 3,
};

// The record of the current call.
struct InCallRecord {
    WCHAR label[64];
    WCHAR name[256];
    WCHAR location[256];
    WCHAR localTime[64];
    WCHAR number[64];       // as the phone gives it: the number dialled back and blocked
    WCHAR shownNumber[64];  // as the screen shows it ("+1 (AAA) BBB-CCCC" when located so)
    WCHAR operatorName[64];
    WCHAR numberType[8];
    LONG contactOid;
    SYSTEMTIME start;
    LONG seconds;
    int globeFrame;
    int selection;  // -1 none, 0 ANSWER, 1 IGNORE
    int state;      // an InCallState
    int decision;   // a CallDecision
    int kind;       // a CallKind
    int ringApplied;
    int appliedDecision;
    DWORD appliedFlags;
};

// The screen's rectangles, laid out for the full screen in portrait or landscape.
struct CheekGuardLayout {
    RECT title;
    RECT picture;
    RECT state;
    RECT duration;
    RECT namePanel;
    RECT nameLine;
    RECT numberLine;
    RECT globe;
    RECT locationPanel;
    RECT locationLine;
    RECT localTimeLine;
    RECT answer;
    RECT ignore;
    RECT track;
};

// A finished call as the post-call screen is handed it, with texts of its own: the last one shown,
// and the calls that wait for the screen.
struct PostCallHandOver {
    WCHAR name[256];
    WCHAR number[64];       // as shown
    WCHAR phoneNumber[64];  // as the phone gives it
    WCHAR numberType[8];
    WCHAR location[256];
    LONG contactOid;
    SYSTEMTIME start;
    LONG seconds;
    CBlockList* blockList;
    int kind;
};

class CCheekGuardWnd : public CQorWnd {
public:
    // The in-call window's timers.
    static constexpr UINT_PTR kTimerDuration = 1;
    static constexpr UINT_PTR kTimerGlobe = 2;
    static constexpr UINT_PTR kTimerPhoneDialog = 4;
    static constexpr UINT_PTR kTimerPostCall = 6;
    static constexpr UINT_PTR kTimerFront = 7;
    static constexpr UINT_PTR kTimerDecide = 8;
    // The hot key that takes the Talk key while a call rings.
    static constexpr int kTalkHotKey = 7;
    static constexpr BYTE kTalkKey = 0x72;
    static constexpr BYTE kEndKey = 0x73;

    CCheekGuardWnd();
    ~CCheekGuardWnd() override;

    // The shared back buffer and skin painter the screens draw with.
    void SetSkin(CQorSurface* backBuffer, CQorSkinPainter* skinPainter);
    // Loads the code table and classifies the phone's own number; once, at start.
    int LoadImages(HWND owner, HINSTANCE instance);
    // Creates the window hidden unless it exists; 1, or 0 when creation fails.
    int Create(HINSTANCE instance);

    LRESULT OnDraw(HDC dc, RECT* clientRect) override;
    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyUp(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnHotKey(HWND window, WPARAM wParam, LPARAM lParam) override;

    void ResetCall();
    int DecideCall(int retry);
    int Answer();
    int Reject();
    BOOL BringToFront(int repeat);
    // 1 when the call went to the post-call screen, 2 when another call still up took over the
    // window, 0 when nothing followed.
    int ShowPostCall();
    void KillCallTimers();

    void ReadCallerNumber();
    void ReadCallerName();
    void ReadCallerOid();
    void ReadNumberType();
    void ReadOperator();
    void ReadBattery();
    void ReadSignal();
    void ShowCallerLocation();
    void ShowLocalTime();
    void LoadCallerPicture();

    // The screen's parts, composed into the back buffer: the status strip, then the caller's
    // picture, panels, texts, globe and the buttons or the slider; 1.
    void DrawTitle(CQorSurface& back, const RECT& client, const RECT& clip);
    int DrawContent(CQorSurface& back, const RECT& client, const RECT& clip);
    // The globe box: 1 when drawn, 0 without the globe strip.
    int DrawGlobe(CQorSurface& back);
    // The layout of the full screen of width x height, as OnSize makes it.
    static CheekGuardLayout Layout(int width, int height);

    void OnIncomingCall();
    void OnIncomingEnded();
    void OnCallerNameKnown();
    void OnCallerOidChanged();
    // The contact of the ringing call became known: its name, kind of number, decision and picture.
    void TakeFoundContact();
    void OnCalling(DWORD status);
    void OnCallConnected();
    void OnCallEnded();
    // Message 1540: the contact of the phone's current call, for that call's own record.
    void OnCallerOidKnown();
    // With two calls up: which of them rings, is dialled, is connected or held, or has ended, as
    // the phone's values say now; each keeps its own record. True while two calls were up.
    bool FollowTwoCalls();
    // A post-call screen goes: the next finished call gets its screen.
    void OnPostCallGone();

    const InCallRecord& Call() const { return m_call; }
    // The second call while two are up (a waiting, held or dialled call); null with one call.
    const InCallRecord* OtherCall() const { return m_otherLive ? &m_other : nullptr; }
    // Finished calls whose post-call screen waits for the front.
    int PendingPostCalls() const { return m_pendingCount; }
    CCallRuleEngine& Engine() { return m_engine; }
    CCodeTable& CodeTable() { return m_codeTable; }
    int Locked() const { return m_locked; }
    int KnobOffset() const { return m_knobOffset; }
    int Dragging() const { return m_dragging; }
    const CheekGuardLayout& Rects() const { return m_rects; }
    // The knob's rectangle at its offset on the track.
    RECT KnobRect() const;
    const CQorSurface& CallerPicture() const { return m_callerPicture; }
    int GuardShown() const { return m_guardShown; }
    int BatteryLevel() const { return m_batteryLevel; }
    int SignalLevel() const { return m_signalLevel; }
    CQorSurface* BackBuffer() const { return m_backBuffer; }
    CQorSkinPainter* SkinPainter() const { return m_skinPainter; }
    // The post-call requests handed over since start, and the last one.
    int PostCallCount() const { return m_postCallCount; }
    const PostCallHandOver& LastPostCall() const { return m_lastPostCall; }
    CPostCallWnd& PostCall() { return m_postCall; }

private:
    // Every change of state goes through here, so that leaving the ringing state gives the Talk
    // key back to the phone.
    void SetState(int state);
    void Hide();
    void Repaint();
    void FullScreen(BOOL repaint);
    static void PressKey(BYTE virtualKey);
    // The call's own record: a fresh one for a call that starts while another is up.
    void StartRecord(InCallRecord& call);
    void ReadSecondCall(int incoming);
    // The first call ended while the second is up: the second becomes the screen's call.
    void TakeOverSecondCall();
    // The two calls trade places: the connected one becomes the screen's call.
    void SwapCalls();
    // The connected call's locked guard, with the call's own duration.
    void ShowGuard();
    void ShowIncomingScreen();
    // Where the shown number and the place come from for a record other than the screen's.
    void LocateRecord(InCallRecord& call);
    void QueuePostCall(const InCallRecord& call);
    void ShowNextPostCall();
    int CallsUp() const;
    void LoadRecordPicture();
    // Drawing and pen input.
    void LoadScreenPictures(HWND owner, HINSTANCE instance);
    void RepaintRect(const RECT& rect);
    void StartGlobe();
    void LoadSkin(CQorNineSlice& skin, UINT low, UINT high);
    void LoadPicture(CQorSurface& picture, UINT low, UINT high);
    void LoadSliderSkins();
    // The globe strip with frames of the globe box's side; loaded again when the side changes.
    void LoadGlobe(int side);
    void BuildDefaultPicture();
    void RepaintNow(const RECT& rect);
    void DrawButton(CQorSurface& back, const RECT& rect, int answer);
    void DrawSlider(CQorSurface& back);
    void SpringBack();

    CCodeTable m_codeTable;
    CCallRuleEngine m_engine;
    CQorSurface* m_backBuffer = nullptr;
    CQorSkinPainter* m_skinPainter = nullptr;
    HWND m_owner = nullptr;
    InCallRecord m_call{};
    int m_locked = 0;
    int m_guardShown = 0;
    int m_knobOffset = 0;
    int m_dragging = 0;
    int m_grabX = 0;
    int m_knobMax = 0;
    HINSTANCE m_pictureModule = nullptr;
    ContactRecord m_contact;
    // Skins, pictures and fonts of the screen.
    CQorNineSlice m_namePanel, m_locationPanel, m_pictureMask, m_pictureFrame;
    CQorNineSlice m_button, m_buttonAnswer, m_buttonIgnore, m_sliderTrack, m_sliderKnob;
    int m_sliderLoaded = 0;
    int m_globeTurning = 0;
    CQorSurface m_globe, m_buttonIcons, m_arrows, m_batteryLevels, m_signalLevels, m_statusIcons;
    CQorSurface m_defaultPicture, m_callerPicture, m_callerReflection;
    HFONT m_stateFont = nullptr, m_textFont = nullptr, m_smallFont = nullptr, m_buttonFont = nullptr;
    CheekGuardLayout m_rects{};
    int m_batteryLevel = 0;
    int m_signalLevel = 0;
    int m_hotKeyRegistered = 0;
    int m_postCallCount = 0;
    PostCallHandOver m_lastPostCall{};
    InCallRecord m_other{};
    int m_otherLive = 0;
    static constexpr int kMostPending = 4;
    PostCallHandOver m_pending[kMostPending]{};
    int m_pendingCount = 0;

    CPostCallWnd m_postCall;
};
