/*
 * Encodes rows of pixels as an RGB PNG through libpng and reports failures as text.
 * writeRgbPngFile opens the file and calls writeRgbPng, which checks the arguments, runs encode
 * and flushes the stream. libpng's errors jump back into encode, which frees its structures and
 * returns false with the message in a PngFailure.
 */
#include "offline/png_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <filesystem>

#include <png.h>
#include <zlib.h>

namespace {

// A plain array instead of a string, so the jump out of libpng passes over no destructor; longer
// messages are cut to fit.
struct PngFailure {
    char message[200] = "";
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    // libpng requires an error handler not to return, so control goes back to the setjmp in
    // encode.
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Kept apart from anything with a destructor: libpng leaves through longjmp.
bool encode(std::FILE* out, const uint8_t* pixels, int width, int height, int bytesPerPixel, size_t stride,
            PngFailure* failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Reached twice when libpng fails: setjmp first returns 0 and encoding goes on, then the jump
    // makes it return nonzero and this branch cleans up. A failed info allocation takes the same
    // way out.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, out);
    // Level 1 with the Sub filter: most of the size gain of the slow levels
    // on a rendered picture, at a fraction of their time.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The header already says RGB, so for 4-byte pixels libpng is told to drop the byte after each
    // triple.
    if (bytesPerPixel == 4)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + static_cast<size_t>(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeRgbPng(std::FILE* out, const uint8_t* pixels, int width, int height, int bytesPerPixel, size_t stride,
                 std::string* error)
{
    if (width < 1 || height < 1 || (bytesPerPixel != 3 && bytesPerPixel != 4)) {
        *error = "no picture to write";
        return false;
    }
    PngFailure failure;
    if (!encode(out, pixels, width, height, bytesPerPixel, stride, &failure)) {
        *error = failure.message;
        return false;
    }
    // Cleared so that an old errno is not reported as the cause. The flush brings out errors of
    // data still buffered, such as a full disk, while they can still be returned.
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) {
        *error = errno != 0 ? std::strerror(errno) : "write failed";
        return false;
    }
    return true;
}

bool writeRgbPngFile(const std::string& path, const uint8_t* pixels, int width, int height, int bytesPerPixel,
                     size_t stride, std::string* error)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        *error = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    std::string why;
    bool ok = writeRgbPng(out, pixels, width, height, bytesPerPixel, stride, &why);
    errno = 0;
    // fclose stands first in the condition so that the file is closed even after a failed write;
    // its own error is used only if nothing failed earlier.
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        // Only a file of our own making: the path may name a device.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec))
            std::filesystem::remove(path, ec);
        *error = "cannot write " + path + " (" + why + ")";
    }
    return ok;
}
