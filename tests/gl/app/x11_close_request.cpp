/*
 * Opens a connection of its own to the named display, sends the window one client message and
 * closes everything again, so true means Xlib accepted the event, not that the window has closed.
 */
#include "gl/app/x11_close_request.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

// libX11 is opened at run time so the test links nothing more than the app.
bool sendCloseRequest(const std::string& display, unsigned long window, std::string* error)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) {
        *error = "cannot load libX11";
        return false;
    }
    auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XFlush"));
    auto closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    bool ok = false;
    // A missing XOpenDisplay symbol ends in the same error as a display that cannot be opened.
    if (Display* dpy = openDisplay ? openDisplay(display.c_str()) : nullptr) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = internAtom(dpy, "WM_PROTOCOLS", False);
        // Format 32 means the payload is read from data.l, whose items are longs even where a long
        // has 64 bits.
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(internAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers to the client that created the window,
        // whatever events it selected.
        ok = sendEvent(dpy, window, False, NoEventMask, &ev) != 0;
        flush(dpy);
        closeDisplay(dpy);
        if (!ok)
            *error = "XSendEvent failed";
    } else {
        *error = "cannot open display " + display;
    }
    // Comes after closeDisplay, since the function pointers above point into this library.
    dlclose(x11);
    return ok;
}
