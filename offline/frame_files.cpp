#include "offline/frame_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <stb_image_write.h>

std::string captureFrameFileName(const std::string& dir, int64_t k)
{
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(k));
    return (std::filesystem::path(dir) / name).string();
}

bool writePngFile(const RgbaImage& image, const std::string& path, std::vector<uint8_t>& rgbScratch,
                  std::string* error)
{
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    rgbScratch.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(&rgbScratch[i * 3], &image.pixels[i * 4], 3);
    if (!stbi_write_png(path.c_str(), image.width, image.height, 3, rgbScratch.data(), image.width * 3)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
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
