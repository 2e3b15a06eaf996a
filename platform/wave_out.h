// Wave output device: plays blocks of interleaved signed 16-bit PCM in the
// order they were written and tells its owning thread, through a ThreadQueue,
// when each block has been played. It reports how many frames it has played.
//
// `WaveOut` is the interface the music thread drives; tests give it a fake.
// `CreateSdlWaveOut` builds the real one on SDL2 audio; `CreateSilentWaveOut`
// one that plays nothing but takes sound from its own thread in real time.
//
// It does not mix, resample in its own code, decode or copy: a block is a
// pointer and a length, and its memory must stay valid until the block comes
// back as done. It plays one stream; it is not a general audio API.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/thread_queue.h"

// Notices posted to the owner's queue (ThreadMessage::id).
enum WaveNotice : uint32_t {
    kWaveOpen = 0x3BB,   // param 0
    kWaveClose = 0x3BC,  // param 0; nothing is posted after it
    kWaveDone = 0x3BD,   // param: the `const WaveBlock*` that was written
};

// Signed 16-bit, native byte order, interleaved by channel.
struct PcmFormat {
    int channels = 2;
    int framesPerSecond = 44100;
};

struct WaveBlock {
    const int16_t* data = nullptr;
    uint32_t frames = 0;
};

// What the device's last callback saw, for a clock that runs smoothly between
// callbacks. Times are std::chrono::steady_clock nanoseconds since its epoch.
struct WaveTiming {
    uint64_t callbacks = 0;      // callbacks that took sound since the last reset
    uint64_t framesBefore = 0;   // sound frames taken before the last callback
    uint64_t framesAfter = 0;    // ... and with it: everything handed to the device
    int64_t callbackNs = 0;      // when the last callback ran
    bool running = false;        // open and restarted, not paused
    int64_t runChangeNs = 0;     // when `running` last changed
    uint32_t bufferFrames = 0;   // the device buffer the driver granted
    uint32_t latencyFrames = 0;  // frames between a callback and the ear (estimate)
};

// Every operation except pause(), restart(), hold(), position() and timing()
// belongs to the thread that owns the device (the one that opened it); those
// may be called from any thread, also before open() and after close().
class WaveOut {
public:
    virtual ~WaveOut() = default;

    // Opens the device with `format` and posts kWaveOpen to `notify`, which
    // must outlive the device. Every notice must reach the owner: its queue
    // must have room for one per block written and not yet taken back, and
    // for the open and close notices (ThreadQueue::deliver). A newly opened device holds its output (as if
    // paused) until restart(): written blocks wait in the queue. False when
    // no device could be opened; error() says why.
    virtual bool open(const PcmFormat& format, ThreadQueue& notify) = 0;

    // Empties the queue: every queued block comes back as done (in order) and
    // the position starts again from 0.
    virtual void reset() = 0;

    // Queues one block behind the others. False when the device is not open or
    // its queue is full (nothing is queued then).
    virtual bool write(const WaveBlock* block) = 0;

    // hold() true keeps the output from taking sound until hold(false) from
    // the same thread, so a reset and the writes after it reach the ear as
    // one cut (no silence slips in between). Brief: the device plays on.
    virtual void hold(bool) {}

    // pause() and restart() may be called from any thread.
    virtual void pause() = 0;
    virtual void restart() = 0;

    // Frames played since the last reset, as near to what is heard as the
    // device can tell (frames handed to it minus its latency); never goes
    // down between resets. It moves in steps of one device buffer.
    virtual uint64_t position() const = 0;

    // Any thread: the last callback's counts and time stamp, and whether the
    // device runs, so a clock can interpolate between callbacks.
    virtual WaveTiming timing() const = 0;
    // The audio driver's name ("pulseaudio", "disk", "dummy", "silent", ...).
    virtual std::string driverName() const { return {}; }

    // Owner thread. True once the open device has gone away (unplugged, or
    // its driver failed): nothing written from then on is heard, and the
    // position no longer tells the time; error() says what happened. False
    // while it plays, and while it is not open. Cheap enough to ask every few
    // milliseconds.
    virtual bool lost() { return false; }

    // Returns any still queued blocks as done, closes the device and posts
    // kWaveClose. Does nothing when the device is not open.
    virtual void close() = 0;

    // The owner's thread, as the last thing it does with the device before
    // it ends: frees what the sound library keeps for that thread (SDL keeps
    // per-thread data, such as its error text, that it frees only for
    // threads it made itself).
    virtual void leaveThread() {}

    virtual const std::string& error() const = 0;
};

// Creates the SDL2 device and brings up SDL's audio subsystem (call it on the
// main thread; the device may then be opened on any one thread). `silent`
// gives the silent device instead, which needs no SDL. Null, with the reason
// in `error`, when SDL audio cannot start at all.
std::unique_ptr<WaveOut> CreateSdlWaveOut(bool silent, std::string& error);

// A device that plays nothing and needs no sound hardware: its own thread
// takes one buffer of `bufferFrames` per period (882 frames: 20 ms at 44100
// Hz, long enough for the clock to make up a 2 ms late wake-up before the
// next one) at deadlines counted from the open, so it keeps real time. Its
// driver name is "silent"; pause, restart, hold, reset and close behave as
// the SDL device's.
std::unique_ptr<WaveOut> CreateSilentWaveOut(uint32_t bufferFrames = 882);
