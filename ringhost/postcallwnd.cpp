// The post-call screen: the call taken over, its layout and drawing, the actions with their
// effects, the block slider, the reply menu, "More Info" and the timers that hide the screen and
// keep it full screen.
#include "ringhost/postcallwnd.h"

#include <hostce/kernel.h>
#include <hostce/power.h>
#include <hostce/shell.h>

#include <new>

#include "callrules/blocklist.h"
#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qorstringhelper.h"
#include "framework/questionbox.h"
#include "pimdata/phoneactions.h"
#include "pimdata/poomsession.h"
#include "ringhost/ringhoststate.h"
#include "ringhost/ringhostwnd.h"
#include "ringhost/statusstrip.h"

namespace {

using Strings = CQorStringHelper;

// Every size on this screen is derived from the system icon metrics, so the layout scales with the
// display instead of using fixed pixel values.
int IconWidth() { return GetSystemMetrics(SM_CXICON); }
int SmallIconWidth() { return GetSystemMetrics(SM_CXSMICON); }
// The caller picture's side is three and a half small icons; with a 16-pixel small icon that is 7
// * 16 / 2 = 56 pixels, and the same value sizes the default picture and the mask and frame skins.
int PictureSide() { return 7 * SmallIconWidth() / 2; }

// Applied by FullScreen on creation and activation, and again on each tick of the full-screen
// timer.
constexpr DWORD kFullScreenFlags = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON;
constexpr COLORREF kSchemeColor = 0x39AF77;
constexpr UINT kTextLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kTextRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr UINT kTextCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// The canned replies of commands 1224 to 1227; 1228 ("Custom...") has an empty text.
constexpr const WCHAR* kReplies[] = {u"I'm busy, I'll call you back.", u"I'm busy, try calling later.",
                                     u"I'm in a meeting.", u"I'm in the car."};

// Yields the shared session only once it is initialised; callers treat null as "no contact store",
// so each contact lookup then quietly does nothing.
CPoomSession* ReadySession() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}

// Buckets a 0-100 reading into ten levels by tens, clamped to 0..9: 57 gives 5, 100 gives 10 and
// is clamped to 9, and a negative value gives 0.
int Level(LONG value) {
    int level = int(value / 10);
    if (level < 0) return 0;
    return level > 9 ? 9 : level;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// An empty or inverted rectangle draws nothing, and the nine-slice is recomposed to the
// rectangle's size first; if composing fails, the skin is skipped rather than drawn at a stale
// size.
void DrawSkin(CQorNineSlice& skin, CQorSurface& surface, const RECT& r) {
    if (Width(r) > 0 && Height(r) > 0 && SUCCEEDED(skin.EnsureSize(Width(r), Height(r))))
        skin.Draw(surface, r.left, r.top, 1);
}

// One cell of a strip of square cells as tall as the strip.
void DrawCell(CQorSurface& surface, const CQorSurface& strip, int cell, int x, int y) {
    // Cells sit left to right and are as wide as the strip is tall, so with a 20-pixel strip, cell
    // 2 starts at x = 40; an unloaded strip draws nothing.
    int side = strip.Height();
    if (!strip.dc || side <= 0) return;
    surface.AlphaBlend(x, y, side, side, strip, cell * side, 0, 255);
}

}  // namespace

