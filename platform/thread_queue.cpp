#include "platform/thread_queue.h"

bool ThreadQueue::post(ThreadMessage message)
{
    {
        std::lock_guard lock(mutex_);
        if (count_ == ring_.size())
            return false;
        ring_[(head_ + count_) % ring_.size()] = message;
        ++count_;
    }
    posted_.notify_one();
    return true;
}

bool ThreadQueue::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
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
