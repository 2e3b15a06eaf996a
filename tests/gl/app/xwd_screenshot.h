// A window's pixels as `xwd` dumps them (ZPixmap, 24 or 32 bits a pixel,
// either byte order): what the tests under a private X server read back.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    int r = -1, g = -1, b = -1;
};

// The window's pixels as xwd dumps them (ZPixmap, 24 or 32 bits a pixel).
class Screenshot {
public:
    bool read(const std::vector<unsigned char>& xwd)
    {
        if (xwd.size() < 100)
            return false;
        auto card = [&](size_t at) {
            return uint32_t(xwd[at]) << 24 | uint32_t(xwd[at + 1]) << 16 | uint32_t(xwd[at + 2]) << 8 | xwd[at + 3];
        };
        const uint32_t headerSize = card(0), byteOrder = card(28), colours = card(76);
        width_ = int(card(16));
        height_ = int(card(20));
        bitsPerPixel_ = card(44);
        bytesPerLine_ = card(48);
        masks_[0] = card(56);
        masks_[1] = card(60);
        masks_[2] = card(64);
        lsbFirst_ = byteOrder == 0;
        offset_ = size_t(headerSize) + size_t(colours) * 12;
        data_ = xwd;
        return (bitsPerPixel_ == 32 || bitsPerPixel_ == 24) &&
               offset_ + size_t(bytesPerLine_) * size_t(height_) <= data_.size();
    }
    Rgb at(int x, int y) const
    {
        const size_t bytes = bitsPerPixel_ / 8;
        const unsigned char* p = &data_[offset_ + size_t(y) * bytesPerLine_ + size_t(x) * bytes];
        uint32_t v = 0;
        for (size_t i = 0; i < bytes; ++i)
            v |= uint32_t(p[i]) << (lsbFirst_ ? 8 * i : 8 * (bytes - 1 - i));
        int c[3];
        for (int k = 0; k < 3; ++k) {
            const int shift = std::countr_zero(masks_[k]);
            c[k] = int((v & masks_[k]) >> shift) * 255 / int(masks_[k] >> shift);
        }
        return {c[0], c[1], c[2]};
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::vector<unsigned char> data_;
    size_t offset_ = 0;
    int width_ = 0, height_ = 0;
    uint32_t bitsPerPixel_ = 0, bytesPerLine_ = 0, masks_[3] = {};
    bool lsbFirst_ = true;
};
