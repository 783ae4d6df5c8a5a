// The phone's media player control as programs embed it through COM: the player, its settings and
// its play controls, as far as a program that previews sound files uses them.
#pragma once

#include <hostce/com.h>

typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

extern const CLSID CLSID_WindowsMediaPlayer;
extern const IID IID_IWMPPlayer;
extern const IID IID_IWMPCore;
extern const IID IID_IWMPSettings;
extern const IID IID_IWMPControls;

// Starting and stopping what the player has open.
struct IWMPControls : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE play() = 0;
    virtual HRESULT STDMETHODCALLTYPE stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE pause() = 0;
};

// The player's settings: whether setting a URL starts playing it, and the volume (0 to 100).
struct IWMPSettings : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_autoStart(VARIANT_BOOL* autoStart) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_autoStart(VARIANT_BOOL autoStart) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_volume(LONG* volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_volume(LONG volume) = 0;
};

// The player: the file it has open (its URL: a phone path; an empty URL closes it), its controls
// and settings. A URL the player cannot play is refused and leaves nothing open.
struct IWMPCore : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE close() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR* url) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_URL(BSTR url) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_controls(IWMPControls** controls) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_settings(IWMPSettings** settings) = 0;
};

// The embeddable control adds how it shows itself: "invisible", "none", "mini" or "full".
struct IWMPPlayer : IWMPCore {
    virtual HRESULT STDMETHODCALLTYPE get_uiMode(BSTR* mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_uiMode(BSTR mode) = 0;
};
