// The shell's sound API over the device: the ring tone in the registry, sound files in fs/.
#include <dirent.h>
#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <hostce/sound.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/utf.h"
#include "device/device.h"
#include "device/phonepath.h"
#include "registry/registrystore.h"
#include "sound/soundplaces.h"
#include "sound/soundservice.h"

namespace hostce {

namespace {

// The file types the phone can play as a ring tone.
bool IsSoundFileName(const std::u16string& name) {
    // A name counts as a sound file when its text from the last dot on, passed through FoldName,
    // equals one of these entries, dot included.
    static const char16_t* const kTypes[] = {u".wav", u".mid", u".midi", u".mp3", u".wma"};
    size_t dot = name.rfind(u'.');
    // A name with no dot, or whose only dot is its first character such as ".wav", has no type and
    // is rejected.
    if (dot == std::u16string::npos || dot == 0) return false;
    std::u16string type = FoldName(name.substr(dot));
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char16_t* t) { return type == t; });
}

// The name shown for a path: its last component without the file type.
std::u16string DisplayNameOf(const std::u16string& path) {
    // Both separators count, so "\\windows\\rings\\Ring 1.wav" gives "Ring 1"; a name whose only
    // dot leads keeps it, matching IsSoundFileName's rule.
    size_t slash = path.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

void CopyField(TCHAR (&field)[MAX_PATH], const std::u16string& text) {
    // Cuts the text to MAX_PATH - 1 units and always writes a terminator, so the field stays a
    // string even for an over-long text; ListFolder checks the length first so that it never lists
    // a cut path.
    size_t n = std::min(text.size(), size_t(MAX_PATH - 1));
    std::memcpy(field, text.data(), n * sizeof(TCHAR));
    field[n] = 0;
}

// The text of a field of at most MAX_PATH units; false when it has no terminator.
bool FieldText(const TCHAR (&field)[MAX_PATH], std::u16string& text) {
    const TCHAR* end = std::find(field, field + MAX_PATH, TCHAR(0));
    // A field filled to all MAX_PATH units without a zero is rejected instead of being read past
    // its end; SndSetSound reports that as E_INVALIDARG.
    if (end == field + MAX_PATH) return false;
    text.assign(field, end);
    return true;
}

// The common start of every call: the device's sound state, laid out and with its test faults.
HRESULT Begin(SoundCall call, SND_EVENT event, std::shared_ptr<Device>& device) {
    device = Device::Current();
    SoundService& service = device->Service<SoundService>();
    // The layout runs before anything else, so a very first call already finds the fresh tones and
    // the ring value.
    service.EnsureLaidOut();
    // A fault set with SoundService::Fail wins over the event check, so a test gets its result
    // even for a bad event.
    if (auto fault = service.FaultFor(call)) return *fault;
    if (event < SND_EVENT_ALL || event > SND_EVENT_LAST) return E_INVALIDARG;
    return event == SND_EVENT_RINGTONELINE1 ? S_OK : E_NOTIMPL;
}

std::optional<std::u16string> ReadRingSound(Device& device) {
    RegistryStore& store = device.Service<RegistryStore>();
    // A store that is not Ok, or a missing key or value, reads as no setting, which SndGetSound
    // reports as file not found.
    int64_t key = store.Ok() ? store.FindKey(kRootCurrentUser, kRingToneKey) : 0;
    auto value = key ? store.GetValue(key, kRingSoundValue) : std::nullopt;
    if (!value || value->type != REG_SZ) return std::nullopt;
    // The REG_SZ bytes are UTF-16 units; an odd last byte is dropped by the division, and the text
    // is cut at its first terminator.
    std::u16string text(value->data.size() / 2, u'\0');
    std::memcpy(text.data(), value->data.data(), text.size() * 2);
    text.resize(std::find(text.begin(), text.end(), u'\0') - text.begin());
    return text;
}

bool WriteRingSound(Device& device, const std::u16string& text) {
    RegistryStore& store = device.Service<RegistryStore>();
    if (!store.Ok()) return false;
    // The terminator is stored too, (size + 1) * 2 bytes, and any old value is replaced whatever
    // its type.
    RegValue value{REG_SZ, std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2)};
    return store.Update(kRootCurrentUser, kRingToneKey, kRingSoundValue,
                        [&](const std::optional<RegValue>&) { return std::optional(value); });
}

// A listed file with what it sorts by.
struct Listed {
    SNDFILEINFO info;
    // The index into kSoundFolders, used to break ties between equal names.
    int folder;
    std::u16string foldedName;
    std::u16string foldedPath;
};

