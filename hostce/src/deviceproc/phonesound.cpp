// The sound categories played on the device's audio device.
#include "deviceproc/phonesound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/utf.h"
#include "device/device.h"
#include "device/phonepath.h"

namespace hostce {

namespace {

std::atomic<DeviceSoundMaker> soundMaker{nullptr};

// The whole of a regular file of at most kMaxWaveFile bytes; false with the reason otherwise.
bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "the file is not there";
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > kMaxWaveFile) {
        close(fd);
        error = "it is not a sound file of at most 32 MB";
        return false;
    }
    bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    close(fd);
    bytes.resize(done);
    return true;
}

}  // namespace

void SetDeviceSoundMaker(DeviceSoundMaker maker) { soundMaker.store(maker); }
DeviceSoundMaker CurrentDeviceSoundMaker() { return soundMaker.load(); }

// The ring script says whether the sound file sounds: "p" plays it and "r" repeats the script
// until the category is stopped; a script of other steps only (vibration, "a" alone) is silent,
// and a category without a script plays its file once.
void PhoneSound::Play(const std::u16string& category, const std::u16string& sound, const std::u16string& script) {
    if (!audio_) return;
    audio_->Stop();
    playing_.clear();
    bool audible = script.empty() || script.find(u'p') != std::u16string::npos;
    if (!audible || sound.empty() || sound.front() == u'*') return;  // "*vibrate*", "*none*"
    std::string name = ToUtf8(sound);
    std::string host;
    std::vector<uint8_t> bytes;
    std::string error;
    WaveSound wave;
    if (MapPhonePath(*Device::Current(), sound.c_str(), host) != 0) {
        error = "it is not a path on the phone";
    } else if (ReadSoundFile(host, bytes, error) && DecodeWave(bytes, wave, error)) {
        bool repeat = script.find(u'r') != std::u16string::npos;
        audio_->Play(wave, repeat);
        playing_ = category;
        log_("sound: playing " + name + " for " + ToUtf8(category) + ": " + std::to_string(wave.rate) + " Hz, " +
             std::to_string(wave.bits) + " bits, " + std::to_string(wave.channels) + " channel" +
             (wave.channels == 1 ? "" : "s") + ", " + std::to_string(wave.samples.size()) + " bytes, " +
             (repeat ? "repeating" : "once"));
        return;
    }
    log_("sound: cannot play " + name + " for " + ToUtf8(category) + ": " + error);
}

void PhoneSound::Stop(const std::u16string& category) {
    if (!audio_ || playing_.empty() || FoldName(playing_) != FoldName(category)) return;
    audio_->Stop();
    log_("sound: stopped " + ToUtf8(playing_));
    playing_.clear();
}

}  // namespace hostce
