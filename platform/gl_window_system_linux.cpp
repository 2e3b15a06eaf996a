/*
 * Finds out whether EGL or GLX has a context current on the calling thread and, for GLX, lists the
 * extensions of that context's screen. Window-system functions are looked up at run time through
 * one helper, so a library the process has not loaded yields null and counts as absent. Both
 * queries need the context to be current already.
 */
#include "platform/gl_window_system.h"

#include <dlfcn.h>

namespace {

// The window-system libraries are already loaded by SDL or by our link to
// libGL; RTLD_NOLOAD only finds them, it never loads a second copy.
void* loadedSymbol(const char* library, const char* name)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    void* sym = dlsym(handle, name);
    // Gives back only the reference taken above; the symbol stays valid while whoever loaded the
    // library keeps it.
    dlclose(handle);
    return sym;
}

}  // namespace

GlWindowSystem currentWindowSystem()
{
    using GetCurrent = void* (*)();
    // A loaded library proves nothing by itself, so a system counts only when it reports a
    // non-null current context.
    if (auto egl = reinterpret_cast<GetCurrent>(loadedSymbol("libEGL.so.1", "eglGetCurrentContext")))
        if (egl())
            return GlWindowSystem::Egl;
    if (auto glx = reinterpret_cast<GetCurrent>(loadedSymbol("libGL.so.1", "glXGetCurrentContext")))
        if (glx())
            return GlWindowSystem::Glx;
    return GlWindowSystem::None;
}

namespace {

std::vector<std::string> currentGlxExtensions()
{
    using GetDisplay = void* (*)();
    using GetContext = void* (*)();
    using QueryContext = int (*)(void*, void*, int, int*);
    using QueryExtensions = const char* (*)(void*, int);
    auto getDisplay = reinterpret_cast<GetDisplay>(loadedSymbol("libGL.so.1", "glXGetCurrentDisplay"));
    auto getContext = reinterpret_cast<GetContext>(loadedSymbol("libGL.so.1", "glXGetCurrentContext"));
    auto queryContext = reinterpret_cast<QueryContext>(loadedSymbol("libGL.so.1", "glXQueryContext"));
    auto queryExtensions =
        reinterpret_cast<QueryExtensions>(loadedSymbol("libGL.so.1", "glXQueryExtensionsString"));
    if (!getDisplay || !getContext || !queryContext || !queryExtensions)
        return {};
    void* display = getDisplay();
    void* context = getContext();
    if (!display || !context)
        return {};
    const int kGlxScreen = 0x800C;  // GLX_SCREEN
    int screen = 0;
    // GLX lists extensions per screen, so ask for the context's own; screen 0 remains if the query
    // fails.
    queryContext(display, context, kGlxScreen, &screen);
    return splitWords(queryExtensions(display, screen));
}

}  // namespace

std::vector<std::string> currentWindowSystemExtensions(GlWindowSystem system)
{
    return system == GlWindowSystem::Glx ? currentGlxExtensions() : std::vector<std::string>{};
}
