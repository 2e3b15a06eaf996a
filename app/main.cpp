// Process entry: parse the command line, then run the chosen mode.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/modes.h"
#include "app/pack.h"
#include "app/packed_program.h"
#include "audio/packed_music.h"
#include "offline/modes.h"
#include "platform/file_watch.h"
#include "platform/interrupt.h"
#include "platform/library_messages.h"
#include "platform/process.h"
#include "platform/window.h"
#include "project/loader.h"
#include "project/show_file.h"
#include "project/show_project.h"
#include "render/shader_folder.h"
#include "project/title_section.h"

#ifndef VANTORIX_VERSION
#define VANTORIX_VERSION "unknown"
#endif

namespace {

struct PackedShow {
    std::string name;  // its title, else its file's name; "" for a plain player
};

// The running program's own payload (app/packed_program.h) chosen as the
// show and its music; nullopt after the one line that says what is wrong.
std::optional<PackedShow> choosePackedShow(const Options& options)
{
    ShowPayload payload;
    std::filesystem::path program;
    std::string error;
    switch (readOwnPayload(payload, &program, &error)) {
    case OwnPayload::None:
        return PackedShow{};
    case OwnPayload::Damaged:
        std::fprintf(stderr, "PACK: %s\n", error.c_str());
        return std::nullopt;
    case OwnPayload::Found:
        break;
    }
    if (!checkProjectBlob(payload.blob, &error)) {
        std::fprintf(stderr, "PACK: %s: the packed show does not load: %s\n", program.string().c_str(),
                     error.c_str());
        return std::nullopt;
    }
    if (options.watch && options.projectFile.empty()) {
        std::fprintf(stderr, "PACK: --watch: %s plays the show packed into it, there is no show file to watch\n",
                     program.string().c_str());
        return std::nullopt;
    }
    PackedShow packed{projectTitle(payload.blob)};
    if (packed.name.empty())
        packed.name = program.stem().string();
    chooseShowProject(std::move(payload.blob));
    choosePackedMusic(program, std::move(payload.intro), std::move(payload.loop));
    return packed;
}

int run(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
#if VX_RELEASE
    const BuildFeatures features{recordingAvailable(), FileWatch::available(), keepsXdgDataFolders(), false, true};
#else
    const BuildFeatures features{recordingAvailable(), FileWatch::available(), keepsXdgDataFolders()};
#endif
    setNoDisplayNote("; " + modesWithoutDisplay(features) + " need none");
    ParsedCommandLine parsed = parseCommandLine(args, features);
    if (!parsed.ok) {
        std::fprintf(stderr, "vantorix: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options& options = parsed.options;
    routeLibraryMessages(options.verbose);
    // A packed program plays the show and music it carries, unless --project
    // names another show; a damaged payload plays nothing.
    const std::optional<PackedShow> packed = choosePackedShow(options);
    if (!packed)
        return 2;
    // --project: read and checked once, before any mode starts; a file that
    // does not load is a bad argument.
    if (!options.projectFile.empty()) {
        std::vector<uint8_t> blob;
        std::string error, note, source;
        if (!readShowFile(options.projectFile, blob, &error, &note, &source)) {
            std::fprintf(stderr, "PROJECT: %s\n", error.c_str());
            return 2;
        }
        if (!note.empty())
            std::fprintf(stderr, "SYNC: %s\n", note.c_str());
        chooseShowProject(std::move(blob), std::move(source));
    }
    // --shader-dir: the folder is there and its files assemble, before any
    // mode starts.
    if (!options.shaderDir.empty()) {
        std::string error;
        if (!chooseShaderFolder(options.shaderDir, &error)) {
            std::fprintf(stderr, "SHADERS: %s\n", error.c_str());
            return 2;
        }
        std::fprintf(stderr, "SHADERS: %s\n", shaderFolder()->summary().c_str());
    }
    // The offline modes read no window events: SIGINT and SIGTERM reach
    // them as a flag they check between frames.
    if (options.mode != RunMode::Show && options.mode != RunMode::ListModes)
        catchInterrupts();
    switch (options.mode) {
    case RunMode::Help:
        std::fputs(usageText(features, packed->name).c_str(), stdout);
        return 0;
    case RunMode::Version:
        // A packed program is its show first, the player second.
        if (!packed->name.empty())
            std::printf("%s\npacked with vantorix %s\n", packed->name.c_str(), VANTORIX_VERSION);
        else
            std::printf("vantorix %s\n", VANTORIX_VERSION);
        return 0;
    case RunMode::ListModes:
        return runListModes(options);
    case RunMode::Capture:
        return runCapture(options);
    case RunMode::Record:
        return runRecord(options);
    case RunMode::Inspect:
        return runInspect(options);
    case RunMode::RenderProgram:
        return runRenderProgram(options);
    case RunMode::Benchmark:
        return runBenchmark(options);
    case RunMode::MeasureClock:
        return runMeasureClock(options);
    case RunMode::ExportProject:
        return runExportProject(options);
    case RunMode::Pack:
        return runPack(options);
    case RunMode::Show:
        break;
    }
    return runShow(options);
}

}  // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    return finishProcess(run(argc, argv));
}
