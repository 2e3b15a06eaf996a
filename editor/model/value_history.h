// A float output's last seconds, for the Preview panel's plot: readings at
// show times, kept while they lie within `seconds` of the newest. A reading
// earlier than the one before it (a seek back, a section's loop) starts the
// history over, so the plot never folds back on itself.
#pragma once
#include <deque>
#include <utility>

class ValueHistory {
public:
    explicit ValueHistory(double seconds) : seconds_(seconds) {}
    void add(double at, float value);
    void clear() { readings_.clear(); }
    // (show time, value), oldest first.
    const std::deque<std::pair<double, float>>& readings() const { return readings_; }

private:
    double seconds_;
    std::deque<std::pair<double, float>> readings_;
};
