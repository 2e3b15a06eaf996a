// The page's editor link: the editor's PAUSE, SET_ROW and SAVE_TRACKS
// carried out on the show as the page's keys do, the rows the page sends
// (while playing, once after its own moves, never while paused), and a new
// connection after one is lost, over channels of the test's own.
#include "web/page_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graph/clock.h"
#include "project/sync_node.h"
#include "sync/editor_protocol.h"

namespace {

using editor_protocol::kEditorGreeting;
using editor_protocol::kPlayerGreeting;

// One connection as the editor's end sees it.
struct Wire {
    SyncChannel::State state = SyncChannel::State::Open;
    std::string toPlayer;   // not yet received by the player
    std::string fromPlayer; // everything the player sent
};

class FakeChannel final : public SyncChannel {
public:
    explicit FakeChannel(std::shared_ptr<Wire> wire) : wire_(std::move(wire)) {}
    State state() override { return wire_->state; }
    void send(std::string_view bytes) override { wire_->fromPlayer.append(bytes); }
    size_t unsent() const override { return 0; }
    size_t receive(uint8_t* buffer, size_t size) override
    {
        const size_t n = std::min(size, wire_->toPlayer.size());
        std::copy_n(wire_->toPlayer.begin(), n, buffer);
        wire_->toPlayer.erase(0, n);
        return n;
    }
    std::string closeReason() const override { return "closed by the test"; }

private:
    std::shared_ptr<Wire> wire_;
};

class FakePlayer final : public PagePlayer {
public:
    bool paused() const override { return paused_; }
    void setPaused(bool paused) override
    {
        paused_ = paused;
        log.push_back(paused ? "pause" : "play");
    }
    void seekTo(uint64_t frame) override
    {
        frames = uint32_t(frame);
        log.push_back("seek " + std::to_string(frame));
    }
    uint32_t pictureFrames() const override { return frames; }
    float endTime() const override { return end; }

    uint32_t frames = 0;
    float end = 99999.0f;  // graph time: 49999.5 s
    std::vector<std::string> log;

private:
    bool paused_ = false;
};

std::string u32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)};
}

std::string setRow(uint32_t row)
{
    return std::string(1, '\x03') + u32(row);
}

std::string pause(bool on)
{
    return std::string(1, '\x04') + std::string(1, on ? '\x01' : '\x00');
}

std::string setKey(uint32_t track, uint32_t row, float value, uint8_t interpolation)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return std::string(1, '\x00') + u32(track) + u32(row) + u32(bits) + std::string(1, char(interpolation));
}

struct PageSyncTest : testing::Test {
    PageSyncTest()
    {
        timeline->tempo = {130.0f, 4};  // 8.67 rows a second: rows do not fall on whole frames
        timeline->tracks = {{"clear:red", {{0, 0.25f, SyncInterpolation::Step}}}, {"clear:green", {}}};
        sync = std::make_unique<PageSync>(
            "ws://test", [this](std::string*) {
                wires.push_back(std::make_shared<Wire>());
                return std::make_unique<FakeChannel>(wires.back());
            },
            [this](const std::string& line) { lines.push_back(line); }, timeline);
    }

    // Connects and greets: the player's greeting and GET_TRACKs are taken
    // off the wire.
    void connect()
    {
        sync->beforeFrame(player, now);
        ASSERT_FALSE(wires.empty());
        wires.back()->toPlayer += std::string(kEditorGreeting);
        sync->beforeFrame(player, now);
        ASSERT_TRUE(sync->connected());
        const std::string asked = std::string(kPlayerGreeting) + editor_protocol::getTrack("clear:red") +
                                  editor_protocol::getTrack("clear:green");
        ASSERT_EQ(asked, wires.back()->fromPlayer.substr(0, asked.size()));
        // The row the player was at when it connected, if playing.
        wires.back()->fromPlayer.clear();
    }

    // Frames at 60 a second from `frames`, as the page draws them.
    void frame(std::string editor = {})
    {
        wires.back()->toPlayer += editor;
        now += 1.0 / 60.0;
        sync->beforeFrame(player, now);
    }

    std::shared_ptr<SyncTimeline> timeline = std::make_shared<SyncTimeline>();
    std::vector<std::shared_ptr<Wire>> wires;
    std::vector<std::string> lines;
    std::unique_ptr<PageSync> sync;
    FakePlayer player;
    double now = 100.0;
};

// SET_ROW seeks to the first frame whose row is the row asked for: the
// frame before it shows the row before.
TEST_F(PageSyncTest, SetRowSeeksToTheRowsFirstFrame)
{
    connect();
    for (uint32_t row : {0u, 1u, 37u, 1000u, 123457u}) {
        SCOPED_TRACE(row);
        frame(setRow(row));
        const uint64_t expected = firstFrameOfRow(timeline->tempo, row, 44100.0);
        ASSERT_EQ("seek " + std::to_string(expected), player.log.back());
        EXPECT_EQ(row, uint32_t(std::floor(sync->row(player))));
        if (row > 0) {
            FakePlayer before;
            before.frames = player.frames - 1;
            EXPECT_LT(sync->row(before), double(row));
        }
        // The editor knows where it put the show: no row comes back.
        EXPECT_EQ("", wires.back()->fromPlayer);
    }
}

