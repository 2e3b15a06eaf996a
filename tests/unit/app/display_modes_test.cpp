// The dialog's mode rules: 32-bit modes only, only neighbours of equal size
// merge, the first 1920-wide entry is preselected, labels "W x H"; and the
// letterbox height the chosen width gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display_modes.h"

namespace {

// The defaults describe a 32-bit mode (4 bytes per pixel) at 60 Hz, so a case spells out only what
// it varies; mode(640, 480, 3) is a 24-bit mode.
RawDisplayMode mode(uint32_t w, uint32_t h, uint32_t bytes = 4, int hz = 60)
{
    return {w, h, bytes, hz};
}

// One input list with its expected result. The labels also fix the expected number of entries, and
// preselected is an index into the merged list, not into raw, with -1 for no preselection.
struct ModeCase {
    const char* name;
    std::vector<RawDisplayMode> raw;
    std::vector<std::string> labels;
    int preselected;
};

TEST(DisplayModeList, FollowsTheRules)
{
    // In the first case the 50 Hz mode has the same size as the entry before it and merges into
    // it, while the last 1920 x 1080 follows 1280 x 720 and so gets its own entry: four raw modes
    // give three labels.
    const std::vector<ModeCase> cases = {
        {"refresh rates merge, a later equal size comes back",
         {mode(1920, 1080, 4, 60), mode(1920, 1080, 4, 50), mode(1280, 720), mode(1920, 1080)},
         {"1920 x 1080", "1280 x 720", "1920 x 1080"},
         0},
        {"other depths are skipped and do not break a run",
         {mode(1920, 1080, 4), mode(1920, 1080, 2), mode(1920, 1080, 4)},
         {"1920 x 1080"},
         0},
        {"the first 1920-wide entry is preselected wherever it is",
         {mode(2560, 1440), mode(1280, 1024), mode(1920, 1200), mode(1920, 1080)},
         {"2560 x 1440", "1280 x 1024", "1920 x 1200", "1920 x 1080"},
         2},
        {"no 1920-wide mode: nothing preselected",
         {mode(1024, 768), mode(800, 600), mode(640, 480, 3)},
         {"1024 x 768", "800 x 600"},
         -1},
        {"no 32-bit mode: an empty list", {mode(640, 480, 2), mode(1920, 1080, 3)}, {}, -1},
        {"a 1920-wide mode of another depth is not preselected",
         {mode(1920, 1080, 2), mode(1280, 720)},
         {"1280 x 720"},
         -1},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayModeList list = buildDisplayModeList(c.raw);
        EXPECT_EQ(c.labels, list.labels);
        // Must stay an ASSERT: the loop below indexes c.labels by entry number and would read past
        // its end if there were more entries than labels. A failure here leaves the whole test, so
        // later cases do not run.
        ASSERT_EQ(c.labels.size(), list.entries.size());
        // Labels and entries are parallel, so formatting the size of entry i must give label i
        // again.
        for (size_t i = 0; i < list.entries.size(); ++i)
            EXPECT_EQ(c.labels[i], displayModeLabel(list.entries[i].width, list.entries[i].height));
        EXPECT_EQ(c.preselected, list.preselected);
    }
}

TEST(DisplayModeList, KeepsAtMost4096Entries)
{
    std::vector<RawDisplayMode> raw;
    // Each height differs from the one before, so no two modes merge and the 5000 modes alone
    // exceed the limit.
    for (uint32_t i = 0; i < 5000; ++i)
        raw.push_back(mode(1000, 100 + i));
    raw.push_back(mode(1920, 1080));
    DisplayModeList list = buildDisplayModeList(raw);
    ASSERT_EQ(kMaxDisplayModes, list.entries.size());
    // Entry i has height 100 + i, so index 4095, the last of 4096, has height 4195. This shows
    // that the front of the list is kept.
    EXPECT_EQ(100u + 4095u, list.entries.back().height);
    EXPECT_EQ(-1, list.preselected);  // the 1920 x 1080 at the end did not make it in
}

TEST(DisplayModeList, LabelsHaveNoLeadingZeros)
{
    EXPECT_EQ("1920 x 1080", displayModeLabel(1920, 1080));
    EXPECT_EQ("640 x 480", displayModeLabel(640, 480));
    EXPECT_EQ("0 x 7", displayModeLabel(0, 7));
}

TEST(ScreenSize, LetterboxHeightIsWidthTimes810Over1920)
{
    struct Case { int32_t width, letterbox; };
    // Widths that do not divide evenly are included: 1366 * 810 / 1920 is about 576.3 and gives
    // 576, and 1 gives 0.
    for (Case c : {Case{1920, 810}, Case{1280, 540}, Case{1366, 576}, Case{2560, 1080}, Case{1024, 432},
                   Case{1, 0}, Case{3840, 1620}}) {
        EXPECT_EQ(c.letterbox, computeLetterboxHeight(c.width)) << c.width;
        // 777 matches none of the widths' usual heights, which shows that the screen height passes
        // through unchanged and has no effect on the letterbox height.
        ScreenSize s = screenSizeFor(c.width, 777);
        EXPECT_EQ(c.width, s.screenWidth);
        EXPECT_EQ(777, s.screenHeight);
        EXPECT_EQ(c.letterbox, s.letterboxHeight);
    }
}

}  // namespace

