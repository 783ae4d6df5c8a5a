// The in-call window's screen: its layout in portrait and landscape, its pictures, the caller's
// framed picture with its reflection, and the drawing of the status strip, panels, texts, globe,
// buttons and the cheek guard's slider into the shared back buffer.
#include <hostce/gdi.h>

#include <algorithm>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorscale.h"
#include "framework/qorskinpainter.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"
#include "ringhost/cheekguardwnd.h"
#include "ringhost/location/callerlocation.h"
#include "ringhost/statusstrip.h"

namespace {

using Strings = CQorStringHelper;

// Picture ids: low resolution, high resolution.
constexpr UINT kNamePanel[2] = {136, 137};
constexpr UINT kLocationPanel[2] = {138, 139};
constexpr UINT kButtonIcons[2] = {140, 141};
constexpr UINT kGlobeStrip = 144;
constexpr UINT kDefaultCaller[2] = {145, 146};
constexpr UINT kPictureFrame[2] = {147, 148};
constexpr UINT kPictureMask[2] = {149, 150};
constexpr UINT kButton[2] = {151, 154};
constexpr UINT kButtonAnswer[2] = {152, 155};
constexpr UINT kButtonIgnore[2] = {153, 156};
constexpr UINT kSliderKnob[2] = {157, 158};
constexpr UINT kSliderTrack[2] = {159, 160};
constexpr UINT kArrows[2] = {161, 162};
constexpr UINT kLevels[2] = {163, 164};
constexpr UINT kStatusIcons[2] = {165, 166};

// The caller's own picture stands on this colour where it does not fill its box.
constexpr COLORREF kPictureBackground = 0x323232;

// Margin rounds the small icon down to a multiple of 4 and halves it: 16 gives 8, and 15 gives 6.
int SmallIcon() { return GetSystemMetrics(SM_CXSMICON); }
int Icon() { return GetSystemMetrics(SM_CXICON); }
int Margin() { return 2 * (SmallIcon() / 4); }
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
// Each part of the screen is drawn only when this says its box meets the clip.
bool Overlaps(const RECT& clip, const RECT& r) { return QorRectsIntersect(clip, r) != 0; }

// Blends a square cell of a strip (cells of the strip's height) centred in the rectangle.
void DrawCell(CQorSurface& back, const CQorSurface& strip, int cell, const RECT& rect) {
    // Nothing is drawn if the strip failed to load. Cell i starts at x = i times the strip height;
    // for example, cell 3 of a 20-pixel strip starts at 60.
    if (!strip.dc) return;
    int side = strip.Height();
    back.Blit(rect.left + (Width(rect) - side) / 2, rect.top + (Height(rect) - side) / 2, side, side, strip,
              cell * side, 0, 1, 255);
}

// A nine-slice composed at the rectangle's size and blended there.
void DrawSkin(CQorSurface& back, CQorNineSlice& skin, const RECT& rect) {
    // Empty or inverted boxes are skipped. The skin is drawn only if it could be composed at the
    // box size.
    if (Width(rect) <= 0 || Height(rect) <= 0) return;
    if (SUCCEEDED(skin.EnsureSize(Width(rect), Height(rect)))) skin.Draw(back, rect.left, rect.top, 1);
}

void ShadowText(CQorSurface& back, const WCHAR* text, const RECT& rect, UINT format, HFONT font) {
    QorDrawTextShadow(back.dc, text, rect, format, font, 0xFFFFFF, 0x000000, TRANSPARENT);
}

}  // namespace

