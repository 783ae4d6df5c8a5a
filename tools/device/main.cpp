// vesk-device: the device CLI. It works on the current device (VESK_DEVICE, or the default one).
#include <hostce/deviceadmin.h>
#include <unistd.h>

#ifdef VESK_WITH_VIEWER
#include <hostce/viewer.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "commandtable.h"
#include "contactscommand.h"
#include "devicecommand.h"
#include "phonecallcommand.h"
#include "phonecommand.h"
#include "regcommand.h"

namespace {

// This executable, which start runs again as the device process.
std::string SelfPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string("/proc/self/exe");
}

// A watcher started by a script tells it when the watch stands.
void Ready() {
    std::cerr << "vesk-device: watching\n";
    std::cerr.flush();
}

using Args = std::vector<std::string>;

// Each command gets its own word and the words after it.
int Reg(const std::string&, const Args& args, std::ostream& err) {
    return RunRegCommand(args, std::cout, err, Ready);
}
int Contacts(const std::string&, const Args& args, std::ostream& err) {
    return RunContactsCommand(args, std::cout, err);
}
int Phone(const std::string&, const Args& args, std::ostream& err) { return RunPhoneCommand(args, std::cout, err); }
int Sound(const std::string&, const Args& args, std::ostream& err) { return RunSoundCommand(args, std::cout, err); }
int Device(const std::string& word, const Args& args, std::ostream& err) {
    return RunDeviceCommand(word, args, SelfPath(), std::cout, err);
}
// The network's side of the phone: calls, messages and signals.
int Network(const std::string& word, const Args& args, std::ostream& err) {
    Args all{word};
    all.insert(all.end(), args.begin(), args.end());
    return RunPhoneCallCommand(all, std::cout, err);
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

using Runner = int (*)(const std::string& word, const Args& args, std::ostream& err);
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
    {"operator", Network}, {"calllog", Network},
};

}  // namespace

int main(int argc, char** argv) {
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << FullUsage();
        return 2;
    }
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        std::cout << FullUsage();
        return 0;
    }
    Runner run = nullptr;
    for (const Command& c : kCommands)
        if (args[0] == c.word) run = c.run;
    if (!run) {
        std::cerr << "vesk-device: unknown command '" << args[0] << "' (vesk-device help lists them)\n";
        return 2;
    }
    // Every command says so when the device cannot be used, rather than reading nothing as absent.
    if (std::string problem = hostce::admin::DeviceProblem(); !problem.empty()) {
        std::cerr << "vesk-device: the device '" << hostce::admin::DeviceRoot() << "' cannot be used: " << problem
                  << "\n";
        return 1;
    }
#ifdef VESK_WITH_VIEWER
    // The device served here shows its screen when a display is there, unless told not to.
    bool headless = std::find(args.begin(), args.end(), "--headless") != args.end();
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool display = (x11 && *x11) || (wayland && *wayland);
    if (args[0] == "serve" && !headless && display) hostce::InstallDeviceViewer();
#endif
    CountingBuffer counted(std::cerr.rdbuf());
    std::ostream err(&counted);
    int rc = run(args[0], {args.begin() + 1, args.end()}, err);
    if (rc == 2) {
        if (counted.count == 0) err << "vesk-device: wrong arguments for " << args[0] << "\n";
        err << UsageOf(args[0]);
    }
    return rc;
}
