// The shell's sound API on a temporary device: a fresh phone's ring tones, the current ring tone
// kept in the registry, setting it, the list of sound files, and the failures tests can ask for.
#include <devicetest.h>
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <hostce/reg.h>
#include <hostce/sound.h>
#include <soundfaults.h>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/utf.h"
#include "device/device.h"

using hostce::test::DeviceTest;

namespace {

// The HKCU key holding the line-1 ring tone. Its Sound value is the path or marker string.
constexpr char16_t kRingKey[] = u"ControlPanel\\Sounds\\RingTone0";
// The tone a fresh phone rings, and the first of the three ROM tones.
constexpr char16_t kRing1[] = u"\\windows\\rings\\Ring 1.wav";
constexpr char16_t kChime[] = u"\\My Documents\\My Ringtones\\Chime.wav";

// An HKCU value's type and bytes; type REG_NONE when it cannot be read.
std::pair<DWORD, std::string> ReadValue(const char16_t* path, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, 0, &key) != ERROR_SUCCESS) return {REG_NONE, {}};
    DWORD type = 0, size = 0;
    std::string data;
    // The size is asked for first, then the exact number of bytes is read into the buffer.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    } else {
        // A missing value is reported as REG_NONE, the same as a key that will not open.
        type = REG_NONE;
    }
    RegCloseKey(key);
    return {type, data};
}

// The REG_SZ bytes are taken as char16_t, two bytes each, and the trailing terminator is checked
// and stripped. Thus 10 bytes for "Ring" plus its terminator give "Ring".
std::u16string RingSound() {
    auto [type, data] = ReadValue(kRingKey, u"Sound");
    EXPECT_EQ(type, DWORD(REG_SZ));
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    EXPECT_TRUE(!text.empty() && text.back() == u'\0') << "the value counts its terminator";
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

void WriteValue(const char16_t* path, const char16_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

void SetRingSound(const std::u16string& text) {
    // The size counts the terminator: a 4-character string is written as (4 + 1) * 2 = 10 bytes.
    WriteValue(kRingKey, u"Sound", REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2));
}

// Returns 0xDEAD when the value is not exactly 4 bytes, which includes a missing value.
DWORD BusyStatus() {
    auto [type, data] = ReadValue(u"System\\State\\Appointments\\Current", u"Busy Status");
    EXPECT_EQ(type, DWORD(REG_DWORD));
    DWORD value = 0xDEAD;
    if (data.size() == 4) std::memcpy(&value, data.data(), 4);
    return value;
}

// The record starts zeroed, and the path is copied with its terminator. The default empty path
// suits the marker types, which carry no file. Callers pass paths that fit in szPathName.
SNDFILEINFO Info(SND_SOUNDTYPE type, const char16_t* path = u"") {
    SNDFILEINFO info{};
    std::u16string text(path);
    std::memcpy(info.szPathName, text.c_str(), (text.size() + 1) * 2);
    info.sstType = type;
    return info;
}

// The list, copied out; the block itself must be local memory, given back with LocalFree.
std::vector<SNDFILEINFO> List(DWORD locations, HRESULT expected = S_OK) {
    // files and count are seeded with values no empty result could leave, 1 and -1. An empty
    // result must therefore overwrite both, giving 0 and null.
    SNDFILEINFO* files = reinterpret_cast<SNDFILEINFO*>(1);
    int count = -1;
    EXPECT_EQ(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, locations, &files, &count), expected);
    std::vector<SNDFILEINFO> copy;
    if (count <= 0) {
        EXPECT_EQ(count, 0);
        EXPECT_EQ(files, nullptr);
        return copy;
    }
    // The block must come from the local-memory family, as LocalFree below expects.
    EXPECT_TRUE(hostce::IsBlockOf(hostce::AllocFamily::Local, files));
    copy.assign(files, files + count);
    // LocalFree returns null when it succeeds.
    EXPECT_EQ(LocalFree(files), nullptr);
    return copy;
}

std::vector<std::u16string> Paths(const std::vector<SNDFILEINFO>& files) {
    std::vector<std::u16string> paths;
    // Each szPathName is read up to its terminator.
    for (const auto& f : files) paths.push_back(f.szPathName);
    return paths;
}