// Worked example at low resolution with s=16, I=32, m=8 and tb=13: the picture is {8,17,104,161},
// the state line {112,21,W-8,37}, and the duration line {112,37,W-8,53}. The name panel runs from
// 61 to 37+72=109, split at 85 into the name and number lines. In portrait the globe is 96 square
// at 117..213 and the location panel 221..253.
CheekGuardLayout CCheekGuardWnd::Layout(int W, int H) {
    int s = SmallIcon(), I = Icon(), m = Margin();
    int tb = QorIsHiRes() ? 26 : 13;
    CheekGuardLayout r{};
    r.title = {0, 0, W, tb};
    r.picture = {m, tb + m / 2, m + 6 * s, 0};
    r.picture.bottom = r.picture.top + 9 * s;
    r.state = {r.picture.right + m, tb + m, W - m, tb + m + s};
    r.duration = {r.state.left, r.state.bottom, W - m, r.state.bottom + s};
    r.namePanel = {r.state.left, r.duration.bottom + m, W - m, r.duration.top + 9 * s / 2};
    int half = Height(r.namePanel) / 2;
    r.nameLine = {r.namePanel.left, r.namePanel.top, r.namePanel.right, r.namePanel.bottom - half};
    r.numberLine = {r.namePanel.left, r.namePanel.top + half, r.namePanel.right, r.namePanel.bottom};
    if (H > W) {
        int left = r.namePanel.left + (Width(r.namePanel) - 3 * I) / 2;
        r.globe = {left, r.namePanel.bottom + m, left + 3 * I, r.namePanel.bottom + m + 3 * I};
        r.locationPanel = {r.picture.right + m, r.globe.bottom + m, W - m, r.globe.bottom + m + 2 * s};
    } else {
        // Landscape leaves less height under the name panel than a globe of 3I and the location
        // panel need: both end half a margin above the buttons rather than run under them. The
        // globe is drawn smaller where it would reach them, the location panel moves up.
        int lowest = H - m - 2 * s - m / 2;
        // Landscape at 320x240 with the same metrics: lowest = 240-8-32-4 = 196, so the globe is
        // min(96, 196-113) = 83 pixels at x 229..312.
        int top = r.namePanel.bottom + m / 2, side = std::min(3 * I, lowest - top);
        r.globe = {W - m - side, top, W - m, top + side};
        // In that example the location panel moves up to min(169, 164) = 164, ending at 196, 4
        // pixels above the buttons at 200.
        int locationTop = std::min(r.picture.bottom + m, lowest - 2 * s);
        r.locationPanel = {m, locationTop, r.globe.left - m, locationTop + 2 * s};
    }
    r.locationLine = {r.locationPanel.left, r.locationPanel.top, r.locationPanel.right, r.locationPanel.top + s};
    r.localTimeLine = {r.locationPanel.left, r.locationPanel.bottom - s, r.locationPanel.right, r.locationPanel.bottom};
    // Both buttons are 2s tall at the bottom, split at the middle. For even W they have equal
    // widths, W/2 - 2m.
    r.answer = {m, H - m - 2 * s, W / 2 - m, H - m};
    r.ignore = {W / 2 + m, r.answer.top, W - m, H - m};
    // The slider starts at the later of the buttons' top and a quarter icon below the location
    // panel, so it never overlaps the panel. Its bottom matches the buttons'.
    int trackTop = r.answer.top > r.locationPanel.bottom + s / 4 ? r.answer.top : r.locationPanel.bottom + s / 4;
    r.track = {m, trackTop, W - m, H - m};
    return r;
}

LRESULT CCheekGuardWnd::OnSize(HWND, WPARAM, LPARAM lParam) {
    int w = LOWORD(lParam), h = HIWORD(lParam);
    // Only the full screen is laid out; the window passes through other sizes on its way there.
    if (w != GetSystemMetrics(SM_CXSCREEN) || h != GetSystemMetrics(SM_CYSCREEN)) return 1;
    m_rects = Layout(w, h);
    // Panels and button skins are composed at their new sizes here rather than at the first paint.
    // The three button skins take the answer box's size.
    m_namePanel.EnsureSize(Width(m_rects.namePanel), Height(m_rects.namePanel));
    m_locationPanel.EnsureSize(Width(m_rects.locationPanel), Height(m_rects.locationPanel));
    for (CQorNineSlice* skin : {&m_button, &m_buttonAnswer, &m_buttonIgnore})
        skin->EnsureSize(Width(m_rects.answer), Height(m_rects.answer));
    // The globe is reloaded at its box height, which can be smaller in landscape.
    LoadGlobe(Height(m_rects.globe));
    // A rotation gives the back buffer a new size at the next paint.
    if (m_backBuffer && m_backBuffer->dc && (m_backBuffer->Width() != w || m_backBuffer->Height() != h))
        m_backBuffer->Destroy();
    return 1;
}