// The fonts scale with the icon width: with a 32-pixel icon, the header font is 17, duration 13,
// button 32 * 4 / 9 = 14 and small 64 / 5 = 12.
CPostCallWnd::CPostCallWnd() {
    m_hasTitle = 0;
    m_hasSoftKeys = 1;
    int i = IconWidth();
    m_headerFont = QorCreateFont(i * 17 / 32, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_durationFont = QorCreateFont(i * 13 / 32, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_buttonFont = QorCreateFont(i * 4 / 9, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_smallFont = QorCreateFont(i * 2 / 5, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    Strings::Copy(m_sliderLabel, u"Slide to Block Caller");
}

// The reply menu is closed before the window it was shown over is destroyed; the contact record
// filled by MakeCallerPicture is freed last.
CPostCallWnd::~CPostCallWnd() {
    if (m_replyMenu.window) m_replyMenu.Close();
    Destroy();
    for (HFONT* font : {&m_headerFont, &m_durationFont, &m_buttonFont, &m_smallFont})
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(font));
    m_contact.Free();
}

// Returns 1 at once if the window already exists. The window is created screen-sized and topmost,
// then hidden straight away so it waits until BringToFront shows it; 0 means creation failed.
int CPostCallWnd::Create(HINSTANCE instance) {
    if (window) return 1;
    if (!CQorWnd::Create(u"PostCall", nullptr, instance, u"ClassPostCall", 0, 0, GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN), WS_EX_TOPMOST, WS_VISIBLE)) {
        return 0;
    }
    ShowWindow(window, SW_HIDE);
    return 1;
}

// Keeps the owner, which Dismiss notifies, and the instance that later lazy loads use. Each image
// is picked from a low- or high-resolution resource by QorIsHiRes; the button and row skins share
// one resource.
int CPostCallWnd::LoadImages(HWND owner, HINSTANCE instance) {
    m_owner = owner;
    this->instance = instance;
    bool hi = QorIsHiRes();
    m_panelSkin.Load(owner, instance, hi ? 137 : 136, FALSE);
    m_maskSkin.Load(owner, instance, hi ? 150 : 149, FALSE);
    m_frameSkin.Load(owner, instance, hi ? 148 : 147, FALSE);
    m_buttonSkin.Load(owner, instance, hi ? 154 : 151, FALSE);
    m_rowSkin.Load(owner, instance, hi ? 154 : 151, FALSE);
    m_rowSelectedSkin.Load(owner, instance, hi ? 155 : 152, FALSE);
    // The track and knob skins are only freed here; DrawSlider loads them the first time the
    // slider is drawn.
    m_trackSkin.Free();
    m_knobSkin.Free();
    QorLoadGif(&m_arrows, hi ? 162 : 161, owner, instance, TRUE);
    QorLoadGif(&m_levels, hi ? 164 : 163, owner, instance, TRUE);
    // A second copy of the level strip, flipped horizontally, so the status strip has both
    // directions.
    QorLoadGif(&m_levelsMirrored, hi ? 164 : 163, owner, instance, TRUE);
    m_levelsMirrored.MirrorHorizontal();
    QorLoadGif(&m_statusIcons, hi ? 166 : 165, owner, instance, TRUE);
    int side = PictureSide();
    CQorSurface loaded;
    m_defaultPicture.Destroy();
    // If the GIF fails to load, m_defaultPicture stays empty and DrawContent draws no picture when
    // the caller has none.
    if (SUCCEEDED(QorLoadGif(&loaded, hi ? 146 : 145, owner, instance, TRUE)))
        QorScaleSurface(&loaded, &m_defaultPicture, side, side, FALSE, kQorKeyColor);
    // Any previous caller's picture is dropped; ShowCall makes a new one for each call.
    m_callerPicture.Destroy();

    m_actions.SetGlyphStrip(UINT(RemapThemeValue(244)));
    m_actions.SetTextColors(0xFFFFFF, 0xFFFFFF, kSchemeColor);
    m_actions.LoadSkins(owner, instance);
    m_replyMenu.SetFrameSkin(237);
    m_replyMenu.SetGlyphStrip(UINT(RemapThemeValue(244)));
    m_replyMenu.SetSelectionSkin(UINT(RemapThemeValue(246)));
    m_replyMenu.SetTextColors(0xFFFFFF, 0xFFFFFF, kSchemeColor);
    m_replyMenu.LoadSkins(owner, instance);

    // The details page's list and pictures are the program's list windows'.
    CContactListWnd::SetPictures(kRinghostListPictures);
    listWindowList.SetGlyphStrip(UINT(RemapThemeValue(244)));
    listWindowList.SetTextColors(0xFFFFFF, 0xFFFFFF, kSchemeColor);
    listWindowList.LoadSkins(owner, instance);
    return 1;
}

LRESULT CPostCallWnd::OnCreate(HWND window, WPARAM, LPARAM) {
    // The handle must be stored before FullScreen, which returns early without a window.
    this->window = window;
    FullScreen();
    // The levels and the operator are read once, when the window is made.
    SYSTEM_POWER_STATUS_EX status{};
    // Each level is stored only when its reading succeeds; otherwise the field keeps its earlier
    // value.
    if (GetSystemPowerStatusEx(&status, TRUE)) m_batteryLevel = Level(status.BatteryLifePercent);
    LONG strength = 0;
    if (ReadSignalStrength(&strength)) m_signalLevel = Level(strength);
    // The operator name is read into a buffer of 64 characters.
    ReadOperatorName(m_operatorName, 64);
    InvalidateRect(window, nullptr, FALSE);
    return 1;
}

// Hides the taskbar and SIP button, then stretches the window to the whole screen; OnSize lays out
// only at exactly that size.
void CPostCallWnd::FullScreen() {
    if (!window) return;
    SHFullScreen(window, kFullScreenFlags);
    MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
}

LRESULT CPostCallWnd::OnActivate(HWND, WPARAM wParam, LPARAM) {
    // Each time the window becomes active again it takes back the whole display.
    if (LOWORD(wParam) != WA_INACTIVE) FullScreen();
    return 1;
}

// ---- The call ----

void CPostCallWnd::ShowCall(const PostCallRequest& request) {
    // The slider is reset so a new call never starts in the middle of a drag.
    m_knobOffset = 0;
    m_dragging = 0;
    if (request.name) Strings::Copy(m_name, request.name);
    if (request.number) Strings::Copy(m_number, request.number);
    // Everything that dials, messages or blocks uses m_phoneNumber; when the phone gave no
    // separate number, the displayed one stands in.
    const WCHAR* phoneNumber = request.phoneNumber ? request.phoneNumber : request.number;
    if (phoneNumber) Strings::Copy(m_phoneNumber, phoneNumber);
    Strings::Copy(m_numberType, request.numberType ? request.numberType : u"");
    Strings::Copy(m_location, request.location ? request.location : u"");
    m_start = request.start;
    m_blockList = request.blockList;
    m_kind = request.kind;
    m_seconds = request.seconds;
    m_contactOid = request.contactOid;
    // Under an hour the text is minutes:seconds, for example 75 s gives "01:15"; otherwise
    // hours:minutes:seconds, for example 3725 s gives 3725 / 3600 = 1, 125 / 60 = 2 and 5, so
    // "01:02:05".
    LONG s = m_seconds;
    if (s < 3600)
        Strings::Format(m_durationText, u"%.2i:%.2i", int(s / 60), int(s % 60));
    else
        Strings::Format(m_durationText, u"%.2i:%.2i:%.2i", int(s / 3600), int(s % 3600 / 60), int(s % 60));
    // Both calls read m_contactOid and m_seconds, so they must follow the copies above.
    MakeCallerPicture();
    m_smsAllowed = CanSendSms();
    // The slider always starts on the block side; the block list is not consulted here.
    m_blocked = 0;
    Strings::Copy(m_sliderLabel, u"Slide to Block Caller");
    // CallKindEnded and any unlisted kind leave the header empty.
    switch (m_kind) {
        case CallKindIncomingConnected:
        case CallKindOutgoingConnected:
            Strings::Copy(m_header, u"Call Ended");
            break;
        case CallKindIncoming:
            Strings::Copy(m_header, u"Missed Call");
            break;
        case CallKindOutgoing:
            Strings::Copy(m_header, u"Call Incomplete");
            break;
        default:
            m_header[0] = 0;
            break;
    }
}

void CPostCallWnd::MakeCallerPicture() {
    // The previous call's record and picture are freed first, so nothing of an earlier caller
    // survives an unknown one.
    m_contact.Free();
    m_callerPicture.Destroy();
    CPoomSession* session = IsContactOid(m_contactOid) ? ReadySession() : nullptr;
    IItem* item = session ? session->ItemFromOid(m_contactOid) : nullptr;
    if (!item) return;
    int side = PictureSide();
    // Fills m_contact, whose mobile number SendSms later uses.
    session->FillRecord(item, &m_contact, FALSE, side, side, 0xFFFFFF);
    CQorSurface* own = session->PictureOfItem(item, side, side, 0xFFFFFF, 1);
    item->Release();
    // The item is released before this check, so a missing picture leaves nothing held; the
    // surface from PictureOfItem is deleted at the end of this method.
    if (!own) return;
    if (SUCCEEDED(m_callerPicture.CreateSize(own->dc, side, side, FALSE, TRUE, FALSE, own->Bpp()))) {
        m_callerPicture.FillRect(RECT{0, 0, side, side}, 0x000000);
        // The contact picture is centred and cropped into a black square: with side 56 and an
        // 80x40 picture, w = 56 and h = 40, drawn at (0, 8) from source offset (12, 0).
        int w = own->Width() < side ? own->Width() : side, h = own->Height() < side ? own->Height() : side;
        m_callerPicture.Blit((side - w) / 2, (side - h) / 2, w, h, *own, (own->Width() - w) / 2,
                             (own->Height() - h) / 2, 0, 255);
        m_callerPicture.EnsureAlpha(FALSE);
        // The grey mask sets the picture's shape in the alpha channel, and the frame is then drawn
        // over it; if CreateSize fails, m_callerPicture stays empty and the default picture is
        // shown.
        if (SUCCEEDED(m_maskSkin.EnsureSize(side, side))) m_callerPicture.AlphaFromGrey(m_maskSkin.m_composed);
        if (SUCCEEDED(m_frameSkin.EnsureSize(side, side))) m_frameSkin.Draw(m_callerPicture, 0, 0, 3);
    }
    delete own;
}

// A digit always counts towards the length too, so the test reduces to more than nine digits: "+1
// (425) 555-0111" has 11 and passes, while a seven-digit number fails. The same result gates the
// slider, the action list and pen input.
int CPostCallWnd::CanCallBack() const {
    int length = 0, digits = 0;
    for (const WCHAR* c = m_phoneNumber; *c; c++, length++)
        if (*c >= u'0' && *c <= u'9') digits++;
    return length > 9 && digits > 9 ? 1 : 0;
}

int CPostCallWnd::NormalizeNumber(const WCHAR* source, WCHAR* destination, BOOL dropOnes) {
    // The length test counts every character, not only digits; the destination must have room for
    // all the digits plus the terminator.
    if (!source || !destination || Strings::Length(source) < 10) return 0;
    int n = 0;
    for (const WCHAR* c = source; *c; c++) {
        if (*c < u'0' || *c > u'9') continue;
        // With dropOnes, a '1' is skipped only while it would be the first digit kept, so "+1
        // (425) 555-0111" becomes "4255550111".
        if (dropOnes && n == 0 && *c == u'1') continue;
        destination[n++] = *c;
    }
    destination[n] = 0;
    return 1;
}

int CPostCallWnd::CanSendSms() {
    // Messaging is offered only for a call that lasted zero seconds and came from a known contact.
    if (m_seconds != 0 || !IsContactOid(m_contactOid)) return 0;
    CPoomSession* session = ReadySession();
    WCHAR* mobile = session ? session->FieldTextByOid(kFieldMobile, m_contactOid) : nullptr;
    if (!mobile) return 0;
    WCHAR caller[64] = {}, own[256] = {};
    // The caller's number and the contact's mobile must match once normalised with leading ones
    // dropped: "14255550111" and "(425) 555-0111" both become "4255550111". The length check keeps
    // the mobile within the 256-character buffer.
    int same = Strings::Length(mobile) < 256 && NormalizeNumber(m_phoneNumber, caller, TRUE) &&
               NormalizeNumber(mobile, own, TRUE) && Strings::Compare(caller, own) == 0;
    // The mobile text is freed on every path that obtained it.
    Strings::Free(&mobile);
    return same ? 1 : 0;
}

// ---- Showing and hiding ----

BOOL CPostCallWnd::BringToFront(int repeat) {
    if (!window) return 0;
    // A details page left over from the last showing is closed first.
    if (m_detailsPage->window) m_detailsPage->Close(1);
    // The hide timer is killed and set again below, so the deadline counts from this showing.
    KillTimer(window, kTimerHide);
    MoveWindow(window, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    ShowWindow(window, SW_SHOW);
    BOOL result = SetForegroundWindow(window);
    // The action list is rebuilt only if the window really came to the front; otherwise the
    // failure is traced, yet the screen still counts as shown.
    if (result)
        ShowActionList();
    else
        QorTrace(u"SetForegroundWindow() failed");
    SetTimer(window, kTimerHide, kHideDelay, nullptr);
    // With repeat, the full-screen timer re-applies the flags a bounded number of times, counted
    // from zero.
    if (repeat) {
        SetTimer(window, kTimerFullScreen, kFullScreenDelay, nullptr);
        m_fullScreenRepeats = 0;
    }
    InvalidateRect(window, nullptr, FALSE);
    m_shown = 1;
    return result;
}

void CPostCallWnd::Hide() {
    if (!window) return;
    // m_shown is cleared first, and both timers stop, so neither can fire into a hidden screen.
    m_shown = 0;
    KillTimer(window, kTimerFullScreen);
    KillTimer(window, kTimerHide);
    if (m_replyMenu.window) m_replyMenu.Close();
    // A page over the screen goes with it: the details of an old call never outlive it.
    if (m_detailsPage->window) m_detailsPage->Close(1);
    ShowWindow(window, SW_HIDE);
}

void CPostCallWnd::Dismiss() {
    // The owner may bring the next finished call up in this window before it goes, so the front
    // stays with the phone server's screens until the last one goes.
    int wasShown = m_shown;
    m_shown = 0;
    // m_shown is cleared before the synchronous SendMessageW; if the owner shows the next call
    // here during that send, BringToFront sets it again and the Hide below is skipped. The owner
    // is told only when the screen was shown, so a second Dismiss sends nothing.
    if (wasShown && m_owner && IsWindow(m_owner)) SendMessageW(m_owner, kMsgPostCallGone, 0, 0);
    if (!m_shown) Hide();
}

void CPostCallWnd::RestartHideTimer() {
    // SetTimer with an id that is already running replaces that timer, so each call pushes the
    // hide deadline back by kHideDelay.
    if (window) SetTimer(window, kTimerHide, kHideDelay, nullptr);
}

void CPostCallWnd::ShowActionList() {
    // The list is rebuilt on each showing; each row carries a heap int naming its action, released
    // through DeleteItemData.
    m_actions.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    m_actions.SetDrawCallback(DrawActionRowCallback, this);
    m_actions.SetDeleteCallback(DeleteItemData);
    m_actions.Clear();
    // The "Options" header appears only in portrait, where the height exceeds the width.
    if (GetSystemMetrics(SM_CYSCREEN) > GetSystemMetrics(SM_CXSCREEN)) m_actions.AddHeader(u"Options");
    auto add = [&](int action, int command) {
        int* data = static_cast<int*>(::operator new(sizeof(int), std::nothrow));
        if (!data) return;
        *data = action;
        // If the list refuses the row, the list does not keep the int, so it is freed here; if the
        // allocation fails, the row is simply left out.
        if (FAILED(m_actions.AddCustomItem(data, command, 0, 0))) ::operator delete(data);
    };
    // Add to Contacts is offered only for an unknown contact, SMS Response only when CanSendSms
    // allowed it, and Call Back only for a number of ten digits or more.
    if (!IsContactOid(m_contactOid)) add(PostCallAddToContacts, kPostCallAddContactCommand);
    if (m_smsAllowed) add(PostCallSmsResponse, kPostCallSmsCommand);
    if (CanCallBack()) add(PostCallCallBack, kPostCallCallBackCommand);
    // The row height is seven eighths of an icon: 28 pixels with a 32-pixel icon.
    int height = IconWidth() * 7 / 8;
    m_actions.SetItemHeights(height, height);
    m_actions.Select(-1, TRUE);
}

// ---- Layout and drawing ----

PostCallLayout CPostCallWnd::Layout(int W, int H) {
    // q is a quarter and m a half of a small icon; with a 16-pixel icon, q = 4 and m = 8. tb is
    // the status strip's height in pixels for each resolution.
    int s = SmallIconWidth(), i = IconWidth(), q = s / 4, m = 2 * q;
    int tb = QorIsHiRes() ? 26 : 13;
    RECT title{}, softKeys{}, content{};
    CQorPage::PageRects(W, H, title, softKeys, content);
    PostCallLayout r{};
    r.status = RECT{0, 0, W, tb};
    r.header = RECT{m, tb + q, W - m, tb + q + s};
    // Worked at low resolution with s = 16: the header spans y 17 to 33, and the panel starts at
    // 35 and is 72 tall, so it ends at 107.
    int panelTop = r.header.bottom + q / 2;
    r.panel = RECT{q, panelTop, W - q, panelTop + 9 * s / 2};
    // The picture is the PictureSide square, inset by m in the panel: x 12 to 68 for q = 4, with
    // the name and number lines starting q to its right.
    r.picture = RECT{r.panel.left + m, r.panel.top + m, r.panel.left + m + 7 * s / 2, r.panel.top + m + 7 * s / 2};
    r.name = RECT{r.picture.right + q, r.picture.top, W - m, r.picture.top + s};
    r.number = RECT{r.picture.right + q, r.name.bottom, W - m, r.name.bottom + s};
    int buttonRight = r.panel.right - q, buttonBottom = r.panel.bottom - q;
    // More Info is five small icons wide and seven eighths of an icon tall, in the panel's
    // bottom-right corner, inset by q.
    r.moreInfo = RECT{buttonRight - 5 * s, buttonBottom - 7 * i / 8, buttonRight, buttonBottom};
    int trackBottom = content.bottom - m;
    r.track = RECT{m, trackBottom - 2 * s, W - m, trackBottom};
    // The actions fill the space from the panel down to m above the track; since m = 2q, the right
    // edge is W - m, so the list is centred.
    r.actions = RECT{m, r.panel.bottom, m + W - 4 * q, r.track.top - m};
    return r;
}

LRESULT CPostCallWnd::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    int W = LOWORD(lParam), H = HIWORD(lParam);
    // Any size other than the full screen keeps the old rectangles and returns 0.
    if (W != GetSystemMetrics(SM_CXSCREEN) || H != GetSystemMetrics(SM_CYSCREEN)) return 0;
    m_rects = Layout(W, H);
    const RECT& a = m_rects.actions;
    m_actions.SetRect(a.left, a.top, Width(a), Height(a));
    // The skins are composed again at their sizes.
    m_panelSkin.EnsureSize(Width(m_rects.panel), Height(m_rects.panel));
    m_buttonSkin.EnsureSize(Width(m_rects.moreInfo), Height(m_rects.moreInfo));
    return 1;
}

// The knob is twice as wide as the track is tall: 64 pixels for a 32-pixel track.
int CPostCallWnd::KnobWidth() const { return 2 * Height(m_rects.track); }

// This is where the knob rests: 0 while unblocked, and at the right end while blocked; with W =
// 240, the track is 224 wide, so the rest offset is 160.
int CPostCallWnd::RestOffset() const { return m_blocked ? Width(m_rects.track) - KnobWidth() : 0; }

int CPostCallWnd::DrawContent(CQorSurface& back, const RECT& client, const RECT& clip) {
    // The caller's own picture wins, and the default is used when the caller has none.
    const CQorSurface& picture = m_callerPicture.dc ? m_callerPicture : m_defaultPicture;
    // The panel is drawn first, so the picture and texts land on top of it.
    DrawSkin(m_panelSkin, back, m_rects.panel);
    if (picture.dc) {
        int x = m_rects.picture.left + (Width(m_rects.picture) - picture.Width()) / 2;
        int y = m_rects.picture.top + (Height(m_rects.picture) - picture.Height()) / 2;
        back.AlphaBlend(x, y, picture.Width(), picture.Height(), picture, 0, 0, 255);
    }
    DrawStatusStrip(back);
    DrawCallTexts(back);
    // The slider and action list are drawn only for a number that can be called back, matching the
    // checks in the pen handlers.
    int callable = CanCallBack();
    if (callable) DrawSlider(back);
    DrawMoreInfo(back);
    if (callable) m_actions.Draw(back, client, clip);
    return 1;
}

void CPostCallWnd::DrawStatusStrip(CQorSurface& back) {
    // The in-call screen's strip, with the levels and operator read when this window was made.
    ::DrawStatusStrip(back, m_rects.status, StatusStripPictures{m_statusIcons, m_levels, m_levelsMirrored},
                      m_signalLevel, m_batteryLevel, m_operatorName, m_smallFont);
}

void CPostCallWnd::DrawCallTexts(CQorSurface& back) {
    QorDrawTextShadow(back.dc, m_header, m_rects.header, kTextLeft, m_headerFont, 0xFFFFFF, 0, TRANSPARENT);
    // The duration shares the header's rectangle, right-aligned, and is shown only for calls that
    // connected.
    if (m_kind == CallKindIncomingConnected || m_kind == CallKindOutgoingConnected)
        QorDrawTextShadow(back.dc, m_durationText, m_rects.header, kTextRight, m_durationFont, 0xFFFFFF, 0,
                          TRANSPARENT);
    // A caller the phone gives an empty name shows as unknown, as on the in-call screen.
    const WCHAR* name = m_name[0] ? m_name : u"Unknown";
    // The header font is taller than the name's line: the tails of its letters may reach below it.
    QorDrawTextShadow(back.dc, name, m_rects.name, kTextLeft | DT_NOCLIP | kQorEndEllipsis, m_headerFont, 0xFFFFFF, 0,
                      TRANSPARENT);
    WCHAR line[80];
    // The number type follows the number after a space when it is not empty.
    if (m_numberType[0])
        Strings::Format(line, u"%s %s", m_number, m_numberType);
    else
        Strings::Copy(line, m_number);
    QorDrawTextShadow(back.dc, line, m_rects.number, kTextLeft | kQorEndEllipsis, m_headerFont, 0xFFFFFF, 0,
                      TRANSPARENT);
}

void CPostCallWnd::DrawSlider(CQorSurface& back) {
    // The track and knob skins are loaded the first time they are needed; LoadImages frees them
    // for each new load.
    if (!m_trackSkin.m_centre.dc) {
        bool hi = QorIsHiRes();
        m_trackSkin.Load(window, instance, hi ? 160 : 159, FALSE);
        m_knobSkin.Load(window, instance, hi ? 158 : 157, FALSE);
    }
    const RECT& t = m_rects.track;
    DrawSkin(m_trackSkin, back, t);
    int q = SmallIconWidth() / 4;
    // The label is pushed down by q and kept 4q clear of both ends of the track.
    RECT label{t.left + 4 * q, t.top + q, t.right - 4 * q, t.bottom + q};
    // The label sits on the side away from the knob, which rests left while unblocked and right
    // while blocked.
    UINT align = m_blocked ? kTextLeft : kTextRight;
    QorDrawText(back.dc, m_sliderLabel, label, align, m_buttonFont, 0x000000, TRANSPARENT);
    // A grey copy is drawn one pixel up, and one pixel left while unblocked, over the black one,
    // giving an engraved look.
    RECT lit{label.left - (m_blocked ? 0 : 1), label.top - 1, label.right - (m_blocked ? 0 : 1), label.bottom - 1};
    QorDrawText(back.dc, m_sliderLabel, lit, align, m_buttonFont, 0x888888, TRANSPARENT);
    // The knob is drawn at the live offset, so it follows a drag and SpringBack's glide.
    RECT knob{t.left + m_knobOffset, t.top, t.left + m_knobOffset + KnobWidth(), t.bottom};
    DrawSkin(m_knobSkin, back, knob);
    int cell = m_arrows.dc ? m_arrows.Height() : 0;
    if (cell > 0)
        DrawCell(back, m_arrows, m_blocked ? 3 : 2, knob.left + (Width(knob) - cell) / 2,
                 knob.top + (Height(knob) - cell) / 2);
}

void CPostCallWnd::DrawMoreInfo(CQorSurface& back) {
    DrawSkin(m_buttonSkin, back, m_rects.moreInfo);
    QorDrawTextShadow(back.dc, u"More Info", m_rects.moreInfo, kTextCentre, m_buttonFont, 0xFFFFFF, 0, TRANSPARENT);
}

void CPostCallWnd::DrawSoftKeys(CQorSurface& back, const RECT& client, const RECT&) {
    const RECT& bar = m_softKeyRect;
    // Only the left half of the soft-key bar gets a label; OnLeftSoftKey dismisses the screen.
    RECT left{bar.left, bar.top, (client.right - client.left) / 2, bar.bottom};
    QorDrawTextShadow(back.dc, u"Quit", left, kTextCentre | kQorEndEllipsis, m_buttonFont, 0xFFFFFF, 0, TRANSPARENT);
}

void CPostCallWnd::DrawActionRowCallback(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected,
                                         void* userData) {
    // Static trampoline: userData is the window passed to SetDrawCallback, and rows without data
    // are not drawn here.
    if (userData && item && item->data)
        static_cast<CPostCallWnd*>(userData)->DrawActionRow(surface, rect, item, selected);
}

void CPostCallWnd::DrawActionRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected) {
    if (!surface || !rect) return;
    int i = IconWidth(), s = SmallIconWidth();
    // The row is inset by an icon width on each side.
    RECT row{rect->left + i, rect->top, rect->right - i, rect->bottom};
    DrawSkin(selected ? m_rowSelectedSkin : m_rowSkin, *surface, row);
    const WCHAR* text = u"";
    // The text comes from the action int stored by ShowActionList; an unknown value draws an empty
    // label.
    switch (*static_cast<int*>(item->data)) {
        case PostCallSmsResponse:
            text = u"SMS Response";
            break;
        case PostCallAddToContacts:
            text = u"Add to Contacts";
            break;
        case PostCallCallBack:
            text = u"Call Back";
            break;
        default:
            break;
    }
    RECT label{row.left + s / 2, row.top + s / 4, row.right, row.bottom};
    QorDrawTextShadow(surface->dc, text, label, kTextLeft | kQorEndEllipsis, m_buttonFont, 0xFFFFFF, 0, TRANSPARENT);
}

void CPostCallWnd::RepaintTrack() {
    if (!window) return;
    // Only the track is invalidated, and UpdateWindow paints it at once, so every step of
    // SpringBack's loop appears on screen.
    InvalidateRect(window, &m_rects.track, FALSE);
    UpdateWindow(window);
}

// ---- Input ----

LRESULT CPostCallWnd::OnKeyDown(HWND, WPARAM wParam, LPARAM lParam) {
    // Any key counts as activity and postpones hiding before the list handles the key.
    RestartHideTimer();
    m_actions.OnKeyDown(UINT(wParam), int(LOWORD(lParam)));
    return 1;
}

LRESULT CPostCallWnd::OnChar(HWND, WPARAM wParam, LPARAM) {
    // 'a' re-applies full screen, 'q' ends the message loop, 'r' repaints, 's' shows again without
    // the full-screen repeats, and 'g' and 't' are swallowed; other characters return -1.
    switch (wParam) {
        case 'a':
            FullScreen();
            return 1;
        case 'q':
            PostQuitMessage(0);
            return 1;
        case 'r':
            InvalidateRect(window, nullptr, FALSE);
            return 1;
        case 's':
            BringToFront(0);
            return 1;
        case 'g':
        case 't':
            return 1;
        default:
            return -1;
    }
}

LRESULT CPostCallWnd::OnLButtonDown(HWND, POINT point) {
    RestartHideTimer();
    // Without a callable number, there is no slider or list to hit, so only the hide timer is
    // reset.
    if (!CanCallBack()) return 1;
    // The action list gets the press first, and the knob only what the list leaves.
    if (m_actions.OnLButtonDown(point)) return 1;
    // The hit test uses the knob's rest position, not m_knobOffset.
    RECT knob{m_rects.track.left + RestOffset(), m_rects.track.top, m_rects.track.left + RestOffset() + KnobWidth(),
              m_rects.track.bottom};
    if (PtInRect(&knob, point)) {
        m_dragging = 1;
        m_knobOffset = RestOffset();
        m_grabX = point.x;
        // The knob follows the pen wherever it goes until it is lifted.
        SetCapture(window);
    }
    return 1;
}

LRESULT CPostCallWnd::OnMouseMove(HWND, POINT point) {
    if (!CanCallBack()) return 1;
    if (m_actions.OnMouseMove(point) || !m_dragging) return 1;
    // The offset is measured from the rest position: resting at 0 and grabbed at x = 30, a pen at
    // 130 gives 100, clamped to 0..160 for a 224-wide track.
    int offset = point.x - m_grabX + RestOffset();
    int most = Width(m_rects.track) - KnobWidth();
    m_knobOffset = offset < 0 ? 0 : offset > most ? most : offset;
    RepaintTrack();
    return 1;
}

LRESULT CPostCallWnd::OnLButtonUp(HWND w, POINT point) {
    RestartHideTimer();
    // While the reply menu is busy, a lift does nothing.
    if (m_replyMenu.IsBusy(FALSE)) return 1;
    int callable = CanCallBack();
    if (callable && m_actions.OnLButtonUp(point)) return 1;
    if (callable && m_dragging) {
        m_dragging = 0;
        ReleaseCapture();
        int q = SmallIconWidth() / 4;
        if (!m_blocked) {
            // Blocking needs the knob's right edge within q of the track's end: with the track at
            // 8..232, a 64-pixel knob and q = 4, the offset must exceed 156. If blocking fails,
            // the knob glides back to 0.
            if (m_rects.track.left + m_knobOffset + KnobWidth() > m_rects.track.right - q && BlockCaller())
                m_knobOffset = RestOffset();
            else
                SpringBack(0);
        } else {
            // Unblocking needs the knob's left edge within q of the track's start, an offset below
            // 4; otherwise it glides back to the blocked rest.
            if (m_rects.track.left + m_knobOffset < m_rects.track.left + q && UnblockCaller())
                m_knobOffset = 0;
            else
                SpringBack(RestOffset());
        }
        RepaintTrack();
        return 1;
    }
    // More Info is checked even when the slider is not shown.
    if (PtInRect(&m_rects.moreInfo, point)) {
        ShowMoreInfo();
        return 1;
    }
    CQorPage::OnLButtonUp(w, point);
    return 1;
}

// The knob glides back to its rest place, faster for a short way.
void CPostCallWnd::SpringBack(int target) {
    // The glide lasts 100 ms plus up to 400 ms in proportion to the distance over half the track:
    // on a 224-wide track, a distance of 112 takes 500 ms and 56 takes 300 ms.
    int from = m_knobOffset, distance = from > target ? from - target : target - from;
    int half = Width(m_rects.track) / 2;
    DWORD duration = DWORD(100 + (half > 0 ? 400 * distance / half : 0));
    DWORD start = GetTickCount();
    // The loop runs inside the pen handler, so no other message is handled until the glide ends.
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= duration) break;
        // The position is linear in the elapsed time; the product is widened to 64 bits before
        // dividing.
        m_knobOffset = from + int((long long)(target - from) * elapsed / duration);
        RepaintTrack();
        Sleep(15);
    }
    // The knob always ends exactly on the target, whatever the last frame showed.
    m_knobOffset = target;
}

