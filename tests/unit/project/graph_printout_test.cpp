// The --inspect report: one line per node with typed output values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "graph/node_graph.h"
#include "graph/registry.h"
#include "project/graph_printout.h"

namespace {

// Checks the text report of a node graph from three sides: the conversion of seconds to whole
// frames, the formatting of output words by their declared type, and complete reports at chosen
// music positions. Reports are captured in string streams and split into lines, so that line i can
// be compared with node i.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(Inspect, FramesAtSecondsRoundsToTheNearestFrame)
{
    struct Case {
        double seconds;
        bool ok;
        uint32_t frames;
    };
    // The count has to fit 32 bits: 97391.5 * 44100 = 4294965150 does, while 97391.55 * 44100 =
    // 4294967355 exceeds 4294967295 and is refused.
    const Case cases[] = {
        {0.0, true, 0},
        {4.5, true, 198450},
        {1.0 / 44100.0 * 0.49, true, 0},
        {1.0 / 44100.0 * 0.51, true, 1},
        {97391.5, true, 4294965150u},
        {97391.55, false, 0},
        {-1.0, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases) {
        // The starting value matches no expected count, so a successful call that left its result
        // unwritten would fail below.
        uint32_t frames = 12345;
        EXPECT_EQ(framesAtSeconds(c.seconds, frames), c.ok) << c.seconds;
        if (c.ok) {
            EXPECT_EQ(frames, c.frames) << c.seconds;
        }
    }
}

TEST(Inspect, PrintsEachOutputByItsType)
{
    NodeGraph graph;
    Node* n = createNode(static_cast<int32_t>(NodeKind::Group));
    graph.append(n);
    n->outputCount = 6;
    const struct {
        ParamType type;
        uint32_t word;
    } outs[6] = {
        {ParamType::Float, floatToWord(0.1f)},
        {ParamType::Float, floatToWord(-std::numeric_limits<float>::quiet_NaN())},
        {ParamType::Float, floatToWord(-0.0f)},
        {ParamType::Int, intToWord(-31337)},
        {ParamType::Program, 18u},
        {ParamType::Float, floatToWord(97391.55f)},
    };
    for (int j = 0; j < 6; ++j) {
        n->outputs[j].type = static_cast<int32_t>(outs[j].type);
        n->outputs[j].value = outs[j].word;
    }
    graph.append(createNode(static_cast<int32_t>(NodeKind::Time)));
    std::ostringstream out;
    printGraphState(graph, out);
    // Floats get nine significant digits, enough to identify a float exactly. The sign is kept for
    // -0 but not printed for NaN.
    EXPECT_EQ(out.str(), "0 GroupNode 0.100000001 nan -0 -31337 18 97391.5469\n1 TimeNode\n");
}

TEST(Inspect, ReportsTheShowAtAMusicPosition)
{
    std::ostringstream out, err;
    ASSERT_EQ(inspectShow(4.5, out, err), 0) << err.str();
    const auto report = lines(out.str());
    ASSERT_EQ(report.size(), 30u);
    EXPECT_EQ(report[0], "0 ClearNode 0 1920 810");  // pass-throughs, no drawing
    EXPECT_EQ(report[17], "17 GroupNode 0.623909831 0.619590223 0.501701951 0");
    // Graph time runs at twice the music position: 4.5 s gives 9 here, and node 29 halves it back
    // to 4.5.
    EXPECT_EQ(report[19], "19 TimeNode 9");
    EXPECT_EQ(report[23], "23 GroupNode 0.261999995");
    EXPECT_EQ(report[24], "24 GroupNode 0.875");
    EXPECT_EQ(report[29], "29 MultiplyNode 4.5");
    EXPECT_EQ(report[7].rfind("7 GroupNode -22.9028225 4.03382444 -10.6374216 ", 0), 0u) << report[7];
}

TEST(Inspect, ShowsNaNAsNan)
{
    std::ostringstream out, err;
    ASSERT_EQ(inspectShow(127.5, out, err), 0) << err.str();
    EXPECT_EQ(lines(out.str())[24], "24 GroupNode nan");
}

TEST(Inspect, RejectsAPositionOutsideTheClock)
{
    std::ostringstream out, err;
    EXPECT_EQ(inspectShow(-2.0, out, err), 1);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str().rfind("INSPECT: ", 0), 0u) << err.str();
}

}  // namespace
