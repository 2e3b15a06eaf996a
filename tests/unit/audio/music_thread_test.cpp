// The music thread and the player against a fake wave device: what is
// queued, in which order, and how it stops.
#include <gtest/gtest.h>

#include <thread>

#include "audio/music_player.h"
#include "audio/music_ring.h"
#include "unit/audio/fake_wave_out.h"

namespace {

using Op = FakeWaveOut::Op;
using namespace std::chrono_literals;

struct Block {
    int32_t frame;
    uint32_t frames;
    bool operator==(const Block&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Block& b) { return out << "(" << b.frame << "," << b.frames << ")"; }

// Every sample of frame f is f, so a block tells where it starts by its data.
MusicBuffer numbered(int32_t introFrames, int32_t totalFrames, int channels = 2)
{
    MusicBuffer music;
    music.channelCount = channels;
    music.introFrames = introFrames;
    music.totalFrames = totalFrames;
    for (int32_t f = 0; f < totalFrames; ++f)
        music.samples.insert(music.samples.end(), size_t(channels), int16_t(f));
    return music;
}

std::vector<Block> writes(const std::vector<FakeWaveOut::Event>& events)
{
    std::vector<Block> out;
    for (const auto& e : events)
        if (e.op == Op::Write)
            out.push_back({e.data[0], e.frames});
    return out;
}

std::vector<Op> ops(const std::vector<FakeWaveOut::Event>& events)
{
    std::vector<Op> out;
    for (const auto& e : events)
        out.push_back(e.op);
    return out;
}

struct Started {
    MusicPlayer player;
    FakeWaveOut* fake = nullptr;

