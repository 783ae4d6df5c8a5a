// The media player control: an invisible player of one sound file at a time. It opens a WAV file
// of the phone by its path, plays it once through the sound service's record (and the device's
// audio when there is one) and stops it; any other file is refused.
#include <hostce/wmp.h>

#include <fstream>
#include <string>

#include "com/comclass.h"
#include "core/boundary.h"
#include "device/device.h"
#include "device/phonepath.h"
#include "ossvcs/categoryplayer.h"
#include "ossvcs/wavefile.h"

// Identifiers the player is registered under and the interfaces that QueryInterface answers to.
const CLSID CLSID_WindowsMediaPlayer = {0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
const IID IID_IWMPPlayer = {0x6BF52A4F, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
const IID IID_IWMPCore = {0xD84CCA99, 0xCCE2, 0x11D2, {0x9E, 0xCC, 0x00, 0x00, 0xF8, 0x08, 0x59, 0x81}};
const IID IID_IWMPSettings = {0x9104D1AB, 0x80C9, 0x4FED, {0xAB, 0xF0, 0x2E, 0x64, 0x17, 0xA6, 0xDF, 0x14}};
const IID IID_IWMPControls = {0x74C09E02, 0xF828, 0x11D2, {0xA7, 0x4B, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x6E}};

namespace hostce {

namespace {

// The name the player's sound goes by in the sound service's record.
constexpr char16_t kPlayerSound[] = u"MediaPlayer";

// The length in ms of a PCM WAV file at the phone path; false for a file that is absent or no WAV.
bool WaveLength(const std::u16string& path, uint32_t* ms) {
    // A nonzero result from the path mapping means the phone path has no host file, so the file
    // counts as absent.
    std::string host;
    if (MapPhonePath(*Device::Current(), path.c_str(), host) != 0) return false;
    // The file is opened at its end (ios::ate) so that tellg gives the whole file's size before
    // the stream goes back to the start to read the header.
    std::ifstream in(host, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff fileSize = in.tellg();
    if (fileSize < 0 || !in.seekg(0)) return false;
    // At most kWaveHeaderBytes are read, and gcount trims the buffer to what the file really held.
    // For example, a 200-byte file leaves head at 200 bytes, so WaveLengthOf only ever sees real
    // bytes.
    std::string head(kWaveHeaderBytes, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    return WaveLengthOf(reinterpret_cast<const unsigned char*>(head.data()), head.size(), uint64_t(fileSize), ms);
}

// One object serves the player, controls and settings interfaces. get_controls and get_settings
// hand out this same object under another face, so they all share one reference count, one url_
// and one playing_ flag.
class MediaPlayer final : public IWMPPlayer, public IWMPControls, public IWMPSettings {
public:
    // A player released while sounding clears its entry from the record, as close and stop do.
    ~MediaPlayer() { StopSound(); }

    // IUnknown, IDispatch and IWMPCore all answer with the IWMPPlayer face, so every request for
    // those hands out one pointer. An unknown interface leaves *object null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWMPPlayer || riid == IID_IWMPCore)
            return Give(static_cast<IWMPPlayer*>(this), object);
        if (riid == IID_IWMPControls) return Give(static_cast<IWMPControls*>(this), object);
        if (riid == IID_IWMPSettings) return Give(static_cast<IWMPSettings*>(this), object);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = refs_.Drop();
        if (left == 0) delete this;
        return left;
    }
    // The dispatch side offers no type information and no late-bound calls, so callers reach the
    // player only through its vtable interfaces.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // The player.
    HRESULT STDMETHODCALLTYPE close() override {
        StopSound();
        url_.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR* url) override { return Text(url_, url); }
    // A null or empty URL only closes the player. Otherwise the WAV's length is measured first: a
    // file that is absent or not a WAV fails with E_FAIL and leaves url_ empty, because close
    // already cleared it. With autoStart_ on, which is the default, the file sounds at once and
    // play's result becomes put_URL's.
    HRESULT STDMETHODCALLTYPE put_URL(BSTR url) override {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            close();
            std::u16string path = url ? url : u"";
            if (path.empty()) return S_OK;
            uint32_t ms = 0;
            if (!WaveLength(path, &ms)) return E_FAIL;
            url_ = path;
            length_ = ms;
            return autoStart_ ? play() : S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_controls(IWMPControls** controls) override {
        if (!controls) return E_POINTER;
        return Give(static_cast<IWMPControls*>(this), reinterpret_cast<void**>(controls));
    }
    HRESULT STDMETHODCALLTYPE get_settings(IWMPSettings** settings) override {
        if (!settings) return E_POINTER;
        return Give(static_cast<IWMPSettings*>(this), reinterpret_cast<void**>(settings));
    }
    HRESULT STDMETHODCALLTYPE get_uiMode(BSTR* mode) override { return Text(uiMode_, mode); }
    // Only these four modes are taken, and the match is case-sensitive; any other text, or null,
    // is refused and the old mode stays.
    HRESULT STDMETHODCALLTYPE put_uiMode(BSTR mode) override {
        std::u16string m = mode ? mode : u"";
        if (m != u"invisible" && m != u"none" && m != u"mini" && m != u"full") return E_INVALIDARG;
        uiMode_ = m;
        return S_OK;
    }

    // The controls.
    HRESULT STDMETHODCALLTYPE play() override {
        return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
            if (url_.empty()) return S_FALSE;
            playing_ = Device::Current()->Service<CategoryPlayer>().PlayFile(kPlayerSound, url_, length_);
            return playing_ ? S_OK : E_FAIL;
        });
    }
    HRESULT STDMETHODCALLTYPE stop() override {
        StopSound();
        return S_OK;
    }
    // The record has no paused state, so pausing is a stop, and a later play writes a new record
    // with a new end.
    HRESULT STDMETHODCALLTYPE pause() override { return stop(); }

    // The settings.
    HRESULT STDMETHODCALLTYPE get_autoStart(VARIANT_BOOL* autoStart) override {
        if (!autoStart) return E_POINTER;
        *autoStart = autoStart_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    // Any value other than VARIANT_FALSE counts as on, not only VARIANT_TRUE.
    HRESULT STDMETHODCALLTYPE put_autoStart(VARIANT_BOOL autoStart) override {
        autoStart_ = autoStart != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_volume(LONG* volume) override {
        if (!volume) return E_POINTER;
        *volume = volume_;
        return S_OK;
    }
    // Values outside 0..100 are refused, and the old volume stays.
    HRESULT STDMETHODCALLTYPE put_volume(LONG volume) override {
        if (volume < 0 || volume > 100) return E_INVALIDARG;
        volume_ = volume;
        return S_OK;
    }

private:
    // Hands out a newly allocated BSTR for the caller to free. An empty string still yields an
    // allocated empty BSTR, so a null result can only mean the allocation failed.
    static HRESULT Text(const std::u16string& text, BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocString(text.c_str());
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    // Only a player whose own play succeeded clears the record, and playing_ drops first so a
    // failed Stop is not tried again. Stop leaves the record alone when another sound has since
    // replaced the player's.
    void StopSound() {
        if (!playing_) return;
        playing_ = false;
        Guarded([] { Device::Current()->Service<CategoryPlayer>().Stop(kPlayerSound); });
    }

    RefCount refs_;
    std::u16string url_;
    std::u16string uiMode_ = u"full";
    uint32_t length_ = 0;
    bool autoStart_ = true;
    bool playing_ = false;
    LONG volume_ = 50;
};

// The Release right after QueryInterface gives up this function's own hold on the player, leaving
// only what QueryInterface handed the caller.
HRESULT CreatePlayer(REFIID riid, void** object) {
    auto* player = new (std::nothrow) MediaPlayer;
    if (!player) return E_OUTOFMEMORY;
    HRESULT hr = player->QueryInterface(riid, object);
    player->Release();
    return hr;
}

// This runs during the static initialization of this file, before main, so the class can be
// created by the time any program code asks for it.
const bool registered = RegisterComClass(CLSID_WindowsMediaPlayer, CreatePlayer);

}  // namespace

}  // namespace hostce
