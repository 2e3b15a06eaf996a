/*
 * Adds readings at the back and drops old ones from the front, so the times in the deque stay
 * strictly increasing.
 */
#include "editor/model/value_history.h"

void ValueHistory::add(double at, float value)
{
    if (!readings_.empty() && at < readings_.back().first)
        readings_.clear();
    if (!readings_.empty() && at == readings_.back().first) {
        readings_.back().second = value;  // the same frame drawn again
        return;
    }
    readings_.emplace_back(at, value);
    // The loop needs no empty check: with a length of zero or more, the reading just added stops
    // it.
    while (readings_.front().first < at - seconds_)
        readings_.pop_front();
}
