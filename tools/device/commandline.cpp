// The device CLI's command line: the words to the commands that run them.
#include "commandline.h"

#include <hostce/deviceadmin.h>

#include <streambuf>

#include "commandtable.h"
#include "contactscommand.h"
#include "devicecommand.h"
#include "phonecallcommand.h"
#include "phonecommand.h"
#include "regcommand.h"

namespace {

using Args = std::vector<std::string>;

// What a command has to work with: where it prints, the tool itself, the watch's signal.
struct Io {
    std::ostream& out;
    std::ostream& err;
    const std::string& self;
    void (*onWatching)();
};

// Each command gets its own word and the words after it.
int Reg(const std::string&, const Args& args, const Io& io) {
    return RunRegCommand(args, io.out, io.err, io.onWatching);
}
int Contacts(const std::string&, const Args& args, const Io& io) { return RunContactsCommand(args, io.out, io.err); }
int Phone(const std::string&, const Args& args, const Io& io) { return RunPhoneCommand(args, io.out, io.err); }
int Sound(const std::string&, const Args& args, const Io& io) { return RunSoundCommand(args, io.out, io.err); }
int Clipboard(const std::string&, const Args& args, const Io& io) {
    return RunClipboardCommand(args, io.out, io.err);
}
int Device(const std::string& word, const Args& args, const Io& io) {
    return RunDeviceCommand(word, args, io.self, io.out, io.err);
}
// The network's side of the phone: calls, messages and signals.
int Network(const std::string& word, const Args& args, const Io& io) {
    Args all{word};
    all.insert(all.end(), args.begin(), args.end());
    return RunPhoneCallCommand(all, io.out, io.err);
}

// The error stream, counting what it is given: a bad usage that a command did not explain gets a
// line that names the command.
class CountingBuffer : public std::streambuf {
public:
    explicit CountingBuffer(std::streambuf* to) : to_(to) {}
    size_t count = 0;

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        ++count;
        return to_->sputc(char(c));
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override {
        count += size_t(n);
        return to_->sputn(text, n);
    }
    int sync() override { return to_->pubsync(); }

private:
    std::streambuf* to_;
};

using Runner = int (*)(const std::string& word, const Args& args, const Io& io);
struct Command {
    const char* word;
    Runner run;
};
const Command kCommands[] = {
    {"reg", Reg},         {"contacts", Contacts}, {"phone", Phone},      {"sound", Sound},     {"start", Device},
    {"serve", Device},    {"stop", Device},       {"status", Device},    {"windows", Device},  {"screen", Device},
    {"launch", Device},   {"close", Device},      {"tap", Device},       {"press", Device},    {"drag", Device},
    {"key", Device},      {"text", Device},       {"sync", Device},      {"screenshot", Device}, {"log", Device},
    {"call", Network},    {"answer", Network},    {"reject", Network},   {"hangup", Network},  {"hold", Network},
    {"dial", Network},    {"calls", Network},     {"sms", Network},      {"battery", Network}, {"signal", Network},
    {"operator", Network}, {"calllog", Network},  {"clipboard", Clipboard},
};

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const std::string& self, std::ostream& out,
                   std::ostream& err, void (*onWatching)()) {
    if (args.empty()) {
        err << FullUsage();
        return 2;
    }
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        out << FullUsage();
        return 0;
    }
    Runner run = nullptr;
    for (const Command& c : kCommands)
        if (args[0] == c.word) run = c.run;
    if (!run) {
        err << "vesk-device: unknown command '" << args[0] << "' (vesk-device help lists them)\n";
        return 2;
    }
    // Every command says so when the device cannot be used, rather than reading nothing as absent.
    if (std::string problem = hostce::admin::DeviceProblem(); !problem.empty()) {
        err << "vesk-device: the device '" << hostce::admin::DeviceRoot() << "' cannot be used: " << problem << "\n";
        return 1;
    }
    CountingBuffer counted(err.rdbuf());
    std::ostream countedErr(&counted);
    int rc = run(args[0], {args.begin() + 1, args.end()}, Io{out, countedErr, self, onWatching});
    if (rc == 2) {
        if (counted.count == 0) countedErr << "vesk-device: wrong arguments for " << args[0] << "\n";
        countedErr << UsageOf(args[0]);
    }
    countedErr.flush();
    return rc;
}
