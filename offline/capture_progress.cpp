/*
 * Turns a count of finished frames and the time since construction into one terminal line.
 * frameDone() decides whether a redraw is due, and captureProgressText() derives the rate and the
 * time left from the average over the whole run so far.
 */
#include "offline/capture_progress.h"

#include <cmath>
#include <utility>

#include "platform/process.h"

std::string formatTimeLeft(double seconds)
{
    // Zero, negative and NaN seconds all fail the test and print 0:00; 61.2 rounds up to 62 and
    // prints 1:02.
    const long long s = seconds > 0 ? static_cast<long long>(std::ceil(seconds)) : 0;
    char text[48];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

std::string captureProgressText(const std::string& tag, int64_t done, int64_t total, double elapsedSeconds)
{
    // A rate of 0 means not known yet and keeps the next line from dividing by zero. With 120 of
    // 600 frames after 30 s the rate is 4 and 480 / 4 gives 2:00.
    const double rate = done > 0 && elapsedSeconds > 0 ? static_cast<double>(done) / elapsedSeconds : 0.0;
    const std::string left = rate > 0 ? formatTimeLeft(static_cast<double>(total - done) / rate) : "--:--";
    char text[160];
    // Below ten frames a second (llvmpipe at full size) a second decimal
    // tells runs apart.
    std::snprintf(text, sizeof text, "%s: %lld of %lld frames, %.*f frames/s, %s left", tag.c_str(),
                  static_cast<long long>(done), static_cast<long long>(total), rate < 10 ? 2 : 1, rate,
                  left.c_str());
    return text;
}

CaptureProgress::CaptureProgress(std::string tag, int64_t total, std::FILE* out, bool enabled)
    : tag_(std::move(tag)), total_(total), out_(out), enabled_(enabled)
{
}

CaptureProgress CaptureProgress::forStderr(std::string tag, int64_t total)
{
    return CaptureProgress(std::move(tag), total, stderr, isTerminal(stderr));
}

void CaptureProgress::frameDone(int64_t done)
{
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    // The first call and the final frame skip the interval test, so the line ends on its full
    // count.
    if (done < total_ && drawn_ && now - lastDraw_ < std::chrono::milliseconds(250))
        return;
    lastDraw_ = now;
    drawn_ = true;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // \r back to the line's start, ESC [K clears what a longer line left.
    std::fprintf(out_, "\r%s\x1b[K", captureProgressText(tag_, done, total_, elapsed).c_str());
    std::fflush(out_);
}

void CaptureProgress::finish()
{
    if (enabled_ && drawn_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        // Makes a second finish() print nothing; renderOnFixedClock() calls it twice when
        // interrupted.
        drawn_ = false;
    }
}