// A skin with either a composed or a centre surface counts as loaded and is not loaded again. The
// high-resolution id is used on high-resolution screens.
void CCheekGuardWnd::LoadSkin(CQorNineSlice& skin, UINT low, UINT high) {
    if (skin.m_composed.dc || skin.m_centre.dc) return;
    skin.Load(m_owner, m_pictureModule, QorIsHiRes() ? high : low, FALSE);
}

void CCheekGuardWnd::LoadPicture(CQorSurface& picture, UINT low, UINT high) {
    if (picture.dc) return;
    QorLoadGif(&picture, QorIsHiRes() ? high : low, m_owner, m_pictureModule, TRUE);
}

// Owner and module are stored first: LoadSkin, LoadPicture, LoadGlobe and BuildDefaultPicture all
// load from them.
void CCheekGuardWnd::LoadScreenPictures(HWND owner, HINSTANCE instance) {
    m_owner = owner;
    m_pictureModule = instance;
    LoadSkin(m_namePanel, kNamePanel[0], kNamePanel[1]);
    LoadSkin(m_locationPanel, kLocationPanel[0], kLocationPanel[1]);
    LoadSkin(m_pictureMask, kPictureMask[0], kPictureMask[1]);
    LoadSkin(m_pictureFrame, kPictureFrame[0], kPictureFrame[1]);
    LoadSkin(m_button, kButton[0], kButton[1]);
    LoadSkin(m_buttonAnswer, kButtonAnswer[0], kButtonAnswer[1]);
    LoadSkin(m_buttonIgnore, kButtonIgnore[0], kButtonIgnore[1]);
    LoadPicture(m_buttonIcons, kButtonIcons[0], kButtonIcons[1]);
    LoadPicture(m_arrows, kArrows[0], kArrows[1]);
    LoadPicture(m_batteryLevels, kLevels[0], kLevels[1]);
    LoadPicture(m_statusIcons, kStatusIcons[0], kStatusIcons[1]);
    // The signal strip is the battery level picture loaded again and mirrored horizontally. It is
    // mirrored only when the load succeeds.
    if (!m_signalLevels.dc &&
        SUCCEEDED(QorLoadGif(&m_signalLevels, QorIsHiRes() ? kLevels[1] : kLevels[0], owner, instance, TRUE)))
        m_signalLevels.MirrorHorizontal();
    // The globe is sized from the full-screen layout, the same one OnSize computes, so its height
    // matches its box before any resize.
    CheekGuardLayout screen = Layout(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    LoadGlobe(Height(screen.globe));
    BuildDefaultPicture();
}

// One globe strip for both resolutions, its frames scaled to the globe box: three icon widths,
// less where a landscape screen has no room for them.
void CCheekGuardWnd::LoadGlobe(int side) {
    // Does nothing for a non-positive side, for a globe already at that height, or before a module
    // is set. The strip is scaled to kGlobeFrames square frames of the given side; if scaling
    // fails, the globe is destroyed, and DrawGlobe then draws nothing.
    if (side <= 0 || (m_globe.dc && m_globe.Height() == side) || !m_pictureModule) return;
    m_globe.Destroy();
    if (SUCCEEDED(QorLoadGif(&m_globe, kGlobeStrip, m_owner, m_pictureModule, TRUE)) && m_globe.Height() != side &&
        FAILED(QorScaleSurface(&m_globe, &m_globe, kGlobeFrames * side, side, FALSE, kQorKeyColor)))
        m_globe.Destroy();
}

// The default caller picture at 6s x 6s, masked and framed like a contact's own.
void CCheekGuardWnd::BuildDefaultPicture() {
    // Built once. The side is 6s, for example 96 when s is 16; a loaded picture of another size is
    // scaled to it.
    if (m_defaultPicture.dc) return;
    int side = 6 * SmallIcon();
    CQorSurface loaded;
    if (FAILED(
            QorLoadGif(&loaded, QorIsHiRes() ? kDefaultCaller[1] : kDefaultCaller[0], m_owner, m_pictureModule, TRUE)))
        return;
    if (loaded.Width() != side || loaded.Height() != side)
        QorScaleSurface(&loaded, &loaded, side, side, FALSE, kQorKeyColor);
    // The loaded picture moves into m_defaultPicture, and the caller picture and its reflection
    // start out as a copy of it.
    m_defaultPicture.TakeOver(loaded);
    m_callerPicture.Destroy();
    m_callerPicture.CreateSize(m_defaultPicture.dc, side, side, FALSE, TRUE, FALSE, m_defaultPicture.Bpp());
    m_callerPicture.Blit(0, 0, side, side, m_defaultPicture, 0, 0, 2, 255);
    m_callerReflection.MakeReflection(m_callerPicture);
}

void CCheekGuardWnd::LoadCallerPicture() {
    // The oid is read first, because LoadRecordPicture looks the contact up by m_call.contactOid.
    ReadCallerOid();
    LoadRecordPicture();
}

void CCheekGuardWnd::LoadRecordPicture() {
    // The record is freed first, and a contactOid of -1 skips the lookup, so no previous caller's
    // data remains.
    m_contact.Free();
    int s = SmallIcon();
    CPoomSession* session = CPoomSession::Instance();
    IItem* item = nullptr;
    if (m_call.contactOid != -1 && session && session->IsInitialised()) item = session->ItemFromOid(m_call.contactOid);
    CQorSurface* own = nullptr;
    if (item) {
        // The decoder fits the picture into the box before it takes any pixel memory, so a picture
        // of any size costs at most the box.
        session->FillRecord(item, &m_contact, TRUE, 6 * s, 9 * s, kPictureBackground);
        item->Release();
        // The picture is taken out of the record, which makes this method its owner; it is deleted
        // once copied.
        own = m_contact.picture;
        m_contact.picture = nullptr;
    }
    m_callerPicture.Destroy();
    m_callerReflection.Destroy();
    // A contact's own picture is copied, given alpha from the mask's grey at the same size, and
    // then has the frame drawn over it.
    if (own && own->dc) {
        int w = own->Width(), h = own->Height();
        if (SUCCEEDED(m_callerPicture.CreateSize(own->dc, w, h, FALSE, TRUE, FALSE, own->Bpp()))) {
            m_callerPicture.Blit(0, 0, w, h, *own, 0, 0, 0, 255);
            m_callerPicture.EnsureAlpha(FALSE);
            if (SUCCEEDED(m_pictureMask.EnsureSize(w, h))) m_callerPicture.AlphaFromGrey(m_pictureMask.m_composed);
            if (SUCCEEDED(m_pictureFrame.EnsureSize(w, h))) m_pictureFrame.Draw(m_callerPicture, 0, 0, 3);
        }
    } else if (m_defaultPicture.dc) {
        int side = m_defaultPicture.Width();
        m_callerPicture.CreateSize(m_defaultPicture.dc, side, side, FALSE, TRUE, FALSE, m_defaultPicture.Bpp());
        m_callerPicture.Blit(0, 0, side, side, m_defaultPicture, 0, 0, 2, 255);
    }
    delete own;
    if (m_callerPicture.dc) m_callerReflection.MakeReflection(m_callerPicture);
}

void CCheekGuardWnd::LoadSliderSkins() {
    // The flag is set before loading, so the skins are requested at most once, on the first slider
    // draw.
    if (m_sliderLoaded) return;
    m_sliderLoaded = 1;
    LoadSkin(m_sliderTrack, kSliderTrack[0], kSliderTrack[1]);
    LoadSkin(m_sliderKnob, kSliderKnob[0], kSliderKnob[1]);
}

// Queues a repaint of the box without erasing, since OnDraw repaints the whole box from the back
// buffer. RepaintNow also paints at once through UpdateWindow.
void CCheekGuardWnd::RepaintRect(const RECT& rect) {
    if (window) InvalidateRect(window, &rect, FALSE);
}

void CCheekGuardWnd::RepaintNow(const RECT& rect) {
    if (!window) return;
    InvalidateRect(window, &rect, FALSE);
    UpdateWindow(window);
}

void CCheekGuardWnd::StartGlobe() {
    m_globeTurning = 1;
    // A 33 ms timer gives about 30 globe frames a second. The turning flag also changes how
    // DrawGlobe places its marker.
    if (window) SetTimer(window, kTimerGlobe, 33, nullptr);
}

LRESULT CCheekGuardWnd::OnDraw(HDC dc, RECT* clientRect) {
    if (!m_backBuffer || !clientRect) return 0;
    const RECT& r = *clientRect;
    CQorSurface& back = *m_backBuffer;
    // The back buffer is (re)created when it is missing or the wrong size, for example after
    // OnSize destroyed it on rotation.
    if (!back.dc || back.Width() != Width(r) || back.Height() != Height(r)) {
        if (FAILED(back.Create(dc, r, FALSE, TRUE, FALSE, -1))) return 0;
    }
    RECT clip{};
    GetClipBox(dc, &clip);
    // The skin painter's background is used if it draws one; otherwise the clip is filled with
    // black.
    if (!m_skinPainter || !m_skinPainter->DrawBackground(back, clip, r, 0)) back.FillRect(clip, 0x000000);
    if (Overlaps(clip, RECT{0, 0, r.right, m_rects.title.bottom + 1})) DrawTitle(back, r, clip);
    DrawContent(back, r, clip);
    // Only the clip box is copied from the back buffer to the screen.
    BitBlt(dc, clip.left, clip.top, Width(clip), Height(clip), back.dc, clip.left, clip.top, SRCCOPY);
    return 1;
}

void CCheekGuardWnd::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    DrawStatusStrip(back, m_rects.title, StatusStripPictures{m_statusIcons, m_batteryLevels, m_signalLevels},
                    m_signalLevel, m_batteryLevel, m_call.operatorName, m_smallFont);
}

