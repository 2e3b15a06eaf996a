// The text layer of the show at moments of its timeline: the rows stand
// right of the screen during the first shots, and page 1 rests at the left
// with its three rows at their heights. Reads the text target itself (node
// 8), so the scene and the glow do not blur the answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gl/offline/small_show.h"
#include "graph/node_graph.h"
#include "offline/offline_frame.h"
#include "platform/gl_context.h"
#include "platform/gl_entry.h"
#include "show/show_session.h"

namespace {

constexpr int kWidth = 384, kHeight = 216;
constexpr int kTargetWidth = 384, kTargetHeight = 162;  // 1920 x 810 scaled down
constexpr int32_t kTextTargetNode = 8;

struct Lit {
    double x, y;  // normalised device coordinates of a text pixel
};

class TextPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        context_ = openOffscreenGl(kWidth, kHeight, &error);
        ASSERT_TRUE(context_) << error;
        session_ = ShowSession::start(kWidth, kHeight, {}, &error);
        ASSERT_TRUE(session_) << error;
        ASSERT_GE(shrinkShowTargets(session_->graph(), kTargetWidth, kTargetHeight), 10);
    }

    // Text pixels of the text target at music position `seconds`.
    std::vector<Lit> textAt(double seconds)
    {
        NodeGraph& graph = session_->graph();
        FixedClock clock;
        primeOfflineClock(graph, clock, seconds, 60.0);
        renderOfflineFrame(graph, clock, seconds, 60.0, 0);
        const Node* target = graph.node(kTextTargetNode);
        const int32_t fb = target->outputInt(0);
        EXPECT_GT(fb, 0);
        std::vector<float> rgba(size_t(kTargetWidth) * kTargetHeight * 4);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(fb));
        glReadPixels(0, 0, kTargetWidth, kTargetHeight, GL_RGBA, GL_FLOAT, rgba.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        std::vector<Lit> lit;
        for (int y = 0; y < kTargetHeight; ++y)
            for (int x = 0; x < kTargetWidth; ++x)
                if (rgba[(size_t(y) * kTargetWidth + x) * 4] > 0.3f)
                    lit.push_back({(x + 0.5) / kTargetWidth * 2 - 1, (y + 0.5) / kTargetHeight * 2 - 1});
        return lit;
    }

    std::unique_ptr<OffscreenGl> context_;
    std::unique_ptr<ShowSession> session_;
};

TEST_F(TextPages, NoTextDuringTheFirstShots)
{
    EXPECT_TRUE(textAt(20.0).empty());
}

TEST_F(TextPages, PageOneRestsAtTheLeftInThreeRows)
{
    const std::vector<Lit> lit = textAt(44.0);
    ASSERT_FALSE(lit.empty());
    // Row baselines at y = 0.282, 0 and -0.302; capitals reach about 0.16 up.
    struct Band {
        double low, high;
        int count = 0;
    };
    Band bands[3] = {{0.25, 0.47}, {-0.03, 0.19}, {-0.33, -0.11}};
    for (const Lit& p : lit) {
        if (p.x > -0.1)
            continue;  // page 1 rests at x = -0.818 and ends before the middle
        for (Band& b : bands)
            if (p.y >= b.low && p.y <= b.high)
                ++b.count;
        EXPECT_GT(p.x, -0.85) << "text left of where page 1 rests";
    }
    for (const Band& b : bands)
        EXPECT_GT(b.count, 20) << "row between y " << b.low << " and " << b.high;
}

// The event's page rests whole on the screen: the rows' resting positions
// were laid out for glyphs measured in units of the face's cell height, and
// with em units this page ran off the right edge.
TEST_F(TextPages, TheEventPageRestsWholeOnTheScreen)
{
    const std::vector<Lit> lit = textAt(72.0);
    ASSERT_FALSE(lit.empty());
    double right = -1.0;
    for (const Lit& p : lit)
        right = std::max(right, p.x);
    EXPECT_LT(right, 0.95);
}

// At each page's rest the text target holds that page whole, inside
// x in [-0.97, 0.97], and nothing of the pages before or after it.
TEST_F(TextPages, EveryPageRestsInsideTheTarget)
{
    const struct {
        double seconds;
        bool leftHalf;  // where the page's text begins
    } rests[] = {{44.0, true}, {57.0, true}, {72.0, false}, {86.0, true}, {100.0, true}, {118.0, true}};
    for (const auto& rest : rests) {
        const std::vector<Lit> lit = textAt(rest.seconds);
        ASSERT_FALSE(lit.empty()) << rest.seconds << " s";
        std::vector<double> xs;
        for (const Lit& p : lit)
            xs.push_back(p.x);
        std::sort(xs.begin(), xs.end());
        EXPECT_GE(xs.front(), -0.97) << rest.seconds << " s";
        EXPECT_LE(xs.back(), 0.97) << rest.seconds << " s";
        EXPECT_EQ(xs.front() < 0.0, rest.leftHalf) << rest.seconds << " s: text from x " << xs.front();
        // One page: no stretch of empty columns as wide as the space between
        // two pages (a line's words are at most two spaces apart).
        double widestGap = 0.0;
        for (size_t i = 1; i < xs.size(); ++i)
            widestGap = std::max(widestGap, xs[i] - xs[i - 1]);
        EXPECT_LT(widestGap, 0.3) << rest.seconds << " s: another page shows";
    }
}

}  // namespace
