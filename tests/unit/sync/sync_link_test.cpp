// The link's connection life against a scripted channel: no editor (one
// line, then quiet retries every second), a connect that hangs, a
// connection and its tracks, an editor that goes away, a peer that is no
// editor, what was asked before a fault, and floods that are read and
// carried out a bounded slice a poll.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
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
    size_t chunk = SIZE_MAX;                // the most one receive() gives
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
        const size_t n = std::min({size, wire_->chunk, wire_->incoming.size()});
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

// A host that drops packets: the connect is given up after a few seconds
// with one line, and tried again a second later.
TEST_F(SyncLinkTest, AConnectThatHangsIsGivenUp)
{
    next({S::Connecting});
    next({S::Connecting});
    link_.poll(10.0);
    link_.poll(10.0 + SyncLink::kConnectSeconds - 0.1);
    EXPECT_TRUE(lines_.empty());
    link_.poll(10.0 + SyncLink::kConnectSeconds + 0.1);
    ASSERT_EQ(1u, lines_.size());
    EXPECT_EQ("SYNC: no editor at 127.0.0.1:1338 (no answer within 3 s); the show plays on and the player tries "
              "again every second",
              lines_[0]);
    EXPECT_EQ(1u, opened_);
    link_.poll(10.0 + SyncLink::kConnectSeconds + SyncLink::kRetrySeconds + 0.2);
    EXPECT_EQ(2u, opened_);
    link_.poll(20.0);
    EXPECT_EQ(1u, lines_.size()) << "quiet after the first";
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

// A fault drops the connection, but what the editor asked before it in the
// same poll (a save, a row, a pause) is still carried out, whether it came
// in the faulty chunk or an earlier one.
TEST_F(SyncLinkTest, WhatWasAskedBeforeAFaultIsCarriedOut)
{
    for (size_t chunk : {size_t(SIZE_MAX), size_t(5)}) {
        SCOPED_TRACE(chunk);
        std::shared_ptr<Wire> wire = next({S::Open});
        wire->chunk = chunk;
        wire->incoming = "hello, demo!" + std::string("\x04\x01", 2) + "\x05" + editor_protocol::setRow(8) + "\x09";
        const EditorRequests r = link_.poll(double(opened_) * 10.0);
        EXPECT_FALSE(link_.connected());
        EXPECT_NE(std::string::npos, lines_.back().find("command 9")) << lines_.back();
        EXPECT_TRUE(r.save);
        EXPECT_EQ(std::optional<uint32_t>(8), r.row);
        EXPECT_EQ(std::optional<bool>(true), r.pause);
    }
}

std::string setKey(uint32_t track, uint32_t row, float value)
{
    const auto u32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    return std::string(1, '\0') + u32(track) + u32(row) + u32(std::bit_cast<uint32_t>(value)) + std::string(1, '\0');
}

// Keys set before all the others in a full track each move the whole track:
// a poll carries out only what its work allows, and the rest follows in the
// polls after, none lost.
TEST_F(SyncLinkTest, AFloodOfKeysCostsABoundedWorkAPoll)
{
    std::shared_ptr<Wire> wire = next({S::Open});
    constexpr uint32_t kFull = 60000, kFlood = 200;
    wire->incoming = "hello, demo!";
    for (uint32_t i = 0; i < kFull; ++i)
        wire->incoming += setKey(0, 100000 + i, 1.0f);  // in order: each costs one
    for (uint32_t i = 0; i < kFlood; ++i)
        wire->incoming += setKey(0, kFlood - i, 2.0f);  // each before every other
    const std::vector<SyncKey>& keys = timeline_->tracks[0].keys;
    double now = 1.0;
    while (keys.size() < kFull && now < 1000.0)
        link_.poll(now += 0.01);
    ASSERT_TRUE(link_.connected()) << lines_.back();
    size_t polls = 0;
    while (keys.size() < kFull + kFlood && polls < 10 * kFlood) {
        const size_t before = keys.size();
        link_.poll(now += 0.01);
        ++polls;
        // Each key taken moved at least the kFull keys after it.
        EXPECT_LE((keys.size() - before) * kFull, SyncClient::kWorkPerPoll + kFull + kFlood);
    }
    EXPECT_EQ(kFull + kFlood, keys.size());
    EXPECT_GT(polls, size_t(kFlood * kFull / SyncClient::kWorkPerPoll) / 2);
    EXPECT_TRUE(link_.connected());
}

}  // namespace
