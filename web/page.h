// What the page tells the program and shows for it: the URL's parameters,
// the picture element of the test hook, the status line and the start
// screen. JavaScript glue (EM_JS) behind plain C++ calls.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct PageOptions {
    // Test hook: ?t=SECONDS draws the one frame at that moment and publishes it.
    std::optional<double> frameAt;
    // Benchmark: ?bench=N times N frames spread over the 128 s cycle.
    int benchmarkFrames = 0;
    int width = 0;   // ?size=WxH, 0 when absent
    int height = 0;
    // ?scale=F: the canvas's pixels per CSS pixel of the window (default 1,
    // the window's own resolution). Applies to the live show.
    double scale = 1.0;
    std::string error;  // a malformed parameter, for the status line
};

// Reads location.search.
PageOptions readPageOptions();

// Parses "480x202" (both above 0, at most 16384); false otherwise.
bool parsePageSize(const std::string& text, int* width, int* height);

// Appends <img id="frame" src="data:image/png;base64,..."> made from
// top-down RGBA rows.
void publishFrame(const uint8_t* rgba, int width, int height);

// Sets the text of the status line (<p id="status">) and, for the hook's
// readers, the attribute data-gl-errors of <body> ("none" or codes).
void setStatus(const std::string& text);
void setGlErrors(const std::string& codes);
// Sets an attribute data-NAME of <body>, for tools reading the page.
void setBodyData(const std::string& name, const std::string& value);

// The canvas element's size in device pixels for a window-filling canvas at
// the given scale.
void windowCanvasSize(double scale, int* width, int* height);
