// The device CLI's commands in one table: each command's words, its arguments, what it does and
// whether it needs the running device process. The tool's usage, each command's own usage line on
// a bad argument and the README's command list are all printed from it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct CommandRow {
    const char* name;  // the command's word, and its second word where it has several forms
    const char* args;
    const char* what;
    bool needsDevice;  // asks the running device process (./vesk device start)
};

const std::vector<CommandRow>& CommandRows();

// Whether word is the first word of a command.
bool IsCommandWord(const std::string& word);

// Every command, one to a line (a long one's description on the next), as help and the README
// show them.
std::string CommandList();
// The whole usage: a heading, the command list and what its mark means.
std::string FullUsage();
// The usage lines of the command whose first word is word.
std::string UsageOf(const std::string& word);

// A bad argument: one line naming what is wrong (the command line prints the command's usage after
// it). Returns 2, the exit code of a bad usage.
int BadUsage(std::ostream& err, const std::string& why);
