// What the time line panel shows and keeps, without a screen: the beat grid
// over a span of show time, the section marks A and B, and the bookmarks
// (show times; a show with sync tracks keeps them as the .rocket file's
// rows, see bookmarkRows / bookmarkSeconds).
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "sync/sync_timeline.h"

enum class GridLevel { Bar, Beat, Row };

struct GridLine {
    double seconds = 0.0;
    GridLevel level = GridLevel::Bar;
    uint64_t row = 0;  // the row the line stands on
    bool operator==(const GridLine&) const = default;
};

// The lines of the grid over show time [from, to], four beats to the bar,
// as fine as lines at least `minSpacing` seconds apart allow: rows, beats
// and bars while rows are that far apart; beats and bars while beats are;
// else bars, every 2^k-th of them (k as small as the spacing allows).
// A line's seconds: the first moment of its row.
std::vector<GridLine> beatGrid(const SyncTempo& tempo, double from, double to, double minSpacing);

// A and B, each set at the play head; the loop runs while both are set and
// B lies after A (set the other way round, they swap).
class SectionMarks {
public:
    void setA(double seconds);
    void setB(double seconds);
    void clear() { a_.reset(), b_.reset(); }
    const std::optional<double>& a() const { return a_; }
    const std::optional<double>& b() const { return b_; }
    // Both set, B after A: the section loops.
    bool looping() const { return a_ && b_ && *b_ > *a_; }

private:
    void order();
    std::optional<double> a_, b_;
};

// Bookmarks in show time, in order, none twice.
class Bookmarks {
public:
    // Two bookmarks closer than this are one.
    static constexpr double kSameSeconds = 0.5 / 44100.0;

    const std::vector<double>& seconds() const { return seconds_; }
    void assign(std::vector<double> seconds);
    // False when one stands there already.
    bool add(double seconds);
    bool remove(size_t index);
    // The bookmark a number key names: 1 to 9 the first nine, 0 the tenth.
    std::optional<double> forKey(int digit) const;
    // The bookmark within `tolerance` of `seconds`, the nearest one.
    std::optional<size_t> near(double seconds, double tolerance) const;

private:
    std::vector<double> seconds_;
};

// A .rocket file's bookmark rows as show times (each its row's first
// moment), and show times as the rows a sync editor shows them on.
std::vector<double> bookmarkSeconds(const SyncTempo& tempo, const std::vector<uint32_t>& rows);
std::vector<uint32_t> bookmarkRows(const SyncTempo& tempo, const std::vector<double>& seconds);
