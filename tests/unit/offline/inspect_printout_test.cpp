// The --inspect report: the state lines as they were, each node's name from
// the show's source, its inputs under its kind's names with their links, and
// a TextNode's page in view.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph/node.h"
#include "offline/inspect_printout.h"
#include "project/embedded_project.h"
#include "project/graph_printout.h"
#include "project/show_project.h"

namespace {

// Takes the text of inspectPrintout apart by its indentation: a line starting with three spaces
// belongs to the node above it, and any other line is a state line. The tests run the report at
// chosen music positions and compare a single node's block or the state lines alone. The project
// comes from chooseShowProject, whose choice outlasts the call, so a test that depends on names or
// pages makes its own choice first.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string report(double seconds)
{
    // EXPECT is used because a fatal assertion returns without a value and cannot stand in a
    // function that returns a string. After a failure the caller still gets whatever was printed.
    std::ostringstream out, err;
    EXPECT_EQ(0, inspectPrintout(seconds, out, err)) << err.str();
    return out.str();
}

// The lines under node `index`'s state line, up to the next node's.
std::vector<std::string> linesOfNode(const std::string& text, int index)
{
    std::vector<std::string> found;
    bool inside = false;
    for (const std::string& line : linesOf(text)) {
        // Each state line switches the block on or off. The space after the number matters: index
        // 1 looks for "1 " and so does not match the line of node 10.
        if (line.rfind("   ", 0) != 0)
            inside = line.rfind(std::to_string(index) + " ", 0) == 0;
        else if (inside)
            found.push_back(line);
    }
    return found;
}

TEST(InspectPrintout, InputsAreLabelledWithTheirKindsNames)
{
    using L = std::vector<std::string>;
    // Labels depend on the number of inputs as well as the kind. A Pass with 6 inputs ends in
    // framebuffer, width and height, with parameters between them and the program; with 2 there is
    // no room for that tail. A surplus input gets a numbered label, before the tail for Clear
    // (input 4) but at the end for Text (input 10).
    struct Case {
        NodeKind kind;
        int inputs;
        L labels;
    } cases[] = {
        {NodeKind::Pass, 6, {"program", "parameter 0", "parameter 1", "framebuffer", "width", "height"}},
        {NodeKind::Pass, 2, {"program", "parameter 0"}},  // too few for its tail: parameters all the same
        {NodeKind::Clear, 7, {"red", "green", "blue", "depth", "framebuffer", "width", "height"}},
        {NodeKind::Clear, 8, {"red", "green", "blue", "depth", "input 4", "framebuffer", "width", "height"}},
        {NodeKind::Target, 4, {"width", "height", "colours", "depth"}},
        {NodeKind::TargetPass, 5, {"program", "width", "height", "parameter 0", "parameter 1"}},
        {NodeKind::Pyramid, 4, {"program", "width", "height", "parameter 0"}},
        {NodeKind::Attachment, 4, {"attachment", "framebuffer", "width", "height"}},
        {NodeKind::Text, 11,
         {"x", "y", "size", "red", "green", "blue", "centre", "framebuffer", "width", "height", "input 10"}},
        {NodeKind::Group, 2, {"value 0", "value 1"}},
        {NodeKind::Add, 2, {"a", "b"}},
        {NodeKind::Multiply, 2, {"a", "b"}},
        {NodeKind::Clip, 2, {"time", "loop"}},
        {NodeKind::Time, 1, {"input 0"}},
        {NodeKind::Sync, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nodeKindName(int32_t(c.kind))) + " with " + std::to_string(c.inputs));
        EXPECT_EQ(c.labels, inputLabels(int32_t(c.kind), c.inputs));
    }
}

