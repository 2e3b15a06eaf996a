/*
 * Works out the time line's beat grid, keeps its section marks and bookmarks in order, and turns
 * bookmark times into sync rows and back. The grid and the conversions take their timing from the
 * SyncTempo passed in and keep no state. Bookmarks takes in every time through add(), which
 * refuses bad and repeated ones.
 */
#include "editor/model/time_line.h"

#include <algorithm>
#include <cmath>


namespace {

constexpr int kBeatsPerBar = 4;
// The show clock's frames a second.
constexpr double kClockRate = 44100.0;

}  // namespace

std::vector<GridLine> beatGrid(const SyncTempo& tempo, double from, double to, double minSpacing)
{
    std::vector<GridLine> lines;
    const double rowsPerSecond = tempo.rowsPerSecond();
    // Written as negations so that a NaN is refused too.
    if (!(rowsPerSecond > 0) || !(to >= from))
        return lines;
    const uint64_t rowsPerBeat = uint64_t(std::max(1, tempo.rowsPerBeat));
    const uint64_t rowsPerBar = rowsPerBeat * kBeatsPerBar;
    const double rowSeconds = 1.0 / rowsPerSecond;
    // The step between lines, in rows: a row, a beat, a bar or 2^k bars.
    uint64_t step = 1;
    if (rowSeconds < minSpacing)
        step = rowsPerBeat;
    if (double(step) * rowSeconds < minSpacing)
        step = rowsPerBar;
    // At 8 rows a second, 4 to the beat, a row lasts 0.125 s. A spacing of 0.3 s gives beats (0.5
    // s); 3 s passes over bars (2 s) and doubles to 32 rows (4 s). The bound ends the doubling for
    // huge spacings.
    while (double(step) * rowSeconds < minSpacing && step < (uint64_t(1) << 40))
        step *= 2;
    // Rounds up to a multiple of the step counted from row 0, so lines keep their rows as the span
    // moves.
    const uint64_t first = uint64_t(std::ceil(std::max(0.0, from) * rowsPerSecond / double(step))) * step;
    for (uint64_t row = first; double(row) * rowSeconds <= to; row += step) {
        const GridLevel level = row % rowsPerBar == 0    ? GridLevel::Bar
                                : row % rowsPerBeat == 0 ? GridLevel::Beat
                                                         : GridLevel::Row;
        lines.push_back({double(row) * rowSeconds, level, row});
    }
    return lines;
}

void SectionMarks::setA(double seconds)
{
    a_ = seconds;
    order();
}

void SectionMarks::setB(double seconds)
{
    b_ = seconds;
    order();
}

void SectionMarks::order()
{
    // Equal marks stay as they are, and looping() is then false.
    if (a_ && b_ && *b_ < *a_)
        std::swap(a_, b_);
}

void Bookmarks::assign(std::vector<double> seconds)
{
    seconds_.clear();
    for (double s : seconds)
        add(s);
}

bool Bookmarks::add(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return false;
    // Starts the search slightly early, so that a bookmark just before the time is found as well.
    const auto at = std::lower_bound(seconds_.begin(), seconds_.end(), seconds - kSameSeconds);
    if (at != seconds_.end() && std::abs(*at - seconds) < kSameSeconds)
        return false;
    seconds_.insert(at, seconds);
    return true;
}

bool Bookmarks::remove(size_t index)
{
    if (index >= seconds_.size())
        return false;
    seconds_.erase(seconds_.begin() + ptrdiff_t(index));
    return true;
}

std::optional<double> Bookmarks::forKey(int digit) const
{
    if (digit < 0 || digit > 9)
        return std::nullopt;
    const size_t index = digit == 0 ? 9 : size_t(digit - 1);
    if (index >= seconds_.size())
        return std::nullopt;
    return seconds_[index];
}

std::optional<size_t> Bookmarks::near(double seconds, double tolerance) const
{
    std::optional<size_t> best;
    // Of two equally near bookmarks the earlier wins.
    for (size_t i = 0; i < seconds_.size(); ++i)
        if (std::abs(seconds_[i] - seconds) <= tolerance &&
            (!best || std::abs(seconds_[i] - seconds) < std::abs(seconds_[*best] - seconds)))
            best = i;
    return best;
}

std::vector<double> bookmarkSeconds(const SyncTempo& tempo, const std::vector<uint32_t>& rows)
{
    std::vector<double> out;
    for (uint32_t row : rows)
        out.push_back(double(firstFrameOfRow(tempo, row, kClockRate)) / kClockRate);
    return out;
}

std::vector<uint32_t> bookmarkRows(const SyncTempo& tempo, const std::vector<double>& seconds)
{
    std::vector<uint32_t> out;
    for (double s : seconds) {
        // The row the moment falls in, as the show's rows count.
        const uint32_t row = uint32_t(std::clamp(std::floor(tempo.rowAt(s)), 0.0, double(UINT32_MAX)));
        // Only neighbours are compared, so times must come in order for each row to appear once.
        if (out.empty() || out.back() != row)
            out.push_back(row);
    }
    return out;
}
