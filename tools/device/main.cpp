// vesk-device: the device CLI. It works on the current device (VESK_DEVICE, or the default one).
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
    std::cerr << "       vesk-device start [--screen WxH] [--headless] | serve | stop | status | windows\n";
    std::cerr << "       vesk-device tap X Y | press X Y MS | drag X1 Y1 X2 Y2 [MS] | key NAME [--down|--up] |"
                 " text STRING | sync [--timeout S] | log [PROGRAM]\n";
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Usage();
        return 2;
    }
    if (args[0] == "reg") {
        int rc = RunRegCommand({args.begin() + 1, args.end()}, std::cout, std::cerr, Ready);
        if (rc == 2) Usage();
        return rc;
    }
    if (args[0] == "contacts") {
        int rc = RunContactsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
        if (rc == 2) Usage();
        return rc;
    }
    if (args[0] == "phone" || args[0] == "sound") {
        auto run = args[0] == "phone" ? RunPhoneCommand : RunSoundCommand;
        int rc = run({args.begin() + 1, args.end()}, std::cout, std::cerr);
        if (rc == 2) Usage();
        return rc;
    }
    if (IsDeviceCommand(args[0])) {
        int rc = RunDeviceCommand(args[0], {args.begin() + 1, args.end()}, SelfPath(), std::cout, std::cerr);
        if (rc == 2) Usage();
        return rc;
    }
    std::cerr << "vesk-device: unknown command '" << args[0] << "'\n";
    Usage();
    return 2;
}
