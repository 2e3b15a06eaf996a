// The process's resident memory now and at its peak, from /proc/self/status,
// for the soak tests.
#pragma once
#include <fstream>
#include <string>

struct ProcessMemory {
    long rssKb = -1;  // VmRSS
    long hwmKb = -1;  // VmHWM, the peak of VmRSS so far
};

inline ProcessMemory readProcessMemory()
{
    ProcessMemory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            m.rssKb = std::stol(line.substr(6));
        else if (line.rfind("VmHWM:", 0) == 0)
            m.hwmKb = std::stol(line.substr(6));
    }
    return m;
}