namespace {

// --mode against what the display can show: fullscreen needs an offered
// mode, a window must fit on the desktop; a refusal names the sizes offered
// (the first eight of a long list).
// --list-modes prints each entry as --mode takes it, and --mode then takes it.
TEST(DisplayModes, EachEntryIsGivenAsModeTakesIt)
{
    const DisplayModeList list = buildDisplayModeList({{1920, 1080, 4, 60}, {1280, 720, 4, 60}, {640, 480, 4, 60}});
    const RawDisplayMode desktop{1920, 1080, 4, 60};
    // Without this count an empty list would let the loop below pass without checking anything.
    ASSERT_EQ(3u, list.entries.size());
    EXPECT_EQ("1280x720", displayModeArgument(1280, 720));
    for (const DisplayModeEntry& e : list.entries) {
        const std::string argument = displayModeArgument(e.width, e.height);
        SCOPED_TRACE(argument);
        const ParsedCommandLine parsed = parseCommandLine({"--mode", argument});
        ASSERT_TRUE(parsed.ok) << parsed.error;
        // Checked before the dereferences below, since a successful parse alone does not prove
        // that a mode was set.
        ASSERT_TRUE(parsed.options.displayMode);
        EXPECT_EQ(e.width, uint32_t(parsed.options.displayMode->width));
        EXPECT_EQ(e.height, uint32_t(parsed.options.displayMode->height));
        // An empty string means the mode is accepted; the final false asks for fullscreen, so the
        // size has to be in the list.
        EXPECT_EQ("", modeRefusal(list, desktop, e.width, e.height, false));
    }
}

TEST(DisplayModes, ModeRefusalNamesWhatTheDisplayOffers)
{
    // Builds the list through the real function with 32-bit modes, so sizes that differ from their
    // neighbour all become entries, in the order given.
    auto listOf = [](std::vector<std::pair<uint32_t, uint32_t>> sizes) {
        std::vector<RawDisplayMode> raw;
        for (auto [w, h] : sizes)
            raw.push_back({w, h, 4, 60});
        return buildDisplayModeList(raw);
    };
    const DisplayModeList two = listOf({{1920, 1080}, {1280, 720}});
    // Ten sizes, two more than a refusal names. 1024x768 is the tenth and is still accepted below,
    // so the cut applies to the message and not to the check.
    const DisplayModeList many = listOf({{3840, 2160}, {2560, 1440}, {1920, 1200}, {1920, 1080}, {1680, 1050},
                                         {1600, 900}, {1440, 900}, {1366, 768}, {1280, 720}, {1024, 768}});
    const RawDisplayMode desktop{1920, 1080, 4, 60};
    // The list pointers refer to the locals above. A refusal is the expected start of the message,
    // so a row may stop early, as the 1920x1081 one does; an empty one means acceptance. The
    // windowed 1000x500 row passes although the list lacks that size, and 1921 and 1081 each
    // exceed the desktop by one pixel in one direction.
    struct Case {
        const DisplayModeList* list;
        uint32_t width, height;
        bool windowed;
        const char* refusal;
    } cases[] = {
        {&two, 1280, 720, false, ""},
        {&two, 1920, 1080, true, ""},
        {&two, 1000, 500, true, ""},
        {&two, 1921, 1080, true, "a 1921x1080 window does not fit on the 1920x1080 screen; choose a smaller --mode"},
        {&two, 1920, 1081, true, "a 1920x1081 window does not fit on the 1920x1080 screen"},
        {&two, 800, 600, false,
         "display 0 does not offer 800x600 (it offers 1920x1080, 1280x720; see --list-modes); choose one of those, "
         "or add --windowed"},
        {&many, 1024, 768, false, ""},
        {&many, 640, 480, false,
         "display 0 does not offer 640x480 (it offers 3840x2160, 2560x1440, 1920x1200, 1920x1080, 1680x1050, "
         "1600x900, 1440x900, 1366x768, ...; see --list-modes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.windowed ? " windowed" : ""));
        const std::string refusal = modeRefusal(*c.list, desktop, c.width, c.height, c.windowed);
        // Acceptance needs its own comparison, because an empty prefix would match any message. In
        // the other branch rfind with position 0 can match only at the start, giving 0 for a match
        // and npos otherwise.
        if (*c.refusal == '\0')
            EXPECT_EQ("", refusal);
        else
            EXPECT_EQ(0u, refusal.rfind(c.refusal, 0)) << refusal;
    }
}

}  // namespace
