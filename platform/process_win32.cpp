#include "platform/process.h"
#include "platform/utf16_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

std::filesystem::path executablePath()
{
    // Long paths need more than MAX_PATH; grow until the name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::filesystem::path(std::wstring(buffer.data(), n));
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> homeDirectory()
{
    // Windows has no XDG data folders: the music goes beside the program.
    return std::nullopt;
}

std::optional<std::filesystem::path> userConfigFolder()
{
    if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr && *appData != L'\0')
        return std::filesystem::path(std::wstring(appData));
    return std::nullopt;
}

bool keepsXdgDataFolders()
{
    return false;
}

namespace {

// When the process has nowhere to print, stderr goes to this file, read
// back by finishProcess for the message box.
std::wstring g_capturedErrors;

bool hasHandle(DWORD which)
{
    HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

void makeDpiAware()
{
    // Per-monitor awareness where the system has it (Windows 10 1703 on),
    // else the system-wide kind.
    using SetContext = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto setContext = user32 ? reinterpret_cast<SetContext>(
                                   reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                             : nullptr;
    const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
    if (!setContext || !setContext(perMonitorV2))
        SetProcessDPIAware();
}

// Points stderr at `file`. Windows' C runtime reopens a stream that has no
// file behind it; Wine's refuses (its freopen wants an open one), so there
// the stream takes over a fresh one's state instead (it is never closed).
// "D": the system deletes the file when the process ends, however it ends
// (a closed show window leaves through _Exit).
bool reopenStderr(const wchar_t* file)
{
    if (_wfreopen(file, L"w+D", stderr) != nullptr)
        return true;
    std::FILE* fresh = _wfopen(file, L"w+D");
    if (fresh == nullptr)
        return false;
    *stderr = *fresh;
    return true;
}

std::string lastLine(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

}  // namespace

void prepareProcess()
{
    // A windowed program gets no console; print to the one that started it,
    // unless the output was redirected (then the handles already lead there).
    const bool out = hasHandle(STD_OUTPUT_HANDLE);
    const bool err = hasHandle(STD_ERROR_HANDLE);
    if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out)
            std::freopen("CONOUT$", "w", stdout);
        if (!err)
            std::freopen("CONOUT$", "w", stderr);
    } else if (!err) {
        // Double-clicked: keep the messages for a failure's message box.
        wchar_t dir[MAX_PATH + 1] = {};
        wchar_t file[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH + 1, dir) > 0 && GetTempFileNameW(dir, L"vx", 0, file) != 0) {
            if (reopenStderr(file))
                g_capturedErrors = file;
            else
                DeleteFileW(file);
        }
    }
    makeDpiAware();
    // Sleeps and waits end within a millisecond, as the clock and the
    // frame pacing expect; the default is up to 15.6 ms.
    timeBeginPeriod(1);
}

int finishProcess(int status)
{
    if (!g_capturedErrors.empty()) {
        const std::string line = status != 0 ? lastLine(stderr) : std::string();
        std::fclose(stderr);  // the last handle: the file goes with it
        if (!line.empty())
            MessageBoxW(nullptr, widenUtf8(line).c_str(), L"Vantorix", MB_OK | MB_ICONERROR);
    }
    timeEndPeriod(1);
    return status;
}

bool isTerminal(std::FILE* f)
{
    return _isatty(_fileno(f)) != 0;
}

void useForBinaryOutput(std::FILE* f)
{
    std::fflush(f);
    _setmode(_fileno(f), _O_BINARY);
}

void wakeOnTime()
{
}
