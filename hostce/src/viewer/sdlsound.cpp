// The device's audio device through SDL.
#include "viewer/sdlsound.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hostce {

namespace {

// The sound libraries below SDL write their own complaints to stderr (the device's log) when there
// is no audio device, several lines on every start; SDL's error says it in one. Their stderr is
// quiet while SDL looks for the device.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved_ = quiet >= 0 ? fcntl(2, F_DUPFD_CLOEXEC, 3) : -1;
        if (saved_ >= 0) dup2(quiet, 2);
        if (quiet >= 0) close(quiet);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlSound> SdlSound::Open(std::string& error) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto sound = std::unique_ptr<SdlSound>(new SdlSound);
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlSound::Fill;
    want.userdata = sound.get();
    // SDL converts to what the hardware takes; this side always speaks the format asked for.
    sound->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sound->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    sound->format_ = have.format;
    sound->channels_ = have.channels;
    sound->rate_ = have.freq;
    sound->silence_ = have.silence;
    SDL_PauseAudioDevice(sound->device_, 0);
    return sound;
}

SdlSound::~SdlSound() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The last part of SDL to go ends SDL itself, which alone lets go of its bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlSound::Play(const WaveSound& sound, bool repeat) {
    SDL_AudioCVT cvt;
    SDL_AudioFormat from = sound.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    if (SDL_BuildAudioCVT(&cvt, from, Uint8(sound.channels), int(sound.rate), SDL_AudioFormat(format_),
                          Uint8(channels_), rate_) < 0) {
        Stop();
        return;
    }
    std::vector<uint8_t> converted(sound.samples.size() * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(converted.data(), sound.samples.data(), sound.samples.size());
    cvt.buf = converted.data();
    cvt.len = int(sound.samples.size());
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Stop();
        return;
    }
    converted.resize(cvt.needed ? size_t(cvt.len_cvt) : sound.samples.size());
    SDL_LockAudioDevice(device_);
    samples_.swap(converted);
    at_ = 0;
    repeat_ = repeat;
    SDL_UnlockAudioDevice(device_);
}

void SdlSound::Stop() {
    std::vector<uint8_t> gone;
    SDL_LockAudioDevice(device_);
    samples_.swap(gone);
    at_ = 0;
    SDL_UnlockAudioDevice(device_);
}

// On SDL's audio thread: the next part of the sound, from the start again when it repeats, and
// silence after its end.
void SdlSound::Fill(void* self, uint8_t* stream, int length) {
    auto* sound = static_cast<SdlSound*>(self);
    size_t wanted = size_t(length), done = 0;
    while (done < wanted && sound->at_ < sound->samples_.size()) {
        size_t n = std::min(wanted - done, sound->samples_.size() - sound->at_);
        std::memcpy(stream + done, sound->samples_.data() + sound->at_, n);
        done += n;
        sound->at_ += n;
        if (sound->at_ == sound->samples_.size() && sound->repeat_) sound->at_ = 0;
    }
    if (done < wanted) std::memset(stream + done, sound->silence_, wanted - done);
}

std::unique_ptr<DeviceSound> OpenSdlSound(std::string& error) { return SdlSound::Open(error); }

}  // namespace hostce
