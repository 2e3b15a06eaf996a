// --measure-clock on a device and music of the caller's choice: starts the
// sound as the show does, samples the show's clock from the calling thread
// at about 1 kHz for `seconds`, prints the table on stdout (and the JSON to
// `jsonFile` unless it is empty) and returns the exit status. A clock that
// never starts, or stands still while it is measured, is a failure: one
// "AUDIO:" line on stderr, status 1.
#pragma once
#include <memory>
#include <string>

#include "audio/music_buffer.h"
#include "platform/wave_out.h"

int measureClock(MusicBuffer music, std::unique_ptr<WaveOut> device, double seconds, const std::string& jsonFile);
