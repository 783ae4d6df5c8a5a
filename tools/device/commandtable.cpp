// The device CLI's command table and the usage printed from it.
#include "commandtable.h"

namespace {

// Where a command's description starts, after the mark and the command with its arguments.
constexpr size_t kWhatColumn = 44;

// One row per command form, in the order help lists them. Rows that share a first word (reg,
// contacts, sms, calllog) are the forms UsageOf gathers together, and needsDevice puts the "* "
// mark before a row's line.
const std::vector<CommandRow> kRows = {
    {"help", "", "this list (also --help)", false},
    {"reg get", "ROOT KEY VALUE", "print a registry value", false},
    {"reg set", "ROOT KEY VALUE DATA [--type dword|sz|binary]", "write a registry value", false},
    {"reg watch", "ROOT KEY VALUE [--count N]", "print each change of a value as it comes", false},
    {"contacts list", "", "one line per contact, or \"(no contacts)\"", false},
    {"contacts add", "FIELD=TEXT...", "save a new contact and print its OID", false},
    {"contacts set", "OID FIELD=TEXT...", "change a contact (an empty TEXT clears the field)", false},
    {"contacts delete", "OID", "delete a contact", false},
    {"contacts picture", "OID FILE|--clear", "a PNG or JPEG file as the contact's picture, or none", false},
    {"phone", "[number NUMBER | radio on|off]", "the phone's number, operator and radio, or set one", false},
    {"sound", "", "what the sound service sounds now", false},
    {"clipboard", "", "the text on the phone's clipboard", false},
    {"start", "[--screen WxH] [--headless] [--no-shell]", "start the device process in the background", false},
    {"serve", "[--headless] [--no-shell]", "run the device process here (what start runs)", false},
    {"stop", "", "close every program and end the device process", true},
    {"status", "", "whether the device process runs, its programs and windows", true},
    {"windows", "", "every top-level window, topmost first", true},
    {"screen", "WxH", "turn the running phone: 480x640 <-> 640x480, 240x320 <-> 320x240", true},
    {"launch", "NAME [ARGS]", "start a phone program, its arguments as its command line", true},
    {"close", "NAME", "close one program (WM_CLOSE; ended when still there after 3 s)", true},
    {"tap", "X Y", "the pen down and up at a point of the screen", true},
    {"press", "X Y MS", "the pen held down for MS milliseconds", true},
    {"drag", "X1 Y1 X2 Y2 [MS]", "the pen moved while down, over MS (200) milliseconds", true},
    {"key", "NAME [--down|--up]", "a key pressed and released, or one half (the key names below)", true},
    {"text", "STRING", "each letter, digit, '*', '#' and blank typed as its key", true},
    {"sync", "[--timeout S]", "wait (10 s at most) until every program has handled its input", true},
    {"screenshot", "FILE.png|-", "the phone's composed screen as PNG, to a file or standard output", true},
    {"log", "[-f] [PROGRAM]", "the device's log, or its lines about one program; -f follows it", false},
    {"call", "NUMBER [--name NAME] [--late-oid MS]", "a call comes in from NUMBER", false},
    {"answer", "[--call N]", "the Talk key: answer the ringing call, or call N", false},
    {"reject", "", "turn the ringing call away", false},
    {"hangup", "[--remote] [--call N]", "end the active call, or call N (--remote: the far end)", false},
    {"hold", "[--call N]", "hold or resume the active call, or call N", false},
    {"dial", "NUMBER", "the phone dials NUMBER", false},
    {"calls", "", "the calls up and their states, by the number N of --call", false},
    {"sms", "FROM TEXT", "an SMS arrives from FROM", false},
    {"sms list", "[--folder inbox|sent|outbox]", "the SMS store, newest first, or \"(no messages)\"", false},
    {"battery", "0-100", "the battery's charge in percent", false},
    {"signal", "0-100", "the signal's strength in percent", false},
    {"operator", "NAME", "the network operator's name", false},
    {"calllog", "", "the call log, newest first", false},
    {"calllog clear", "", "empty the call log", false},
};

// The command's first word: "reg get" gives "reg". A name without a blank, such as "help", comes
// back whole, because find yields npos and substr then takes the rest.
std::string FirstWord(const char* name) {
    std::string text = name;
    return text.substr(0, text.find(' '));
}

// One help line: the mark ("* " or two blanks), the name and its args, then the description from
// column kWhatColumn. "  help" is 6 long, so 38 blanks follow and "this list" starts at column 44.
std::string Line(const CommandRow& row) {
    std::string left = row.name;
    if (*row.args) left += std::string(" ") + row.args;
    std::string line = std::string(row.needsDevice ? "* " : "  ") + left;
    // The +2 keeps at least two blanks before the description, so a left part of 43 or more moves
    // it to the next line under the column. "* reg set" with its arguments is 54 long and wraps.
    if (line.size() + 2 > kWhatColumn)
        line += "\n" + std::string(kWhatColumn, ' ');
    else
        line += std::string(kWhatColumn - line.size(), ' ');
    return line + row.what + "\n";
}

}  // namespace

// The rows themselves, in table order, for callers that walk them rather than print them.
const std::vector<CommandRow>& CommandRows() { return kRows; }

// A linear scan where only first words count: "reg" and "contacts" are command words, but "get" or
// "list" on its own is not.
bool IsCommandWord(const std::string& word) {
    for (const CommandRow& row : kRows)
        if (FirstWord(row.name) == word) return true;
    return false;
}

// The rows in table order, each through Line, so a wrapped row takes two lines of the result.
std::string CommandList() {
    std::string list;
    for (const CommandRow& row : kRows) list += Line(row);
    return list;
}

// The heading explains the "*" mark, then come the command list and fixed notes on keys, numbers
// and exit codes. The exit codes stated here match BadUsage's 2 and the callers' 0 and 1.
std::string FullUsage() {
    return "usage: vesk-device COMMAND [ARGS]   (* needs the running device process: start)\n" + CommandList() +
           "Keys: softleft softright (or f1 f2) talk end up down left right enter escape backspace\n"
           "      star pound, a letter or a digit.\n"
           "Numbers: digits with a leading '+', '*', '#', blanks, brackets, hyphens and dots.\n"
           "Exit codes: 0 done, 1 failed, 2 bad usage.\n";
}

// Prints one line, "vesk-device: " and why. Printing the command's usage after it is left to the
// caller. Returning 2 lets callers write return BadUsage(...) directly.
int BadUsage(std::ostream& err, const std::string& why) {
    err << "vesk-device: " << why << "\n";
    return 2;
}

// Every row whose first word is word gives one line. "contacts" gives five: the first after
// "usage: ", the rest after seven blanks so the commands line up. An unknown word gives the empty
// string.
std::string UsageOf(const std::string& word) {
    std::string usage;
    for (const CommandRow& row : kRows) {
        if (FirstWord(row.name) != word) continue;
        usage += usage.empty() ? "usage: " : "       ";
        usage += std::string("vesk-device ") + row.name + (*row.args ? " " : "") + row.args + "\n";
    }
    return usage;
}