// The editor's cursor past the show's end puts the show at its last row,
// which the show has (its first frame is before the end): the show ends
// only by playing to its end.
TEST_F(PageSyncTest, SetRowPastTheEndSeeksToTheLastRow)
{
    player.end = 20.0f;  // 10 s: rows 0 to 86 at 8.67 rows a second
    const uint32_t last = lastShowRow(timeline->tempo, player.end);
    ASSERT_EQ(86u, last);
    connect();
    const struct {
        uint32_t asked, shown;
    } cases[] = {{85, 85}, {86, 86}, {87, 86}, {5000, 86}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        frame(setRow(c.asked));
        ASSERT_EQ("seek " + std::to_string(firstFrameOfRow(timeline->tempo, c.shown, 44100.0)), player.log.back());
        EXPECT_LT(graphTimeFromFrames(player.frames), player.end);
    }
}

TEST_F(PageSyncTest, PauseAndPlayAsTheEditorSays)
{
    connect();
    frame(pause(true));
    EXPECT_EQ(std::vector<std::string>{"pause"}, player.log);
    // Already paused: nothing to do.
    frame(pause(true));
    EXPECT_EQ(std::vector<std::string>{"pause"}, player.log);
    frame(pause(false));
    EXPECT_EQ((std::vector<std::string>{"pause", "play"}), player.log);
}

// While playing, each new whole row goes to the editor once; while paused,
// none does, however the frames go.
TEST_F(PageSyncTest, RowsGoWhilePlayingOnly)
{
    connect();
    std::string expected;
    for (uint32_t row = 10; row < 14; ++row) {
        const uint64_t first = firstFrameOfRow(timeline->tempo, row, 44100.0);
        // Three frames inside the row: one SET_ROW.
        for (uint64_t f : {first, first + 1000, first + 2000}) {
            player.frames = uint32_t(f);
            frame();
        }
        expected += setRow(row);
    }
    EXPECT_EQ(expected, wires.back()->fromPlayer);

    wires.back()->fromPlayer.clear();
    frame(pause(true));
    for (uint32_t row = 20; row < 24; ++row) {
        player.frames = uint32_t(firstFrameOfRow(timeline->tempo, row, 44100.0));
        frame();
    }
    EXPECT_EQ("", wires.back()->fromPlayer);
}

// The page's own seeks and pauses: the row once, even unchanged, even paused.
TEST_F(PageSyncTest, OwnMovesAreToldOnce)
{
    connect();
    frame(pause(true));
    player.frames = uint32_t(firstFrameOfRow(timeline->tempo, 50, 44100.0)) + 10;
    sync->moved(player);
    sync->moved(player);
    frame();
    EXPECT_EQ(setRow(50) + setRow(50), wires.back()->fromPlayer);
}

TEST_F(PageSyncTest, KeysLandInTheTimelineAndSaveIsOneLine)
{
    connect();
    // Asking for a track empties it: the editor's keys replace the show's.
    EXPECT_TRUE(timeline->tracks[0].keys.empty());
    frame(setKey(1, 8, 0.5f, 1) + setKey(1, 16, 1.0f, 0));
    EXPECT_DOUBLE_EQ(0.75, timeline->tracks[1].valueAt(12.0));
    const size_t before = lines.size();
    frame(std::string(1, '\x05'));
    ASSERT_EQ(before + 1, lines.size());
    EXPECT_NE(std::string::npos, lines.back().find("cannot write files")) << lines.back();
    EXPECT_TRUE(player.log.empty());
}

// A lost editor: one line, the keys stay, and a second later a new
// connection that greets and asks for every track again.
TEST_F(PageSyncTest, ConnectsAgainAfterTheEditorGoes)
{
    connect();
    frame(setKey(0, 0, 0.5f, 0));
    wires.back()->state = SyncChannel::State::Closed;
    frame();
    EXPECT_FALSE(sync->connected());
    EXPECT_NE(std::string::npos, lines.back().find("went away")) << lines.back();
    EXPECT_DOUBLE_EQ(0.5, timeline->tracks[0].valueAt(0.0));
    const size_t connections = wires.size();
    frame();
    EXPECT_EQ(connections, wires.size()) << "connected again at once";
    now += 1.0;
    connect();
    EXPECT_EQ(connections + 1, wires.size());
}

// An unknown command: the connection is dropped with a line, and the show
// is left where it was.
TEST_F(PageSyncTest, UnknownCommandDropsTheConnection)
{
    connect();
    frame(std::string(1, '\x09') + setRow(5));
    EXPECT_FALSE(sync->connected());
    EXPECT_NE(std::string::npos, lines.back().find("command 9")) << lines.back();
    EXPECT_TRUE(player.log.empty());
}

}  // namespace
