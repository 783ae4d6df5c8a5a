// The contact card and the ring-tone page at 480 x 640 and 16 bits: from SetContact to the card's
// content composed (the contact read, its 640 x 480 picture decoded, fitted, masked, framed and
// reflected, the rows filled, the picture and rows drawn), goal under 30 ms; and one coasting frame
// of the ring-tone page's list of 100 sounds, goal under 1 ms.
#include <benchmark/benchmark.h>
#include <hostce/kernel.h>
#include <inputinjector.h>
#include <tempdevice.h>
#include <testcontacts.h>
#include <testpictures.h>

#include <string>

#include "contacts/contactcard.h"
#include "contacts/ringtonepage.h"
#include "framework/qorpage.h"
#include "framework/qorskinpainter.h"
#include "pimdata/contactlistwnd.h"
#include "pimdata/poomsession.h"

namespace {

constexpr int kWidth = 480, kHeight = 640;

// A device with a visible full-screen window, its back buffer and skin painter, and the contacts
// session.
struct Scene {
    hostce::test::TempDevice device;
    CQorWnd screenWindow;
    CQorSurface back;
    CQorSkinPainter painter;
    CQorPopupMenu menu;
    HDC screen = nullptr;
    RECT client{0, 0, kWidth, kHeight};
    CPoomSession* session = nullptr;
    HINSTANCE instance = GetModuleHandleW(nullptr);

    Scene() {
        hostce::test::UseScreen(kWidth, kHeight);
        CQorPage::SetTemplateId(kQorContactsPageTemplate);
        screenWindow.Create(u"Screen", nullptr, instance, u"ClassScreen", 0, 0, kWidth, kHeight, 0,
                            WS_POPUP | WS_VISIBLE);
        screen = GetDC(screenWindow.window);
        painter.Attach(screenWindow.window, instance);
        painter.Rebuild();
        back.Create(screen, client, FALSE, TRUE, FALSE, -1);
        session = new CPoomSession(nullptr);
        CContactListWnd::InitSharedImages(screenWindow.window, instance, &back, &menu);
    }
    ~Scene() {
        ReleaseDC(screenWindow.window, screen);
        CPoomSession::Shutdown();
    }
    // Puts a page on the scene's window without running it, laid out at full screen.
    void Lay(CQorPage& page) {
        page.SetSkin(&back, &painter, TRUE, TRUE);
        page.window = screenWindow.window;
        page.instance = instance;
        page.OnSize(screenWindow.window, 0, MAKELPARAM(kWidth, kHeight));
    }
};

void CardFromSetContactToComposed(benchmark::State& state) {
    Scene scene;
    LONG oid = hostce::test::SaveContact(scene.session->Application(),
                                         {{&IContact::put_FirstName, u"Ann"},
                                          {&IContact::put_LastName, u"Lee"},
                                          {&IContact::put_MobileTelephoneNumber, u"+1 425 555 0100"},
                                          {&IContact::put_BusinessTelephoneNumber, u"+1 425 555 0199"},
                                          {&IContact::put_Email1Address, u"ann@lee.org"}});
    hostce::test::WritePhoneFile(u"\\photo.jpg", hostce::test::JpegBytes(640, 480, [](int x, int y) {
                                     return COLORREF((x & 0xFF) | (y & 0xFF) << 8 | ((x + y) & 0xFF) << 16);
                                 }));
    scene.session->SetPictureFromFile(oid, u"\\photo.jpg");
    CContactCard card;
    card.LoadResources(scene.screenWindow.window, scene.instance, &scene.back, &scene.menu);
    scene.Lay(card);
    int position = scene.session->IndexOfOid(oid);
    for (auto _ : state) {
        card.SetContact(position);
        card.OnCreate(scene.screenWindow.window, 0, 0);
        card.DrawContent(scene.back, scene.client, scene.client);
        benchmark::DoNotOptimize(card.m_picture.pixels);
    }
    // The contact's own 4:3 picture, fitted to the box's width (the default picture is square).
    if (card.m_picture.Width() != 6 * GetSystemMetrics(SM_CXSMICON) ||
        card.m_picture.Height() * 4 != card.m_picture.Width() * 3)
        state.SkipWithError("the card did not show the contact's picture");
    card.m_contact.Free();
    card.m_list.Clear();
    card.window = nullptr;
}
BENCHMARK(CardFromSetContactToComposed)->Unit(benchmark::kMillisecond);

void RingtoneListCoastingFrame(benchmark::State& state) {
    Scene scene;
    CRingtonePage page;
    scene.Lay(page);
    constexpr int kSounds = 100;
    page.m_sounds = static_cast<SoundFileInfo*>(LocalAlloc(LPTR, kSounds * sizeof(SoundFileInfo)));
    page.m_soundCount = kSounds;
    for (int i = 0; i < kSounds; ++i) {
        std::u16string name = u"Ring tone " + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
        std::u16string path = u"\\My Documents\\My Ringtones\\" + name + u".wav";
        std::copy(name.begin(), name.end(), page.m_sounds[i].displayName);
        std::copy(path.begin(), path.end(), page.m_sounds[i].path);
        page.m_sounds[i].soundType = kSoundTypeFile;
    }
    page.FillList();
    CQorTouchList& list = listWindowList;
    list.ScrollTo(list.MaxOffset() / 2, TRUE);
    const RECT& r = list.m_listRect;
    int step = 37, band = CQorSkinPainter::BandHeight();
    for (auto _ : state) {
        // A tick of the coasting timer: the offset moves, the list's rectangle is drawn again over
        // the page's background and copied to the screen.
        list.ScrollBy(step);
        if (list.m_offset == 0 || list.m_offset == list.MaxOffset()) step = -step;
        scene.painter.DrawBackground(scene.back, r, scene.client, page.m_titleRect.bottom - band);
        list.Draw(scene.back, scene.client, r);
        BitBlt(scene.screen, r.left, r.top, r.right - r.left, r.bottom - r.top, scene.back.dc, r.left, r.top, SRCCOPY);
    }
    list.Clear();
    page.window = nullptr;
}
BENCHMARK(RingtoneListCoastingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