TEST(InspectPrintout, KeepsTheStateLinesAndAddsNamesInputsAndPages)
{
    chooseShowProject({});
    const std::string text = report(44.0);
    // Every line that is not indented is the state report's, in its order.
    std::ostringstream state, err;
    // The same position goes to both reports, so their state lines describe the same moment.
    ASSERT_EQ(0, inspectShow(44.0, state, err)) << err.str();
    std::vector<std::string> unindented;
    for (const std::string& line : linesOf(text))
        if (line.rfind("   ", 0) != 0)
            unindented.push_back(line);
    EXPECT_EQ(linesOf(state.str()), unindented);

    // An input without a link shows its value alone, and framebuffer 0 is also told as the screen.
    EXPECT_EQ((std::vector<std::string>{
                  "   name screen",
                  "   inputs red 0  green 0  blue 0  depth 0  framebuffer 0 (the screen)  width 1920  height 810"}),
              linesOfNode(text, 0));
    const std::vector<std::string> row1 = linesOfNode(text, 10);
    // The indexes below need all three lines: name, inputs, page.
    ASSERT_EQ(3u, row1.size()) << text;
    EXPECT_EQ("   name text-row-1", row1[0]);
    // A linked input names its source by index, name and output after the value. Digits such as
    // 0.282000005 are the 32-bit float nearest to 0.282, printed to nine places.
    EXPECT_EQ(0u, row1[1].rfind("   inputs x -0.818000019 (from 21 row-1-scroll output 0)  y 0.282000005  size "
                                "0.261999995 (from 23 text-size output 0)  red ", 0))
        << row1[1];
    // Searched for separately, so the colour values in between are not fixed by this test.
    EXPECT_NE(std::string::npos, row1[1].find("  framebuffer 0 (from 9 text-clear output 0)  width ")) << row1[1];
    EXPECT_EQ("   page 1 of 6 in view: \"DEAR CODERS,\"", row1[2]);
    EXPECT_EQ((std::vector<std::string>{"   name time"}), linesOfNode(text, 19)) << "a TimeNode has no inputs";
}

TEST(InspectPrintout, TellsThePagesInViewAsTheRowsScroll)
{
    chooseShowProject({});
    // The positions cover no page, one page and two pages in view at once, and a last page, 5 of
    // 5. The total belongs to the node: 6 for nodes 10 and 15, 5 for node 16.
    struct Case {
        double seconds;
        int node;
        const char* said;
    } cases[] = {
        {4.5, 10, "   no page in view"},
        {48.0, 10, "   pages 1 and 2 of 6 in view: \"DEAR CODERS,\" and \"it is that time\""},
        {72.0, 15, "   page 3 of 6 in view: \"August 2027\""},
        {118.0, 16, "   page 5 of 5 in view: \"info: lumenfold.example\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::vector<std::string> lines = linesOfNode(report(c.seconds), c.node);
        // Calling back() on an empty vector is undefined, so a node missing from the report must
        // end the test here. The page line is the last of a node's block.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(c.said, lines.back());
    }
}

TEST(InspectPrintout, ABlobHasNoNamesToTell)
{
    const std::span<const uint8_t> embedded = embeddedProjectBlob();
    chooseShowProject(std::vector<uint8_t>(embedded.begin(), embedded.end()));
    const std::string text = report(44.0);
    // Put back before the checks, because a failing ASSERT leaves the function at once and later
    // tests would then run on the blob.
    chooseShowProject({});
    EXPECT_EQ(std::string::npos, text.find("   name ")) << text.substr(0, 400);
    const std::vector<std::string> row1 = linesOfNode(text, 10);
    // Without the name line only inputs and page remain, so the inputs move up to index 0, and a
    // link reads "from 21 output 0" with no name in it.
    ASSERT_EQ(2u, row1.size()) << text;
    EXPECT_EQ(0u, row1[0].rfind("   inputs x -0.818000019 (from 21 output 0)  y ", 0)) << row1[0];
}

TEST(InspectPrintout, RefusesATimeOutsideTheClock)
{
    std::ostringstream out, err;
    EXPECT_EQ(1, inspectPrintout(-1.0, out, err));
    // A refused position leaves the output stream empty; the reason goes to the error stream
    // alone.
    EXPECT_EQ("", out.str());
    EXPECT_EQ(0u, err.str().rfind("INSPECT: the music position must lie between 0 and 97391 seconds", 0)) << err.str();
}

}  // namespace