void WriteFile(const char16_t* path, const char* text) {
    // An ASSERT here returns only from this helper, so the test itself continues.
    FILE* f = _wfopen(path, u"wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
}

}  // namespace

class SoundApi : public DeviceTest {};

TEST_F(SoundApi, FreshPhoneRingsItsFirstToneAndIsNotBusy) {
    SNDFILEINFO info;
    // The first sound call on a fresh device lays out the default tones and settings.
    ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK);
    EXPECT_EQ(std::u16string(info.szPathName), kRing1);
    EXPECT_EQ(std::u16string(info.szDisplayName), u"Ring 1");
    EXPECT_EQ(info.sstType, SND_SOUNDTYPE_FILE);
    // The setting lives where the phone profile and the ring category read and write it.
    EXPECT_EQ(RingSound(), kRing1);
    // A fresh layout also writes a REG_SZ Script value next to Sound.
    EXPECT_EQ(ReadValue(kRingKey, u"Script").first, DWORD(REG_SZ));
    EXPECT_EQ(BusyStatus(), 0u);
}

TEST_F(SoundApi, CurrentSoundFollowsTheRegistryValue) {
    // Each case holds a raw Sound setting and what SndGetSound should report for it. The display
    // name is the file name without its directory and its last extension, so "Bells.v2.mid" shows
    // as "Bells.v2".
    struct Case {
        const char16_t* setting;
        SND_SOUNDTYPE type;
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        {kChime, SND_SOUNDTYPE_FILE, kChime, u"Chime"},
        {u"*vibrate*", SND_SOUNDTYPE_VIBRATE, u"", u"Vibrate"},
        {u"*none*", SND_SOUNDTYPE_NONE, u"", u"None"},
        // A file that has gone is still the phone's setting.
        {u"\\Old Tones\\Bells.v2.mid", SND_SOUNDTYPE_FILE, u"\\Old Tones\\Bells.v2.mid", u"Bells.v2"},
    };
    for (const auto& c : cases) {
        SetRingSound(c.setting);
        SNDFILEINFO info;
        // Filling the record with 0xAB exposes any field the call leaves unwritten.
        std::memset(&info, 0xAB, sizeof info);
        ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK) << hostce::ToUtf8(c.setting);
        EXPECT_EQ(info.sstType, c.type);
        EXPECT_EQ(std::u16string(info.szPathName), c.path);
        EXPECT_EQ(std::u16string(info.szDisplayName), c.name);
    }

    // No setting at all: the call fails and the record is all zero.
    SNDFILEINFO zero{};
    // The empty string and the deleted value are two forms of "no setting". Both must fail and
    // zero the whole record.
    for (bool remove : {false, true}) {
        if (remove) {
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRingKey, 0, 0, &key), ERROR_SUCCESS);
            ASSERT_EQ(RegDeleteValueW(key, u"Sound"), ERROR_SUCCESS);
            RegCloseKey(key);
        } else {
            SetRingSound(u"");
        }
        SNDFILEINFO info;
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_TRUE(FAILED(SndGetSound(SND_EVENT_RINGTONELINE1, &info)));
        EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
    }
}

TEST_F(SoundApi, SetSoundWritesTheSettingTheOthersRead) {
    SNDFILEINFO chime = Info(SND_SOUNDTYPE_FILE, kChime);
    // These 16 bytes are "ignored" plus its terminator, 8 char16_t. SndSetSound stores only the
    // path, and the display name is derived again on read.
    std::memcpy(chime.szDisplayName, u"ignored", 16);
    ASSERT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &chime, TRUE), S_OK);
    EXPECT_EQ(RingSound(), kChime);
    SNDFILEINFO info;
    ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK);
    EXPECT_EQ(std::u16string(info.szDisplayName), u"Chime");

    // For the markers the path is ignored, even one without its terminator.
    for (auto [type, marker] : {std::pair{SND_SOUNDTYPE_VIBRATE, u"*vibrate*"}, {SND_SOUNDTYPE_NONE, u"*none*"}}) {
        SNDFILEINFO set = Info(type);
        std::fill(std::begin(set.szPathName), std::end(set.szPathName), u'x');
        ASSERT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &set, FALSE), S_OK);
        EXPECT_EQ(RingSound(), marker);
    }
}

