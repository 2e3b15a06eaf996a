// A message queue owned by one thread, which other threads (and audio
// callbacks) post to. The owner waits for messages with a time-out and takes
// them in the order they were posted.
//
// It offers no priorities, no filtering and no dispatch: a message is a number
// and one word of payload, and what they mean is the owner's business.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

struct ThreadMessage {
    uint32_t id = 0;
    uintptr_t param = 0;
};

class ThreadQueue {
public:
    // Any thread. Never blocks for longer than the queue's own lock.
    void post(ThreadMessage message);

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
    std::deque<ThreadMessage> messages_;
};
