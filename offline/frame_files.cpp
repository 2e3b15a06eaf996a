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

bool writePngFile(const RgbaImage& image, const std::string& path, std::string* error)
{
    return writeRgbPngFile(path, image.pixels.data(), image.width, image.height, 4,
                           static_cast<size_t>(image.width) * 4, error);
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
