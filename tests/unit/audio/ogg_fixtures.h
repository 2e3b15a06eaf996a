// Small Ogg Vorbis fixtures made with sox at test time, each test in a fresh
// directory under the test data directory.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_dir.h"
#include "test_paths.h"

namespace fixtures {

namespace fs = std::filesystem;

// An empty directory of its own for `name` (any old content removed).
inline fs::path freshDir(const std::string& name)
{
    const fs::path dir = fs::path(VX_TEST_DATA_DIR) / "audio" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// freshDir for `name` and the running test (see test_dir.h).
inline fs::path freshTestDir(const std::string& name)
{
    return ::freshTestDir(fs::path(VX_TEST_DATA_DIR) / "audio", name);
}

// Runs sox with `args` after the null input of the given rate and channels:
// sox -R -r RATE -c CH -n ARGS. True on success.
#ifdef _WIN32
#include <process.h>

// Under Wine the Linux sox makes the fixture. Wine starts Unix programs with
// `start /unix` but neither waits for them nor passes their status back, so
// a small script runs sox and then names a status file into place; the
// test waits for that name (a rename is all or nothing).
inline bool runUnixCommand(const std::string& command)
{
    static int count = 0;
    const fs::path dir = fs::absolute(fs::path(VX_TEST_DATA_DIR) / "unix-commands");
    fs::create_directories(dir);
    // Named by process: test programs run side by side share the folder
    // (and an unseeded rand() gives each the same numbers).
    const std::string stem = "run-" + std::to_string(_getpid()) + "-" + std::to_string(count++);
    const fs::path script = dir / (stem + ".sh");
    const std::string status = (fs::path(VX_TEST_DATA_DIR) / "unix-commands" / (stem + ".status")).generic_string();
    fs::remove(dir / (stem + ".status"));  // a stale one from an earlier run would answer at once
    std::ofstream(script, std::ios::binary) << command << " 2>/dev/null\necho $? >'" << status << ".part' && mv '" << status
                          << ".part' '" << status << "'\n";
    const std::string unixScript = (fs::path(VX_TEST_DATA_DIR) / "unix-commands" / (stem + ".sh")).generic_string();
    if (std::system(("start /unix /bin/sh " + unixScript).c_str()) != 0)
        return false;
    // A minute at most (sox takes a moment; a loaded machine longer).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
        std::ifstream in(dir / (stem + ".status"));
        int code = -1;
        if (in >> code)
            return code == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
}
#endif

inline bool sox(int rate, int channels, const std::string& args)
{
    const std::string soxArgs = "-R -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -n " + args;
#ifdef _WIN32
    // The tests name files as Windows paths; sox reads them with forward slashes.
    std::string unixArgs = soxArgs;
    std::replace(unixArgs.begin(), unixArgs.end(), '\\', '/');
    return runUnixCommand("sox " + unixArgs);
#else
    return std::system(("sox " + soxArgs + " 2>/dev/null").c_str()) == 0;
#endif
}

// The path as sox is given it: with forward slashes, which both systems read.
inline std::string soxPath(const fs::path& path)
{
    return path.generic_string();
}

// An Ogg Vorbis file of exactly `frames` frames of a tone (`wave` is a sox
// synth type and frequency, e.g. "square 300").
inline bool makeOgg(const fs::path& path, int frames, int channels = 2, int rate = 44100,
                    const std::string& wave = "square 300")
{
    if (frames == 0)
        return sox(rate, channels, "\"" + soxPath(path) + "\" trim 0 0");
    return sox(rate, channels,
               "\"" + soxPath(path) + "\" synth " + std::to_string(frames) + "s " + wave + " gain -6");
}

inline std::vector<unsigned char> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Appends `tail` to the file, as a tagger or a download might.
inline void appendBytes(const fs::path& path, const std::vector<unsigned char>& tail)
{
    std::vector<unsigned char> bytes = readBytes(path);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    writeBytes(path, bytes);
}

}  // namespace fixtures
