// --scale in --capture: the show rendered into half-size targets gives the
// same picture as at the authored size (same framing, letterbox and
// colours), only softer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "gl/offline/one_frame_capture.h"
#include "offline/modes.h"

namespace fs = std::filesystem;

namespace {

// 960 x 540: the letterbox is 960 x 405, 67 rows above the bottom (67.5
// truncated), so rows 68 to 472 from the top. At
// --scale 0.5 the targets are exactly 960 x 405, one texel per pixel; at
// scale 1 they are 1920 x 810 and the screen pass samples each pixel between
// four texels, so the bilinear filter averages them: both pictures show the
// same image at the same resolution.
constexpr int kW = 960, kH = 540, kTop = 68, kPicture = 405;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    int at(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

Picture capture(const std::string& name, double seconds, RenderScale scale)
{
    Options o = oneFrameCapture("scale-" + name, seconds);
    o.displayMode = Size2{kW, kH};
    o.scale = scale;
    Picture p;
    if (runCapture(o) != 0)
        return p;
    int channels = 0;
    uint8_t* data = stbi_load((fs::path(o.captureDir) / "frame-000000.png").c_str(), &p.width, &p.height, &channels, 3);
    if (data) {
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

// Mean of |a - b| over the channels of rows [y0, y1), in 0..255 units.
double meanDifference(const Picture& a, const Picture& b, int y0, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a.at(x, y, c) - b.at(x, y, c));
    return sum / (3.0 * a.width * (y1 - y0));
}

double meanLevel(const Picture& p, int y0, int y1, int c)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < p.width; ++x)
            sum += p.at(x, y, c);
    return sum / (static_cast<double>(p.width) * (y1 - y0));
}

TEST(RenderScaleCapture, HalfScaleShowsTheSamePictureAtAQuietMoment)
{
    // 36.5 s: the cube shot, faded in, large smooth areas of sky and cube,
    // the text still right of the screen.
    const Picture full = capture("full", 36.5, RenderScale{false, 1.0});
    const Picture half = capture("half", 36.5, RenderScale{false, 0.5});
    ASSERT_EQ(kW, full.width);
    ASSERT_EQ(kW, half.width);

    // The letterbox bars: black in both.
    for (const Picture* p : {&full, &half})
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(0.0, meanLevel(*p, 0, kTop, c));
            EXPECT_EQ(0.0, meanLevel(*p, kTop + kPicture, kH, c));
        }

    // What may differ, and why the bounds below hold it: the scene filters
    // its floor grid by the screen-space size of a pixel (derivatives), so
    // at half the pixels the lines blend towards their mean a little sooner,
    // which lifts the floor by a few levels (measured: +2.5 of 255 over the
    // picture); the blur pyramid's levels have half the pixels, so the glow
    // reaches half as far; and each pixel is one sample instead of the mean
    // of four, so edges differ. Measured here: a mean difference of 4.6 of
    // 255 per channel.

    // Framing and colours: each channel's mean over each third of the
    // picture (sky, horizon, floor) within 7 of 255 (the floor's lift is the
    // largest part: 5.4 measured in the bottom third).
    for (int third = 0; third < 3; ++third) {
        const int y0 = kTop + third * kPicture / 3, y1 = kTop + (third + 1) * kPicture / 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(meanLevel(full, y0, y1, c), meanLevel(half, y0, y1, c), 7.0)
                << "third " << third << " channel " << c;
    }

    // Pixel by pixel: under 6.5 of 255. Another shot differs by several
    // times that (checked), so the bound tells pictures apart.
    const double same = meanDifference(full, half, kTop, kTop + kPicture);
    EXPECT_LT(same, 6.5);
    const Picture other = capture("other", 28.5, RenderScale{false, 0.5});
    ASSERT_EQ(kW, other.width);
    const double different = meanDifference(full, other, kTop, kTop + kPicture);
    EXPECT_GT(different, 3.0 * 6.5) << "same moment: " << same;
}

}  // namespace
