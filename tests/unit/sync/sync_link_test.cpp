// The link's connection life against a scripted channel: no editor (one
// line, then quiet retries every second), a connection and its tracks, an
// editor that goes away, a peer that is no editor, and a flood that is read
// a slice a frame.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sync/sync_link.h"

namespace {

// What a test does to the connections the link makes.
struct Wire {
    std::deque<SyncChannel::State> states;  // one per state() call; the last one stays
    std::string incoming;                   // bytes the "editor" sends
    std::string sent;                       // what the player sent
    std::string reason = "Connection refused";
    size_t unsent = 0;
};

class ScriptedChannel final : public SyncChannel {
public:
    explicit ScriptedChannel(std::shared_ptr<Wire> wire) : wire_(std::move(wire)) {}
    State state() override
    {
        if (wire_->states.size() > 1) {
            const State s = wire_->states.front();
            wire_->states.pop_front();
            return s;
        }
        return wire_->states.front();
    }
    void send(std::string_view bytes) override { wire_->sent.append(bytes); }
    size_t unsent() const override { return wire_->unsent; }
    size_t receive(uint8_t* buffer, size_t size) override
    {
        const size_t n = std::min(size, wire_->incoming.size());
        std::copy_n(wire_->incoming.data(), n, buffer);
        wire_->incoming.erase(0, n);
        return n;
    }
    std::string closeReason() const override { return wire_->reason; }

private:
    std::shared_ptr<Wire> wire_;
};

class SyncLinkTest : public ::testing::Test {
protected:
    SyncLinkTest()
    {
        timeline_->tempo = {120.0f, 4};
        timeline_->tracks = {{"a", {}}, {"b", {}}};
    }
    // The next connection the link makes follows `wire`.
    std::shared_ptr<Wire> next(std::vector<SyncChannel::State> states)
    {
        auto wire = std::make_shared<Wire>();
        wire->states.assign(states.begin(), states.end());
        wires_.push_back(wire);
        return wire;
    }
    std::shared_ptr<SyncTimeline> timeline_ = std::make_shared<SyncTimeline>();
    std::vector<std::shared_ptr<Wire>> wires_;
    std::vector<std::string> lines_;
    size_t opened_ = 0;
    // Made after what it uses.
    SyncLink link_{"127.0.0.1:1338",
                   [this](std::string*) -> std::unique_ptr<SyncChannel> {
                       ++opened_;
                       return std::make_unique<ScriptedChannel>(wires_.at(opened_ - 1));
                   },
                   [this](const std::string& line) { lines_.push_back(line); }, timeline_, 97391.0};
};

using S = SyncChannel::State;

TEST_F(SyncLinkTest, NoEditorIsSaidOnceAndTriedAgainEverySecond)
{
    for (int i = 0; i < 4; ++i)
        next({S::Closed});
    link_.poll(10.0);
    link_.poll(10.5);  // too soon for another try
    EXPECT_EQ(1u, opened_);
    link_.poll(11.0);
    link_.poll(12.1);
    EXPECT_EQ(3u, opened_);
    ASSERT_EQ(1u, lines_.size());
    EXPECT_EQ("SYNC: no editor at 127.0.0.1:1338 (Connection refused); the show plays on and the player tries "
              "again every second",
              lines_[0]);
}

TEST_F(SyncLinkTest, ConnectsGreetsAsksAndSaysSoOnce)
{
    std::shared_ptr<Wire> wire = next({S::Connecting, S::Open});
    link_.poll(1.0);
    EXPECT_EQ("", wire->sent);
    link_.poll(1.01);
    EXPECT_EQ("hello, synctracker!", wire->sent);
    wire->incoming = "hello, demo!";
    link_.poll(1.02);
    EXPECT_TRUE(link_.connected());
    EXPECT_EQ("hello, synctracker!" + editor_protocol::getTrack("a") + editor_protocol::getTrack("b"), wire->sent);
    ASSERT_EQ(1u, lines_.size());
    EXPECT_EQ("SYNC: connected to the editor at 127.0.0.1:1338; asked for 2 tracks", lines_[0]);
}

TEST_F(SyncLinkTest, AnEditorThatGoesAwayIsSaidAndTheNextOneAskedAgain)
{
    std::shared_ptr<Wire> first = next({S::Open});
    first->incoming = "hello, demo!";
    link_.poll(1.0);
    ASSERT_TRUE(link_.connected());
    // Half a SET_ROW, then the close.
    first->incoming = std::string("\x03\x00", 2);
    first->states = {S::Closed};
    first->reason = "closed by the peer";
    link_.poll(2.0);
    EXPECT_FALSE(link_.connected());
    ASSERT_EQ(2u, lines_.size());
    EXPECT_NE(std::string::npos, lines_[1].find("went away (closed by the peer) in the middle of a command"))
        << lines_[1];
    // Quiet while it is away, then back: every track asked for again.
    next({S::Closed});
    std::shared_ptr<Wire> back = next({S::Open});
    link_.poll(3.0);
    link_.poll(4.0);
    back->incoming = "hello, demo!";
    link_.poll(4.1);
    EXPECT_TRUE(link_.connected());
    EXPECT_EQ("hello, synctracker!" + editor_protocol::getTrack("a") + editor_protocol::getTrack("b"), back->sent);
    EXPECT_EQ(3u, lines_.size());
}

TEST_F(SyncLinkTest, APeerThatIsNoEditorIsDroppedWithOneLine)
{
    // Silent after accepting: dropped after the greeting's time.
    std::shared_ptr<Wire> silent = next({S::Open});
    link_.poll(0.0);
    link_.poll(SyncLink::kGreetingSeconds + 0.5);
    ASSERT_EQ(1u, lines_.size());
    EXPECT_NE(std::string::npos, lines_[0].find("did not greet like a sync editor")) << lines_[0];
    // A wrong greeting: a fault, said, and the connection dropped.
    std::shared_ptr<Wire> web = next({S::Open});
    web->incoming = "HTTP/1.1 400 Bad Request\r\n";
    link_.poll(SyncLink::kGreetingSeconds + 2.0);
    ASSERT_EQ(2u, lines_.size());
    EXPECT_NE(std::string::npos, lines_[1].find("not a sync editor's greeting; connection to 127.0.0.1:1338 dropped"))
        << lines_[1];
    EXPECT_FALSE(link_.connected());
}

TEST_F(SyncLinkTest, AFloodIsReadASliceAPollAndAStuckEditorDropped)
{
    std::shared_ptr<Wire> wire = next({S::Open});
    wire->incoming = "hello, demo!" + std::string(4 * SyncLink::kReadPerPoll, '\x05');  // SAVE_TRACKS
    link_.poll(1.0);
    EXPECT_GE(wire->incoming.size(), 3 * SyncLink::kReadPerPoll - 12);
    EXPECT_TRUE(link_.connected());
    wire->unsent = SyncLink::kMaxUnsent + 1;
    link_.poll(1.1);
    EXPECT_FALSE(link_.connected());
    EXPECT_NE(std::string::npos, lines_.back().find("does not take what the player sends")) << lines_.back();
}

}  // namespace
