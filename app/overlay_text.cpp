// The time line's text, apart from its drawing (which needs the legacy
// OpenGL pipeline), so that the browser's page shows the same line.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/overlay.h"

namespace {

std::string clockText(double seconds)
{
    // Cut off, not rounded up, so the clock never runs ahead: 59.999 s shows as 0:59.99. Negative
    // times show as zero.
    const long hundredths = std::lround(std::floor(std::max(0.0, seconds) * 100.0));
    char text[32];
    // 83.456 s is 8345 hundredths: 1 minute, 83 % 60 = 23 seconds and 45 hundredths.
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

}  // namespace

std::string formatOverlayText(double showSeconds, bool paused, double framesPerSecond, double frameMs,
                              int avOffsetMs, const std::string& sync)
{
    // At 200 s the cycle clock shows 1:12.00, since 200 - 128 = 72.
    const double inCycle = std::fmod(std::max(0.0, showSeconds), kShowCycleSeconds);
    std::string text = clockText(showSeconds) + (sync.empty() ? "" : "  " + sync) + "  cycle " + clockText(inCycle) +
                       " / 2:08";
    // Only the plus needs adding; std::to_string writes the minus itself.
    if (avOffsetMs != 0)
        text += "  av-offset " + std::string(avOffsetMs > 0 ? "+" : "") + std::to_string(avOffsetMs) + " ms";
    if (paused)
        text += "  paused";
    char rate[64];
    std::snprintf(rate, sizeof rate, "  %.1f fps  %.1f ms", framesPerSecond, frameMs);
    return text + rate;
}

std::string syncOverlayText(const SyncTempo& tempo, double row, std::optional<bool> editorConnected)
{
    // Floor, because a plain cast rounds towards zero and would show row -0.5 as 0 instead of -1.
    std::string text = "row " + std::to_string(int64_t(std::floor(row))) + "  bar " + tempo.barBeat(row);
    if (editorConnected)
        text += *editorConnected ? "  editor connected" : "  no editor";
    return text;
}
