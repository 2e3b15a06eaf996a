#include "platform/wave_out.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace {

// Device buffer of the real driver: small enough for a low latency, large
// enough not to underrun on a busy machine.
constexpr int kDeviceBufferFrames = 1024;
// SDL's dummy and disk drivers have no sound clock: after each buffer they
// sleep its length in whole milliseconds and wake a little late, so they fall
// behind real time. Their buffers last most of a millisecond longer than that
// sleep, and each callback waits out the rest until its deadline, so the
// device keeps real time with time to spare for a late wake-up. A buffer long
// enough also lets the clock make up, at its slew bound, a wait of a tenth of
// a buffer before the next callback. The disk driver sleeps 21 ms for 970
// frames (21.995 ms); the dummy driver sleeps for its buffer rounded up to a
// power of two, so 512 frames (11.61 ms) against 11 ms is the best it offers.
constexpr int kDiskBufferFrames = 970;
constexpr int kDummyBufferFrames = 512;

// The buffer to ask for, and whether the callbacks keep a beat.
int bufferFramesForDriver(const std::string& name, bool* paced)
{
    *paced = name == "dummy" || name == "disk";
    if (name == "disk")
        return kDiskBufferFrames;
    if (name == "dummy")
        return kDummyBufferFrames;
    return kDeviceBufferFrames;
}

std::string currentDriver()
{
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver ? driver : "";
}

// What SDL's callback fills is heard about two device buffers later: the
// buffer just filled, and the one the driver still plays (SDL's backends
// double-buffer at the granted size). --av-offset covers the rest.
constexpr int kLatencyBuffers = 2;
// The player never queues more than eight blocks; leave room to spare.
constexpr std::size_t kQueueCapacity = 32;

