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
#include <string>
#include <vector>

#include "contactscommand.h"
#include "devicecommand.h"
#include "phonecallcommand.h"
#include "phonecommand.h"
#include "regcommand.h"

namespace {

void Usage() {
    std::cerr << "usage: vesk-device reg get|set|watch ROOT KEY VALUE [DATA] [--type dword|sz|binary] [--count N]\n";
    std::cerr << "       vesk-device contacts list | add FIELD=TEXT... | set OID FIELD=TEXT... | delete OID |"
                 " picture OID FILE|--clear\n";
    std::cerr << "       vesk-device phone [number NUMBER | radio on|off]\n";
    std::cerr << "       vesk-device sound | clipboard\n";
    std::cerr << "       vesk-device start [--screen WxH] [--headless] [--no-shell] | serve | stop | status | windows\n";
    std::cerr << "       vesk-device tap X Y | press X Y MS | drag X1 Y1 X2 Y2 [MS] | key NAME [--down|--up] |"
                 " text STRING | sync [--timeout S] | log [PROGRAM] |\n                 launch NAME [ARGS] | "
                 "screenshot FILE.png\n";
    std::cerr << "       vesk-device call NUMBER [--name NAME] [--late-oid MS] | answer | reject |"
                 " hangup [--remote] | hold | dial NUMBER | calls\n";
    std::cerr << "       vesk-device sms FROM TEXT | battery PERCENT | signal LEVEL | operator NAME | calllog\n";
}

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
int Reg(const std::string&, const Args& args) { return RunRegCommand(args, std::cout, std::cerr, Ready); }
int Contacts(const std::string&, const Args& args) { return RunContactsCommand(args, std::cout, std::cerr); }
int Phone(const std::string&, const Args& args) { return RunPhoneCommand(args, std::cout, std::cerr); }
int Sound(const std::string&, const Args& args) { return RunSoundCommand(args, std::cout, std::cerr); }
int Clipboard(const std::string&, const Args& args) { return RunClipboardCommand(args, std::cout, std::cerr); }
int Device(const std::string& word, const Args& args) {
    return RunDeviceCommand(word, args, SelfPath(), std::cout, std::cerr);
}
// The network's side of the phone: calls, messages and signals.
int Network(const std::string& word, const Args& args) {
    Args all{word};
    all.insert(all.end(), args.begin(), args.end());
    return RunPhoneCallCommand(all, std::cout, std::cerr);
}

struct Command {
    const char* name;
    int (*run)(const std::string& word, const Args& args);
};
const Command kCommands[] = {
    {"reg", Reg},         {"contacts", Contacts}, {"phone", Phone},      {"sound", Sound},     {"start", Device},
    {"serve", Device},    {"stop", Device},       {"status", Device},    {"windows", Device},  {"tap", Device},
    {"press", Device},    {"drag", Device},       {"key", Device},       {"text", Device},     {"sync", Device},
    {"log", Device},      {"launch", Device},     {"call", Network},     {"answer", Network},  {"reject", Network},
    {"hangup", Network},  {"hold", Network},      {"dial", Network},     {"calls", Network},   {"sms", Network},
    {"battery", Network}, {"signal", Network},    {"operator", Network}, {"calllog", Network}, {"screenshot", Device},
    {"clipboard", Clipboard},
};

}  // namespace

int main(int argc, char** argv) {
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        Usage();
        return 2;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (args[0] == c.name) command = &c;
    if (!command) {
        std::cerr << "vesk-device: unknown command '" << args[0] << "'\n";
        Usage();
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
    int rc = command->run(args[0], {args.begin() + 1, args.end()});
    if (rc == 2) Usage();
    return rc;
}
