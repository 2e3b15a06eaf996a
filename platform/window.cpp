#include "platform/window.h"

#include <SDL.h>

#include <utility>

#include "platform/gl_context.h"

namespace {

// SDL's video subsystem is reference-counted; each user starts and quits it.
bool startVideo(std::string* error)
{
    // EGL on X11 as well: its swap interval is core, while GLX offers swap
    // control only as an extension that some servers (Xvfb) lack, and the
    // entry table needs it. SDL_VIDEO_X11_FORCE_EGL=0 in the environment
    // still selects GLX.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    return true;
}

std::string& noDisplayNote()
{
    static std::string note;
    return note;
}

// For the show and the mode list: the video system on a real display.
bool startDisplayVideo(std::string* error)
{
    if (!startVideo(error))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error)
            *error = "no display to show on (DISPLAY and WAYLAND_DISPLAY reach none; SDL found only its \"" +
                     name + "\" driver)" + noDisplayNote();
        return false;
    }
    return true;
}

// The event type of our quit request, registered once.
Uint32 quitRequestEvent()
{
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

void setNoDisplayNote(std::string note)
{
    noDisplayNote() = std::move(note);
}

std::unique_ptr<VideoSession> VideoSession::start(std::string* error)
{
    if (!startDisplayVideo(error))
        return nullptr;
    return std::unique_ptr<VideoSession>(new VideoSession);
}

VideoSession::~VideoSession()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool listDisplayModes(std::vector<RawDisplayMode>* modes, std::string* error, std::string* driver)
{
    modes->clear();
    if (!startDisplayVideo(error))
        return false;
    if (driver)
        *driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    int count = SDL_GetNumDisplayModes(0);
    if (count < 0) {
        if (error)
            *error = std::string("cannot read the display modes: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            break;
        RawDisplayMode r;
        r.width = static_cast<uint32_t>(m.w);
        r.height = static_cast<uint32_t>(m.h);
        r.bytesPerPixel = SDL_BYTESPERPIXEL(m.format);
        r.refreshRate = m.refresh_rate;
        modes->push_back(r);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

bool desktopDisplayMode(RawDisplayMode* mode, std::string* error)
{
    if (!startDisplayVideo(error))
        return false;
    SDL_DisplayMode m{};
    const bool ok = SDL_GetDesktopDisplayMode(0, &m) == 0;
    if (ok) {
        mode->width = static_cast<uint32_t>(m.w);
        mode->height = static_cast<uint32_t>(m.h);
        mode->bytesPerPixel = SDL_BYTESPERPIXEL(m.format);
        mode->refreshRate = m.refresh_rate;
    } else if (error) {
        *error = std::string("cannot read the desktop's display mode: ") + SDL_GetError();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error)
{
    if (options.width <= 0 || options.height <= 0) {
        if (error)
            *error = "the window size must be positive";
        return nullptr;
    }
    if (!startVideo(error))
        return nullptr;
    std::unique_ptr<Window> w(new Window);
    w->videoStarted_ = true;
    w->width_ = options.width;
    w->height_ = options.height;
    w->fullscreen_ = options.fullscreen;

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;

    // The depth buffer belongs to the window's pixel format, so each depth is
    // a new attempt at the window.
    std::string lastError;
    for (int depth : {32, 24, 16}) {
        setLegacyGlAttributes(depth);
        w->window_ = SDL_CreateWindow(options.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, flags);
        if (w->window_) {
            w->depthBits_ = depth;
            break;
        }
        lastError = SDL_GetError();
    }
    if (!w->window_) {
        if (error)
            *error = "cannot open a " + std::to_string(options.width) + " x " +
                     std::to_string(options.height) + " window: " + lastError;
        return nullptr;
    }

    if (options.fullscreen) {
        // Ask for the exact 32-bit mode when display 0 lists it; otherwise SDL
        // takes the closest one (the show goes on either way).
        SDL_DisplayMode wanted{};
        wanted.w = options.width;
        wanted.h = options.height;
        int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w == options.width && m.h == options.height &&
                SDL_BYTESPERPIXEL(m.format) == 4) {
                wanted = m;
                break;
            }
        }
        if (SDL_SetWindowDisplayMode(w->window_, &wanted) != 0)
            SDL_Log("VIDEO: cannot select the %d x %d mode: %s", options.width, options.height, SDL_GetError());
    }
    if (options.hideCursor)
        SDL_ShowCursor(SDL_DISABLE);
    quitRequestEvent();
    return w;
}

Window::~Window()
{
    restoreDisplayMode();
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::show()
{
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

namespace {

// The key that went down, as the frame loop knows keys. Held keys repeat
// for seeking; pause and overlay act once per press.
WindowEvent keyEvent(const SDL_KeyboardEvent& key)
{
    switch (key.keysym.sym) {
    case SDLK_ESCAPE:
        return WindowEvent::Escape;
    case SDLK_SPACE:
        return key.repeat ? WindowEvent::Other : WindowEvent::Space;
    case SDLK_TAB:
        return key.repeat ? WindowEvent::Other : WindowEvent::Tab;
    case SDLK_HOME:
        return key.repeat ? WindowEvent::Other : WindowEvent::Home;
    case SDLK_LEFT:
        return WindowEvent::Left;
    case SDLK_RIGHT:
        return WindowEvent::Right;
    case SDLK_UP:
        return WindowEvent::Up;
    case SDLK_DOWN:
        return WindowEvent::Down;
    case SDLK_F2:
        return key.repeat ? WindowEvent::Other : WindowEvent::Editor;
    default:
        return WindowEvent::Other;
    }
}

WindowEvent translate(const SDL_Event& e)
{
    switch (e.type) {
    // A closed window comes as its own close event first; a quit alone is
    // SDL's word for SIGINT or SIGTERM.
    case SDL_QUIT:
        return WindowEvent::Interrupted;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return WindowEvent::Close;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return WindowEvent::Redraw;
        default:
            return WindowEvent::Other;
        }
    case SDL_KEYDOWN:
        return keyEvent(e.key);
    default:
        if (e.type == quitRequestEvent())
            return WindowEvent::QuitRequest;
        return WindowEvent::Other;
    }
}

}  // namespace

WindowEvent Window::next(const SDL_Event& e)
{
    const WindowEvent event = translate(e);
    if (!tap_ || event == WindowEvent::Editor)
        return event;
    switch (tap_->see(e)) {
    case WindowEventTap::Verdict::Passed:
        return event;
    case WindowEventTap::Verdict::Seen:
        return event == WindowEvent::Other ? WindowEvent::Redraw : event;
    case WindowEventTap::Verdict::Taken:
        break;
    }
    // What the tap takes must not end the show: a close or an interrupt
    // still does.
    return event == WindowEvent::Close || event == WindowEvent::Interrupted || event == WindowEvent::QuitRequest
               ? event
               : WindowEvent::Redraw;
}

WindowEvent Window::pollEvent()
{
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return WindowEvent::None;
    return next(e);
}

WindowEvent Window::waitEvent()
{
    SDL_Event e;
    if (!SDL_WaitEvent(&e))
        return WindowEvent::Other;
    return next(e);
}

bool Window::endAsked()
{
    SDL_PumpEvents();
    // Looked at where they wait, a screenful at a time.
    SDL_Event events[64];
    const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < count; ++i) {
        const WindowEvent e = translate(events[i]);
        if (e == WindowEvent::Escape || e == WindowEvent::Close || e == WindowEvent::Interrupted)
            return true;
    }
    return false;
}

void Window::showCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void Window::postQuitRequest()
{
    SDL_Event e{};
    e.type = quitRequestEvent();
    SDL_PushEvent(&e);
}

void Window::restoreDisplayMode()
{
    // Leaving fullscreen makes SDL put the desktop mode back; an X server
    // would otherwise keep the show's mode after the process is gone.
    if (window_ && fullscreen_) {
        SDL_SetWindowFullscreen(window_, 0);
        fullscreen_ = false;
    }
}
