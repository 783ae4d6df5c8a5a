// CRingtonePlayer: the ring-tone preview over the media player control.
#include "pimdata/ringtoneplayer.h"

#include <hostce/win.h>

#include <new>

#include "framework/qorhelpers.h"
#include "framework/qorwaitcursor.h"

namespace {

// The one player that Instance creates and Destroy deletes. While it is null, each Instance call
// tries the nothrow allocation again, so a failed allocation is retried on the next call.
CRingtonePlayer* instance = nullptr;

// Sets a text property of the control through a BSTR it borrows for the call.
template <class Put>
HRESULT PutText(const WCHAR* text, Put put) {
    // The string is freed as soon as put returns, so put must not keep the pointer. When the
    // allocation fails, put is never called and the caller gets E_OUTOFMEMORY.
    BSTR value = SysAllocString(text);
    if (!value) return E_OUTOFMEMORY;
    HRESULT hr = put(value);
    SysFreeString(value);
    return hr;
}

}  // namespace

CRingtonePlayer* CRingtonePlayer::Instance() {
    if (!instance) instance = new (std::nothrow) CRingtonePlayer;
    return instance;
}

void CRingtonePlayer::Destroy() {
    // Deleting runs the destructor, which releases the control and ends COM when the constructor's
    // start counted. Clearing the pointer lets the next Instance build a fresh player.
    delete instance;
    instance = nullptr;
}

CRingtonePlayer::CRingtonePlayer() {
    CQorWaitCursor wait;
    // COM is ended at the destruction only when this start counted: a thread already in another
    // model keeps its own start.
    m_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) ? 1 : 0;
    void* player = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, CLSCTX_INPROC_SERVER, IID_IWMPPlayer, &player))) {
        m_player = static_cast<IWMPPlayer*>(player);
        // The mode's result is ignored, so the control is kept even when the call fails.
        PutText(u"invisible", [&](BSTR mode) { return m_player->put_uiMode(mode); });
    }
}

CRingtonePlayer::~CRingtonePlayer() {
    CQorWaitCursor wait;
    ReleaseControl();
    if (m_comStarted) CoUninitialize();
}

void CRingtonePlayer::ReleaseControl() {
    if (!m_player) return;
    m_player->Release();
    m_player = nullptr;
}

int CRingtonePlayer::Load(const WCHAR* path) {
    // Without the control, Load does nothing and reports 0.
    if (!m_player) return 0;
    if (!path || !QorFileExists(path)) {
        PutText(u"", [&](BSTR url) { return m_player->put_URL(url); });
        QorTrace(u"can't find file");
        return 0;
    }
    // autoStart is switched off before the URL is set, so loading a file does not start it
    // playing; Play starts it.
    IWMPSettings* settings = nullptr;
    if (SUCCEEDED(m_player->get_settings(&settings)) && settings) {
        settings->put_autoStart(VARIANT_FALSE);
        settings->put_volume(100);
        settings->Release();
    }
    if (FAILED(PutText(path, [&](BSTR url) { return m_player->put_URL(url); }))) {
        QorTrace(u"can't load file");
        return 0;
    }
    return 1;
}

void CRingtonePlayer::Play() {
    IWMPControls* controls = nullptr;
    // The controls interface is fetched on each call and released right after, so no reference is
    // held between Play and Stop.
    if (!m_player || FAILED(m_player->get_controls(&controls)) || !controls) return;
    controls->play();
    controls->Release();
}

void CRingtonePlayer::Stop() {
    IWMPControls* controls = nullptr;
    if (!m_player || FAILED(m_player->get_controls(&controls)) || !controls) return;
    controls->stop();
    controls->Release();
}
