#include "offline/frame_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "offline/png_writer.h"

std::string captureFrameFileName(const std::string& dir, int64_t k)
{
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(k));
    return (std::filesystem::path(dir) / name).string();
}

bool createFrameDirectory(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "CAPTURE: cannot create the directory %s\n", dir.c_str());
        return false;
    }
    return true;
}

namespace {

// Written beside, then named: a run cut short (a second signal, a kill)
// never leaves half a picture under a frame's name.
bool writePngBesideThenName(const std::string& path, const uint8_t* pixels, int width, int height,
                            int bytesPerPixel, std::string* error)
{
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
    errno = 0;
    if (std::fwrite(image.pixels.data(), 1, image.pixels.size(), out) != image.pixels.size() ||
        std::fflush(out) != 0) {
        *error = std::string("cannot write to the output stream (") +
                 (errno != 0 ? std::strerror(errno) : "write failed") + ")";
        return false;
    }
    return true;
}
