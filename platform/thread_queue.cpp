/*
 * A fixed ring under one mutex: post() writes behind the newest message, take() reads at head_,
 * and both wrap at the ring's size.
 */
#include "platform/thread_queue.h"

#include <cstdio>
#include <cstdlib>

bool ThreadQueue::post(ThreadMessage message)
{
    {
        std::lock_guard lock(mutex_);
        if (count_ == ring_.size())
            return false;
        // With head_ 254, three messages and 256 slots, the next goes to slot 257 % 256 = 1.
        ring_[(head_ + count_) % ring_.size()] = message;
        ++count_;
    }
    posted_.notify_one();
    return true;
}

void ThreadQueue::deliver(ThreadMessage message)
{
    if (post(message))
        return;
    std::fprintf(stderr, "internal error: a notice 0x%x found its thread's queue full (%zu messages)\n",
                 unsigned(message.id), ring_.size());
    std::abort();
}

bool ThreadQueue::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate covers a message posted before the wait began, and sends a spurious wake-up
    // back to waiting.
    return posted_.wait_for(lock, timeout, [this] { return count_ > 0; });
}

bool ThreadQueue::take(ThreadMessage& message)
{
    std::lock_guard lock(mutex_);
    if (count_ == 0)
        return false;
    message = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return true;
}

std::size_t ThreadQueue::size() const
{
    std::lock_guard lock(mutex_);
    return count_;
}