LRESULT CPostCallWnd::OnTimer(HWND, WPARAM timerId, LPARAM) {
    switch (timerId) {
        case kTimerHide:
            // The hide timer is killed before Dismiss, so it fires only once.
            KillTimer(window, kTimerHide);
            Dismiss();
            return 1;
        case kTimerFullScreen:
            SHFullScreen(window, kFullScreenFlags);
            // Full screen is re-applied on each tick until kFullScreenRepeats ticks have run.
            if (++m_fullScreenRepeats >= kFullScreenRepeats) KillTimer(window, kTimerFullScreen);
            return 1;
        default:
            // Any other timer id goes to the action list, which runs its own timers on this
            // window.
            return m_actions.OnTimer(timerId);
    }
}

void CPostCallWnd::OnLeftSoftKey() { Dismiss(); }

LRESULT CPostCallWnd::OnCommand(HWND, WPARAM wParam, LPARAM) {
    int command = LOWORD(wParam);
    switch (command) {
        case 1:
            // Command 1 presses Return on the action list, running its selected row.
            m_actions.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kPostCallCallBackCommand:
            CallBack();
            return 1;
        case kPostCallSmsCommand:
            ShowSmsMenu();
            return 1;
        case kPostCallAddContactCommand:
            AddToContacts();
            return 1;
        default:
            // The canned replies use the ids from kPostCallFirstReplyCommand up to, but not
            // including, the custom one, each indexing kReplies; the custom id sends an empty
            // text.
            if (command >= kPostCallFirstReplyCommand && command < kPostCallCustomReplyCommand) {
                SendSms(kReplies[command - kPostCallFirstReplyCommand]);
                return 1;
            }
            if (command == kPostCallCustomReplyCommand) {
                SendSms(u"");
                return 1;
            }
            return -1;
    }
}

