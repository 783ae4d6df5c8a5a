// The messaging program's command line: -service "NAME" -to "ADDRESS" [-body "TEXT"], each value
// in double quotes (a quote inside written \", backslashes before a quote doubled) or a single
// word, and what the program does with it.
#pragma once

#include <optional>
#include <string>

struct TmailCommand {
    std::u16string service;
    std::u16string to;
    std::optional<std::u16string> body;
};

// The command, or none for a line that cannot be parsed: an unknown or repeated switch, a switch
// without its value, an unclosed quote, no service or recipient, a service other than "SMS" and
// "ActiveSync", a body for an e-mail.
std::optional<TmailCommand> ParseTmailCommand(const std::u16string& line);

// Carries the command out: an SMS with a body goes into the sent folder; everything is written to
// the device's log "tmail.log". 0, or 1 when the message could not be stored.
int RunTmailCommand(const TmailCommand& command);
// Writes a refused line to the log.
void LogRefusedTmailLine(const std::u16string& line);
