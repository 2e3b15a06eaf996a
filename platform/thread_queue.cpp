#include "platform/thread_queue.h"

void ThreadQueue::post(ThreadMessage message)
{
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    posted_.notify_one();
}

bool ThreadQueue::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return !messages_.empty(); });
}

bool ThreadQueue::take(ThreadMessage& message)
{
    std::lock_guard lock(mutex_);
    if (messages_.empty())
        return false;
    message = messages_.front();
    messages_.pop_front();
    return true;
}

std::size_t ThreadQueue::size() const
{
    std::lock_guard lock(mutex_);
    return messages_.size();
}