// ---- Actions ----

int CPostCallWnd::CallBack() {
    // The notice is shown over this window; the screen goes whatever the result, and 1 means the
    // call started.
    PhoneActionNotice notice = NoticeOver(*this);
    PhoneActionResult result = PlaceCall(m_phoneNumber, &notice);
    Dismiss();
    return result == PhoneActionStarted ? 1 : 0;
}

int CPostCallWnd::AddToContacts() {
    if (IsContactOid(m_contactOid)) return 0;
    // The screen is dismissed before the new-contact form opens, so that form is not covered; a
    // known contact returns 0 without dismissing.
    Dismiss();
    CPoomSession* session = ReadySession();
    if (!session) return 0;
    return SUCCEEDED(session->NewContact(window, m_phoneNumber)) ? 1 : 0;
}

void CPostCallWnd::ShowSmsMenu() {
    m_replyMenu.Clear();
    // The menu is rebuilt for each showing, with each canned reply in quotes, followed by
    // "Custom...".
    for (int i = 0; i < 4; i++) {
        WCHAR quoted[64];
        Strings::Format(quoted, u"\"%s\"", kReplies[i]);
        m_replyMenu.AddTextItem(quoted, kPostCallFirstReplyCommand + i, 0, 0);
    }
    m_replyMenu.AddTextItem(u"Custom...", kPostCallCustomReplyCommand, 0, 0);
    RECT r{};
    GetWindowRect(window, &r);
    // The menu is placed over this window's whole rectangle.
    m_replyMenu.Show(window, instance, 12, r.left, r.top, Width(r), Height(r), CQorPopupMenu::KeepTop);
}

