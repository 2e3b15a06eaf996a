// --capture DIR|- : the show rendered offline on a fixed clock. Frame k shows
// music position start + k / fps and is drawn with frame number
// round(start x fps) + k, counted from time 0, so a frame at a given time is
// the same bytes whichever capture drew it.
//   DIR: DIR/frame-000000.png ... (RGB, written on a worker thread) and
//        DIR/audio.wav, the music of exactly the captured range, written
//        once the frames are done (for the frames done, when cut short).
//   - :  raw RGBA frames on standard output, rows top-down, nothing else, for
//        piping into ffmpeg (no sound track; stdout must not be a terminal).
// A progress line goes to stderr while it runs, when stderr is a terminal.
#pragma once
#include "offline/fixed_clock_run.h"
#include "show/options.h"

// runCapture(options) from offline/modes.h is this with the music that
// audio/music_location finds and the show as built.
int runCapture(const Options& options, const OfflineSetup& setup);