// The sound files of one folder of kSoundFolders, unsorted; a folder that is not there has none.
void ListFolder(const Device& device, int folderIndex, std::vector<Listed>& out) {
    // A path that does not map or a folder that does not exist adds nothing; entries come in
    // readdir order, and the caller sorts them.
    const char16_t* folder = kSoundFolders[folderIndex].path;
    std::string host;
    if (MapPhonePath(device, folder, host) != ERROR_SUCCESS) return;
    DIR* dir = opendir(host.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::u16string name = FromUtf8(entry->d_name);
        if (!IsSoundFileName(name)) continue;
        struct stat st;
        // "." and ".." fail the name check; a directory named like a sound file fails this one.
        if (stat((host + "/" + entry->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::u16string path = std::u16string(folder) + u"\\" + name;
        // A path too long for a SNDFILEINFO field with its terminator is left out, since cutting
        // it would name another file.
        if (path.size() >= MAX_PATH) continue;
        Listed listed{};
        CopyField(listed.info.szPathName, path);
        CopyField(listed.info.szDisplayName, DisplayNameOf(path));
        listed.info.sstType = SND_SOUNDTYPE_FILE;
        listed.folder = folderIndex;
        // The folded copies are only for sorting; the user sees the names unchanged.
        listed.foldedName = FoldName(DisplayNameOf(path));
        listed.foldedPath = FoldName(path);
        out.push_back(std::move(listed));
    }
    closedir(dir);
}

}  // namespace

}  // namespace hostce

using namespace hostce;

HRESULT SndGetSound(SND_EVENT seSoundEvent, SNDFILEINFO* pSoundFileInfo) {
    if (!pSoundFileInfo) return E_INVALIDARG;
    // The struct is zeroed first, so every early failure leaves it empty; the catch zeroes it
    // again in case fields were already filled.
    std::memset(pSoundFileInfo, 0, sizeof *pSoundFileInfo);
    try {
        std::shared_ptr<Device> device;
        if (HRESULT hr = Begin(SoundCall::GetSound, seSoundEvent, device); FAILED(hr)) return hr;
        auto sound = ReadRingSound(*device);
        // A missing value and an empty one both report ERROR_FILE_NOT_FOUND.
        if (!sound || sound->empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (*sound == kVibrateMarker || *sound == kNoneMarker) {
            bool vibrate = *sound == kVibrateMarker;
            // A marker gives a display name and a type but leaves szPathName empty.
            CopyField(pSoundFileInfo->szDisplayName, vibrate ? u"Vibrate" : u"None");
            pSoundFileInfo->sstType = vibrate ? SND_SOUNDTYPE_VIBRATE : SND_SOUNDTYPE_NONE;
            return S_OK;
        }
        // The path as set, whether or not the file is still there: the phone reports its setting.
        CopyField(pSoundFileInfo->szPathName, *sound);
        CopyField(pSoundFileInfo->szDisplayName, DisplayNameOf(*sound));
        pSoundFileInfo->sstType = SND_SOUNDTYPE_FILE;
        return S_OK;
    } catch (...) {
        std::memset(pSoundFileInfo, 0, sizeof *pSoundFileInfo);
        return E_OUTOFMEMORY;
    }
}

HRESULT SndSetSound(SND_EVENT seSoundEvent, const SNDFILEINFO* pSoundFileInfo, BOOL) {
    if (!pSoundFileInfo) return E_INVALIDARG;
    try {
        std::shared_ptr<Device> device;
        if (HRESULT hr = Begin(SoundCall::SetSound, seSoundEvent, device); FAILED(hr)) return hr;
        std::u16string setting;
        // Only vibrate, none and a file are settings for one ring tone; the BOOL argument is not
        // used.
        switch (pSoundFileInfo->sstType) {
            case SND_SOUNDTYPE_VIBRATE:
                setting = kVibrateMarker;
                break;
            case SND_SOUNDTYPE_NONE:
                setting = kNoneMarker;
                break;
            case SND_SOUNDTYPE_FILE: {
                std::string host;
                // A file must be a terminated, non-empty path with a sound type that maps to the
                // host, or it is E_INVALIDARG; the path is stored as given.
                if (!FieldText(pSoundFileInfo->szPathName, setting) || setting.empty() || !IsSoundFileName(setting) ||
                    MapPhonePath(*device, setting.c_str(), host) != ERROR_SUCCESS) {
                    return E_INVALIDARG;
                }
                struct stat st;
                // The file must exist as a regular file when it is set, though SndGetSound later
                // reports the setting even if it is gone.
                if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
                break;
            }
            default:
                return E_INVALIDARG;  // "on" and "disabled" are whole-phone settings, not a ring tone
        }
        // A failed store write is reported as ERROR_REGISTRY_IO_FAILED.
        return WriteRingSound(*device, setting) ? S_OK : HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT SndGetSoundFileList(SND_EVENT seSoundEvent, DWORD grfLocations, SNDFILEINFO** ppSoundFiles, int* pcSoundFiles) {
    // Both outputs are cleared before anything can fail, so any error leaves a null array and a
    // zero count.
    if (!ppSoundFiles || !pcSoundFiles) return E_INVALIDARG;
    *ppSoundFiles = nullptr;
    *pcSoundFiles = 0;
    try {
        std::shared_ptr<Device> device;
        if (HRESULT hr = Begin(SoundCall::GetSoundFileList, seSoundEvent, device); FAILED(hr)) return hr;
        std::vector<Listed> files;
        for (int i = 0; i < int(std::size(kSoundFolders)); ++i) {
            // grfLocations is a mask of SND_LOCATION_* bits; only the folders whose bit is set are
            // read.
            if (grfLocations & kSoundFolders[i].location) ListFolder(*device, i, files);
        }
        // One list for the user, alphabetical; equal names keep the order of their folders.
        std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) {
            // By folded display name, then folder index, then folded path: "Chime" in the user
            // folder sorts before "Ring 1" in the ROM folder, and two files named "Ring 1" keep
            // the ROM one first.
            return std::tie(a.foldedName, a.folder, a.foldedPath) < std::tie(b.foldedName, b.folder, b.foldedPath);
        });
        // An empty list is S_OK with a null array and nothing allocated.
        if (files.empty()) return S_OK;
        // LPTR memory is zeroed and comes from LocalAlloc, so the caller releases it with
        // LocalFree.
        auto* array = static_cast<SNDFILEINFO*>(LocalAlloc(LPTR, files.size() * sizeof(SNDFILEINFO)));
        if (!array) return E_OUTOFMEMORY;
        for (size_t i = 0; i < files.size(); ++i) array[i] = files[i].info;
        *ppSoundFiles = array;
        *pcSoundFiles = int(files.size());
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
