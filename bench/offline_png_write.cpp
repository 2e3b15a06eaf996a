// The PNG writer of --capture DIR on one 1920x1080 frame: a smooth picture
// under film grain, as the show's frames are (grain is what makes them
// compress poorly). Written to /dev/null; the time is the worker thread's
// share of each captured frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "offline/png_writer.h"

namespace {

std::vector<uint8_t> grainyFrame(int w, int h)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-6, 6);
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            const int base[3] = {x * 160 / w + 40, y * 120 / h + 30, (x + y) * 60 / (w + h) + 80};
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(base[c] + grain(random));
            p[3] = 255;
        }
    return rgba;
}

void PngWrite1080p(benchmark::State& state)
{
    constexpr int w = 1920, h = 1080;
    const std::vector<uint8_t> frame = grainyFrame(w, h);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    std::string error;
    for (auto _ : state)
        if (!writeRgbPng(sink, frame.data(), w, h, 4, size_t(w) * 4, &error))
            state.SkipWithError(error.c_str());
    std::fclose(sink);
}
BENCHMARK(PngWrite1080p)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
