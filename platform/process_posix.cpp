#include "platform/process.h"

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

std::filesystem::path executablePath()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::optional<std::string> homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home);
    // No $HOME (a service, env -i): the user database still knows it.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_dir != nullptr && *result->pw_dir != '\0')
        return std::string(result->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> userConfigFolder()
{
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg);
    if (const std::optional<std::string> home = homeDirectory())
        return std::filesystem::path(*home) / ".config";
    return std::nullopt;
}

bool keepsXdgDataFolders()
{
    return true;
}

void prepareProcess()
{
    // A file over the shell's size limit must fail a write, which each mode
    // reports, not end the process with a core dump.
    signal(SIGXFSZ, SIG_IGN);
}

int finishProcess(int status)
{
    return status;
}

bool isTerminal(std::FILE* f)
{
    return isatty(fileno(f)) == 1;
}

void useForBinaryOutput(std::FILE*)
{
    signal(SIGPIPE, SIG_IGN);
}

void wakeOnTime()
{
    thread_local bool asked = false;
    if (!asked)
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    asked = true;
}
