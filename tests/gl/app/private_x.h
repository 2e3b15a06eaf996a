// A private X server (Xvfb, gl/x_server.h) for tests of the vantorix
// executable: each test starts its own, so the screen size (the only
// display mode Xvfb offers) is the test's choice. Keys go through xdotool;
// the close request is the window manager's WM_DELETE_WINDOW.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "gl/app/x11_close_request.h"
#include "gl/app/xwd_screenshot.h"
#include "gl/x_server.h"
#include "unit/app/run_process.h"
#include "test_paths.h"

inline const std::string kVantorix = VX_BINARY_DIR "/vantorix";

inline bool onPath(const char* program)
{
    ProcessResult r = runProcess({"sh", "-c", std::string("command -v ") + program}, {}, 10);
    return r.status == 0;
}

class PrivateX : public ::testing::Test {
protected:
    // Bounds for a failure, not paces: each wait ends when its condition
    // holds, and a loaded machine may take long.
    static constexpr double kWindowSeconds = 60;
    static constexpr std::chrono::milliseconds kPoll{100};

    // Starts Xvfb with one screen of the given size and depth.
    void startServer(int width, int height, int depth = 24)
    {
        ASSERT_TRUE(onPath("Xvfb")) << "Xvfb is missing (scripts/deps.sh test installs it)";
        ASSERT_TRUE(onPath("xdotool")) << "xdotool is missing (scripts/deps.sh test installs it)";
        std::string error;
        ASSERT_TRUE(server_.start(width, height, depth, &error)) << error;
        display_ = server_.display();
    }

    // The environment of the programs we start: our X server, SDL's own
    // choice of driver (x11), software rendering.
    std::vector<std::string> env(std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> e = {"DISPLAY=" + display_, "SDL_VIDEODRIVER", "WAYLAND_DISPLAY",
                                      "LIBGL_ALWAYS_SOFTWARE=1"};
        e.insert(e.end(), extra.begin(), extra.end());
        return e;
    }
    ProcessResult xdotool(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "xdotool");
        return runProcess(args, env(), 20);
    }
    // The id of the first visible window whose name matches exactly, waiting
    // for it while `child` runs; "" when none appears. Searched again and
    // again: one search ends at an X error when a window it walks goes
    // away meanwhile, and then finds nothing at all.
    std::string waitForWindow(const std::string& name, ChildProcess& child, double seconds = kWindowSeconds) const
    {
        std::string found;
        waitUntil(
            [&] {
                ProcessResult r = xdotool({"search", "--onlyvisible", "--name", "^" + name + "$"});
                for (const std::string& id : splitLines(r.out))
                    if (xdotool({"getwindowname", id}).out == name + "\n")
                        found = id;
                return !found.empty() || !child.running();
            },
            seconds, kPoll);
        return found;
    }
    void pressKey(const std::string& window, const char* key) const
    {
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", key});
    }
    // WIDTHxHEIGHT of a window.
    std::string geometry(const std::string& window) const
    {
        ProcessResult r = xdotool({"getwindowgeometry", "--shell", window});
        std::smatch w, h;
        std::regex_search(r.out, w, std::regex("WIDTH=(\\d+)"));
        std::regex_search(r.out, h, std::regex("HEIGHT=(\\d+)"));
        return w.size() > 1 && h.size() > 1 ? w[1].str() + "x" + h[1].str() : r.out;
    }
    // The window's pixels, through xwd into `file`.
    Screenshot screenshot(const std::string& window, const std::string& file) const
    {
        runProcess({"sh", "-c", "xwd -silent -id " + window + " > '" + file + "'"}, env(), 20);
        std::ifstream in(file, std::ios::binary);
        Screenshot s;
        EXPECT_TRUE(s.read(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}))) << file;
        return s;
    }
    // What a window manager sends when the close box is clicked.
    void requestClose(const std::string& window) const
    {
        std::string error;
        EXPECT_TRUE(sendCloseRequest(display_, std::stoul(window), &error)) << error;
    }

    XServer server_;
    std::string display_;
};
