#include "platform/wave_out.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

// Device buffer of the real driver: small enough for a low latency, large
// enough not to underrun on a busy machine.
constexpr int kDeviceBufferFrames = 1024;
// The dummy and disk drivers pace themselves by sleeping whole milliseconds
// per buffer; 441 frames are exactly 10 ms at 44100 Hz and 882 exactly 20 ms,
// so their clocks keep time (1024 frames would run 1 % fast).
constexpr int kDummyBufferFrames = 441;
constexpr int kDiskBufferFrames = 882;

int bufferFramesFor(bool silent)
{
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = driver ? driver : "";
    if (silent || name == "dummy")
        return kDummyBufferFrames;
    if (name == "disk")
        return kDiskBufferFrames;
    return kDeviceBufferFrames;
}
// What SDL's callback fills is heard about two device buffers later: the
// buffer just filled, and the one the driver still plays (SDL's backends
// double-buffer at the granted size). --av-offset covers the rest.
constexpr int kLatencyBuffers = 2;
// The player never queues more than eight blocks; leave room to spare.
constexpr std::size_t kQueueCapacity = 32;

int64_t steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class SdlWaveOut final : public WaveOut {
public:
    // Takes over one reference to SDL's audio subsystem.
    explicit SdlWaveOut(bool silent) : silent_(silent) {}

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
        if (format.channels < 1 || format.channels > 255) {
            error_ = "unsupported channel count " + std::to_string(format.channels);
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = format.framesPerSecond;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = static_cast<Uint16>(bufferFramesFor(silent_));
        want.callback = &SdlWaveOut::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to whatever the hardware wants, so
        // the callback always sees the music's own format.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            error_ = std::string("SDL could not open an audio device (driver ")
                     + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none") + "): "
                     + SDL_GetError();
            return false;
        }
        {
            std::lock_guard queueLock(queueMutex_);
            notify_ = &notify;
            frameBytes_ = static_cast<uint32_t>(format.channels) * sizeof(int16_t);
            head_ = count_ = 0;
            offsetInHead_ = 0;
        }
        latencyFrames_.store(static_cast<uint64_t>(kLatencyBuffers) * have.samples);
        consumed_.store(0);
        reported_.store(0);
        {
            std::lock_guard timingLock(timingMutex_);
            timing_ = WaveTiming{};
            timing_.bufferFrames = have.samples;
            timing_.latencyFrames = static_cast<uint32_t>(kLatencyBuffers) * have.samples;
            timing_.runChangeNs = steadyNow();
        }
        device_ = id;  // opened paused: nothing plays until restart()
        lostReported_ = false;
        notify.post({kWaveOpen, 0});
        return true;
    }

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
            SDL_PauseAudioDevice(device_, 0);
            setRunning(true);
        }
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

    std::string driverName() const override
    {
        const char* driver = SDL_GetCurrentAudioDriver();
        return driver ? driver : "";
    }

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
            const char* driver = SDL_GetCurrentAudioDriver();
            error_ = std::string("SDL reports the audio device removed (driver ") + (driver ? driver : "none") + ")";
        }
        return true;
    }

    void close() override
    {
        ThreadQueue* notify = nullptr;
        {
            std::lock_guard deviceLock(deviceMutex_);
            if (device_ == 0)
                return;
            // Waits for a running callback; none runs after this.
            SDL_CloseAudioDevice(device_);
            device_ = 0;
            setRunning(false);
        }
        {
            std::lock_guard queueLock(queueMutex_);
            returnQueuedBlocks();
            notify = notify_;
            notify_ = nullptr;
        }
        if (notify != nullptr)
            notify->post({kWaveClose, 0});
    }

    const std::string& error() const override { return error_; }

private:
    static void SDLCALL callback(void* userdata, Uint8* stream, int length)
    {
        static_cast<SdlWaveOut*>(userdata)->fill(stream, static_cast<uint32_t>(length));
    }

    // Runs on SDL's audio thread: copies and counts, never allocates.
    void fill(Uint8* stream, uint32_t length)
    {
        const int64_t now = steadyNow();
        std::lock_guard queueLock(queueMutex_);
        uint64_t frames = 0;
        while (length >= frameBytes_ && count_ > 0) {
            const WaveBlock* block = queue_[head_];
            const uint32_t left = block->frames - offsetInHead_;
            const uint32_t take = std::min(left, length / frameBytes_);
            const uint32_t bytes = take * frameBytes_;
            std::memcpy(stream, reinterpret_cast<const Uint8*>(block->data) + size_t(offsetInHead_) * frameBytes_,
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
            timing_.callbackNs = now;
        }
    }

    // Caller holds deviceMutex_.
    void setRunning(bool running)
    {
        std::lock_guard timingLock(timingMutex_);
        if (timing_.running != running) {
            timing_.running = running;
            timing_.runChangeNs = steadyNow();
        }
    }

    // Caller holds queueMutex_.
    void popHead()
    {
        const WaveBlock* block = queue_[head_];
        head_ = (head_ + 1) % kQueueCapacity;
        --count_;
        offsetInHead_ = 0;
        if (notify_ != nullptr)
            notify_->post({kWaveDone, reinterpret_cast<uintptr_t>(block)});
    }

    // Caller holds queueMutex_.
    void returnQueuedBlocks()
    {
        while (count_ > 0)
            popHead();
    }

    const bool silent_;
    std::string error_;

    std::mutex deviceMutex_;  // device_ against restart() from another thread
    SDL_AudioDeviceID device_ = 0;
    bool lostReported_ = false;
    SDL_AudioDeviceID heldDevice_ = 0;  // locked by hold(true); the holding thread's own

    std::mutex queueMutex_;  // everything below it is shared with the callback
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

bool startAudio(bool silent, std::string& error)
{
    if (silent)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (silent)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) {
        error = std::string("SDL audio could not start: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (silent && (driver == nullptr || std::strcmp(driver, "dummy") != 0)) {
        // Audio was already running on another driver; switch it over.
        if (SDL_AudioInit("dummy") != 0) {
            error = std::string("SDL's silent audio driver could not start: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<WaveOut> CreateSdlWaveOut(bool silent, std::string& error)
{
    if (!startAudio(silent, error))
        return nullptr;
    return std::make_unique<SdlWaveOut>(silent);
}
