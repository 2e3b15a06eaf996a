// The capture's progress line: its text, and that it is drawn in place only
// when enabled, not faster than a few times a second, with the last frame
// always shown and the line ended at the finish.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "offline/capture_progress.h"

namespace {

std::string contents(std::FILE* f)
{
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;)
        s += static_cast<char>(c);
    return s;
}

size_t count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST(CaptureProgress, TimeLeftText)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"}, {-3, "0:00"}, {0.2, "0:01"}, {59, "0:59"}, {60, "1:00"},
        {117, "1:57"}, {3599.5, "1:00:00"}, {3661, "1:01:01"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(text, formatTimeLeft(seconds)) << seconds;
}

TEST(CaptureProgress, LineText)
{
    EXPECT_EQ("CAPTURE: 120 of 600 frames, 4.00 frames/s, 2:00 left", captureProgressText("CAPTURE", 120, 600, 30.0));
    EXPECT_EQ("CAPTURE: 0 of 600 frames, 0.00 frames/s, --:-- left", captureProgressText("CAPTURE", 0, 600, 0.0));
    EXPECT_EQ("CAPTURE: 5 of 5 frames, 0.50 frames/s, 0:00 left", captureProgressText("CAPTURE", 5, 5, 10.0));
    EXPECT_EQ("CAPTURE: 3 of 30 frames, 0.23 frames/s, 1:57 left", captureProgressText("CAPTURE", 3, 30, 13.0));
    EXPECT_EQ("CAPTURE: 250 of 300 frames, 25.0 frames/s, 0:02 left", captureProgressText("CAPTURE", 250, 300, 10.0));
    // A recording's line goes under its own tag.
    EXPECT_EQ("RECORD: 120 of 600 frames, 4.00 frames/s, 2:00 left", captureProgressText("RECORD", 120, 600, 30.0));
}

TEST(CaptureProgress, DrawsInPlaceOnlyWhenEnabled)
{
    std::FILE* quiet = std::tmpfile();
    ASSERT_NE(nullptr, quiet);
    {
        CaptureProgress p("CAPTURE", 3, quiet, false);
        for (int k = 0; k <= 3; ++k)
            p.frameDone(k);
        p.finish();
    }
    EXPECT_EQ("", contents(quiet));
    std::fclose(quiet);

    std::FILE* shown = std::tmpfile();
    ASSERT_NE(nullptr, shown);
    CaptureProgress p("RECORD", 100, shown, true);
    p.frameDone(0);
    p.frameDone(1);  // within a quarter second of the last drawing: skipped
    p.frameDone(100);  // the last frame is always drawn
    p.finish();
    const std::string s = contents(shown);
    EXPECT_EQ(2u, count(s, "\rRECORD: ")) << s;
    EXPECT_NE(std::string::npos, s.find("\rRECORD: 0 of 100 frames")) << s;
    EXPECT_EQ(std::string::npos, s.find("1 of 100 frames")) << s;
    EXPECT_NE(std::string::npos, s.find("\rRECORD: 100 of 100 frames")) << s;
    EXPECT_EQ('\n', s.back());
    EXPECT_EQ(1u, count(s, "\n"));
    std::fclose(shown);
}

}  // namespace
