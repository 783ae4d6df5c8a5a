// What the sound service sounds: a sound category read from "ControlPanel\Sounds\<name>" at the
// moment it is sounded (or a sound file a media player plays once), recorded in the file "sound-playing" of the device directory (rewritten in
// place under a lock; without a category for silence) so that tests and the device CLI can tell what the phone
// plays. A device process that runs is told too, and plays it where it has an audio device.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace hostce {

class Device;

struct PlayingSound {
    std::u16string category;  // the category's key name
    std::u16string kind;      // its "Category" value, the sound class it belongs to
    std::u16string sound;     // a sound file path or a marker ("*vibrate*", "*none*")
    std::u16string script;
    uint64_t ends = 0;  // the tick at which a file played once ends by itself; 0 for a category
};

class CategoryPlayer {
public:
    explicit CategoryPlayer(Device& device) : device_(device) {}
    ~CategoryPlayer();
    CategoryPlayer(const CategoryPlayer&) = delete;
    CategoryPlayer& operator=(const CategoryPlayer&) = delete;

    // Sounds the category in place of whatever played; false when the category has no key.
    bool Play(const std::u16string& category);
    // Sounds a sound file under a name of its own (a player's, with no category key behind it),
    // once: from durationMs on it counts as ended. False when the record cannot be written.
    bool PlayFile(const std::u16string& name, const std::u16string& path, uint32_t durationMs);
    // Stops the category when it is the one playing; true when it was.
    bool Stop(const std::u16string& category);
    std::optional<PlayingSound> Playing();

private:
    std::string Path() const;
    // Replaces the record's text under the record's exclusive lock; when stopping
    // is given, only if the record still names that category.
    bool Rewrite(const std::string& text, const std::u16string* stopping);
    bool Sound(const PlayingSound& playing);
    Device& device_;
    std::mutex mutex_;
    int fd_ = -1;  // the record, kept open for writing
};

}  // namespace hostce
