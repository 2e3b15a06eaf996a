// A private X server (Xvfb) of one test's own: the server picks a free
// display number itself (-displayfd), so tests run side by side never share
// a display, and none leans on the runner's DISPLAY.
#pragma once
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "unit/app/run_process.h"

class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { stop(); }

    // Starts Xvfb with one screen of the given size and depth and waits
    // until a client connects; false with `error` set when it does not.
    bool start(int width, int height, int depth, std::string* error)
    {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        // -displayfd 1: the number comes on our capture of stdout once the
        // server listens. -noreset: an X server resets itself when its last
        // client leaves and refuses connections meanwhile, so a program that
        // starts just as another (or the probe below) has gone was told there
        // is no display, more often the more loaded the machine.
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        waitUntil([&] { return server_->out().find('\n') != std::string::npos || !server_->running(); });
        const std::string number = server_->out();
        if (number.find('\n') == std::string::npos) {
            *error = "Xvfb did not start: " + server_->err();
            return false;
        }
        display_ = ":" + number.substr(0, number.find('\n'));
        // Ready once a client connects.
        const auto answers = [&] {
            return runProcess({"xdotool", "getdisplaygeometry"}, {"DISPLAY=" + display_}, 20).status == 0;
        };
        if (!waitUntil(answers, kWaitDeadline.count(), std::chrono::milliseconds(100))) {
            *error = "Xvfb on " + display_ + " takes no client: " + server_->err();
            return false;
        }
        return true;
    }
    void stop()
    {
        if (server_ && server_->running()) {
            kill(server_->pid(), SIGTERM);
            server_->wait(10);
        }
    }
    const std::string& display() const { return display_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};
