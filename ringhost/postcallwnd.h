// CPostCallWnd: the phone server's screen after a call: how the call went, the caller's picture,
// name and number, "More Info", the actions (add the caller to the contacts, answer with a canned
// text message, call back) and a slider that puts the caller on the block list and takes it off
// again. It hides itself after 20 seconds without input.
#pragma once

#include <hostce/time.h>
#include <hostce/win.h>

#include "framework/qornineslice.h"
#include "framework/qorpage.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorsurface.h"
#include "framework/qortouchlist.h"
#include "pimdata/contactrecord.h"
#include "ringhost/calllogdetailswnd.h"
#include "ringhost/postcallrequest.h"

class CBlockList;

// What an action row does; the data of its item.
enum PostCallAction : int {
    PostCallSmsResponse = 0,
    PostCallAddToContacts = 1,
    PostCallCallBack = 2,
};

// The commands the action rows and the reply menu post.
inline constexpr int kPostCallCallBackCommand = 1124;
inline constexpr int kPostCallSmsCommand = 1125;
inline constexpr int kPostCallAddContactCommand = 1126;
inline constexpr int kPostCallFirstReplyCommand = 1224;
inline constexpr int kPostCallCustomReplyCommand = 1228;
// Sent to the owner when the screen goes by itself (Quit, its timeout, an action), so that the
// next finished call gets its screen.
inline constexpr UINT kMsgPostCallGone = 1550;

// Where the screen's parts stand on a full screen, in client (and screen) coordinates.
struct PostCallLayout {
    RECT status, header, panel, picture, name, number, moreInfo, actions, track;
};

class CPostCallWnd : public CQorPage {
public:
    static constexpr UINT_PTR kTimerHide = 1;        // 20 s without input
    static constexpr UINT_PTR kTimerFullScreen = 2;  // the task bar put away again, 4 times
    static constexpr UINT kHideDelay = 20000;
    static constexpr UINT kFullScreenDelay = 350;
    static constexpr int kFullScreenRepeats = 4;

    CPostCallWnd();
    ~CPostCallWnd() override;

    // Creates the window hidden unless it exists; 1, or 0 when creation fails.
    int Create(HINSTANCE instance);
    // The skins, pictures and lists' images; again to restore the default caller picture.
    int LoadImages(HWND window, HINSTANCE instance);
    // Takes over a finished call.
    void ShowCall(const PostCallRequest& request);
    // Shows the window over everything; with repeat the task bar is put away again a few times.
    BOOL BringToFront(int repeat);
    // Hides the window and closes every page over it (the reply menu, More Info).
    void Hide();
    // Hides the window as the user or its timeout put it away, and tells the owner.
    void Dismiss();

    // The layout on a full screen of W x H.
    static PostCallLayout Layout(int W, int H);

    LRESULT OnSize(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnChar(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnActivate(HWND window, WPARAM wParam, LPARAM lParam) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    int DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;

    // A number of ten characters or more of which ten or more are digits.
    int CanCallBack() const;
    // Only after a missed call from a contact whose mobile number is the caller's.
    int CanSendSms();
    // The source's digits into destination (which holds as many characters as the source), with
    // dropOnes every '1' before the first other digit skipped; 0 for a source under 10 characters.
    static int NormalizeNumber(const WCHAR* source, WCHAR* destination, BOOL dropOnes);

    int CallBack();
    int AddToContacts();
    // Starts the messaging program on a new text message to the contact's mobile number; 0 when
    // there is none, the number cannot be handed over or the program did not start.
    int SendSms(const WCHAR* text);
    void ShowSmsMenu();
    int BlockCaller();
    int UnblockCaller();
    void ShowMoreInfo();
    // A box over the screen with the text and Ok; the screen's timers wait for it.
    void ShowNotice(const WCHAR* text);
    void ShowActionList();

    // What the screen shows, for its owner and the tests.
    const WCHAR* HeaderText() const { return m_header; }
    const WCHAR* NameText() const { return m_name; }
    const WCHAR* NumberText() const { return m_number; }
    const WCHAR* DurationText() const { return m_durationText; }
    const WCHAR* SliderLabel() const { return m_sliderLabel; }
    int Blocked() const { return m_blocked; }
    int SmsAllowed() const { return m_smsAllowed; }
    CQorTouchList& Actions() { return m_actions; }
    CQorPopupMenu& ReplyMenu() { return m_replyMenu; }
    CCallLogDetailsWnd& Details() { return *m_detailsPage; }
    // The page "More Info" runs; the window's own unless another is set (null puts it back).
    void SetDetailsPage(CCallLogDetailsWnd* page) { m_detailsPage = page ? page : &m_details; }
    const RECT& TrackRect() const { return m_rects.track; }
    const RECT& MoreInfoRect() const { return m_rects.moreInfo; }
    int KnobOffset() const { return m_knobOffset; }
    int KnobWidth() const;

private:
    // After a page or box over the screen: the screen in front again with its hide timer.
    void BackAfterPage();
    void DrawActionRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected);
    static void DrawActionRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                      void* userData);
    void DrawStatusStrip(CQorSurface& surface);
    void DrawCallTexts(CQorSurface& surface);
    void DrawSlider(CQorSurface& surface);
    void DrawMoreInfo(CQorSurface& surface);
    void MakeCallerPicture();
    void FullScreen();
    void RestartHideTimer();
    void RepaintTrack();
    void SpringBack(int target);
    int RestOffset() const;

    CQorTouchList m_actions;
    ContactRecord m_contact;
    CQorPopupMenu m_replyMenu;
    CCallLogDetailsWnd m_details;
    CCallLogDetailsWnd* m_detailsPage = &m_details;

    CQorNineSlice m_panelSkin;
    CQorNineSlice m_maskSkin;
    CQorNineSlice m_frameSkin;
    CQorNineSlice m_buttonSkin;
    CQorNineSlice m_rowSkin;
    CQorNineSlice m_rowSelectedSkin;
    CQorNineSlice m_trackSkin;
    CQorNineSlice m_knobSkin;
    CQorSurface m_arrows;
    CQorSurface m_levels;
    CQorSurface m_levelsMirrored;
    CQorSurface m_statusIcons;
    CQorSurface m_defaultPicture;
    CQorSurface m_callerPicture;
    HFONT m_headerFont = nullptr;
    HFONT m_durationFont = nullptr;
    HFONT m_buttonFont = nullptr;
    HFONT m_smallFont = nullptr;
    HWND m_owner = nullptr;

    WCHAR m_name[256] = {};
    WCHAR m_number[64] = {};       // as shown
    WCHAR m_phoneNumber[64] = {};  // as the phone gives it
    WCHAR m_numberType[8] = {};
    WCHAR m_location[256] = {};
    SYSTEMTIME m_start{};
    LONG m_seconds = 0;
    LONG m_contactOid = -1;
    int m_kind = CallKindIncoming;
    CBlockList* m_blockList = nullptr;
    WCHAR m_header[64] = {};
    WCHAR m_durationText[64] = {};
    WCHAR m_sliderLabel[64] = {};
    int m_smsAllowed = 0;
    int m_blocked = 0;
    int m_dragging = 0;
    int m_knobOffset = 0;
    int m_grabX = 0;
    int m_batteryLevel = 0;
    int m_signalLevel = 0;
    WCHAR m_operatorName[64] = {};
    int m_fullScreenRepeats = 0;
    int m_shown = 0;  // brought up and not put away since

    PostCallLayout m_rects{};
};
