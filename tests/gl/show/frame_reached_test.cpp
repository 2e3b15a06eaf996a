// The invitation's frame at 45.5 s (page 1 at rest: "DEAR CODERS," over
// "MUSICIANS" over "ARTISTS") is the same picture however the show got
// there: started there, played into it, or moved there while paused, from
// 15.5 s where the rows stand right of the screen, by a seek, by an
// editor's row or followed by a reload. The last frame of every path is
// drawn with the same frame number, which grain and dither follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl/back_buffer.h"
#include "graph/clock.h"
#include "platform/gl_context.h"
#include "project/show_project.h"
#include "show/show_session.h"
#include "sync/sync_timeline.h"

namespace {

constexpr int kWidth = 96, kHeight = 54;
constexpr int32_t kRow1Scroll = 21;
constexpr int32_t kLastFrameNumber = 100000;
constexpr double kFps = 60.0;
// 45.5 s: row 364 at 120 beats a minute and 4 rows a beat.
constexpr uint32_t kPageOne = 2006550;
constexpr uint32_t kPageOneRow = 364;

uint32_t clockAt(double seconds)
{
    return static_cast<uint32_t>(seconds * 44100.0 + 0.5);
}

// A session as the live show drives it: frames drawn at the clock's count,
// the frame counter rising by one a frame.
class Player {
public:
    explicit Player(double startSeconds)
    {
        std::string error;
        // Targets of the window's letterbox, not 1920 x 810: milliseconds a frame.
        session_ = ShowSession::start(kWidth, kHeight, {}, &error, RenderScale{true, 1.0}, false,
                                      FirstFrame{clockAt(startSeconds), {}});
        EXPECT_TRUE(session_) << error;
        graph().frameCounter = 1;
        clock_.set(clockAt(startSeconds));
    }
    bool started() const { return session_ != nullptr; }
    NodeGraph& graph() { return session_->graph(); }
    ShowSession& session() { return *session_; }
    void moveTo(uint32_t frames) { clock_.set(frames); }
    void draw()
    {
        graph().clock = &clock_;
        graph().evaluateFrame();
        ++graph().frameCounter;
    }
    // Playing: a frame every 1/60 s up to (not at) `seconds`.
    void playTo(double seconds)
    {
        for (double t = double(clock_.framesPlayed()) / 44100.0; t < seconds; t += 1.0 / kFps) {
            moveTo(clockAt(t));
            draw();
        }
    }
    std::vector<uint8_t> lastFrame()
    {
        graph().frameCounter = kLastFrameNumber;
        draw();
        glFinish();
        return backBufferPixels(kWidth, kHeight);
    }

private:
    std::unique_ptr<ShowSession> session_;
    FixedClock clock_;
};

// Played from 15 s and paused at 15.53 s: the pause draws the frame again
// at the music's time then, a little after the last frame played.
void pausedAt15(Player& p)
{
    p.playTo(15.52);
    p.moveTo(clockAt(15.53));
    p.draw();
}

TEST(FrameReached, IsTheSameHoweverTheShowGotThere)
{
    std::string error;
    auto context = openOffscreenGl(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;
    ASSERT_EQ(kPageOne, firstFrameOfRow(SyncTempo{120.0f, 4}, kPageOneRow, 44100.0));

    std::vector<uint8_t> want;
    float wantScroll = 0;
    {
        Player started(45.5);
        ASSERT_TRUE(started.started());
        want = started.lastFrame();
        wantScroll = started.graph().node(kRow1Scroll)->outputFloat(0);
    }

    struct Case {
        const char* name;
        double start;
        std::function<void(Player&)> arrive;
    };
    const Case cases[] = {
        {"played into it", 40.0, [](Player& p) { p.playTo(45.5); }},
        {"a seek while paused", 15.0,
         [](Player& p) {
             pausedAt15(p);
             p.moveTo(kPageOne);
         }},
        {"a seek after the overlay drew the paused frame again", 15.0,
         [](Player& p) {
             pausedAt15(p);
             p.draw();
             p.moveTo(kPageOne);
         }},
        {"the editor's row while paused", 15.0,
         [](Player& p) {
             pausedAt15(p);
             p.moveTo(static_cast<uint32_t>(firstFrameOfRow(SyncTempo{120.0f, 4}, kPageOneRow, 44100.0)));
         }},
        {"a reload while paused", 15.0,
         [](Player& p) {
             pausedAt15(p);
             p.moveTo(kPageOne);
             p.draw();
             std::string why;
             const auto blob = showProjectBlob();
             ASSERT_TRUE(p.session().reloadProject({blob.begin(), blob.end()}, &why)) << why;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player p(c.start);
        ASSERT_TRUE(p.started());
        c.arrive(p);
        const std::vector<uint8_t> got = p.lastFrame();
        EXPECT_EQ(wantScroll, p.graph().node(kRow1Scroll)->outputFloat(0)) << "row 1 stands elsewhere";
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != want[i];
        EXPECT_EQ(0u, differing) << "bytes of the picture differ";
    }
}

}  // namespace