TEST_F(SoundApi, SetSoundRefusesWhatCannotRingAndKeepsTheOldSound) {
    SNDFILEINFO info;
    ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK);  // lays the fresh phone out
    // notes.txt is a real file but not a tone. Folder.wav has a tone's name but is a directory.
    WriteFile(u"\\My Documents\\notes.txt", "not a tone");
    ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\My Ringtones\\Folder.wav", nullptr));
    SNDFILEINFO unterminated = Info(SND_SOUNDTYPE_FILE);
    std::fill(std::begin(unterminated.szPathName), std::end(unterminated.szPathName), u'x');
    struct Case {
        SND_EVENT event;
        SNDFILEINFO info;
        HRESULT expected;
    } cases[] = {
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE_FILE, u"\\windows\\rings\\Missing.wav"),
         HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE_FILE, u"\\My Documents\\My Ringtones\\Folder.wav"),
         HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE_FILE, u"\\My Documents\\notes.txt"), E_INVALIDARG},
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE_FILE, u"\\windows\\..\\..\\Ring 1.wav"), E_INVALIDARG},
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE_FILE, u""), E_INVALIDARG},
        {SND_EVENT_RINGTONELINE1, unterminated, E_INVALIDARG},
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE_ON), E_INVALIDARG},
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE_DISABLE), E_INVALIDARG},
        {SND_EVENT_RINGTONELINE1, Info(SND_SOUNDTYPE(7)), E_INVALIDARG},
        {SND_EVENT_ALL, Info(SND_SOUNDTYPE_NONE), E_NOTIMPL},
        {SND_EVENT_RINGTONELINE2, Info(SND_SOUNDTYPE_FILE, kChime), E_NOTIMPL},
        {SND_EVENT(9), Info(SND_SOUNDTYPE_NONE), E_INVALIDARG},
    };
    // Every case must fail with its own code and leave Ring 1 as the setting. This covers missing
    // files and folders, bad paths, unsupported types, other events and an unknown event.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(SndSetSound(cases[i].event, &cases[i].info, TRUE), cases[i].expected) << "case " << i;
        EXPECT_EQ(RingSound(), kRing1) << "case " << i;
    }
    EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, nullptr), E_INVALIDARG);
    EXPECT_EQ(SndGetSound(SND_EVENT_RINGTONELINE2, &info), E_NOTIMPL);
}

TEST_F(SoundApi, FileListSpansTheChosenLocationsAlphabetically) {
    std::vector<std::u16string> rings = {kRing1, u"\\windows\\rings\\Ring 2.wav", u"\\windows\\rings\\Ring 3.wav"};
    // A fresh device holds the three ROM rings and Chime in user data.
    auto all = List(SND_LOCATION_ALL);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Paths(all), (std::vector<std::u16string>{kChime, rings[0], rings[1], rings[2]}));
    for (const auto& f : all) EXPECT_EQ(f.sstType, SND_SOUNDTYPE_FILE);
    EXPECT_EQ(std::u16string(all[1].szDisplayName), u"Ring 1");
    EXPECT_EQ(Paths(List(SND_LOCATION_ROM)), rings);
    EXPECT_EQ(Paths(List(SND_LOCATION_USERDATA)), std::vector<std::u16string>{kChime});
    // No card, or nothing on it: success with no list at all.
    EXPECT_TRUE(List(SND_LOCATION_STORAGECARD).empty());
    // With no location bits set, the call still succeeds, with an empty list.
    EXPECT_TRUE(List(0).empty());

    // What the user adds joins the list by name, whatever its case; other files and folders do not.
    ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card\\My Ringtones", nullptr));
    // The upper-case .MP3 extension is accepted. Of the files added below, readme.txt and the
    // Folder.wav directory are left out.
    WriteFile(u"\\Storage Card\\My Ringtones\\alarm.MP3", "id3");
    WriteFile(u"\\My Documents\\My Ringtones\\Ring 1.mid", "MThd");
    WriteFile(u"\\My Documents\\My Ringtones\\readme.txt", "text");
    ASSERT_TRUE(CreateDirectoryW(u"\\windows\\rings\\Folder.wav", nullptr));
    // The two tones shown as "Ring 1" both appear, with the ROM .wav ahead of the user's .mid.
    EXPECT_EQ(Paths(List(SND_LOCATION_ALL)),
              (std::vector<std::u16string>{u"\\Storage Card\\My Ringtones\\alarm.MP3", kChime, rings[0],
                                           u"\\My Documents\\My Ringtones\\Ring 1.mid", rings[1], rings[2]}));
    SNDFILEINFO* files = nullptr;
    int count = 0;
    EXPECT_EQ(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, nullptr, &count), E_INVALIDARG);
    EXPECT_EQ(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, &files, nullptr), E_INVALIDARG);
    // The roaming event is not implemented, and files stays null.
    EXPECT_EQ(SndGetSoundFileList(SND_EVENT_ROAMINGRINGTONELINE1, SND_LOCATION_ALL, &files, &count), E_NOTIMPL);
    EXPECT_EQ(files, nullptr);
}

