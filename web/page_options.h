// The page's URL parameters as the program's options. Platform-free, so the
// parsing is tested natively; web/page.cpp asks the browser for the values.
#pragma once
#include <functional>
#include <optional>
#include <string>

struct PageOptions {
    // Test hook: ?t=SECONDS draws the one frame at that moment and publishes it.
    std::optional<double> frameAt;
    // Benchmark: ?bench=N times N frames spread over the 128 s cycle.
    int benchmarkFrames = 0;
    // ?bench=N&profile: the benchmark also times each drawing node and the
    // same passes drawn by a bare loop (with a wait for the GPU after each).
    bool profile = false;
    int width = 0;   // ?size=WxH, 0 when absent
    int height = 0;
    // ?scale=F: the canvas's pixels per CSS pixel of the window (default 1,
    // the window's own resolution). Applies to the live show.
    double scale = 1.0;
    std::string error;  // a malformed parameter, for the status line
};

// The value of one parameter, or nothing when the URL lacks it ("" for a
// bare name such as ?profile).
using PageParam = std::function<std::optional<std::string>(const char* name)>;

PageOptions parsePageOptions(const PageParam& param);

// Parses "480x202" (both above 0, at most 16384); false otherwise.
bool parsePageSize(const std::string& text, int* width, int* height);
