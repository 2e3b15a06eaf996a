/*
 * Passes frames from the render loop to one worker through a bounded queue. One mutex guards the
 * queue, spares, flags and count, and one condition variable serves both sides, hence
 * notify_all().
 */
#include "offline/frame_writer_thread.h"

#include <algorithm>
#include <utility>

// A capacity of 0 would make push() wait forever, so it is raised to 1. The worker is the last
// member declared, so everything it uses exists before it starts.
FrameWriterThread::FrameWriterThread(WriteFrame write, size_t capacity)
    : write_(std::move(write)), capacity_(std::max<size_t>(1, capacity)), worker_([this] { work(); })
{
}

FrameWriterThread::~FrameWriterThread()
{
    std::string ignored;
    finish(&ignored);
}

bool FrameWriterThread::push(RgbaImage image, int64_t k)
{
    std::unique_lock lock(mutex_);
    // Failure must wake this wait too: the worker has ended by then and will never make room.
    changed_.wait(lock, [this] { return failed_ || queue_.size() < capacity_; });
    if (failed_ || closing_)
        return false;
    queue_.push_back({std::move(image), k});
    changed_.notify_all();
    return true;
}

RgbaImage FrameWriterThread::takeSpare()
{
    std::lock_guard lock(mutex_);
    if (spare_.empty())
        return {};
    RgbaImage image = std::move(spare_.back());
    spare_.pop_back();
    return image;
}

bool FrameWriterThread::finish(std::string* error)
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    // Already joined on a second call, as when the destructor follows an explicit finish().
    if (worker_.joinable())
        worker_.join();
    std::lock_guard lock(mutex_);
    if (failed_)
        *error = error_;
    return !failed_;
}

int64_t FrameWriterThread::written() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

void FrameWriterThread::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // closing, and everything is written
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        std::string why;
        // Runs without the lock, so the render loop can queue frames during a slow write.
        const bool ok = write_(job.image, job.k, &why);
        std::lock_guard lock(mutex_);
        if (ok) {
            ++written_;
            if (spare_.size() < capacity_)
                spare_.push_back(std::move(job.image));
        } else if (!failed_) {
            failed_ = true;
            error_ = why;
            // Nothing after the failed frame is written, so the output has no gap.
            queue_.clear();
        }
        changed_.notify_all();
        if (failed_)
            return;
    }
}
