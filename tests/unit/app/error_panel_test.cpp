// The error panel's lines: the whole message, wrapped at spaces to the
// panel's width, its own new lines kept, a word wider than the panel cut;
// a message laid out once for a screen, not every frame it is drawn.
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

TEST(ErrorPanel, LaysOutAMessageOncePerTextAndScreen)
{
    const auto m = unitMetrics();
    // 100 KB of words: at the smallest text still thousands of lines.
    std::string huge;
    while (huge.size() < 100000)
        huge += "word" + std::to_string(huge.size() % 7) + " ";
    ErrorPanel panel;
    panel.setText(huge);
    const Screen small{640, 360, 270};
    const ErrorPanelLayout* first = &panel.layout(small, m);
    EXPECT_EQ(8.0f, first->linePixels);  // made smaller, down to the least
    EXPECT_GT(first->lines.size(), 1000u);
    for (int frame = 0; frame < 100; ++frame)
        panel.layout(small, m);
    panel.setText(huge);  // the same message again, as a reload's poll says it
    EXPECT_EQ(first->lines, panel.layout(small, m).lines);
    EXPECT_EQ(1, panel.layoutsMade());

    // Another screen or another message: laid out again, once.
    const Screen large{1920, 1080, 810};
    for (int frame = 0; frame < 3; ++frame)
        panel.layout(large, m);
    EXPECT_EQ(2, panel.layoutsMade());
    panel.setText("short");
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(std::vector<std::string>{"short"}, panel.layout(large, m).lines);
    EXPECT_EQ(18.0f, panel.layout(large, m).linePixels);
    EXPECT_EQ(3, panel.layoutsMade());
}

}  // namespace
