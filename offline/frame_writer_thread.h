// FrameWriterThread: hands captured frames to one worker thread that writes
// them (PNG compression, or a blocking pipe), so the render loop never waits
// for either unless the worker falls `capacity` frames behind. Frames are
// written in the order they were pushed. Image buffers come back through
// takeSpare() so a long capture does not allocate a buffer per frame.
//
// push(), takeSpare() and finish() belong to one thread (the render loop);
// the write function runs on the worker. After the first failed write the
// worker drops what is queued and push() returns false.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "offline/offline_frame.h"

class FrameWriterThread {
public:
    // Writes frame k; false with `error` set stops the writing.
    using WriteFrame = std::function<bool(const RgbaImage& image, int64_t k, std::string* error)>;

    FrameWriterThread(WriteFrame write, size_t capacity);
    ~FrameWriterThread();  // finishes the queued frames
    FrameWriterThread(const FrameWriterThread&) = delete;
    FrameWriterThread& operator=(const FrameWriterThread&) = delete;

    // Queues frame k, waiting while `capacity` frames are queued already.
    // False once a write has failed.
    bool push(RgbaImage image, int64_t k);
    // An image whose buffer was written already (empty when none is free).
    RgbaImage takeSpare();
    // Waits until every queued frame is written and stops the worker. True
    // when all writes succeeded; otherwise `error` holds the first failure.
    bool finish(std::string* error);
    // Frames written so far.
    int64_t written() const;

private:
    struct Job {
        RgbaImage image;
        int64_t k = 0;
    };
    void work();

    WriteFrame write_;
    size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<RgbaImage> spare_;
    bool closing_ = false;
    bool failed_ = false;
    std::string error_;
    int64_t written_ = 0;
    std::thread worker_;
};
