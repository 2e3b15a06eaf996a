// The page check on a small show: a row standing still at x, measured with
// metrics of one unit a character (0.1 in x at size 0.2 on a 2:1 target).
// At rest, the page in view lies inside the margin, and alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/page_rests.h"
#include "project/show_compile.h"
#include "unit/project/unit_metrics.h"

namespace {

// A 64x32 target and one row at x, for five seconds; "framebuffer" false
// leaves the row unlinked (it draws nothing).
std::vector<uint8_t> rowAt(const std::string& x, const std::string& row, bool framebuffer = true)
{
    const std::string fb = framebuffer ? R"({"type": "framebuffer", "from": "target", "output": 0})"
                                       : R"({"type": "framebuffer", "value": 0})";
    const std::string show = R"({"format": "vantorix-show", "version": 1, "endTime": 10, "root": -1, "nodes": [
      {"name": "target", "kind": "TargetNode",
       "inputs": [{"type": "int", "value": 64}, {"type": "int", "value": 32}, {"type": "int", "value": 1},
                  {"type": "int", "value": 0}],
       "outputs": ["framebuffer", "int", "int"]},
      {"kind": "TextNode",
       "inputs": [{"type": "float", "value": )" + x + R"(}, {"type": "float", "value": 0},
                  {"type": "float", "value": 0.2}, {"type": "float", "value": 1}, {"type": "float", "value": 1},
                  {"type": "float", "value": 1}, {"type": "float", "value": 0}, )" + fb + R"(,
                  {"type": "int", "from": "target", "output": 1}, {"type": "int", "from": "target", "output": 2}],
       "outputs": [], "text": ")" + row + R"("}]}
)";
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(compileShowText(show, "rows.vxshow", blob, &error)) << error;
    return blob;
}

TEST(PageRests, ThePageInViewRestsInsideAndAlone)
{
    const auto m = unitMetrics();
    // "aaaa" at columns 0-3, "bbbb" at 14-17: page 2 starts 1.4 right of page 1.
    const std::string twoPages = "aaaa          bbbb";
    const struct {
        const char* what;
        std::string x, row;
        bool framebuffer;
        std::string problem;  // "" or its start
    } cases[] = {
        {"page 1 inside, page 2 off the right", "-0.2", twoPages, true, ""},
        {"page 2 entering at the right", "-0.6", twoPages, true, "node 1 (TextNode) page 2 at 0.25 s: resting, it "
                                                                "spans x 0.810..1.190, past the text target's right edge"},
        {"page 1 past the left margin", "-0.99", twoPages, true, "node 1 (TextNode) page 1 at 0.25 s: resting, it "
                                                                 "spans x -0.980..-0.600, past the text target's left"},
        {"page 2 inside, page 1 off the left", "-1.5", twoPages, true, ""},
        {"two pages in view", "-0.5", "aaaa    bbbb", true,
         "node 1 (TextNode) page 1 at 0.25 s: resting, it shows together with page 2: one page at a time"},
        {"a row that draws nothing is not looked at", "-0.99", twoPages, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string problem = pageRestProblem(rowAt(c.x, c.row, c.framebuffer), m);
        if (c.problem.empty())
            EXPECT_EQ("", problem);
        else
            EXPECT_EQ(0u, problem.find(c.problem)) << problem;
    }
}

}  // namespace
