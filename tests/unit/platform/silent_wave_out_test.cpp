// The silent device: it holds its output until restarted, hands blocks back
// in order as its own thread takes them, stops taking while paused or held,
// returns what is queued on reset and close, and keeps the same timing
// record as the SDL device. Its buffer here is 44 frames (1 ms), so the
// waits are short; every wait has a generous limit and checks an outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/wave_out.h"
#include "unit/wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kBuffer = 44;

// The next message, or id 0 when none came within `limit`.
ThreadMessage next(ThreadQueue& queue, std::chrono::milliseconds limit = kWaitDeadline)
{
    ThreadMessage message;
    if (queue.waitFor(limit) && queue.take(message))
        return message;
    return {};
}

struct SilentDevice : ::testing::Test {
    ThreadQueue queue;  // outlives the device, which posts to it when it closes
    std::unique_ptr<WaveOut> device = CreateSilentWaveOut(kBuffer);
    std::vector<int16_t> samples = std::vector<int16_t>(2 * 100, 7);
    WaveBlock blocks[3] = {{samples.data(), 100}, {samples.data(), 100}, {samples.data(), 100}};

    void SetUp() override
    {
        ASSERT_TRUE(device->open(PcmFormat{}, queue)) << device->error();
        ASSERT_EQ(kWaveOpen, next(queue).id);
    }

    void expectDone(const WaveBlock& block)
    {
        const ThreadMessage message = next(queue);
        EXPECT_EQ(kWaveDone, message.id);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&block), message.param);
    }

    // The done notice goes out while the buffer is being filled, just before
    // the buffer's counts are stamped: wait for the stamp.
    uint64_t framesAfter(uint64_t expected)
    {
        waitUntil([&] { return device->timing().framesAfter >= expected; }, kWaitDeadline.count(), 1ms);
        return device->timing().framesAfter;
    }

    // Long enough for the pump to have taken several buffers, were it taking.
    static void severalPeriods() { std::this_thread::sleep_for(20ms); }
};

TEST_F(SilentDevice, HoldsUntilRestartedThenPlaysBlocksInOrder)
{
    EXPECT_EQ("silent", device->driverName());
    for (const WaveBlock& block : blocks)
        ASSERT_TRUE(device->write(&block));
    severalPeriods();
    EXPECT_EQ(0u, queue.size());
    WaveTiming timing = device->timing();
    EXPECT_FALSE(timing.running);
    EXPECT_EQ(0u, timing.callbacks);
    EXPECT_EQ(kBuffer, timing.bufferFrames);
    EXPECT_EQ(2 * kBuffer, timing.latencyFrames);

    device->restart();
    for (const WaveBlock& block : blocks)
        expectDone(block);
    EXPECT_EQ(300u, framesAfter(300));
    timing = device->timing();
    EXPECT_TRUE(timing.running);
    // 300 frames in buffers of 44: six full buffers and one of 36.
    EXPECT_EQ(7u, timing.callbacks);
    EXPECT_EQ(264u, timing.framesBefore);
    EXPECT_EQ(300u - 2 * kBuffer, device->position());
    EXPECT_GT(timing.callbackNs, 0);
}

TEST_F(SilentDevice, PauseAndHoldStopTheTaking)
{
    device->restart();
    ASSERT_TRUE(device->write(&blocks[0]));
    expectDone(blocks[0]);
    ASSERT_EQ(100u, framesAfter(100));

    struct Case {
        const char* name;
        void (*stop)(WaveOut&);
        void (*go)(WaveOut&);
    };
    const Case cases[] = {
        {"pause", [](WaveOut& d) { d.pause(); }, [](WaveOut& d) { d.restart(); }},
        {"hold", [](WaveOut& d) { d.hold(true); }, [](WaveOut& d) { d.hold(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.stop(*device);
        severalPeriods();  // a buffer begun before the stop ends
        const uint64_t before = device->timing().framesAfter;
        ASSERT_TRUE(device->write(&blocks[1]));
        severalPeriods();
        EXPECT_EQ(0u, queue.size());
        EXPECT_EQ(before, device->timing().framesAfter);
        c.go(*device);
        expectDone(blocks[1]);
        EXPECT_EQ(before + 100, framesAfter(before + 100));
    }
}

TEST_F(SilentDevice, ResetAndCloseReturnQueuedBlocks)
{
    ASSERT_TRUE(device->write(&blocks[0]));
    ASSERT_TRUE(device->write(&blocks[1]));
    device->reset();
    expectDone(blocks[0]);
    expectDone(blocks[1]);
    EXPECT_EQ(0u, device->position());
    EXPECT_EQ(0u, device->timing().callbacks);

    device->restart();
    ASSERT_TRUE(device->write(&blocks[2]));
    expectDone(blocks[2]);
    EXPECT_EQ(100u, framesAfter(100));
    device->reset();
    EXPECT_EQ(0u, device->timing().framesAfter);
    EXPECT_EQ(0u, device->position());

    device->pause();
    ASSERT_TRUE(device->write(&blocks[0]));
    EXPECT_FALSE(device->open(PcmFormat{}, queue));
    device->close();
    expectDone(blocks[0]);
    EXPECT_EQ(kWaveClose, next(queue).id);
    EXPECT_FALSE(device->timing().running);
    EXPECT_FALSE(device->write(&blocks[1]));
    device->pause();  // harmless once closed
    device->restart();
    device->close();
    EXPECT_EQ(0u, queue.size());

    // It opens again after a close.
    ASSERT_TRUE(device->open(PcmFormat{1, 22050}, queue));
    EXPECT_EQ(kWaveOpen, next(queue).id);
}

TEST(SilentDeviceOpen, RefusesFormatsItCannotPlay)
{
    const PcmFormat bad[] = {{0, 44100}, {256, 44100}, {2, 0}};
    for (const PcmFormat& format : bad) {
        ThreadQueue queue;
        std::unique_ptr<WaveOut> device = CreateSilentWaveOut(kBuffer);
        EXPECT_FALSE(device->open(format, queue)) << format.channels << " " << format.framesPerSecond;
        EXPECT_FALSE(device->error().empty());
        EXPECT_EQ(0u, queue.size());
    }
}

}  // namespace
