/*
 * Reports WGL when the calling thread has a current context, and reads its extension list through
 * a function the driver supplies.
 */
#include "platform/gl_window_system.h"

#include <windows.h>

GlWindowSystem currentWindowSystem()
{
    return wglGetCurrentContext() ? GlWindowSystem::Wgl : GlWindowSystem::None;
}

std::vector<std::string> currentWindowSystemExtensions(GlWindowSystem system)
{
    if (system != GlWindowSystem::Wgl)
        return {};
    // wglGetProcAddress answers null for what the driver lacks, unlike GLX.
    using GetExtensionsArb = const char*(WINAPI*)(HDC);
    using GetExtensionsExt = const char*(WINAPI*)();
    // The ARB form needs the device context; the EXT form is the fallback, and with neither the
    // list is empty.
    if (auto arb = reinterpret_cast<GetExtensionsArb>(
            reinterpret_cast<void*>(wglGetProcAddress("wglGetExtensionsStringARB"))))
        return splitWords(arb(wglGetCurrentDC()));
    if (auto ext = reinterpret_cast<GetExtensionsExt>(
            reinterpret_cast<void*>(wglGetProcAddress("wglGetExtensionsStringEXT"))))
        return splitWords(ext());
    return {};
}