int CPostCallWnd::SendSms(const WCHAR* text) {
    // Messages go to the contact's mobile from m_contact, filled by MakeCallerPicture, and not to
    // the caller's number.
    if (Strings::IsEmpty(m_contact.mobilePhone)) return 0;
    PhoneActionResult result = StartSms(m_contact.mobilePhone, text ? text : u"");
    // A refused start keeps the screen up; any other result dismisses it.
    if (result == PhoneActionRefused) return 0;
    Dismiss();
    return result == PhoneActionStarted ? 1 : 0;
}

int CPostCallWnd::BlockCaller() {
    if (!m_blockList) return 0;
    // A known contact is blocked and looked up by its oid, and any other caller by the full
    // number.
    bool listed = IsContactOid(m_contactOid) ? m_blockList->FindContact(m_contactOid) != nullptr
                                             : m_blockList->FindNumber(m_phoneNumber) != nullptr;
    // A full list stops only a new entry; a caller already listed goes ahead.
    if (m_blockList->IsFull() && !listed) {
        ShowNotice(CBlockList::kFullNotice);
        return 0;
    }
    BlockEntry* entry = new (std::nothrow) BlockEntry;
    if (!entry) return 0;
    if (IsContactOid(m_contactOid)) {
        CPoomSession* session = ReadySession();
        entry->kind = BlockEntryContact;
        entry->contactOid = m_contactOid;
        // The entry's text is the contact's display name; if that or Add fails, the entry is
        // deleted here, while after a successful Add it is left in place.
        if (!session || !session->DisplayNameByOid(entry->text, m_contactOid, 0) || !m_blockList->Add(entry)) {
            delete entry;
            return 0;
        }
    } else {
        entry->kind = BlockEntryFullNumber;
        Strings::Copy(entry->text, m_phoneNumber);
        if (!m_blockList->Add(entry)) {
            // Not taken: either an equal entry is there already, and the caller is blocked all the
            // same, or the list could not be saved, and nothing changed.
            delete entry;
            if (!m_blockList->FindNumber(m_phoneNumber)) return 0;
        }
    }
    // Only now does the slider switch to its blocked state and label.
    m_blocked = 1;
    Strings::Copy(m_sliderLabel, u"Slide to Unblock");
    RepaintTrack();
    return 1;
}

