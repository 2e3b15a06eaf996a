// The screenshot reader the private-X tests rely on: a dump made here by
// hand, in both byte orders and both pixel sizes, reads back its colours;
// a dump cut short is refused rather than read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gl/app/xwd_screenshot.h"

namespace {

// An xwd dump of a 2 x 1 picture: red then a grey-blue, one colour-map
// entry (which the reader must skip), the pixels in `lsbFirst` order.
std::vector<unsigned char> dump(uint32_t bitsPerPixel, bool lsbFirst)
{
    const uint32_t headerSize = 100 + 8;  // the header, then a window name
    const uint32_t bytesPerLine = 2 * bitsPerPixel / 8;
    uint32_t header[25] = {};
    header[0] = headerSize;
    header[4] = 2;   // width
    header[5] = 1;   // height
    header[7] = lsbFirst ? 0 : 1;
    header[11] = bitsPerPixel;
    header[12] = bytesPerLine;
    header[14] = 0xff0000;
    header[15] = 0x00ff00;
    header[16] = 0x0000ff;
    header[19] = 1;  // colours
    std::vector<unsigned char> out;
    for (uint32_t v : header)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(v >> shift));
    out.resize(headerSize, 'n');
    out.resize(out.size() + 12, 0xee);
    for (uint32_t pixel : {0xff0000u, 0x3366ccu}) {
        const int bytes = int(bitsPerPixel / 8);
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(pixel >> (lsbFirst ? 8 * i : 8 * (bytes - 1 - i))));
    }
    return out;
}

TEST(XwdScreenshot, ReadsEachLayoutsColours)
{
    for (uint32_t bits : {32u, 24u}) {
        for (bool lsbFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(bits) + (lsbFirst ? " bits, LSB first" : " bits, MSB first"));
            Screenshot s;
            ASSERT_TRUE(s.read(dump(bits, lsbFirst)));
            EXPECT_EQ(2, s.width());
            EXPECT_EQ(1, s.height());
            const Rgb red = s.at(0, 0), blue = s.at(1, 0);
            EXPECT_EQ(255, red.r);
            EXPECT_EQ(0, red.g);
            EXPECT_EQ(0, red.b);
            EXPECT_EQ(0x33, blue.r);
            EXPECT_EQ(0x66, blue.g);
            EXPECT_EQ(0xcc, blue.b);
        }
    }
}

TEST(XwdScreenshot, RefusesADumpCutShortOrOfAnotherDepth)
{
    std::vector<unsigned char> cut = dump(32, true);
    cut.pop_back();
    EXPECT_FALSE(Screenshot().read(cut));
    EXPECT_FALSE(Screenshot().read(std::vector<unsigned char>(99, 0)));
    EXPECT_FALSE(Screenshot().read(dump(16, true)));
}

}  // namespace