int CCheekGuardWnd::DrawContent(CQorSurface& back, const RECT&, const RECT& clip) {
    const CheekGuardLayout& r = m_rects;
    // The caller's picture centred in its box, the reflection right below it.
    if (m_callerPicture.dc && Overlaps(clip, r.picture)) {
        int w = m_callerPicture.Width(), h = m_callerPicture.Height();
        // The picture is centred in its box: a 96-wide box and an 80-wide picture give x = left +
        // 8.
        int x = r.picture.left + (Width(r.picture) - w) / 2, y = r.picture.top + (Height(r.picture) - h) / 2;
        back.Blit(x, y, w, h, m_callerPicture, 0, 0, 1, 255);
        if (m_callerReflection.dc)
            back.Blit(x, y + h, m_callerReflection.Width(), m_callerReflection.Height(), m_callerReflection, 0, 0, 1,
                      255);
    }
    if (Overlaps(clip, r.namePanel)) DrawSkin(back, m_namePanel, r.namePanel);
    if (Overlaps(clip, r.locationPanel)) DrawSkin(back, m_locationPanel, r.locationPanel);

    // Any state other than connected or ringing shows as disconnected.
    const WCHAR* state = m_call.state == InCallConnected ? u"Connected"
                         : m_call.state == InCallRinging ? u"Incoming call..."
                                                         : u"Disconnected";
    UINT left = DT_LEFT | DT_VCENTER | DT_SINGLELINE,
         centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | kQorEndEllipsis;
    if (Overlaps(clip, r.state)) ShadowText(back, state, r.state, left, m_stateFont);
    if (m_call.state == InCallConnected && Overlaps(clip, r.duration)) {
        WCHAR duration[16];
        LONG t = m_call.seconds;
        // Under an hour the time shows as mm:ss, so 125 gives "02:05". From an hour on it shows
        // h:mm:ss, so 3725 gives "01:02:05".
        if (t < 3600)
            Strings::Format(duration, u"%.2i:%.2i", int(t / 60), int(t % 60));
        else
            Strings::Format(duration, u"%.2i:%.2i:%.2i", int(t / 3600), int(t / 60 % 60), int(t % 60));
        ShadowText(back, duration, r.duration, left, m_textFont);
    }
    // A caller the phone gives an empty name is shown as unknown, never as a blank line.
    const WCHAR* name = m_call.name[0] ? m_call.name : u"Unknown";
    if (Overlaps(clip, r.nameLine)) ShadowText(back, name, r.nameLine, centred, m_textFont);
    if (Overlaps(clip, r.numberLine)) ShadowText(back, m_call.shownNumber, r.numberLine, centred, m_textFont);
    if (Overlaps(clip, r.locationLine))
        QorDrawText(back.dc, m_call.location, r.locationLine, centred, m_smallFont, 0x000000, TRANSPARENT);
    if (Overlaps(clip, r.localTimeLine))
        QorDrawText(back.dc, m_call.localTime, r.localTimeLine, centred, m_smallFont, 0x000000, TRANSPARENT);
    if (Overlaps(clip, r.globe)) DrawGlobe(back);

    // The slider takes the buttons' place only while connected, locked and with the guard shown;
    // in every other case the buttons are drawn.
    if (m_call.state == InCallConnected && m_locked && m_guardShown) {
        if (Overlaps(clip, r.track)) DrawSlider(back);
    } else {
        if (Overlaps(clip, r.answer)) DrawButton(back, r.answer, 1);
        if (Overlaps(clip, r.ignore)) DrawButton(back, r.ignore, 0);
    }
    return 1;
}

