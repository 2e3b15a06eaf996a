// The error panel's lines: the whole message, wrapped at spaces to the
// panel's width, its own new lines kept, a word wider than the panel cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/error_panel.h"

namespace {

// Every character one unit wide.
std::vector<GlyphMetricsFloat> unitMetrics()
{
    std::vector<GlyphMetricsFloat> m(kFontListCount);
    for (GlyphMetricsFloat& g : m)
        g.gmfCellIncX = 1.0f;
    return m;
}

TEST(ErrorPanel, WrapsTheWholeMessage)
{
    const auto m = unitMetrics();
    const struct {
        std::string text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 10, {"short"}},
        {"GL: program 28: the fragment stage does not compile", 20,
         {"GL: program 28: the", "fragment stage does", "not compile"}},
        {"first line\n0:12(3): error: syntax error", 16, {"first line", "0:12(3): error:", "syntax error"}},
        {"abcdefghijkl xy", 5, {"abcde", "fghij", "kl xy"}},
        {"a\n\nb", 5, {"a", "", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lines, wrapText(c.text, m, c.width)) << c.text;
    // Nothing is lost: a 300-character message comes out whole.
    std::string longMessage = "word";
    for (int i = 1; i < 50; ++i)
        longMessage += " word" + std::to_string(i % 10);
    std::string joined;
    for (const std::string& line : wrapText(longMessage, m, 23)) {
        EXPECT_LE(line.size(), 23u) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(longMessage, joined);
}

}  // namespace
