// The frame writer thread: order, the bounded queue that holds the render
// loop back only when the writer is `capacity` frames behind, a failure that
// stops further frames, and the reuse of written buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "offline/frame_writer_thread.h"
#include "unit/wait_until.h"

namespace {

using namespace std::chrono_literals;

RgbaImage imageOf(uint8_t value)
{
    RgbaImage image;
    image.width = 2;
    image.height = 1;
    image.pixels.assign(8, value);
    return image;
}

// Holds the writer inside its write until opened.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<bool> reached{false};  // the writer waits at it
    void wait()
    {
        std::unique_lock lock(m);
        reached = true;
        cv.wait(lock, [this] { return open; });
    }
    void release()
    {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

TEST(FrameWriterThread, WritesEveryFrameInOrder)
{
    std::vector<std::pair<int64_t, uint8_t>> seen;  // only the worker touches it before finish
    FrameWriterThread writer(
        [&](const RgbaImage& image, int64_t k, std::string*) {
            seen.emplace_back(k, image.pixels[0]);
            return true;
        },
        2);
    for (int k = 0; k < 20; ++k)
        ASSERT_TRUE(writer.push(imageOf(static_cast<uint8_t>(k * 3)), k));
    std::string error;
    ASSERT_TRUE(writer.finish(&error)) << error;
    ASSERT_EQ(20u, seen.size());
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(k, seen[k].first);
        EXPECT_EQ(k * 3, seen[k].second);
    }
    EXPECT_EQ(20, writer.written());
}

TEST(FrameWriterThread, PushWaitsOnlyWhenTheQueueIsFull)
{
    Gate gate;
    FrameWriterThread writer(
        [&](const RgbaImage&, int64_t, std::string*) {
            gate.wait();
            return true;
        },
        2);
    // Frame 0 is taken by the worker (held at the gate), 1 and 2 fill the queue.
    ASSERT_TRUE(writer.push(imageOf(0), 0));
    ASSERT_TRUE(waitUntil([&] { return gate.reached.load(); })) << "the worker never took frame 0";
    ASSERT_TRUE(writer.push(imageOf(1), 1));
    ASSERT_TRUE(writer.push(imageOf(2), 2));
    std::atomic<bool> pushed{false};
    std::thread producer([&] {
        writer.push(imageOf(3), 3);
        pushed = true;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(pushed) << "a full queue must hold the render loop back";
    gate.release();
    producer.join();
    EXPECT_TRUE(pushed);
    std::string error;
    EXPECT_TRUE(writer.finish(&error)) << error;
    EXPECT_EQ(4, writer.written());
}

TEST(FrameWriterThread, FirstFailureStopsTheWritingAndIsReported)
{
    std::atomic<int> calls{0};
    FrameWriterThread writer(
        [&](const RgbaImage&, int64_t k, std::string* error) {
            ++calls;
            if (k == 2) {
                *error = "disk full";
                return false;
            }
            return true;
        },
        1);
    bool refused = false;
    for (int k = 0; k < 50 && !refused; ++k)
        refused = !writer.push(imageOf(0), k);
    EXPECT_TRUE(refused);
    std::string error;
    EXPECT_FALSE(writer.finish(&error));
    EXPECT_EQ("disk full", error);
    EXPECT_EQ(2, writer.written());
    EXPECT_EQ(3, calls.load());  // nothing written after the failure
}

TEST(FrameWriterThread, WrittenBuffersComeBackForReuse)
{
    FrameWriterThread writer([](const RgbaImage&, int64_t, std::string*) { return true; }, 2);
    EXPECT_TRUE(writer.takeSpare().pixels.empty());
    RgbaImage image = imageOf(7);
    const uint8_t* buffer = image.pixels.data();
    ASSERT_TRUE(writer.push(std::move(image), 0));
    RgbaImage spare;
    waitUntil([&] {
        spare = writer.takeSpare();
        return !spare.pixels.empty();
    });
    EXPECT_EQ(buffer, spare.pixels.data());
}

}  // namespace
