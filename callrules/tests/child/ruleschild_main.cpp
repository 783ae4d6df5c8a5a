// A second program on the test's device that changes the rules as the settings program does, and
// exits 0 on success:
//   block KIND TEXT OID                     add a block-list entry
//   option TYPE NAME OID START END          append a calling rule
//   tone KIND NAME OID RINGTYPE PATH        add a ring-tone rule
#include <hostce/crt.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "callrules/blocklist.h"
#include "callrules/calloptionlist.h"
#include "pimdata/ringtonerulelist.h"
#include "ruleswriter.h"

namespace {

std::u16string Wide(const char* text) {
    WCHAR buffer[512] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, 511);
    return buffer;
}

DWORD Number(const char* text) { return DWORD(std::strtol(text, nullptr, 0)); }

int AddBlock(char** args) {
    CBlockList list;
    list.Load();
    BlockEntry* entry = enginetest::NewBlock(Number(args[0]), Wide(args[1]), LONG(Number(args[2])));
    if (list.Add(entry)) return 0;
    delete entry;
    return 1;
}

int AddOption(char** args) {
    CCallOptionList list;
    list.Load();
    std::vector<CallOption> rules;
    for (int i = 0; i < list.GetCount(); ++i) rules.push_back(*list.GetAt(i));
    rules.push_back(
        enginetest::Option(Number(args[0]), Wide(args[1]), LONG(Number(args[2])), Number(args[3]), Number(args[4])));
    return enginetest::WriteCallOptions(rules) ? 0 : 1;
}

int AddTone(char** args) {
    CRingtoneRuleList list;
    list.Load();
    RingtoneRule* rule = new RingtoneRule(
        enginetest::Tone(Number(args[0]), Wide(args[1]), LONG(Number(args[2])), Number(args[3]), Wide(args[4])));
    if (list.Add(rule, 1)) return 0;
    delete rule;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string command = argv[1];
    if (command == "block" && argc == 5) return AddBlock(argv + 2);
    if (command == "option" && argc == 7) return AddOption(argv + 2);
    if (command == "tone" && argc == 7) return AddTone(argv + 2);
    return 2;
}
