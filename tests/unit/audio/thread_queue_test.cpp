#include <gtest/gtest.h>

#include <thread>

#include "platform/thread_queue.h"

namespace {

using namespace std::chrono_literals;

TEST(ThreadQueue, KeepsEachSendersOrder)
{
    ThreadQueue queue;
    constexpr uint32_t kEach = 5000;
    std::thread a([&] { for (uint32_t i = 0; i < kEach; ++i) queue.post({1, i}); });
    std::thread b([&] { for (uint32_t i = 0; i < kEach; ++i) queue.post({2, i}); });
    uintptr_t next[3] = {0, 0, 0};
    uint32_t taken = 0;
    while (taken < 2 * kEach) {
        ASSERT_TRUE(queue.waitFor(2s));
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

TEST(ThreadQueue, TimedWaitEndsEmptyHandedOrOnAMessage)
{
    ThreadQueue queue;
    ThreadMessage m;
    EXPECT_FALSE(queue.take(m));
    EXPECT_FALSE(queue.waitFor(8ms));

    std::thread sender([&] {
        std::this_thread::sleep_for(20ms);
        queue.post({7, 42});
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
