// Small Ogg Vorbis fixtures made with sox at test time, each test in a fresh
// directory under the test data directory.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Runs sox with `args` after the null input of the given rate and channels:
// sox -R -r RATE -c CH -n ARGS. True on success.
inline bool sox(int rate, int channels, const std::string& args)
{
    const std::string command = "sox -R -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -n "
                                + args + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// An Ogg Vorbis file of exactly `frames` frames of a tone (`wave` is a sox
// synth type and frequency, e.g. "square 300").
inline bool makeOgg(const fs::path& path, int frames, int channels = 2, int rate = 44100,
                    const std::string& wave = "square 300")
{
    if (frames == 0)
        return sox(rate, channels, "\"" + path.string() + "\" trim 0 0");
    return sox(rate, channels,
               "\"" + path.string() + "\" synth " + std::to_string(frames) + "s " + wave + " gain -6");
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
