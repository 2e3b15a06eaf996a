#include <gtest/gtest.h>

#include <thread>

#include "platform/thread_queue.h"

namespace {

using namespace std::chrono_literals;

TEST(ThreadQueue, KeepsEachSendersOrder)
{
    ThreadQueue queue;
    constexpr uint32_t kEach = 5000;
    // More messages than the queue holds: a sender whose post is refused
    // tries again once the reader has made room.
    auto send = [&](uint32_t id) {
        for (uint32_t i = 0; i < kEach; ++i)
            while (!queue.post({id, i}))
                std::this_thread::yield();
    };
    std::thread a(send, 1);
    std::thread b(send, 2);
    uintptr_t next[3] = {0, 0, 0};
    uint32_t taken = 0;
    while (taken < 2 * kEach) {
        ASSERT_TRUE(queue.waitFor(60s));
        ThreadMessage m;
        while (queue.take(m)) {
            ASSERT_EQ(m.param, next[m.id]) << "sender " << m.id;
            ++next[m.id];
            ++taken;
        }
    }
    a.join();
    b.join();
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ThreadQueue, AFullQueueRefusesAndKeepsWhatItHolds)
{
    ThreadQueue queue(3);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(queue.post({i, i}));
    EXPECT_FALSE(queue.post({9, 9}));
    EXPECT_EQ(queue.size(), 3u);
    ThreadMessage m;
    ASSERT_TRUE(queue.take(m));
    EXPECT_EQ(m.id, 0u);
    EXPECT_TRUE(queue.post({3, 3})) << "taking one makes room for one";
    for (uint32_t want = 1; want <= 3; ++want) {
        ASSERT_TRUE(queue.take(m));
        EXPECT_EQ(m.id, want) << "the ring wraps in order";
    }
    EXPECT_FALSE(queue.take(m));
}

// A notice that must arrive is never dropped in silence: a queue too small
// for it ends the process with a line that says so.
TEST(ThreadQueue, DeliverToAFullQueueEndsTheProcessAndSaysWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ThreadQueue queue(2);
    queue.deliver({1, 0});
    queue.deliver({2, 0});
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_DEATH(queue.deliver({0x3BD, 0}), "internal error: a notice 0x3bd found its thread's queue full \\(2 messages\\)");
}

TEST(ThreadQueue, TimedWaitEndsEmptyHandedOrOnAMessage)
{
    ThreadQueue queue;
    ThreadMessage m;
    EXPECT_FALSE(queue.take(m));
    EXPECT_FALSE(queue.waitFor(8ms));

    std::thread sender([&] {
        std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(queue.post({7, 42}));
    });
    EXPECT_TRUE(queue.waitFor(5s));
    sender.join();
    // Waiting does not take the message.
    EXPECT_TRUE(queue.waitFor(0ms));
    ASSERT_TRUE(queue.take(m));
    EXPECT_EQ(m.id, 7u);
    EXPECT_EQ(m.param, 42u);
    EXPECT_FALSE(queue.take(m));
}

}  // namespace
