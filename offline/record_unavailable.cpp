// --record in a build without FFmpeg's libraries (the Windows build): one
// line that says so, and the usage status, before any work.
#include <cstdio>

#include "offline/modes.h"

int runRecord(const Options&)
{
    std::fprintf(stderr, "RECORD: this build of vantorix cannot record video (it has no FFmpeg); "
                         "use --capture DIR and encode the frames with ffmpeg\n");
    return 2;
}

bool recordingAvailable()
{
    return false;
}
