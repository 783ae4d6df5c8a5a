// The resident memory of a running process, as the memory benchmarks report it.
#pragma once

#include <fstream>
#include <string>

// The resident set of a process in kB, from /proc/<pid>/status; -1 when it cannot be read.
inline long ResidentKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
