/*
 * Takes a saved project into the running session through three gates in a row: the file must read,
 * its end must lie ahead, and the session must accept the blob. The gates share one error string,
 * which becomes the reported problem; a success reports an empty text under the same name.
 */
#include "app/project_reload.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "project/loader.h"
#include "project/show_file.h"

namespace {

// A saved end at or before the show's time now (or none that a time
// reaches before, as NaN) would end the show at once, status 0 and all.
bool endsLater(std::span<const uint8_t> blob, double showSeconds, const std::string& name, std::string* error)
{
    const std::optional<float> end = projectEndTime(blob);
    // The end time counts half seconds, hence the doubling: at 10 s an end of 20 is refused and
    // 20.5 passes. NaN compares false and falls through to the refusal.
    if (!end || double(*end) > showSeconds * 2.0)
        return true;
    char message[160];
    if (std::isnan(*end))
        std::snprintf(message, sizeof message, "\"endTime\" is NaN, which would end the show at once");
    else
        std::snprintf(message, sizeof message,
                      "\"endTime\" %g (%g s) is not after the show's time now, %.2f s: it would end the show",
                      double(*end), double(*end) / 2.0, showSeconds);
    *error = name + ": " + message;
    return false;
}

}  // namespace

bool reloadShowProject(ShowSession& session, const std::string& projectFile, double showSeconds,
                       WatchProblems& problems)
{
    std::vector<uint8_t> blob;
    std::string error;
    // The short circuit matters: the blob is moved away only after endsLater has read it.
    if (!readShowFile(projectFile, blob, &error) || !endsLater(blob, showSeconds, projectFile, &error) ||
        !session.reloadProject(std::move(blob), &error)) {
        problems.report(projectFile, "PROJECT: " + error + " (the last good version goes on)");
        return false;
    }
    problems.report(projectFile, "");
    std::fprintf(stderr, "WATCH: %s reloaded at %.2f s\n", projectFile.c_str(), showSeconds);
    return true;
}
