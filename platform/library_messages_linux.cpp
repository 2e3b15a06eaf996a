#include "platform/library_messages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool verboseMessages = false;

void printTagged(const char* tag, const char* format, va_list args)
{
    if (!verboseMessages)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    // Wayland ends its messages with a newline, ALSA does not.
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '\n')
        text[--n] = '\0';
    std::fprintf(stderr, "%s%s\n", tag, text);
}

void alsaMessage(const char* file, int line, const char* function, int, const char* format, ...)
{
    (void)file;
    (void)line;
    (void)function;
    va_list args;
    va_start(args, format);
    printTagged("AUDIO: ALSA: ", format, args);
    va_end(args);
}

void waylandMessage(const char* format, va_list args)
{
    printTagged("VIDEO: Wayland: ", format, args);
}

// The libraries are opened by name and kept open: SDL opens the same ones
// later and finds the handler in place. Missing ones have nothing to say.
template <typename Setter, typename Handler>
void install(const char* library, const char* setter, Handler handler)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return;
    if (auto set = reinterpret_cast<Setter>(dlsym(handle, setter)))
        set(handler);
}

}  // namespace

void routeLibraryMessages(bool verbose)
{
    verboseMessages = verbose;
    using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using WaylandHandler = void (*)(const char*, va_list);
    install<int (*)(AlsaHandler)>("libasound.so.2", "snd_lib_error_set_handler", &alsaMessage);
    install<void (*)(WaylandHandler)>("libwayland-client.so.0", "wl_log_set_handler_client", &waylandMessage);
}
