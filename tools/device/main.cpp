// vesk-device: the device CLI. It works on the current device (VESK_DEVICE, or the default one).
#include <hostce/deviceadmin.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "contactscommand.h"
#include "devicecommand.h"
#include "phonecommand.h"
#include "regcommand.h"

namespace {

void Usage() {
    std::cerr << "usage: vesk-device reg get|set|watch ROOT KEY VALUE [DATA] [--type dword|sz|binary] [--count N]\n";
    std::cerr << "       vesk-device contacts list | add FIELD=TEXT... | set OID FIELD=TEXT... | delete OID |"
                 " picture OID FILE|--clear\n";
    std::cerr << "       vesk-device phone [number NUMBER | radio on|off]\n";
    std::cerr << "       vesk-device sound\n";
    std::cerr << "       vesk-device start [--headless] | serve | stop | status | windows\n";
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

int Reg(const Args& args) { return RunRegCommand(args, std::cout, std::cerr, Ready); }
int Contacts(const Args& args) { return RunContactsCommand(args, std::cout, std::cerr); }
int Phone(const Args& args) { return RunPhoneCommand(args, std::cout, std::cerr); }
int Sound(const Args& args) { return RunSoundCommand(args, std::cout, std::cerr); }
template <const char* name>
int Device(const Args& args) {
    return RunDeviceCommand(name, args, SelfPath(), std::cout, std::cerr);
}
constexpr char kStart[] = "start", kServe[] = "serve", kStop[] = "stop", kStatus[] = "status", kWindows[] = "windows";

// The commands by their first word; each gets the words after it.
struct Command {
    const char* name;
    int (*run)(const Args& args);
};
const Command kCommands[] = {
    {"reg", Reg},           {"contacts", Contacts},     {"phone", Phone},
    {"sound", Sound},       {kStart, Device<kStart>},   {kServe, Device<kServe>},
    {kStop, Device<kStop>}, {kStatus, Device<kStatus>}, {kWindows, Device<kWindows>},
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
    int rc = command->run({args.begin() + 1, args.end()});
    if (rc == 2) Usage();
    return rc;
}
