// A message queue owned by one thread, which other threads (and audio
// callbacks) post to. The owner waits for messages with a time-out and takes
// them in the order they were posted.
//
// It offers no priorities, no filtering and no dispatch: a message is a number
// and one word of payload, and what they mean is the owner's business.
// Its room is fixed when it is made, so posting never allocates (audio
// callbacks post to it).
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct ThreadMessage {
    uint32_t id = 0;
    uintptr_t param = 0;
};

class ThreadQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 256;
    explicit ThreadQueue(std::size_t capacity = kDefaultCapacity) : ring_(capacity) {}

    // Any thread. Never blocks for longer than the queue's own lock, never
    // allocates. False, with nothing posted, when the queue is full.
    [[nodiscard]] bool post(ThreadMessage message);

    // post() for a notice that must arrive, on a queue its owner has sized
    // so that it cannot be full: a full one is a fault in that sizing, and
    // rather than lose the notice (and hang or derail the owner) it ends
    // the process with one line on stderr.
    void deliver(ThreadMessage message);

    // Owner thread: waits at most `timeout` for a message; true when one is
    // waiting (it is not removed).
    bool waitFor(std::chrono::milliseconds timeout);

    // Owner thread: removes the oldest message into `message`; false when the
    // queue is empty.
    bool take(ThreadMessage& message);

    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<ThreadMessage> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
