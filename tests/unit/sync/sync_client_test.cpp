// One connection's logic: what the player asks and sends, what the editor's
// commands do to the timeline, and the connection-ending faults.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>

#include "sync/sync_client.h"

namespace {

// Most significant byte first: 16 becomes 00 00 00 10. The result is a string with a length, so
// zero bytes survive.
std::string u32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
// 1 + 4 + 4 + 4 + 1 = 14 bytes: command 0, track, row, the float's bits and the interpolation.
// 2.0f travels as 40 00 00 00. The command byte is built with a count because a "\0" literal would
// give an empty string.
std::string setKey(uint32_t track, uint32_t row, float value, uint8_t interpolation = 0)
{
    return std::string(1, char(0)) + u32(track) + u32(row) + u32(std::bit_cast<uint32_t>(value)) +
           std::string(1, char(interpolation));
}
std::string deleteKey(uint32_t track, uint32_t row)
{
    return std::string(1, char(1)) + u32(track) + u32(row);
}
// The editor's side of the protocol is spelled out here by hand; editor_protocol::setRow serves
// below for what the player is expected to send.
std::string setRow(uint32_t row)
{
    return std::string(1, char(3)) + u32(row);
}

// At the fixture's 8 rows a second this makes 779128 the last row.
constexpr double kLastSeconds = 97391.0;

class SyncClientTest : public ::testing::Test {
protected:
    SyncClientTest()
    {
        // 120 / 60 * 4 = 8.
        timeline_->tempo = {120.0f, 4};  // 8 rows a second
        timeline_->tracks = {{"red", {{0, 0.25f, SyncInterpolation::Step}}}, {"cam:y", {}}};
    }
    // Passes the bytes with their size, zeros included. It may be called with any part of a
    // command, and gives false once the client has found a fault.
    bool feed(const std::string& bytes)
    {
        return client_.received({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }
    std::shared_ptr<SyncTimeline> timeline_ = std::make_shared<SyncTimeline>();
    // Declared after timeline_, which it is built from. Both exist before the constructor's body
    // runs, so the client sees the tempo and tracks through the shared pointer.
    SyncClient client_{timeline_, kLastSeconds};
};

TEST_F(SyncClientTest, AsksForEveryTrackInOrderOnceGreetedAndEmptiesThem)
{
    EXPECT_EQ("hello, synctracker!", client_.greeting());
    // Half a greeting is no fault, but nothing is asked for until the rest has come.
    EXPECT_TRUE(feed("hello, de"));
    EXPECT_EQ("", client_.takeOutgoing());
    EXPECT_TRUE(feed("mo!"));
    // The order of asking also numbers the tracks for this connection: "red" is 0 and "cam:y" is 1
    // in the commands that follow.
    EXPECT_EQ(editor_protocol::getTrack("red") + editor_protocol::getTrack("cam:y"), client_.takeOutgoing());
    // The keys that come replace the old ones.
    EXPECT_TRUE(timeline_->tracks[0].keys.empty());
    // Emptying "red" already counts as a change, though no key has come yet.
    EXPECT_TRUE(client_.takeRequests().keysChanged);
}

TEST_F(SyncClientTest, KeysSetAndDeletedGoIntoTheTimelineAtOnce)
{
    ASSERT_TRUE(feed("hello, demo!" + setKey(1, 16, 2.0f, 1) + setKey(1, 32, 4.0f)));
    EXPECT_TRUE(client_.takeRequests().keysChanged);
    // Row 24 is halfway from 16 to 32 and the key at 16 is linear: 2 + (4 - 2) * 8 / 16 = 3. Once
    // the key at 32 is deleted, the one at 16 holds its 2.
    EXPECT_DOUBLE_EQ(3.0, timeline_->tracks[1].valueAt(24.0));
    ASSERT_TRUE(feed(deleteKey(1, 32)));
    EXPECT_TRUE(client_.takeRequests().keysChanged);
    EXPECT_DOUBLE_EQ(2.0, timeline_->tracks[1].valueAt(24.0));
    // Taking the requests clears them.
    EXPECT_FALSE(client_.takeRequests().keysChanged);
}

TEST_F(SyncClientTest, PauseRowAndSaveAreHandedOn)
{
    // Two rows in one batch: only the later, 96, is handed on.
    ASSERT_TRUE(feed("hello, demo!" + std::string("\x04\x01", 2) + setRow(0) + setRow(96) + "\x05"));
    const EditorRequests r = client_.takeRequests();
    ASSERT_TRUE(r.pause);
    EXPECT_TRUE(*r.pause);
    ASSERT_TRUE(r.row);
    EXPECT_EQ(96u, *r.row);
    EXPECT_TRUE(r.save);
    EXPECT_FALSE(client_.takeRequests().save);
}

TEST_F(SyncClientTest, TheRowGoesOutWhenTheWholeRowChangesAndAfterThePlayersOwnMoves)
{
    ASSERT_TRUE(feed("hello, demo!"));
    // Throws away the track requests, so that the comparisons below see rows alone.
    client_.takeOutgoing();
    client_.playing(10.2);
    client_.playing(10.9);
    client_.playing(11.0);
    // 10.2 and 10.9 are the same whole row, so three calls give two commands.
    EXPECT_EQ(editor_protocol::setRow(10) + editor_protocol::setRow(11), client_.takeOutgoing());
    // The editor's own SET_ROW is not sent back to it.
    ASSERT_TRUE(feed(setRow(40)));
    client_.playing(40.5);
    EXPECT_EQ("", client_.takeOutgoing());
    // A seek or pause by the player: once, even on the same row.
    client_.moved(40.5);
    EXPECT_EQ(editor_protocol::setRow(40), client_.takeOutgoing());
}

TEST_F(SyncClientTest, NothingIsSentBeforeTheGreeting)
{
    client_.playing(3.0);
    client_.moved(4.0);
    EXPECT_EQ("", client_.takeOutgoing());
}

TEST_F(SyncClientTest, AReloadKeepsTheEditorsKeysAndAsksForNewNames)
{
    ASSERT_TRUE(feed("hello, demo!" + setKey(0, 8, 0.75f)));
    client_.takeOutgoing();
    auto reloaded = std::make_shared<SyncTimeline>();
    reloaded->tempo = timeline_->tempo;
    // "red" moves from index 0 to 1 and brings a key of its own, 9.0, which must give way to the
    // editor's 0.75.
    reloaded->tracks = {{"blue", {}}, {"red", {{0, 9.0f, SyncInterpolation::Step}}}};
    client_.replaceTimeline(reloaded);
    // "red" was asked for on this connection already, so only "blue" is new.
    EXPECT_EQ(editor_protocol::getTrack("blue"), client_.takeOutgoing());
    ASSERT_EQ(1u, reloaded->tracks[1].keys.size());
    EXPECT_EQ(0.75f, reloaded->tracks[1].keys[0].value);
    // "blue" is track 2 of this connection.
    ASSERT_TRUE(feed(setKey(2, 0, 1.0f)));
    // Track 2 of the connection is index 0 of the reloaded timeline: numbers given out stay as
    // they were, whatever the new order.
    EXPECT_DOUBLE_EQ(1.0, reloaded->tracks[0].valueAt(5.0));
}

TEST_F(SyncClientTest, NumbersOutsideTheConnectionEndIt)
{
    const uint32_t lastRow = uint32_t(kLastSeconds * 8.0);
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"a track never asked for", setKey(2, 0, 1.0f), "track 2, but only 2 were asked for"},
        {"a deleted key on such a track", deleteKey(7, 0), "track 7"},
        {"a row past the clock", setRow(lastRow + 1), "past the last row of the show's clock"},
        {"a key past the clock", setKey(0, 0xffffffffu, 1.0f), "past the last row of the show's clock"},
        {"an unknown command", "\x07", "command 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own copy and client, since a fault ends the connection. client_ stays
        // ungreeted for the check after the loop.
        auto timeline = std::make_shared<SyncTimeline>(*timeline_);
        SyncClient client(timeline, kLastSeconds);
        const std::string bytes = "hello, demo!" + c.bytes;
        EXPECT_FALSE(client.received({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
        EXPECT_NE(std::string::npos, client.fault().find(c.message)) << client.fault();
    }
    // The last row itself is a row.
    ASSERT_TRUE(feed("hello, demo!" + setRow(lastRow)));
    EXPECT_EQ(lastRow, *client_.takeRequests().row);
}

// The limit counts keys: at it, a key that replaces one, or one after a
// delete, is taken; only a key more is refused.
TEST_F(SyncClientTest, AFloodOfKeysOnOneTrackIsRefusedAtTheLimit)
{
    ASSERT_TRUE(feed("hello, demo!"));
    std::string keys;
    // 14 is the size of one setKey command.
    keys.reserve(kMaxSyncKeysPerTrack * 14);
    for (uint32_t row = 0; row < kMaxSyncKeysPerTrack; ++row)
        keys += setKey(0, row, 1.0f);
    ASSERT_TRUE(feed(keys)) << client_.fault();
    ASSERT_EQ(kMaxSyncKeysPerTrack, timeline_->tracks[0].keys.size());
    client_.startPoll();
    // The key at row 7 is replaced, the delete at row 8 makes one place and the key at row 100000
    // fills it, so the count ends at the limit again. Rows of 100000 and up are still well inside
    // the clock, which leaves the limit as the only reason to refuse the next key.
    EXPECT_TRUE(feed(setKey(0, 7, 2.0f) + deleteKey(0, 8) + setKey(0, 100000, 3.0f))) << client_.fault();
    EXPECT_EQ(kMaxSyncKeysPerTrack, timeline_->tracks[0].keys.size());
    EXPECT_DOUBLE_EQ(2.0, timeline_->tracks[0].valueAt(7.0));
    EXPECT_DOUBLE_EQ(3.0, timeline_->tracks[0].valueAt(100000.0));
    EXPECT_FALSE(feed(setKey(0, 100001, 1.0f)));
    EXPECT_NE(std::string::npos, client_.fault().find("more than 65536 keys for track \"red\"")) << client_.fault();
    // The refused key has left the track as it was.
    EXPECT_EQ(kMaxSyncKeysPerTrack, timeline_->tracks[0].keys.size());
}

}  // namespace
