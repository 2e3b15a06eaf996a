// A wave device for tests: it records every call, keeps the queue of written
// blocks, and plays blocks only when the test says so.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wave_out.h"
#include "unit/wait_until.h"

class FakeWaveOut final : public WaveOut {
public:
    enum class Op { Open, Reset, Write, Pause, Restart, Close };
    struct Event {
        Op op;
        const WaveBlock* block = nullptr;  // Write
        const int16_t* data = nullptr;     // Write: the block's data when written
        uint32_t frames = 0;               // Write: its length; Open: channels
    };

    bool failOpen = false;
    bool postCloseNotice = true;
    // Set to true when the device is destroyed (it may outlive the test's view of it).
    std::shared_ptr<std::atomic<bool>> destroyed = std::make_shared<std::atomic<bool>>(false);

    ~FakeWaveOut() override { destroyed->store(true); }

    // Blocks open(), or the next reset(), until release() is called: a
    // device slow to come up or to take a seek.
    void holdOpen() { std::lock_guard l(m_); held_ = true; }
    void holdReset() { std::lock_guard l(m_); resetHeld_ = true; }
    void release() { { std::lock_guard l(m_); held_ = resetHeld_ = false; } cv_.notify_all(); }
    // Whether a reset() is waiting for release().
    bool resetWaiting() const { std::lock_guard l(m_); return resetWaiting_; }

    bool open(const PcmFormat& format, ThreadQueue& notify) override
    {
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return !held_; });
        events_.push_back({Op::Open, nullptr, nullptr, uint32_t(format.channels)});
        rate_ = format.framesPerSecond;
        cv_.notify_all();
        if (failOpen) {
            error_ = "fake device refuses";
            return false;
        }
        notify_ = &notify;
        notify.deliver({kWaveOpen, 0});
        return true;
    }
    void reset() override
    {
        std::unique_lock l(m_);
        resetWaiting_ = resetHeld_;
        cv_.wait(l, [this] { return !resetHeld_; });
        resetWaiting_ = false;
        events_.push_back({Op::Reset});
        // The count starts again from 0, as a real device's does.
        position_.store(0);
        timing_.callbacks = timing_.framesBefore = timing_.framesAfter = 0;
        while (!queue_.empty()) {
            notify_->deliver({kWaveDone, reinterpret_cast<uintptr_t>(queue_.front())});
            queue_.pop_front();
        }
        cv_.notify_all();
    }
    bool write(const WaveBlock* block) override
    {
        std::lock_guard l(m_);
        events_.push_back({Op::Write, block, block->data, block->frames});
        queue_.push_back(block);
        cv_.notify_all();
        return true;
    }
    void pause() override { record(Op::Pause); }
    void restart() override { record(Op::Restart); }
    uint64_t position() const override { return position_.load(); }
    WaveTiming timing() const override { std::lock_guard l(m_); return timing_; }
    void close() override
    {
        std::lock_guard l(m_);
        events_.push_back({Op::Close});
        queue_.clear();
        if (postCloseNotice && notify_ != nullptr)
            notify_->deliver({kWaveClose, 0});
        cv_.notify_all();
    }
    const std::string& error() const override { return error_; }
    void leaveThread() override { std::lock_guard l(m_); left_ = true; cv_.notify_all(); }
    // Waits until the owner's thread has left the device (2 s at most).
    bool waitLeft()
    {
        std::unique_lock l(m_);
        return cv_.wait_for(l, kWaitDeadline, [this] { return left_; });
    }
    bool lost() override
    {
        std::lock_guard l(m_);
        if (unplugged_ && error_.empty())
            error_ = "fake device unplugged";
        return unplugged_;
    }

    // Test side: the oldest queued block has been played.
    bool playOne()
    {
        std::lock_guard l(m_);
        if (queue_.empty())
            return false;
        played_.push_back(queue_.front());
        notify_->deliver({kWaveDone, reinterpret_cast<uintptr_t>(queue_.front())});
        queue_.pop_front();
        return true;
    }
    // A device that has settled at `frames` (no latency): the clock reads
    // exactly that.
    void setPosition(uint64_t frames)
    {
        std::lock_guard l(m_);
        position_.store(frames);
        timing_.callbacks = 1;
        timing_.framesBefore = timing_.framesAfter = frames;
        timing_.running = true;
        timing_.latencyFrames = 0;
    }
    // Scripted device timing for clock tests: one callback at `ns` that takes
    // `frames`; running or not since `ns`.
    void callback(uint32_t frames, int64_t ns)
    {
        std::lock_guard l(m_);
        ++timing_.callbacks;
        timing_.framesBefore = timing_.framesAfter;
        timing_.framesAfter += frames;
        timing_.callbackNs = ns;
        position_.store(timing_.framesAfter > timing_.latencyFrames ? timing_.framesAfter - timing_.latencyFrames : 0);
    }
    void setRunning(bool running, int64_t ns)
    {
        std::lock_guard l(m_);
        timing_.running = running;
        timing_.runChangeNs = ns;
    }
    void setBuffer(uint32_t bufferFrames, uint32_t latencyFrames)
    {
        std::lock_guard l(m_);
        timing_.bufferFrames = bufferFrames;
        timing_.latencyFrames = latencyFrames;
    }
    // The device goes away: lost() says so from now on; the position stays
    // where it was, as a removed device's does.
    void unplug() { std::lock_guard l(m_); unplugged_ = true; }
    void postClose() { std::lock_guard l(m_); notify_->deliver({kWaveClose, 0}); }

    // Waits until `done` holds for the event list (2 s at most).
    bool waitFor(const std::function<bool(const std::vector<Event>&)>& done)
    {
        std::unique_lock l(m_);
        return cv_.wait_for(l, kWaitDeadline, [&] { return done(events_); });
    }
    bool waitForWrites(size_t n)
    {
        return waitFor([n](const std::vector<Event>& e) { return count(e, Op::Write) >= n; });
    }
    std::vector<Event> events() const { std::lock_guard l(m_); return events_; }
    size_t queued() const { std::lock_guard l(m_); return queue_.size(); }
    int rate() const { std::lock_guard l(m_); return rate_; }

    static size_t count(const std::vector<Event>& events, Op op)
    {
        size_t n = 0;
        for (const Event& e : events)
            n += e.op == op;
        return n;
    }

private:
    void record(Op op) { std::lock_guard l(m_); events_.push_back({op}); cv_.notify_all(); }

    mutable std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool resetHeld_ = false;
    bool resetWaiting_ = false;
    bool left_ = false;
    ThreadQueue* notify_ = nullptr;
    std::vector<Event> events_;
    std::deque<const WaveBlock*> queue_;
    std::vector<const WaveBlock*> played_;
    std::atomic<uint64_t> position_{0};
    WaveTiming timing_;
    int rate_ = 0;
    bool unplugged_ = false;
    std::string error_;
};
