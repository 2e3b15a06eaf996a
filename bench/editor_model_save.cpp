// The editor's save: the invitation's document with one value changed,
// written into its file in place (the file read back to see that no other
// program changed it, the text written beside and renamed over). The goal is
// under 50 ms. And what one edit costs, a drag's step: the text read back and
// checked as the player checks a show file.
#include <benchmark/benchmark.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "editor/model/show_document.h"
#include "project/embedded_project.h"

namespace {

namespace fs = std::filesystem;

// The invitation's file in a folder of the benchmark's own, opened.
struct OpenInvitation {
    OpenInvitation()
    {
        dir = fs::temp_directory_path() / ("vx_bench_editor_save." + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "invitation.vxshow").string();
        std::ofstream(path, std::ios::binary) << embeddedProjectSource();
        ok = doc.open(path, &error);
    }
    ~OpenInvitation()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
    std::string path, error;
    ShowDocument doc;
    bool ok = false;
};

bool opened(benchmark::State& state, const OpenInvitation& show)
{
    if (!show.ok)
        state.SkipWithError(show.error.c_str());
    return show.ok;
}

// Node 17's red, the colour of the words.
ShowEdit red(float v, uint64_t drag = 0)
{
    return {SetConstants{17, 0, {std::bit_cast<uint32_t>(v)}}, drag};
}

void BM_SaveInPlace(benchmark::State& state)
{
    OpenInvitation show;
    if (!opened(state, show))
        return;
    float v = 0.5f;
    std::string why;
    for (auto _ : state) {
        state.PauseTiming();
        v = v == 0.5f ? 0.75f : 0.5f;
        const bool edited = show.doc.apply(red(v), &why);
        state.ResumeTiming();
        const SaveResult saved = show.doc.save();
        if (!edited || saved.outcome != SaveOutcome::InPlace) {
            state.SkipWithError((why + saved.message).c_str());
            return;
        }
    }
}
BENCHMARK(BM_SaveInPlace)->Unit(benchmark::kMillisecond);

void BM_OneEditOfADrag(benchmark::State& state)
{
    OpenInvitation show;
    if (!opened(state, show))
        return;
    float v = 0.5f;
    std::string why;
    for (auto _ : state) {
        v = v < 0.9f ? v + 0.001f : 0.5f;
        if (!show.doc.apply(red(v, 1), &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
}
BENCHMARK(BM_OneEditOfADrag)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