    explicit Started(MusicBuffer music, std::function<void(FakeWaveOut&)> setup = {}, int avOffsetMs = 0)
    {
        auto device = std::make_unique<FakeWaveOut>();
        fake = device.get();
        if (setup)
            setup(*fake);
        EXPECT_TRUE(player.start(std::move(music), std::move(device), avOffsetMs));
    }
};

TEST(MusicThread, PrimesEightBlocksAndPauses)
{
    Started s(numbered(3000, 9000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    const auto events = s.fake->events();
    const std::vector<Op> expectedOps = {Op::Open,  Op::Reset, Op::Write, Op::Write, Op::Write, Op::Write,
                                         Op::Write, Op::Write, Op::Write, Op::Write, Op::Pause};
    EXPECT_EQ(ops(events), expectedOps);
    EXPECT_EQ(events[0].frames, 2u) << "channels";
    EXPECT_EQ(s.fake->rate(), 44100);
    const std::vector<Block> expected = {{0, 2048},    {2048, 2048}, {4096, 2048}, {6144, 2048},
                                         {8192, 808},  {3000, 2048}, {5048, 2048}, {7096, 1904}};
    EXPECT_EQ(writes(events), expected);
    EXPECT_TRUE(s.player.StopMusic());
}

TEST(MusicThread, RefillsOneBlockPerPlayedBlockThroughSeveralPasses)
{
    Started s(numbered(3000, 9000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    for (size_t played = 1; played <= 13; ++played) {
        ASSERT_TRUE(s.fake->playOne());
        ASSERT_TRUE(s.fake->waitForWrites(8 + played));
        EXPECT_EQ(s.fake->queued(), 8u);
    }
    const std::vector<Block> expected = {
        {0, 2048},    {2048, 2048}, {4096, 2048}, {6144, 2048}, {8192, 808},  // intro and the first loop pass
        {3000, 2048}, {5048, 2048}, {7096, 1904},                             // pass 2
        {3000, 2048}, {5048, 2048}, {7096, 1904},                             // pass 3
        {3000, 2048}, {5048, 2048}, {7096, 1904},                             // pass 4
        {3000, 2048}, {5048, 2048}, {7096, 1904},                             // pass 5
        {3000, 2048}, {5048, 2048}, {7096, 1904},                             // pass 6
        {3000, 2048}};
    EXPECT_EQ(writes(s.fake->events()), expected);
    EXPECT_TRUE(s.player.StopMusic());
}

TEST(MusicThread, QueuesShortMusicWithoutReadingPastIt)
{
    // Less than the eight blocks of the initial queue, a loop shorter than a
    // block and a rest of one frame at the end of every pass.
    Started s(numbered(1000, 3049));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    for (int played = 1; played <= 4; ++played) {
        ASSERT_TRUE(s.fake->playOne());
        ASSERT_TRUE(s.fake->waitForWrites(8 + size_t(played)));
    }
    const std::vector<Block> expected = {{0, 2048},    {2048, 1001}, {1000, 2048}, {3048, 1},
                                         {1000, 2048}, {3048, 1},    {1000, 2048}, {3048, 1},
                                         {1000, 2048}, {3048, 1},    {1000, 2048}, {3048, 1}};
    EXPECT_EQ(writes(s.fake->events()), expected);
    EXPECT_TRUE(s.player.StopMusic());
}

TEST(MusicThread, StopsByResetCloseAndDrainingTheNotices)
{
    Started s(numbered(0, 20000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    s.player.restart();
    ASSERT_TRUE(s.fake->playOne());
    ASSERT_TRUE(s.fake->waitForWrites(9));
    s.fake->setPosition(2048);
    EXPECT_EQ(s.player.clock().framesPlayed(), 2048u);

    EXPECT_TRUE(s.player.StopMusic(kWaitDeadline));
    EXPECT_FALSE(s.player.running());
    const auto events = s.fake->events();
    // The queued blocks came back through the reset; none was written again.
    const std::vector<Op> tail = {Op::Reset, Op::Close};
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(ops({events.end() - 2, events.end()}), tail);
    EXPECT_EQ(FakeWaveOut::count(events, Op::Write), 9u);
    EXPECT_EQ(s.fake->queued(), 0u);
    // No device any more: the clock reads 0 and a restart does nothing.
    EXPECT_EQ(s.player.clock().framesPlayed(), 0u);
    s.player.restart();
    EXPECT_EQ(FakeWaveOut::count(s.fake->events(), Op::Restart), 1u);
}

TEST(MusicThread, StopsWhileStillPrimedAndPaused)
{
    Started s(numbered(100, 5000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    EXPECT_TRUE(s.player.StopMusic(kWaitDeadline));
    const std::vector<Op> tail = {Op::Pause, Op::Reset, Op::Close};
    const auto events = s.fake->events();
    EXPECT_EQ(ops({events.end() - 3, events.end()}), tail);
}

TEST(MusicThread, RestartAskedForBeforePrimingComesAfterThePause)
{
    Started s(numbered(0, 30000), [](FakeWaveOut& fake) { fake.holdOpen(); });
    s.player.restart();  // the thread is still opening the device
    s.fake->release();
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    ASSERT_TRUE(s.fake->waitFor([](const auto& e) { return FakeWaveOut::count(e, Op::Restart) == 1; }));
    const std::vector<Op> order = ops(s.fake->events());
    const auto pause = std::find(order.begin(), order.end(), Op::Pause);
    const auto restart = std::find(order.begin(), order.end(), Op::Restart);
    ASSERT_NE(pause, order.end());
    EXPECT_LT(pause, restart);
    EXPECT_TRUE(s.player.StopMusic());
}

// A seek resets the device and queues eight blocks from the target's music
// frame; the returns of the dropped blocks refill nothing, and playing on
// refills from the new position. The clock reads the target.
TEST(MusicThread, SeekQueuesAnewFromTheTargetFrame)
{
    Started s(numbered(3000, 30000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    s.player.restart();
    ASSERT_TRUE(s.fake->playOne());  // one block played: one refill
    ASSERT_TRUE(s.fake->waitForWrites(9));
    const uint64_t target = 3000 + 2 * 27000 + 500;  // two loop passes on
    s.player.seek(target);
    EXPECT_EQ(s.player.clock().framesPlayed(), target);
    std::this_thread::sleep_for(50ms);  // dropped returns, had they refilled
    const auto events = s.fake->events();
    const auto reset = std::find_if(events.begin() + 2, events.end(), [](const auto& e) { return e.op == Op::Reset; });
    ASSERT_NE(reset, events.end());
    const std::vector<FakeWaveOut::Event> after(reset + 1, events.end());
    const std::vector<Block> expected = {{3500, 2048},  {5548, 2048},  {7596, 2048},  {9644, 2048},
                                         {11692, 2048}, {13740, 2048}, {15788, 2048}, {17836, 2048}};
    EXPECT_EQ(writes(after), expected);
    ASSERT_TRUE(s.fake->playOne());
    ASSERT_TRUE(s.fake->waitForWrites(9 + 8 + 1));
    EXPECT_EQ(writes(s.fake->events()).back(), (Block{19884, 2048}));
    EXPECT_TRUE(s.player.StopMusic());
}

// --start on a device that takes longer to come up than the seek waits: the
// seek is applied as the device comes up, so the music starts at the target
// and the clock reads it from then on; until then the clock stays with the
// (still silent) music at 0.
TEST(MusicThread, SeekBeforeASlowDeviceIsUpStartsTheMusicThere)
{
    Started s(numbered(3000, 30000), [](FakeWaveOut& fake) { fake.holdOpen(); });
    EXPECT_FALSE(s.player.waitUntilPrimed(20ms));
    const uint64_t target = 3000 + 27000 + 700;
    testing::internal::CaptureStderr();
    s.player.seek(target, 20ms);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("AUDIO: the sound device has not taken the seek yet", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(s.player.clock().position(), 0.0) << "the clock left the music";
    s.player.restart();
    s.fake->release();
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    ASSERT_TRUE(s.fake->waitFor([](const auto& e) { return FakeWaveOut::count(e, Op::Restart) == 1; }));
    const std::vector<Op> expectedOps = {Op::Open,  Op::Reset, Op::Write, Op::Write, Op::Write, Op::Write,
                                         Op::Write, Op::Write, Op::Write, Op::Write, Op::Pause, Op::Restart};
    EXPECT_EQ(ops(s.fake->events()), expectedOps);
    EXPECT_EQ(writes(s.fake->events()).front(), (Block{3700, 2048})) << "the music starts at the target";
    EXPECT_EQ(s.player.clock().position(), double(target));
    s.fake->setPosition(1000);
    EXPECT_EQ(s.player.clock().position(), double(target + 1000));
    EXPECT_TRUE(s.player.StopMusic());
}

// A seek the device takes later than the main thread waits: until the reset
// the clock keeps reading the music still playing, then it reads the target
// and runs on from there (it neither jumps ahead early nor freezes after).
TEST(MusicThread, ALateSeekMovesTheClockOnlyWithTheMusic)
{
    Started s(numbered(3000, 30000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    s.player.restart();
    s.fake->setPosition(5000);
    ASSERT_EQ(s.player.clock().position(), 5000.0);
    s.fake->holdReset();
    const uint64_t target = 20000;
    testing::internal::CaptureStderr();
    s.player.seek(target, 20ms);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("AUDIO: the sound device has not taken the seek yet"), std::string::npos) << err;
    EXPECT_TRUE(s.fake->resetWaiting());
    EXPECT_EQ(s.player.clock().position(), 5000.0) << "the clock moved before the music";
    s.fake->release();
    ASSERT_TRUE(s.fake->waitForWrites(16));
    EXPECT_EQ(writes(s.fake->events())[8], (Block{20000, 2048}));
    EXPECT_EQ(s.player.clock().position(), double(target));
    s.fake->setPosition(300);
    EXPECT_EQ(s.player.clock().position(), double(target + 300)) << "the clock does not run on with the music";
    EXPECT_TRUE(s.player.StopMusic());
}

// The thread's notice queue is sized for the worst the protocol allows
// (ThreadQueue::deliver ends the process should it ever be full): seeks
// fired without waiting while every queued block plays back at once.
TEST(MusicThread, NoticesFitTheQueueThroughAStormOfSeeks)
{
    Started s(numbered(3000, 30000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    s.player.restart();
    testing::internal::CaptureStderr();
    for (uint64_t i = 0; i < 300; ++i) {
        s.player.seek(i * 997, 0ms);
        while (s.fake->playOne()) {
        }
    }
    s.player.seek(12345);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.player.clock().position(), 12345.0);
    EXPECT_TRUE(s.player.StopMusic());
}

TEST(MusicThread, RestartAfterPrimingReachesTheDeviceOnce)
{
    Started s(numbered(0, 30000));
    ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    s.player.restart();
    const auto events = s.fake->events();
    EXPECT_EQ(events.back().op, Op::Restart);
    EXPECT_EQ(FakeWaveOut::count(events, Op::Restart), 1u);
    EXPECT_TRUE(s.player.StopMusic());
}

TEST(MusicThread, WithoutADeviceWarnsAndPlaysOnTheSilentOne)
{
    testing::internal::CaptureStderr();
    Started s(numbered(0, 30000), [](FakeWaveOut& fake) { fake.failOpen = true; });
    // The silent device stands in: primed, and its clock moves once restarted.
    EXPECT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
    s.player.restart();
    EXPECT_TRUE(waitUntil([&] { return s.player.clock().framesPlayed() > 0; }));
    EXPECT_TRUE(s.player.StopMusic(kWaitDeadline));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("AUDIO: no sound device: fake device refuses; the show plays on silently, in real time\n", 0),
              0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    const std::vector<Op> onlyOpen = {Op::Open};
    EXPECT_EQ(ops(s.fake->events()), onlyOpen) << "nothing more reaches the device that would not open";
}

TEST(MusicPlayer, GivesUpWaitingForAThreadThatDoesNotEndAndLeavesItsDeviceAlone)
{
    std::shared_ptr<std::atomic<bool>> destroyed;
    std::weak_ptr<const void> share;
    FakeWaveOut* fake = nullptr;
    {
        Started s(numbered(0, 30000), [](FakeWaveOut& fake) { fake.postCloseNotice = false; });
        destroyed = s.fake->destroyed;
        fake = s.fake;
        ASSERT_TRUE(s.player.waitUntilPrimed(kWaitDeadline));
        EXPECT_FALSE(s.player.StopMusic(50ms));
        EXPECT_FALSE(s.player.running());
        share = s.player.threadShare();
        // The device answers late; the thread then ends on its own.
        s.fake->postClose();
    }
    // The left-behind thread must not destroy the device: with SDL that
    // would shut the audio system down from that thread while the main
    // thread tears SDL down.
    ASSERT_TRUE(waitUntil([&] { return share.expired(); }, kWaitDeadline.count(), 1ms))
        << "the thread left behind did not end";
    ASSERT_TRUE(fake->waitLeft());  // (and its last touch of the device is seen)
    EXPECT_FALSE(destroyed->load());
    // The player let the device go for good; the test takes it back.
    delete fake;
}

TEST(MusicPlayer, RefusesToStartWithoutPlayableMusic)
{
    testing::internal::CaptureStderr();
    MusicPlayer player;
    EXPECT_FALSE(player.start(numbered(10, 10), std::make_unique<FakeWaveOut>(), 0));
    EXPECT_FALSE(player.start(MusicBuffer{}, std::make_unique<FakeWaveOut>(), 0));
    EXPECT_FALSE(player.start(numbered(0, 10), nullptr, 0));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(player.running());
    EXPECT_FALSE(player.waitUntilPrimed(1ms));
    EXPECT_EQ(player.clock().framesPlayed(), 0u);
    EXPECT_TRUE(player.StopMusic());
}

TEST(MusicPlayer, MissingMusicPrintsOneLineAndTheShowStaysAtZero)
{
    MusicOptions options;
    options.introPath = "no-such-dir/intro.ogg";
    options.loopPath = "no-such-dir/loop.ogg";
    testing::internal::CaptureStderr();
    MusicPlayer player;
    EXPECT_FALSE(player.start(options));
    player.restart();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("AUDIO: \"no-such-dir/intro.ogg\": not found", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(player.running());
    EXPECT_EQ(player.clock().framesPlayed(), 0u);
}

}  // namespace