int CPostCallWnd::UnblockCaller() {
    if (!m_blockList) return 0;
    // Any matching entry is removed; with none, the slider still returns to unblocked and 1 is
    // returned.
    BlockEntry* entry =
        IsContactOid(m_contactOid) ? m_blockList->FindContact(m_contactOid) : m_blockList->FindNumber(m_phoneNumber);
    if (entry) m_blockList->Remove(entry);
    m_blocked = 0;
    Strings::Copy(m_sliderLabel, u"Slide to Block Caller");
    RepaintTrack();
    return 1;
}

namespace {

// The post-call screen stays above every other window, so a box over it must too.
class CTopmostQuestionBox : public CQuestionBox {
public:
    LRESULT OnCreate(HWND w, WPARAM wParam, LPARAM lParam) override {
        // Made topmost before the base class builds the box, so it appears above the screen from
        // the start.
        SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return CQuestionBox::OnCreate(w, wParam, lParam);
    }
};

}  // namespace

void CPostCallWnd::ShowNotice(const WCHAR* text) {
    // Both timers stop while the box is up, so the screen cannot hide beneath it; BackAfterPage
    // restarts them.
    KillTimer(window, kTimerHide);
    KillTimer(window, kTimerFullScreen);
    // The box is shown only when a back buffer and skin painter exist; either way, the screen then
    // comes back.
    if (m_backBuffer && m_skinPainter) {
        CTopmostQuestionBox box;
        box.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE);
        box.Ask(text, window, instance, 0);
    }
    BackAfterPage();
}

