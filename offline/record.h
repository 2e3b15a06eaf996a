// --record FILE : the frames of --capture (same clock, same letterbox) and
// the music of the same range (offline/capture_sound), encoded into one video
// file by offline/video_encoder on the writer thread while the next frame
// draws. The file is written as FILE.partial and takes its name only once it
// is complete; a failure removes it, so no file that looks complete is left.
// An existing FILE is refused unless --overwrite; a run stopped before its
// first frame leaves it as it was.
#pragma once
#include "offline/fixed_clock_run.h"
#include "show/options.h"

// runRecord(options) from offline/modes.h is this with the working
// directory's music and the show as built.
int runRecord(const Options& options, const OfflineSetup& setup);

// The name the file has while it is being written.
std::string partialRecordingName(const std::string& path);
