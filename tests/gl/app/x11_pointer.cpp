/*
 * Sends synthetic mouse input to an X server. Both public functions pass a lambda to onDisplay,
 * which loads the libraries, opens a connection for that one call, runs the lambda, syncs and
 * closes again. No state is kept between calls on this side, so a drag is a press, some moves and
 * a release, each over its own connection.
 */
#include "gl/app/x11_pointer.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

// libX11 and libXtst opened at run time, as the close request's libX11 is:
// the tests link nothing more than the app.
struct Xtest {
    // Initialised before the constructor body runs, so the body can test both handles.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    Bool (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
    int (*button)(Display*, unsigned int, Bool, unsigned long) = nullptr;

    Xtest()
    {
        if (!x11 || !xtst)
            return;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(x11, "XCloseDisplay"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
        translate = reinterpret_cast<decltype(translate)>(dlsym(x11, "XTranslateCoordinates"));
        motion = reinterpret_cast<decltype(motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
        button = reinterpret_cast<decltype(button)>(dlsym(xtst, "XTestFakeButtonEvent"));
    }
    ~Xtest()
    {
        if (xtst)
            dlclose(xtst);
        if (x11)
            dlclose(x11);
    }
    // A library that failed to open leaves the pointers null, so this one test covers a missing
    // library and a missing symbol alike.
    bool ready(std::string* error) const
    {
        if (openDisplay && closeDisplay && sync && translate && motion && button)
            return true;
        *error = "cannot load libX11 and libXtst";
        return false;
    }
};

}  // namespace

namespace {

// `act` on the display through XTest, then synced; false with why.
template <typename F>
bool onDisplay(const std::string& display, std::string* error, const char* failure, F act)
{
    Xtest xt;
    if (!xt.ready(error))
        return false;
    Display* dpy = xt.openDisplay(display.c_str());
    if (!dpy) {
        *error = "cannot open display " + display;
        return false;
    }
    const bool ok = act(xt, dpy);
    // Xlib buffers requests; the sync sends them and waits until the server has processed them, so
    // the input has been injected before the caller goes on. False keeps queued events.
    xt.sync(dpy, False);
    xt.closeDisplay(dpy);
    if (!ok)
        *error = failure;
    return ok;
}

}  // namespace

bool movePointer(const std::string& display, unsigned long window, int x, int y, std::string* error)
{
    return onDisplay(display, error, "the pointer did not move", [&](Xtest& xt, Display* dpy) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        // XTest moves in root coordinates: with the window's origin at (100, 50), the point (10,
        // 20) becomes (110, 70). Screen -1 means the one the pointer is on, and CurrentTime, which
        // is 0, is here a delay of none.
        return xt.translate(dpy, window, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child) &&
               xt.motion(dpy, -1, rootX, rootY, CurrentTime);
    });
}

bool pressPointer(const std::string& display, bool down, std::string* error)
{
    return onDisplay(display, error, down ? "the button did not go down" : "the button did not go up",
                     [&](Xtest& xt, Display* dpy) { return xt.button(dpy, 1, down ? True : False, CurrentTime) != 0; });
}
