// vx_icon_crop WIDTH HEIGHT SIDE OUT.png: reads one raw RGBA picture of
// WIDTH x HEIGHT (rows top-down, as `vantorix --capture -` writes them) from
// standard input and writes its centred SIDE x SIDE square as an RGB PNG.
// The build makes the desktop icon with it (tools/make_icon.sh).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

int positive(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0 && value <= 16384 ? int(value) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int width = argc == 5 ? positive(argv[1]) : 0;
    const int height = argc == 5 ? positive(argv[2]) : 0;
    const int side = argc == 5 ? positive(argv[3]) : 0;
    if (width == 0 || height == 0 || side == 0 || side > width || side > height) {
        std::fprintf(stderr, "usage: vx_icon_crop WIDTH HEIGHT SIDE OUT.png (SIDE at most WIDTH and HEIGHT)\n");
        return 2;
    }
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    if (std::fread(rgba.data(), 1, rgba.size(), stdin) != rgba.size()) {
        std::fprintf(stderr, "vx_icon_crop: fewer than %zu bytes on standard input\n", rgba.size());
        return 1;
    }
    const int left = (width - side) / 2;
    const int top = (height - side) / 2;
    std::vector<unsigned char> rgb(size_t(side) * size_t(side) * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * size_t(side) + size_t(x)) * 3 + size_t(c)] =
                    rgba[(size_t(top + y) * size_t(width) + size_t(left + x)) * 4 + size_t(c)];
    if (!stbi_write_png(argv[4], side, side, 3, rgb.data(), side * 3)) {
        std::fprintf(stderr, "vx_icon_crop: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
