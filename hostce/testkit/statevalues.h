// The phone's state values in a test: reading one value, and the writes the registry journal saw
// since a point, in their order, as a watcher of every change sees them.
#pragma once

#include <hostce/reg.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostce::test {

// The command a fresh phone's shell runs for its own contacts program.
extern const char16_t* const kFreshContactsCommand;

std::optional<DWORD> ReadDword(HKEY root, const char16_t* key, const char16_t* value);
std::optional<std::u16string> ReadText(HKEY root, const char16_t* key, const char16_t* value);

// One registry write: "set NAME" or "delete NAME" (value names only, key below its root), with a
// DWORD's value or a text.
struct StateWrite {
    std::string op;  // "set" or "delvalue"
    std::u16string key;
    std::u16string name;
    std::optional<DWORD> number;
    std::u16string text;
};

// The journal's last sequence number: a mark to read the writes after.
int64_t StateMark();
std::vector<StateWrite> StateWritesAfter(int64_t mark);

}  // namespace hostce::test
