/*
 * Names and writes captured frames, and readies the folder they go into. prepareCaptureDirectory()
 * notes which folders are missing, creates them, then refuses or deletes what an earlier capture
 * left; removeMadeFolders() can later undo the creation from the path it reported. PNGs from RGBA
 * and from RGB rows share one helper that writes under a temporary name and renames, while raw
 * frames go straight to a stream.
 */
#include "offline/frame_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "offline/capture_sound.h"
#include "offline/png_writer.h"

std::string captureFrameFileName(const std::string& dir, int64_t k)
{
    char name[40];
    // Six digits are a minimum: frame 42 gives frame-000042.png and frame 1000000 gets seven
    // digits, which isFrameFileName() accepts too.
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(k));
    return (std::filesystem::path(dir) / name).string();
}

bool createFrameDirectory(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories() returns false for a folder that is there already, so success is judged
    // by ec and by what now stands at `dir`.
    if (ec || !std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "CAPTURE: cannot create the directory %s\n", dir.c_str());
        return false;
    }
    return true;
}

namespace {

// "frame-" digits ".png", or that name with ".partial" after it.
bool isFrameFileName(std::string name)
{
    constexpr std::string_view partial = ".partial", prefix = "frame-", suffix = ".png";
    if (name.ends_with(partial))
        name.resize(name.size() - partial.size());
    // The size test refuses frame-.png, whose empty run of digits all_of() would accept. Prefix
    // and suffix cannot overlap, so the subtraction below does not wrap.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() == prefix.size() + suffix.size())
        return false;
    const std::string_view digits(name.data() + prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string describe(const EarlierCapture& earlier)
{
    // Gives "1 frame", "3 frames and audio.wav" or just "audio.wav". Nothing found gives an empty
    // text, so callers test empty() first.
    const size_t n = earlier.frameFiles.size();
    std::string what = n == 0 ? "" : std::to_string(n) + (n == 1 ? " frame" : " frames");
    if (earlier.sound)
        what += n == 0 ? kCaptureSoundFile : std::string(" and ") + kCaptureSoundFile;
    return what;
}

}  // namespace

EarlierCapture findEarlierCapture(const std::string& dir)
{
    EarlierCapture earlier;
    std::error_code ec;
    // The error_code forms keep the scan from throwing; an error ends it with what was found so
    // far.
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (isFrameFileName(name))
            earlier.frameFiles.push_back(it->path().string());
        else if (name == kCaptureSoundFile)
            earlier.sound = true;
    }
    // Directory order is unspecified, so sorting fixes the order of removal. It is text order:
    // frame-1000000.png comes before frame-999999.png.
    std::sort(earlier.frameFiles.begin(), earlier.frameFiles.end());
    return earlier;
}

bool prepareCaptureDirectory(const std::string& dir, bool overwrite, std::string* made)
{
    if (made) {
        // The outermost of dir and its parents that is not there yet.
        made->clear();
        std::error_code ec, missing;  // a path that is not there is an error to status()
        // For /a/b/c with only /a present, `made` becomes /a/b/c, then /a/b, and the walk stops at
        // /a. symlink_status() lets a dangling link count as present.
        for (std::filesystem::path p = std::filesystem::absolute(dir, ec).lexically_normal();
             !ec && !p.empty() && !std::filesystem::exists(std::filesystem::symlink_status(p, missing));
             p = p.parent_path()) {
            *made = p.string();
            // A root is its own parent, so the walk would not end there by itself.
            if (p == p.parent_path())
                break;
        }
    }
    // Must follow the walk above, which can tell what is missing only before it is created.
    if (!createFrameDirectory(dir))
        return false;
    const EarlierCapture earlier = findEarlierCapture(dir);
    if (earlier.empty())
        return true;
    if (!overwrite) {
        std::fprintf(stderr,
                     "CAPTURE: %s already holds %s of an earlier capture; add --overwrite to replace them, or "
                     "capture into another folder\n",
                     dir.c_str(), describe(earlier).c_str());
        return false;
    }
    std::error_code ec;
    // A copy, so that adding audio.wav does not raise the frame count describe() reports below.
    std::vector<std::string> files = earlier.frameFiles;
    if (earlier.sound)
        files.push_back((std::filesystem::path(dir) / kCaptureSoundFile).string());
    for (const std::string& file : files) {
        // A file already gone gives false without an error and counts as removed. A real error
        // stops here, with the files before it already deleted.
        if (!std::filesystem::remove(file, ec) && ec) {
            std::fprintf(stderr, "CAPTURE: cannot remove %s (%s)\n", file.c_str(), ec.message().c_str());
            return false;
        }
    }
    std::fprintf(stderr, "CAPTURE: removed the %s of an earlier capture from %s\n", describe(earlier).c_str(),
                 dir.c_str());
    return true;
}

void removeMadeFolders(const std::string& dir, const std::string& made)
{
    if (made.empty())
        return;
    std::error_code ec;
    const std::filesystem::path outermost(made);
    // Starts from the same absolute, normalised form as prepareCaptureDirectory(), so that `p` can
    // equal `outermost`; for a relative `dir` the working directory must not change in between.
    // With /a/b/c and a `made` of /a/b, c goes first, then b, and /a stays.
    for (std::filesystem::path p = std::filesystem::absolute(dir, ec).lexically_normal(); !ec && !p.empty();
         p = p.parent_path()) {
        // remove() takes an empty folder only.
        if (!std::filesystem::remove(p, ec) || p == outermost || p == p.parent_path())
            return;
    }
}

namespace {

// Written beside, then named: a run cut short (a second signal, a kill)
// never leaves half a picture under a frame's name.
bool writePngBesideThenName(const std::string& path, const uint8_t* pixels, int width, int height,
                            int bytesPerPixel, std::string* error)
{
    // Staying in the same folder keeps the rename within one file system. isFrameFileName() knows
    // this suffix, so leftovers are found by a later capture; change both together.
    const std::string partial = path + ".partial";
    std::error_code ec;
    if (!writeRgbPngFile(partial, pixels, width, height, bytesPerPixel,
                         static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel), error)) {
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        *error = "cannot name " + path + " (" + ec.message() + ")";
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace

bool writePngFile(const RgbaImage& image, const std::string& path, std::string* error)
{
    return writePngBesideThenName(path, image.pixels.data(), image.width, image.height, 4, error);
}

bool writeRgbFrameFile(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path,
                       std::string* error)
{
    return writePngBesideThenName(path, rgb.data(), width, height, 3, error);
}

bool writeRawFrame(const RgbaImage& image, std::FILE* out, std::string* error)
{
    // Cleared so that a failure which sets no errno is not reported with a stale reason.
    errno = 0;
    // fwrite() may only fill the stream's buffer, so a closed pipe can first show up in the flush;
    // both must succeed.
    if (std::fwrite(image.pixels.data(), 1, image.pixels.size(), out) != image.pixels.size() ||
        std::fflush(out) != 0) {
        *error = std::string("cannot write to the output stream (") +
                 (errno != 0 ? std::strerror(errno) : "write failed") + ")";
        return false;
    }
    return true;
}
