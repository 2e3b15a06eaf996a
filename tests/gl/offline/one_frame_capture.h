// Options of a --capture of one frame at `start` into a fresh folder of the
// test data directory; callers add what their capture needs (--mode,
// --node, --scale).
#pragma once
#include <filesystem>
#include <string>

#include "show/options.h"
#include "test_paths.h"

inline Options oneFrameCapture(const std::string& folder, double start)
{
    const std::filesystem::path dir = std::filesystem::path(VX_TEST_DATA_DIR) / folder;
    std::filesystem::remove_all(dir);
    Options o;
    o.mode = RunMode::Capture;
    o.captureDir = dir.string();
    o.startSeconds = start;
    o.frames = 1;
    return o;
}
