// Sounding categories: the registry read at play time and the device's record of what plays.
#include "ossvcs/categoryplayer.h"

#include <fcntl.h>
#include <hostce/reg.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "core/clock.h"

#include "core/utf.h"
#include "core/wireframes.h"
#include "device/device.h"
#include "device/hostfile.h"
#include "device/phonepath.h"
#include "registry/registrystore.h"
#include "win/devicelink.h"

namespace hostce {

namespace {

constexpr char16_t kSoundsKey[] = u"ControlPanel\\Sounds\\";
// A record longer than this (a file someone else grew) is cut rather than padded.
constexpr off_t kMaxRecord = 4096;

std::u16string TextOf(const std::optional<RegValue>& value) {
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return {};
    std::u16string text(value->data.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = char16_t(uint8_t(value->data[2 * i]) | (uint8_t(value->data[2 * i + 1]) << 8));
    }
    size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return text;
}

// The playing record's text: one name=value a line; no category, no sound.
std::optional<PlayingSound> Parse(const std::string& text) {
    PlayingSound playing;
    ForEachNameValue(text, [&](const std::string& name, const std::string& utf8) {
        std::u16string value = FromUtf8(utf8);
        if (name == "category") playing.category = value;
        if (name == "kind") playing.kind = value;
        if (name == "sound") playing.sound = value;
        if (name == "script") playing.script = value;
        if (name == "ends") playing.ends = std::strtoull(utf8.c_str(), nullptr, 10);
    });
    if (playing.category.empty()) return std::nullopt;
    // A file played once has ended by itself at its end tick.
    if (playing.ends && Clock::Get().Ticks() >= playing.ends) return std::nullopt;
    return playing;
}

std::string Field(const std::u16string& text) {
    std::string utf8 = ToUtf8(text);
    for (char& c : utf8) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return utf8;
}

}  // namespace

std::string CategoryPlayer::Path() const { return device_.Root() + "/sound-playing"; }

CategoryPlayer::~CategoryPlayer() {
    if (fd_ >= 0) close(fd_);
}

// The record is rewritten in place under an exclusive lock that readers share, so a reader sees the
// old sound or the new one, never half of one, and a play costs no new file.
bool CategoryPlayer::Rewrite(const std::string& text, const std::u16string* stopping) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) fd_ = open(Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    bool ok = true;
    if (stopping) {
        auto playing = Parse(ReadWholeFd(fd_));
        ok = playing && FoldName(playing->category) == FoldName(*stopping);
    }
    // A shorter record is padded with empty lines, which a reader skips, to the file's length: the
    // file keeps its size from one ring to the next, so neither a play nor a stop cuts or grows it.
    std::string record = text;
    struct stat info {};
    bool sized = ok && fstat(fd_, &info) == 0;
    if (sized && info.st_size > off_t(record.size()) && info.st_size <= kMaxRecord)
        record.resize(size_t(info.st_size), '\n');
    size_t done = 0;
    while (ok && done < record.size()) {
        ssize_t n = pwrite(fd_, record.data() + done, record.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        if (n > 0) done += size_t(n);
    }
    if (ok && (!sized || info.st_size > off_t(record.size()))) ok = ftruncate(fd_, off_t(record.size())) == 0;
    flock(fd_, LOCK_UN);
    return ok;
}

bool CategoryPlayer::Play(const std::u16string& category) {
    if (category.empty()) return false;
    RegistryStore& store = device_.Service<RegistryStore>();
    int64_t key = store.Ok() ? store.FindKey(kRootCurrentUser, kSoundsKey + category) : 0;
    if (!key) return false;
    PlayingSound playing{category, TextOf(store.GetValue(key, u"Category")), TextOf(store.GetValue(key, u"Sound")),
                         TextOf(store.GetValue(key, u"Script"))};
    return Sound(playing);
}

bool CategoryPlayer::PlayFile(const std::u16string& name, const std::u16string& path, uint32_t durationMs) {
    if (name.empty()) return false;
    return Sound(PlayingSound{name, u"Media", path, u"p", Clock::Get().Ticks() + (durationMs ? durationMs : 1)});
}

bool CategoryPlayer::Sound(const PlayingSound& playing) {
    std::string text = "category=" + Field(playing.category) + "\nkind=" + Field(playing.kind) +
                       "\nsound=" + Field(playing.sound) + "\nscript=" + Field(playing.script) + "\n";
    if (playing.ends) text += "ends=" + std::to_string(playing.ends) + "\n";
    if (!Rewrite(text, nullptr)) return false;
    device_.RingBell();
    // A device process with an audio device plays it too.
    if (DeviceLink* link = DeviceLink::Current()) {
        wire::PlaySound request{playing.category, playing.sound, playing.script};
        link->Notify(wire::Write(request, link->NextSeq()));
    }
    return true;
}

bool CategoryPlayer::Stop(const std::u16string& category) {
    // A record without a category is silence; one line keeps the file's block, which the next ring reuses.
    bool stopped = Rewrite("\n", &category);
    if (DeviceLink* link = DeviceLink::Current()) {
        link->Notify(wire::Write(wire::StopSound{category}, link->NextSeq()));
    }
    if (!stopped) return false;
    device_.RingBell();
    return true;
}

std::optional<PlayingSound> CategoryPlayer::Playing() {
    int fd = open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    std::string text = ReadWholeFd(fd);
    close(fd);  // and the lock with it
    return Parse(text);
}

}  // namespace hostce
