// The phone's one rule for a table of hot keys, kept by the desktop's state: a key belongs to one
// window at a time, and the same window and id again replace the registration unless the new key
// belongs to another.
#pragma once

#include <vector>

namespace hostce {

template <typename Entry, typename Window>
bool RegisterInHotKeyTable(std::vector<Entry>& keys, const Entry& key, Window Entry::*window) {
    for (auto& k : keys) {
        if (k.*window == key.*window && k.id == key.id) {
            for (const auto& other : keys)
                if (&other != &k && other.virtualKey == key.virtualKey) return false;
            k = key;
            return true;
        }
    }
    for (const auto& k : keys)
        if (k.virtualKey == key.virtualKey) return false;
    keys.push_back(key);
    return true;
}

}  // namespace hostce
