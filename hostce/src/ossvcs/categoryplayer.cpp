// Sounding categories: the registry read at play time and the device's record of what plays.
#include "ossvcs/categoryplayer.h"

#include <fcntl.h>
#include <hostce/reg.h>
#include <unistd.h>
#include <cerrno>

#include "core/utf.h"
#include "device/device.h"
#include "device/hostfile.h"
#include "device/phonepath.h"
#include "registry/registrystore.h"

namespace hostce {

namespace {

constexpr char16_t kSoundsKey[] = u"ControlPanel\\Sounds\\";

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

std::string Field(const std::u16string& text) {
    std::string utf8 = ToUtf8(text);
    for (char& c : utf8) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return utf8;
}

}  // namespace

std::string CategoryPlayer::Path() const { return device_.Root() + "/sound-playing"; }

bool CategoryPlayer::Play(const std::u16string& category) {
    if (category.empty()) return false;
    RegistryStore& store = device_.Service<RegistryStore>();
    int64_t key = store.Ok() ? store.FindKey(kRootCurrentUser, kSoundsKey + category) : 0;
    if (!key) return false;
    PlayingSound playing{category, TextOf(store.GetValue(key, u"Category")), TextOf(store.GetValue(key, u"Sound")),
                         TextOf(store.GetValue(key, u"Script"))};
    std::string text = "category=" + Field(playing.category) + "\nkind=" + Field(playing.kind) +
                       "\nsound=" + Field(playing.sound) + "\nscript=" + Field(playing.script) + "\n";
    // Through a temporary name, so a reader sees the old sound or the new one, never half of one.
    if (!ReplaceHostFile(Path(), text)) return false;
    device_.RingBell();
    return true;
}

bool CategoryPlayer::Stop(const std::u16string& category) {
    auto playing = Playing();
    if (!playing || FoldName(playing->category) != FoldName(category)) return false;
    if (unlink(Path().c_str()) != 0) return false;
    device_.RingBell();
    return true;
}

std::optional<PlayingSound> CategoryPlayer::Playing() {
    int fd = open(Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[1024];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    close(fd);
    PlayingSound playing;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        std::u16string value = FromUtf8(line.substr(eq + 1));
        if (name == "category") playing.category = value;
        if (name == "kind") playing.kind = value;
        if (name == "sound") playing.sound = value;
        if (name == "script") playing.script = value;
    }
    if (playing.category.empty()) return std::nullopt;
    return playing;
}

}  // namespace hostce
