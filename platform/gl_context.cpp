/*
 * Creates and owns an OpenGL context through SDL, reads what its driver offers, and fills the
 * entry table from it. A context is made on an existing window and becomes current at once, which
 * the driver queries and the table loading depend on. loadGlEntryTable() reads the driver's facts,
 * checks them against the requirements, and only then looks up the names. The offscreen variant
 * runs the same steps on a hidden window and undoes them in reverse order.
 */
#include "platform/gl_context.h"

#include <SDL.h>

#include <cstring>
#include <sstream>

#include "platform/gl_window_system.h"
#include "platform/window.h"

void setLegacyGlAttributes(int depthBits)
{
    // SDL keeps these attributes between calls, so values left by an earlier window or context are
    // cleared first.
    SDL_GL_ResetAttributes();
    // No version and no flags: the driver gives its highest compatibility version.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The sizes are minimums, and the driver may give more; GlContext::depthBits() reads what was
    // really granted.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
}

std::unique_ptr<GlContext> GlContext::create(Window& window, std::string* error)
{
    // Held by the unique_ptr from the start, so each early return below runs the destructor, which
    // deletes the context if it was made.
    std::unique_ptr<GlContext> c(new GlContext);
    c->window_ = window.sdlWindow();
    // The attributes in force are the ones the window was made with.
    setLegacyGlAttributes(window.requestedDepthBits());
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) {
        if (error)
            *error = std::string("cannot create an OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(c->window_, c->context_) != 0) {
        if (error)
            *error = std::string("cannot make the OpenGL context current: ") + SDL_GetError();
        return nullptr;
    }
    return c;
}

GlContext::~GlContext()
{
    if (context_) {
        // Released only when it is the current one, so another context that is current stays so.
        if (SDL_GL_GetCurrentContext() == context_)
            SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
}

void GlContext::swap()
{
    SDL_GL_SwapWindow(window_);
}

int GlContext::setVsync(bool vsync)
{
    if (!vsync) {
        SDL_GL_SetSwapInterval(0);
        return SDL_GL_GetSwapInterval();
    }
    // SDL returns nonzero when adaptive vsync is not supported, and the plain interval of 1 is
    // tried instead. The result is read back rather than assumed, since the driver may refuse that
    // as well.
    if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    return SDL_GL_GetSwapInterval();
}

GlDriverInfo GlContext::driverInfo() const
{
    return readCurrentGlDriverInfo();
}

int GlContext::depthBits() const
{
    int bits = 0;
    // SDL answers for whichever context is current, not for context_ in particular.
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits);
    return bits;
}

GlDriverInfo readCurrentGlDriverInfo()
{
    GlDriverInfo info;
    if (!SDL_GL_GetCurrentContext())
        return info;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    info.versionText = version ? version : "";
    // An unreadable version becomes 0.0, which takes the older paths below and is turned down by
    // checkGlRequirements().
    if (!parseGlVersion(version, &info.major, &info.minor))
        info.major = info.minor = 0;

    // From 3.0 on extensions are listed one by one by index, and a core profile no longer has the
    // single string. Without glGetStringi the list stays empty.
    if (info.major >= 3) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(SDL_GL_GetProcAddress("glGetStringi"));
        for (GLint i = 0; getStringi && i < count; ++i)
            if (auto e = getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
                info.extensions.emplace_back(reinterpret_cast<const char*>(e));
    } else {
        info.extensions = splitWords(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    }

    // Before 3.2 every context is a compatibility context; after, the profile
    // mask says so (a context made without a profile may report 0 and still
    // be one, so the version string's own word counts too).
    if (info.major < 3 || (info.major == 3 && info.minor < 2)) {
        info.compatibilityProfile = true;
    } else {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        info.compatibilityProfile = (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0 ||
                                    info.versionText.find("Compatibility") != std::string::npos;
    }
    // Empties the error queue, so that an error raised by the queries above is not blamed on a
    // later call.
    while (glGetError() != GL_NO_ERROR) {
    }

    info.windowSystem = currentWindowSystem();
    info.windowSystemExtensions = currentWindowSystemExtensions(info.windowSystem);
    return info;
}

bool loadGlEntryTable(std::string* error)
{
    GlDriverInfo info = readCurrentGlDriverInfo();
    std::string unmet = checkGlRequirements(info);
    if (!unmet.empty()) {
        if (error)
            *error = unmet;
        return false;
    }
    // The facts can be moved away here, as the check above is done with them. std::ref below makes
    // the loader call this very object; with a copy, refusal() would have no reason to report.
    GlDriverLookup lookup(std::move(info), [](const char* name) { return SDL_GL_GetProcAddress(name); });
    std::string missing;
    if (!LoadGlEntryPoints(std::ref(lookup), &missing)) {
        if (error)
            *error = "missing entry point " + missing + " (" + lookup.refusal() + ")";
        return false;
    }
    return true;
}

OffscreenGl::~OffscreenGl()
{
    // The context needs its window and the window needs the video subsystem, so they go in this
    // order. After a failed opening either pointer may be null, and its reset does nothing.
    context_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void OffscreenGl::swap()
{
    context_->swap();
}

int OffscreenGl::width() const
{
    return window_->width();
}

int OffscreenGl::height() const
{
    return window_->height();
}

std::unique_ptr<OffscreenGl> openOffscreenGl(int width, int height, std::string* error)
{
    // A hint yields to SDL_VIDEODRIVER in the environment. Windows has no
    // EGL for SDL's offscreen driver: a hidden window's WGL context serves.
#ifdef _WIN32
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "windows");
#else
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#endif
    // SDL counts these starts, and the destructor's SDL_QuitSubSystem gives back this one. No
    // OffscreenGl exists yet if it fails, so nothing is given back then.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("cannot start the offscreen video driver: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<OffscreenGl> o(new OffscreenGl);
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.fullscreen = false;
    options.hidden = true;
    options.hideCursor = false;
    o->window_ = Window::open(options, error);
    if (!o->window_)
        return nullptr;  // the destructor quits the subsystem
    o->context_ = GlContext::create(*o->window_, error);
    if (!o->context_)
        return nullptr;
    if (!loadGlEntryTable(error))
        return nullptr;
    return o;
}
