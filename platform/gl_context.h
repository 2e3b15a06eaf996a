// The OpenGL context of the show's window, and the entry-point table for it.
//
// The context is created the legacy way: compatibility profile, no version
// requested, on the window's pixel format (8-bit RGBA, double buffer, the
// deepest depth buffer offered). The driver then picks its highest version;
// Mesa gives 4.5 compatibility, so the fixed-function pipeline and display
// lists (glBegin, glRecti, glCallLists from libGL) work beside the 4.3
// functions of the table.
//
// loadGlEntryTable() fills `gl` (platform/gl_entry) for the current context,
// all or nothing. Because SDL_GL_GetProcAddress hands out a stub for any
// name, a name counts as present only when the context is 4.3 or later with
// a compatibility profile and the extension the name comes from is offered.
//
// openOffscreenGl() is for tests and offline rendering: SDL's "offscreen"
// video driver (EGL, no display server) gives a hidden window whose default
// framebuffer (0) is width x height and can be read back with glReadPixels.
// Verified on Mesa llvmpipe: "4.5 (Compatibility Profile)", glBegin and
// glClear from libGL draw into it, glReadPixels of framebuffer 0 works.
// On Windows the hidden window is an ordinary one with a WGL context.
// If SDL_VIDEODRIVER is set in the environment, that driver is used instead;
// if SDL's video system is already running, its driver is kept.
//
// Not here: the window and its events (platform/window). All calls belong to
// the thread the context is current on, the main thread.
#pragma once
#include <memory>
#include <string>

#include "platform/gl_entry.h"

class Window;
struct SDL_Window;
typedef void* SDL_GLContext;

// Sets SDL's GL attributes for the show's pixel format with the given depth
// buffer; platform/window calls it before creating each candidate window.
void setLegacyGlAttributes(int depthBits);

class GlContext {
public:
    // Creates the context on the window and makes it current.
    static std::unique_ptr<GlContext> create(Window& window, std::string* error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Presents the back buffer.
    void swap();
    // Frame pacing of swap(). `vsync` on: adaptive vsync where the driver
    // offers it (a late frame shows at once instead of waiting a whole
    // refresh), else one refresh per swap; off: no wait (for measuring).
    // Returns the swap interval in force: -1 (adaptive), 1 or 0.
    int setVsync(bool vsync);
    // What the driver reports for the current context.
    GlDriverInfo driverInfo() const;
    // Depth bits of the default framebuffer.
    int depthBits() const;

private:
    GlContext() = default;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// Reads the current context's facts (version, profile, extensions, window
// system and its extensions).
GlDriverInfo readCurrentGlDriverInfo();

// Fills `gl` for the current context. On failure `error` holds one line
// without a tag, such as "OpenGL 4.3 or later is required, the context is
// 3.3 (Compatibility Profile) Mesa 22.3.6" or "missing entry point
// wglSwapIntervalEXT (neither GLX_EXT_swap_control nor ...)".
bool loadGlEntryTable(std::string* error);

// A hidden window with a current context and a loaded entry table.
class OffscreenGl {
public:
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    void swap();
    int width() const;
    int height() const;
    GlContext& context() { return *context_; }
    Window& window() { return *window_; }

private:
    friend std::unique_ptr<OffscreenGl> openOffscreenGl(int, int, std::string*);
    OffscreenGl() = default;
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlContext> context_;
};

std::unique_ptr<OffscreenGl> openOffscreenGl(int width, int height, std::string* error);
