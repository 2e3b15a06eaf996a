// The Preview panel's plot of a float output: its last seconds, started
// over when show time goes back.
#include <gtest/gtest.h>

#include "editor/model/value_history.h"

namespace {

std::vector<double> times(const ValueHistory& h)
{
    std::vector<double> out;
    for (const auto& [at, value] : h.readings())
        out.push_back(at);
    return out;
}

TEST(ValueHistory, KeepsTheLastSecondsAndStartsOverOnAJumpBack)
{
    ValueHistory h(2.0);
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0})
        h.add(t, float(t) * 10.0f);
    EXPECT_EQ(times(h), (std::vector<double>{1.0, 1.5, 2.0, 2.5, 3.0}));
    EXPECT_EQ(h.readings().back().second, 30.0f);
    h.add(3.0, 7.0f);
    EXPECT_EQ(times(h).size(), 5u) << "the same frame drawn again";
    EXPECT_EQ(h.readings().back().second, 7.0f);
    h.add(1.2, 1.0f);
    EXPECT_EQ(times(h), (std::vector<double>{1.2})) << "a seek back";
    h.clear();
    EXPECT_TRUE(h.readings().empty());
}

}  // namespace
