// --render-program N: one fullscreen program of the library drawn once,
// offscreen, with its defaults or the --set values, and its first colour
// output written as PNG (RGB, each channel clamped to 0..1). Sampler inputs
// see the built-in test image of render/library_draw. No display needed.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "offline/interruption.h"
#include "offline/modes.h"
#include "offline/png_writer.h"
#include "platform/gl_context.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "render/library_draw.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/shader_folder.h"
#include "render/uniform_settings.h"

namespace {

constexpr Size2 kDefaultSize{640, 360};

// RGB rows top-down to `path`, or to standard output for "-".
bool writePicture(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path, std::string* error)
{
    // Rows are packed without padding, so a picture 640 pixels wide has a stride of 1920 bytes.
    const size_t stride = static_cast<size_t>(width) * 3;
    if (path != "-")
        return writeRgbPngFile(path, rgb.data(), width, height, 3, stride, error);
    // The writer's own text is wrapped in parentheses here; the file branch above hands it on
    // unchanged.
    if (!writeRgbPng(stdout, rgb.data(), width, height, 3, stride, error)) {
        *error = "cannot write the PNG to standard output (" + *error + ")";
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 when the request itself is refused (program number, a terminal as output, the --set
// values) and 1 when the context, the compile, the draw or the write fails. The checks that need
// no GL come first, so a bad number is reported without opening a context.
int runRenderProgram(const Options& options)
{
    // One program number goes unchanged to the fullscreen check, the compile and the library draw,
    // so the two numberings must begin and end alike. If they drift apart, the build stops here.
    static_assert(kFirstDrawableProgram == kFirstFullscreenProgram && kBuiltInProgramCount == kProgramCount);
    const int program = options.renderProgram.value_or(-1);
    if (!isFullscreenProgram(program)) {
        std::fprintf(stderr, "RENDER: program %d is not a fullscreen program\n", program);
        return 2;
    }
    if (options.outFile == "-" && isTerminal(stdout)) {
        std::fprintf(stderr, "RENDER: --out - writes a PNG to standard output; redirect it into a file or a "
                             "program\n");
        return 2;
    }
    const Size2 size = options.size.value_or(kDefaultSize);

    // The picture goes into a target of its own; the window stays tiny.
    std::string error;
    std::unique_ptr<OffscreenGl> context = openOffscreenGl(16, 16, &error);
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", error.c_str());
        return 1;
    }
    // Declared after the context and so destroyed before it on every return below, while the GL
    // context still exists.
    ProgramsReleaser releaser;
    bool missing = false;
    if (!compileProgram(program, showShaderSources(), &missing) || missing) {
        if (missing)
            std::fprintf(stderr, "GL: program %d has no source in this build\n", program);
        return 1;
    }

    const char* fragment = builtInShaderSource(fragmentStageFile(program));
    std::vector<UniformValue> values;
    std::vector<std::string> notes;
    // This needs the program object, so it has to come after the compile.
    if (!resolveUniformSettings(program, programObject(program), fragment ? fragment : "", options.sets, &values,
                                &notes, &error)) {
        std::fprintf(stderr, "RENDER: %s\n", error.c_str());
        return 2;
    }
    for (const std::string& note : notes)
        std::fprintf(stderr, "RENDER: %s\n", note.c_str());

    TestImage image;
    LibraryPicture picture;
    if (!drawLibraryProgram(program, size.width, size.height, values, image.name(), &picture, &error)) {
        std::fprintf(stderr, "RENDER: %s\n", error.c_str());
        return 1;
    }

    // Checked before anything is written, so an interrupted run leaves an earlier output file
    // untouched.
    if (interruptSignal())
        return reportInterruption("RENDER");
    const std::vector<uint8_t> rgb = toRgb8TopDown(picture.rgba, picture.width, picture.height);
    if (rgb.empty())
        error = "the picture read back has the wrong size";
    // An empty buffer skips the write and keeps the message set just above; otherwise writePicture
    // fills in the error.
    if (rgb.empty() || !writePicture(rgb, picture.width, picture.height, options.outFile, &error)) {
        std::fprintf(stderr, "RENDER: %s\n", error.c_str());
        return 1;
    }
    const bool toStdout = options.outFile == "-";
    if (!toStdout)
        std::fprintf(stderr, "RENDER: program %d, %dx%d, output 1 of %d written to %s\n", program, picture.width,
                     picture.height, picture.outputCount, options.outFile.c_str());
    return 0;
}
