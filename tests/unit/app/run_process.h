// Test helper: runs a program as a child process with a changed environment,
// its standard output and error captured to files, and waits for it with a
// time limit (a child still running then is killed). Waits on a child are
// for a condition, with a deadline (unit/wait_until.h).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "unit/wait_until.h"

class ChildProcess {
public:
    // env: NAME=VALUE to set, or NAME alone to unset.
    ChildProcess(std::vector<std::string> args, std::vector<std::string> env = {})
    {
        char outName[] = "/tmp/vx-child-out-XXXXXX";
        char errName[] = "/tmp/vx-child-err-XXXXXX";
        int out = mkstemp(outName);
        int err = mkstemp(errName);
        outPath_ = outName;
        errPath_ = errName;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out, 1);
            dup2(err, 2);
            int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            for (const std::string& e : env) {
                size_t eq = e.find('=');
                if (eq == std::string::npos)
                    unsetenv(e.c_str());
                else
                    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            std::perror("exec");
            _exit(127);
        }
        close(out);
        close(err);
    }
    ~ChildProcess()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(outPath_.c_str());
        std::remove(errPath_.c_str());
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running()
    {
        poll();
        return !status_;
    }
    // The exit status, or nullopt when the child did not end in time (it is
    // killed then) or ended through a signal (-signal number).
    std::optional<int> wait(double seconds)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!poll() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            status_ = -1000;
            return std::nullopt;
        }
        return status_;
    }
    std::string out() const { return slurp(outPath_); }
    std::string err() const { return slurp(errPath_); }
    pid_t pid() const { return pid_; }
    // Waits while the child runs until its stderr holds `text`; false when it
    // ended or the time ran out first.
    bool waitForErr(const std::string& text, double seconds = 60)
    {
        const bool said = waitUntil([&] { return err().find(text) != std::string::npos || !running(); }, seconds);
        return said && err().find(text) != std::string::npos;
    }
    // Whether the child runs `program` (a shell's exec of it done) with a
    // handler of its own for `signal`: before that, the signal would kill
    // it outright or reach the shell. Linux only.
    bool catches(int signal, const std::string& program) const
    {
        std::error_code ec;
        if (!std::filesystem::equivalent("/proc/" + std::to_string(pid_) + "/exe", program, ec))
            return false;
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
        return false;
    }

private:
    bool poll()
    {
        if (status_)
            return true;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_)
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        return status_.has_value();
    }
    static std::string slurp(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outPath_, errPath_;
};

// Runs to the end (or the time limit) and keeps the results.
struct ProcessResult {
    std::optional<int> status;
    std::string out, err;
};

inline ProcessResult runProcess(std::vector<std::string> args, std::vector<std::string> env = {},
                                double seconds = 60)
{
    ChildProcess child(std::move(args), std::move(env));
    ProcessResult r;
    r.status = child.wait(seconds);
    r.out = child.out();
    r.err = child.err();
    return r;
}

inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}