void CPostCallWnd::ShowMoreInfo() {
    KillTimer(window, kTimerHide);
    KillTimer(window, kTimerFullScreen);
    if (m_backBuffer && m_skinPainter) {
        CCallLogDetailsWnd& details = *m_detailsPage;
        details.SetSkin(m_backBuffer, m_skinPainter, TRUE, TRUE);
        // The details page is told that the call was missed when the kind is CallKindIncoming, and
        // that it was incoming when the kind is neither of the outgoing kinds.
        details.SetCall(m_name, m_number, m_numberType, m_location, m_kind == CallKindIncoming, 1, 1,
                        m_kind != CallKindOutgoingConnected && m_kind != CallKindOutgoing, m_seconds, m_start,
                        m_contactOid);
        // The shared list images are prepared over this window before the page opens as a modal
        // page.
        CContactListWnd::InitSharedImages(window, instance, m_backBuffer, nullptr);
        details.DoModal(window, instance, TRUE);
    }
    BackAfterPage();
}

void CPostCallWnd::BackAfterPage() {
    // Put away meanwhile (a new call came): the screen stays away.
    if (!m_shown) return;
    // Shown again without the full-screen repeats, with the hide deadline counting from the page's
    // end.
    BringToFront(0);
    RestartHideTimer();
}
