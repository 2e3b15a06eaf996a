// The show's window on SDL2: the display-mode list of display 0, a window of
// the chosen size (fullscreen with a mode change, or a plain window), the
// hidden cursor, and the events the frame loop reacts to, read one at a time.
// The window's pixel format (8-bit RGBA, double buffer, the deepest depth
// buffer offered) is fixed when it opens; the OpenGL context on it is
// platform/gl_context. Not here: the dialog (platform/mode_dialog), the
// rules that turn the raw mode list into the dialog's entries (app/).
// All calls belong to the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

// One display mode as SDL reports it.
struct RawDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 0;  // 4 for the 32-bit formats
    int refreshRate = 0;         // Hz, 0 when unknown
};

// The modes of display 0 in SDL's order. False with `error` set when the video
// system cannot start, finds no display (see VideoSession) or the display
// cannot be read. `driver`, when given,
// receives the name of SDL's video driver ("x11", "wayland", "offscreen").
bool listDisplayModes(std::vector<RawDisplayMode>* modes, std::string* error, std::string* driver = nullptr);

// The mode display 0's desktop runs in (the size of the screen a window
// opens on). False with `error` set as for listDisplayModes.
bool desktopDisplayMode(RawDisplayMode* mode, std::string* error);

// Keeps SDL's video system (and so the connection to the display) up while
// it lives. A display server may reset when its last client disconnects, so
// start-up holds one across the mode list, the dialog and the window.
// It refuses SDL's display-less drivers ("offscreen", "dummy"), which SDL
// falls back to when no display is reachable: the show would run unseen.
// (The offline modes open their hidden window through openOffscreenGl.)
// Refused so, the message ends with `note`, the program's word on what runs
// without a display (set once at start-up; the platform knows no modes).
void setNoDisplayNote(std::string note);

class VideoSession {
public:
    static std::unique_ptr<VideoSession> start(std::string* error);
    ~VideoSession();
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;

private:
    VideoSession() = default;
};

struct WindowOptions {
    int width = 0;
    int height = 0;
    bool fullscreen = true;  // change the display mode to width x height
    bool hidden = true;      // stays hidden until show()
    bool hideCursor = true;
    const char* title = "Vantorix";
};

// What one poll of the event queue found.
enum class WindowEvent {
    None,         // the queue was empty
    Escape,       // the Escape key went down
    QuitRequest,  // the request posted by postQuitRequest() came back
    Close,        // the window was closed
    Interrupted,  // the process was asked to end (SIGINT, SIGTERM)
    Other,        // anything else, consumed
    // The player's keys (a held arrow key repeats; the others do not).
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    Tab,
    Editor,       // F2: the editor opens or closes
    Redraw,       // the window was exposed or resized, or a tap took an event: its picture is needed again
};

// Sees the window's events before the show does (the editor's widgets).
class WindowEventTap {
public:
    enum class Verdict {
        Passed,  // not looked at (the tap is idle)
        Seen,    // looked at; the show gets it too
        Taken,   // the tap's alone: the show does not see it
    };
    virtual ~WindowEventTap() = default;
    virtual Verdict see(const SDL_Event& event) = 0;
};

class Window {
public:
    // Starts SDL's video system (kept running while the window lives) and
    // opens the window with an OpenGL pixel format; the depth buffer is the
    // deepest of 32, 24 and 16 bits that the driver accepts.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void show();
    // Removes one event from the queue, if there is one.
    WindowEvent pollEvent();
    // Waits for an event and removes it (the process sleeps meanwhile).
    WindowEvent waitEvent();
    // Whether an Escape, a close or an interrupt waits in the queue, which
    // is read anew from the display and left as it was: the start-up asks
    // between its steps, before the frame loop takes the events in turn.
    bool endAsked();
    // Queues a quit request behind the events already waiting; pollEvent
    // reports it as QuitRequest when it gets there.
    void postQuitRequest();
    // Puts the desktop's display mode back; safe to call more than once.
    // The destructor does it too; call it before leaving the process by a
    // path that skips destructors.
    void restoreDisplayMode();
    // Events go to `tap` first from now on (nullptr: none). F2 always
    // reaches the show, whatever the tap says. An event the tap took comes
    // out as Redraw, and so does one it saw that the show has no use for:
    // the tap's picture may have changed.
    void setEventTap(WindowEventTap* tap) { tap_ = tap; }
    // The mouse cursor over the window (hidden for the show).
    void showCursor(bool shown);

    int width() const { return width_; }
    int height() const { return height_; }
    int requestedDepthBits() const { return depthBits_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int depthBits_ = 0;
    bool fullscreen_ = false;
    bool videoStarted_ = false;
    WindowEventTap* tap_ = nullptr;
    WindowEvent next(const SDL_Event& e);
};
