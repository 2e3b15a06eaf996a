// The editor's requests carried out on a player: a pause only when it
// changes anything, a row as a seek, a row past the show's last row as a
// seek to that row, and what changes the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graph/clock.h"
#include "sync/sync_player.h"

namespace {

class FakePlayer final : public SyncPlayer {
public:
    bool paused() const override { return paused_; }
    void setPaused(bool paused) override
    {
        paused_ = paused;
        log.push_back(paused ? "pause" : "play");
    }
    void seekToRow(uint32_t row) override { log.push_back("seek " + std::to_string(row)); }
    uint32_t lastRow() const override { return 100; }

    bool paused_ = false;
    std::vector<std::string> log;
};

EditorRequests asked(std::optional<bool> pause, std::optional<uint32_t> row = {}, bool keys = false, bool save = false)
{
    EditorRequests r;
    r.pause = pause;
    r.row = row;
    r.keysChanged = keys;
    r.save = save;
    return r;
}

TEST(EditorRequests, AreCarriedOutWithinTheShow)
{
    using Log = std::vector<std::string>;
    const struct {
        const char* what;
        bool paused;
        EditorRequests requests;
        Log log;
        bool changed;
    } cases[] = {
        {"nothing", false, asked({}), {}, false},
        {"keys only", false, asked({}, {}, true), {}, true},
        {"a pause", false, asked(true), {"pause"}, true},
        {"a pause while paused", true, asked(true), {}, false},
        {"play", true, asked(false), {"play"}, true},
        {"a row", false, asked({}, 50), {"seek 50"}, true},
        {"the last row", false, asked({}, 100), {"seek 100"}, true},
        {"the row after it", false, asked({}, 101), {"seek 100"}, true},
        {"the last row of the clock", false, asked({}, UINT32_MAX), {"seek 100"}, true},
        {"play and a row past the end", true, asked(false, 200), {"play", "seek 100"}, true},
        {"a save", false, asked({}, {}, false, true), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlayer player;
        player.paused_ = c.paused;
        EXPECT_EQ(c.changed, carryOutEditorRequests(c.requests, player));
        EXPECT_EQ(c.log, player.log);
    }
}

// The row of the show's last frame, which is the row a seek past the end
// shows: its first frame lies before the end.
TEST(EditorRequests, TheLastRowIsTheRowOfTheShowsLastFrame)
{
    const SyncTempo tempo{130.0f, 4};  // 8.67 rows a second
    for (float end : {20.0f, 20.02f, 761.3f, 99999.0f}) {
        SCOPED_TRACE(end);
        const uint32_t last = lastShowRow(tempo, end);
        const uint32_t lastFrame = lastFrameBefore(end);
        EXPECT_EQ(uint32_t(tempo.rowAt(double(lastFrame) / 44100.0)), last);
        EXPECT_LT(graphTimeFromFrames(uint32_t(firstFrameOfRow(tempo, last, 44100.0))), end);
        EXPECT_FALSE(graphTimeFromFrames(uint32_t(firstFrameOfRow(tempo, last + 1, 44100.0))) < end);
    }
    EXPECT_EQ(0u, lastShowRow(tempo, 0.0f));
}

}  // namespace