int CCheekGuardWnd::DrawGlobe(CQorSurface& back) {
    if (!m_globe.dc) return 0;
    const RECT& box = m_rects.globe;
    int e = m_globe.Height();
    // An out-of-range frame falls back to frame 0. Frame f starts at x = f times the strip height,
    // which equals the scaled frame side.
    int frame = m_call.globeFrame >= 0 && m_call.globeFrame < kGlobeFrames ? m_call.globeFrame : 0;
    back.Blit(box.left, box.top, e, e, m_globe, frame * e, 0, 1, 255);
    RECT marker{};
    // The marker is drawn only when GlobeMarker yields one for this frame and turning state, as a
    // rounded box with corners of a quarter icon.
    if (GlobeMarker(m_codeTable, frame, m_globeTurning != 0, box, Icon(), marker))
        QorRoundRect(back.dc, marker, 0x00FFFF, 0x000000, Icon() / 4, Icon() / 4);
    return 1;
}

void CCheekGuardWnd::DrawButton(CQorSurface& back, const RECT& rect, int answer) {
    // Answer is lit when selection is 0, and ignore when it is 1.
    int lit = answer ? m_call.selection == 0 : m_call.selection == 1;
    CQorNineSlice& skin = !lit ? m_button : answer ? m_buttonAnswer : m_buttonIgnore;
    DrawSkin(back, skin, rect);
    int s = SmallIcon(), h = Height(rect);
    // The label leaves a square as wide as the button is tall at the right, for the icon cell.
    RECT label{rect.left + s / 4, rect.top, rect.right - h, rect.bottom};
    QorDrawText(back.dc, answer ? u"ANSWER" : u"IGNORE", label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, m_buttonFont,
                0xFFFFFF, TRANSPARENT);
    // The icon cells are 0 and 1 for answer (unlit, lit) and 2 and 3 for ignore.
    int cell = answer ? (lit ? 1 : 0) : (lit ? 3 : 2);
    DrawCell(back, m_buttonIcons, cell, RECT{label.right, rect.top, rect.right, rect.bottom});
}

RECT CCheekGuardWnd::KnobRect() const {
    const RECT& t = m_rects.track;
    int left = t.left + m_knobOffset;
    // The knob is twice as wide as the track is tall, and starts m_knobOffset pixels from the
    // track's left.
    return RECT{left, t.top, left + 2 * Height(t), t.bottom};
}

void CCheekGuardWnd::DrawSlider(CQorSurface& back) {
    LoadSliderSkins();
    const RECT& t = m_rects.track;
    DrawSkin(back, m_sliderTrack, t);
    int s = SmallIcon();
    // The label is right-aligned, ending 4*(s/4) pixels short of the track's right edge; the arrow
    // cell 2 is then drawn centred on the knob.
    RECT label{t.left, t.top, t.right - 4 * (s / 4), t.bottom};
    QorDrawText(back.dc, m_call.label, label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, m_textFont, 0xEEEEEE, TRANSPARENT);
    RECT knob = KnobRect();
    DrawSkin(back, m_sliderKnob, knob);
    DrawCell(back, m_arrows, 2, knob);
}