int64_t nanoseconds(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

int64_t steadyNow()
{
    return nanoseconds(std::chrono::steady_clock::now());
}

// Deadlines one buffer apart, each counted from the start so rounding never
// accumulates. After a stall of the whole machine it starts afresh rather
// than rush through the buffers it missed.
class Beat {
public:
    using Clock = std::chrono::steady_clock;

    Beat(uint32_t bufferFrames, int framesPerSecond)
        : bufferFrames_(bufferFrames), framesPerSecond_(static_cast<uint64_t>(std::max(framesPerSecond, 1)))
    {
    }

    void start(Clock::time_point now)
    {
        start_ = now;
        count_ = 0;
    }

    Clock::time_point next()
    {
        ++count_;
        return start_ + std::chrono::nanoseconds(
                            static_cast<int64_t>(count_ * bufferFrames_ * 1'000'000'000ull / framesPerSecond_));
    }

    // The buffer due at `due` is taken at `now`; returns the time it counts
    // as taken (its deadline, or `now` when a fresh beat starts there).
    int64_t taken(Clock::time_point due, Clock::time_point now)
    {
        if (now - due <= std::chrono::milliseconds(100))
            return nanoseconds(due);
        start(now);
        return nanoseconds(now);
    }

private:
    uint64_t bufferFrames_;
    uint64_t framesPerSecond_;
    Clock::time_point start_{};
    uint64_t count_ = 0;
};

// What every device shares: the queue of blocks, the counts of frames taken
// and the last callback's time stamp. A device calls fill() from its own
// audio thread, opened() once it is open and closed() once it is shut.
class QueuedWaveOut : public WaveOut {
public:
    void reset() override
    {
        std::lock_guard queueLock(queueMutex_);
        returnQueuedBlocks();
        consumed_.store(0);
        reported_.store(0);
        std::lock_guard timingLock(timingMutex_);
        timing_.callbacks = timing_.framesBefore = timing_.framesAfter = 0;
    }

    bool write(const WaveBlock* block) override
    {
        if (block == nullptr)
            return false;
        std::lock_guard queueLock(queueMutex_);
        if (notify_ == nullptr || count_ == kQueueCapacity)
            return false;
        queue_[(head_ + count_) % kQueueCapacity] = block;
        ++count_;
        return true;
    }

    uint64_t position() const override
    {
        const uint64_t consumed = consumed_.load();
        const uint64_t latency = latencyFrames_.load();
        const uint64_t estimate = consumed > latency ? consumed - latency : 0;
        uint64_t previous = reported_.load();
        while (estimate > previous && !reported_.compare_exchange_weak(previous, estimate)) {
        }
        return std::max(estimate, previous);
    }

    WaveTiming timing() const override
    {
        std::lock_guard timingLock(timingMutex_);
        return timing_;
    }

    const std::string& error() const override { return error_; }

protected:
    bool acceptsFormat(const PcmFormat& format)
    {
        if (format.channels >= 1 && format.channels <= 255)
            return true;
        error_ = "unsupported channel count " + std::to_string(format.channels);
        return false;
    }

    // The device is open (and paused) with a buffer of `bufferFrames`.
    void opened(const PcmFormat& format, ThreadQueue& notify, uint32_t bufferFrames)
    {
        {
            std::lock_guard queueLock(queueMutex_);
            notify_ = &notify;
            frameBytes_ = static_cast<uint32_t>(format.channels) * sizeof(int16_t);
            head_ = count_ = 0;
            offsetInHead_ = 0;
        }
        latencyFrames_.store(static_cast<uint64_t>(kLatencyBuffers) * bufferFrames);
        consumed_.store(0);
        reported_.store(0);
        {
            std::lock_guard timingLock(timingMutex_);
            timing_ = WaveTiming{};
            timing_.bufferFrames = bufferFrames;
            timing_.latencyFrames = static_cast<uint32_t>(kLatencyBuffers) * bufferFrames;
            timing_.runChangeNs = steadyNow();
        }
        notify.deliver({kWaveOpen, 0});
    }

    // The device is shut and its thread calls fill() no more.
    void closed()
    {
        ThreadQueue* notify = nullptr;
        {
            std::lock_guard queueLock(queueMutex_);
            returnQueuedBlocks();
            notify = notify_;
            notify_ = nullptr;
        }
        if (notify != nullptr)
            notify->deliver({kWaveClose, 0});
    }

    // Runs on the device's audio thread: copies and counts, never allocates.
    // `takenNs` is when the device takes the buffer: now, or the deadline of
    // a device that keeps a beat (its thread may wake a little after it).
    void fill(uint8_t* stream, uint32_t length, int64_t takenNs)
    {
        std::lock_guard queueLock(queueMutex_);
        uint64_t frames = 0;
        while (length >= frameBytes_ && count_ > 0) {
            const WaveBlock* block = queue_[head_];
            const uint32_t left = block->frames - offsetInHead_;
            const uint32_t take = std::min(left, length / frameBytes_);
            const uint32_t bytes = take * frameBytes_;
            std::memcpy(stream, reinterpret_cast<const uint8_t*>(block->data) + size_t(offsetInHead_) * frameBytes_,
                        bytes);
            stream += bytes;
            length -= bytes;
            frames += take;
            offsetInHead_ += take;
            if (offsetInHead_ == block->frames)
                popHead();
        }
        // Nothing queued: play silence rather than stale memory.
        if (length > 0)
            std::memset(stream, 0, length);
        consumed_.fetch_add(frames);
        if (frames > 0) {
            std::lock_guard timingLock(timingMutex_);
            ++timing_.callbacks;
            timing_.framesBefore = timing_.framesAfter;
            timing_.framesAfter += frames;
            timing_.callbackNs = takenNs;
        }
    }

    void setRunning(bool running)
    {
        std::lock_guard timingLock(timingMutex_);
        if (timing_.running != running) {
            timing_.running = running;
            timing_.runChangeNs = steadyNow();
        }
    }

    std::string error_;

private:
    // Caller holds queueMutex_.
    void popHead()
    {
        const WaveBlock* block = queue_[head_];
        head_ = (head_ + 1) % kQueueCapacity;
        --count_;
        offsetInHead_ = 0;
        if (notify_ != nullptr)
            notify_->deliver({kWaveDone, reinterpret_cast<uintptr_t>(block)});
    }

    // Caller holds queueMutex_.
    void returnQueuedBlocks()
    {
        while (count_ > 0)
            popHead();
    }

    std::mutex queueMutex_;  // everything below it is shared with the audio thread
    ThreadQueue* notify_ = nullptr;
    uint32_t frameBytes_ = 4;
    std::array<const WaveBlock*, kQueueCapacity> queue_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    uint32_t offsetInHead_ = 0;

    mutable std::mutex timingMutex_;  // the callback's stamp against readers
    WaveTiming timing_;

    std::atomic<uint64_t> latencyFrames_{0};
    std::atomic<uint64_t> consumed_{0};
    mutable std::atomic<uint64_t> reported_{0};
};

class SdlWaveOut final : public QueuedWaveOut {
public:
    // Takes over one reference to SDL's audio subsystem.
    SdlWaveOut() = default;

    ~SdlWaveOut() override
    {
        close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(const PcmFormat& format, ThreadQueue& notify) override
    {
        std::lock_guard deviceLock(deviceMutex_);
        if (device_ != 0) {
            error_ = "the device is already open";
            return false;
        }
        if (!acceptsFormat(format))
            return false;
        SDL_AudioSpec want{};
        want.freq = format.framesPerSecond;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = static_cast<Uint16>(bufferFramesForDriver(currentDriver(), &paced_));
        want.callback = &SdlWaveOut::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to whatever the hardware wants, so
        // the callback always sees the music's own format.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            const std::string driver = currentDriver();
            error_ = "SDL could not open an audio device (driver " + (driver.empty() ? "none" : driver)
                     + "): " + SDL_GetError();
            return false;
        }
        device_ = id;  // opened paused: nothing plays until restart()
        lostReported_ = false;
        // Only the audio thread keeps the beat, and it runs no callback
        // before restart().
        beat_ = Beat(have.samples, have.freq);
        opened(format, notify, have.samples);
        return true;
    }

    void hold(bool held) override
    {
        // The locks go deviceMutex_, then SDL's device lock, as in pause()
        // and restart(): the release takes no deviceMutex_ while SDL's lock
        // is held, or a pause from another thread could deadlock with it.
        if (!held) {
            if (heldDevice_ != 0)
                SDL_UnlockAudioDevice(heldDevice_);
            heldDevice_ = 0;
            return;
        }
        std::lock_guard deviceLock(deviceMutex_);
        if (device_ == 0 || heldDevice_ != 0)
            return;
        SDL_LockAudioDevice(device_);
        heldDevice_ = device_;
    }

    void pause() override
    {
        std::lock_guard deviceLock(deviceMutex_);
        if (device_ != 0) {
            SDL_PauseAudioDevice(device_, 1);
            setRunning(false);
        }
    }

    void restart() override
    {
        std::lock_guard deviceLock(deviceMutex_);
        if (device_ != 0) {
            freshBeat_.store(true);
            SDL_PauseAudioDevice(device_, 0);
            setRunning(true);
        }
    }

    std::string driverName() const override { return currentDriver(); }

    void leaveThread() override { SDL_TLSCleanup(); }

    bool lost() override
    {
        std::lock_guard deviceLock(deviceMutex_);
        if (device_ == 0)
            return false;
        // SDL marks a device it has found removed as stopped (and posts
        // SDL_AUDIODEVICEREMOVED to the event queue); an open device of ours
        // is otherwise paused or playing.
        if (SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED)
            return false;
        if (!lostReported_) {
            lostReported_ = true;
            const std::string driver = currentDriver();
            error_ = "SDL reports the audio device removed (driver " + (driver.empty() ? "none" : driver) + ")";
        }
        return true;
    }

    void close() override
    {
        {
            std::lock_guard deviceLock(deviceMutex_);
            if (device_ == 0)
                return;
            // Waits for a running callback; none runs after this.
            SDL_CloseAudioDevice(device_);
            device_ = 0;
            setRunning(false);
        }
        closed();
    }

private:
    static void SDLCALL callback(void* userdata, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlWaveOut*>(userdata);
        const int64_t takenNs = self->paced_ ? self->waitForBeat() : steadyNow();
        self->fill(stream, static_cast<uint32_t>(length), takenNs);
    }

    // Audio thread, on a timer driver: holds the buffer until its deadline
    // and returns it. The first one after a restart sets the beat going.
    int64_t waitForBeat()
    {
        wakeOnTime();
        const auto now = Beat::Clock::now();
        if (freshBeat_.exchange(false)) {
            beat_.start(now);
            return nanoseconds(now);
        }
        const auto due = beat_.next();
        if (due > now)
            std::this_thread::sleep_until(due);
        return beat_.taken(due, Beat::Clock::now());
    }

    std::mutex deviceMutex_;  // device_ against restart() from another thread
    SDL_AudioDeviceID device_ = 0;
    bool lostReported_ = false;
    SDL_AudioDeviceID heldDevice_ = 0;  // locked by hold(true); the holding thread's own
    bool paced_ = false;                // a timer driver: the callback keeps the beat
    std::atomic<bool> freshBeat_{true};
    Beat beat_{kDeviceBufferFrames, 44100};  // the audio thread's own once open
};

// Plays nothing, but takes one buffer per period from its own thread on a
// beat counted from the moment it opened, so it keeps real time with no
// sound system at all.
class SilentWaveOut final : public QueuedWaveOut {
public:
    explicit SilentWaveOut(uint32_t bufferFrames) : bufferFrames_(std::max<uint32_t>(bufferFrames, 1)) {}

    ~SilentWaveOut() override { close(); }

    bool open(const PcmFormat& format, ThreadQueue& notify) override
    {
        std::lock_guard deviceLock(deviceMutex_);
        if (pump_.joinable()) {
            error_ = "the device is already open";
            return false;
        }
        if (!acceptsFormat(format))
            return false;
        if (format.framesPerSecond <= 0) {
            error_ = "unsupported rate " + std::to_string(format.framesPerSecond);
            return false;
        }
        buffer_.assign(size_t(bufferFrames_) * size_t(format.channels) * sizeof(int16_t), 0);
        playing_.store(false);
        stop_ = false;
        opened(format, notify, bufferFrames_);  // opened paused, as SDL's devices are
        pump_ = std::thread(&SilentWaveOut::pump, this, format.framesPerSecond);
        return true;
    }

    void hold(bool held) override
    {
        if (!held) {
            if (holding_)
                holdMutex_.unlock();
            holding_ = false;
            return;
        }
        std::lock_guard deviceLock(deviceMutex_);
        if (!pump_.joinable() || holding_)
            return;
        holdMutex_.lock();
        holding_ = true;
    }

    void pause() override { setPlaying(false); }
    void restart() override { setPlaying(true); }

    std::string driverName() const override { return "silent"; }

    void close() override
    {
        {
            std::lock_guard deviceLock(deviceMutex_);
            if (!pump_.joinable())
                return;
            {
                std::lock_guard stopLock(stopMutex_);
                stop_ = true;
            }
            stopped_.notify_all();
            pump_.join();  // no fill() runs after this
            playing_.store(false);
            setRunning(false);
        }
        closed();
    }

private:
    void setPlaying(bool playing)
    {
        std::lock_guard deviceLock(deviceMutex_);
        if (pump_.joinable()) {
            playing_.store(playing);
            setRunning(playing);
        }
    }

    // Takes a buffer on every beat; a device paused keeps its beat.
    void pump(int framesPerSecond)
    {
        wakeOnTime();
        Beat beat(bufferFrames_, framesPerSecond);
        beat.start(Beat::Clock::now());
        std::unique_lock stopLock(stopMutex_);
        for (;;) {
            const auto due = beat.next();
            if (stopped_.wait_until(stopLock, due, [this] { return stop_; }))
                return;
            stopLock.unlock();
            {
                std::lock_guard holdLock(holdMutex_);
                const int64_t takenNs = beat.taken(due, Beat::Clock::now());
                if (playing_.load())
                    fill(buffer_.data(), static_cast<uint32_t>(buffer_.size()), takenNs);
            }
            stopLock.lock();
        }
    }

    const uint32_t bufferFrames_;
    std::vector<uint8_t> buffer_;  // the silence nobody hears; only the pump writes it

    std::mutex deviceMutex_;  // the pump thread against pause()/restart() from other threads
    std::thread pump_;
    std::atomic<bool> playing_{false};
    std::mutex holdMutex_;  // held by hold(true), taken by the pump for each buffer
    bool holding_ = false;  // the holding thread's own

    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
};

bool startAudio(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio could not start: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<WaveOut> CreateSilentWaveOut(uint32_t bufferFrames)
{
    return std::make_unique<SilentWaveOut>(bufferFrames);
}

std::unique_ptr<WaveOut> CreateSdlWaveOut(bool silent, std::string& error)
{
    if (silent)
        return CreateSilentWaveOut();
    if (!startAudio(error))
        return nullptr;
    return std::make_unique<SdlWaveOut>();
}