TEST_F(SoundApi, InjectedFaultsFailEachCallUntilCleared) {
    // With no code given, the get fault fails with E_FAIL. The other two faults return the codes
    // passed in.
    hostce::test::FailSndGetSound();
    hostce::test::FailSndGetSoundFileList(E_OUTOFMEMORY);
    hostce::test::FailSndSetSound(E_ACCESSDENIED);
    SNDFILEINFO info, zero{};
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), E_FAIL);
    // A failed SndGetSound leaves the record all zero even under an injected fault.
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
    EXPECT_TRUE(List(SND_LOCATION_ALL, E_OUTOFMEMORY).empty());
    SNDFILEINFO chime = Info(SND_SOUNDTYPE_FILE, kChime);
    EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &chime, TRUE), E_ACCESSDENIED);
    // The refused set leaves the stored setting at Ring 1.
    EXPECT_EQ(RingSound(), kRing1);

    // One call clears all three faults.
    hostce::test::ClearSoundFaults();
    EXPECT_EQ(SndSetSound(SND_EVENT_RINGTONELINE1, &chime, TRUE), S_OK);
    EXPECT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK);
    EXPECT_EQ(std::u16string(info.szPathName), kChime);
    EXPECT_EQ(List(SND_LOCATION_ALL).size(), 4u);
}

TEST_F(SoundApi, FreshLayoutHappensOncePerDeviceAndKeepsWhatIsThere) {
    // What the phone holds before its first sound call is kept: values and files alike.
    SetRingSound(u"*none*");
    DWORD busy = 1;
    WriteValue(u"System\\State\\Appointments\\Current", u"Busy Status", REG_DWORD, &busy, 4);
    ASSERT_TRUE(CreateDirectoryW(u"\\windows\\rings", nullptr));
    // The 4-byte file "mine" sits where the fresh layout would put Ring 1. The read below shows
    // the layout left it in place.
    WriteFile(kRing1, "mine");
    SNDFILEINFO info;
    ASSERT_EQ(SndGetSound(SND_EVENT_RINGTONELINE1, &info), S_OK);
    EXPECT_EQ(info.sstType, SND_SOUNDTYPE_NONE);
    EXPECT_EQ(BusyStatus(), 1u);
    FILE* f = _wfopen(kRing1, u"rb");
    ASSERT_NE(f, nullptr);
    char text[8] = {};
    EXPECT_EQ(fread(text, 1, sizeof text, f), 4u);
    fclose(f);
    EXPECT_STREQ(text, "mine");
    // The list still holds 4 entries, since the user's Ring 1.wav stands in the same place.
    EXPECT_EQ(List(SND_LOCATION_ALL).size(), 4u);

    // A later program on the same device finds it laid out: a tone the user deleted stays gone.
    ASSERT_TRUE(DeleteFileW(u"\\windows\\rings\\Ring 2.wav"));
    // The device is taken up again from its root, as a later program would. The layout is not
    // repeated, so the deleted Ring 2 stays gone and the list drops to 3.
    hostce::Device::Use(device.Root());
    EXPECT_EQ(List(SND_LOCATION_ALL).size(), 3u);
    EXPECT_EQ(GetFileAttributesW(u"\\windows\\rings\\Ring 2.wav"), INVALID_FILE_ATTRIBUTES);
}
