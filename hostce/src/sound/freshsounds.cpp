// The fresh phone's sounds, laid out once per device.
#include "sound/freshsounds.h"

#include <fcntl.h>
#include <hostce/reg.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "device/device.h"
#include "device/freshphone.h"
#include "device/hostfile.h"
#include "device/phonepath.h"
#include "registry/registrystore.h"
#include "sound/soundplaces.h"
#include "sound/tonewave.h"

namespace hostce {

namespace {

struct FreshTone {
    const char16_t* path;
    std::vector<ToneStep> steps;
};

// Every tone stays well under a second: they are samples to choose from, not music.
const std::vector<FreshTone>& FreshTones() {
    static const auto* tones = new std::vector<FreshTone>{
        {u"\\windows\\rings\\Ring 1.wav", {{880, 150}, {0, 60}, {880, 150}}},
        {u"\\windows\\rings\\Ring 2.wav", {{660, 120}, {880, 120}, {660, 120}, {880, 120}}},
        {u"\\windows\\rings\\Ring 3.wav", {{523, 120}, {659, 120}, {784, 240}}},
        {u"\\My Documents\\My Ringtones\\Chime.wav", {{1047, 400}}},
    };
    return *tones;
}

// The current ring tone of a fresh phone: the first of its own tones.
constexpr char16_t kFreshRingTone[] = u"\\windows\\rings\\Ring 1.wav";
// The phone's plain ring script for its own ring-tone event.
constexpr char16_t kFreshRingScript[] = u"apw3r";

// Creates the missing folders of a host path below the device's fs/.
bool MakeFolders(const Device& device, const std::string& hostPath) {
    std::string fsRoot = device.FsRoot();
    if (hostPath.compare(0, fsRoot.size(), fsRoot) != 0) return false;
    for (size_t pos = fsRoot.size() + 1; pos <= hostPath.size(); ++pos) {
        if (pos != hostPath.size() && hostPath[pos] != '/') continue;
        if (mkdir(hostPath.substr(0, pos).c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Writes one tone unless a file of that name is there; through a temporary name, so that a program
// listing the folder meanwhile never sees half a file.
bool PlaceTone(const Device& device, const FreshTone& tone) {
    std::string host;
    if (MapPhonePath(device, tone.path, host) != ERROR_SUCCESS) return false;
    struct stat st;
    if (stat(host.c_str(), &st) == 0) return true;
    if (!MakeFolders(device, host.substr(0, host.rfind('/')))) return false;
    return ReplaceHostFile(host, ToneWave(tone.steps));
}

RegValue Text(const char16_t* text) {
    std::u16string wide(text);
    return RegValue{REG_SZ, std::string(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2)};
}

RegValue Dword(uint32_t value) { return RegValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4)}; }

// Writes the value only when it is absent, in one read-modify-write.
bool SetIfAbsent(RegistryStore& store, const char16_t* key, const char16_t* name, const RegValue& value) {
    if (int64_t id = store.FindKey(kRootCurrentUser, key); id && store.GetValue(id, name)) return true;
    return store.Update(kRootCurrentUser, key, name,
                        [&](const std::optional<RegValue>& old) { return old ? old : std::optional(value); });
}

bool LayOut(Device& device) {
    bool ok = true;
    for (const FreshTone& tone : FreshTones()) ok = PlaceTone(device, tone) && ok;
    // The user's folders exist even when empty, as on the phone.
    for (const SoundFolder& folder : kSoundFolders) {
        std::string host;
        if (folder.location == SND_LOCATION_STORAGECARD) continue;  // no card in a fresh phone
        ok = MapPhonePath(device, folder.path, host) == ERROR_SUCCESS && MakeFolders(device, host) && ok;
    }
    RegistryStore& store = device.Service<RegistryStore>();
    if (!store.Ok()) return false;
    ok = SetIfAbsent(store, kRingToneKey, kRingSoundValue, Text(kFreshRingTone)) && ok;
    ok = SetIfAbsent(store, kRingToneKey, kRingScriptValue, Text(kFreshRingScript)) && ok;
    // The ring at the middle of its five volume steps, as the phone's Normal profile has it.
    ok = SetIfAbsent(store, u"ControlPanel\\SoundCategories\\Ring", u"InitVol", Dword(3)) && ok;
    ok = SetIfAbsent(store, u"ControlPanel\\Volume", u"Volume", Dword(0x99999999)) && ok;
    ok = SetIfAbsent(store, u"ControlPanel\\Volume", u"Ringer", Dword(0x99999999)) && ok;
    return ok;
}

}  // namespace

bool LayOutFreshPhone(Device& device) {
    return LayOutFreshPart(device, "sounds", [&device] { return LayOut(device); });
}

}  // namespace hostce
