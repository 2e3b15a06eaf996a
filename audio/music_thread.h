// MusicThread: the thread that owns the wave device. It opens the device at
// 44100 frames per second with the music's channel count, queues the first
// eight blocks of the MusicRing, pauses, tells the main thread it is primed,
// and then refills one block for every block the device hands back, until a
// stop is requested: then it resets and closes the device, drains the notices
// and ends once the close notice has come. Should the device go away
// meanwhile (unplugged, or its driver failed), it says so once on stderr and
// hands the clock to the session's StandInClock, so the show carries on,
// silent.
//
// MusicSession is everything the main thread and MusicThread share. The main
// thread starts the sound with requestRestart(), holds it with
// requestPause(), moves it with seek() and reads the clock through `device`;
// MusicThread alone opens, writes, resets and closes. A seek drops the
// queued blocks (their returns refill nothing) and queues anew from the
// target frame; MusicThread moves the clock in the same step as it resets
// the device, so picture and music move together however late the device
// takes the seek. A seek asked for before the device is up is applied as it
// comes up.
// Nothing here decodes, copies or mixes samples: blocks point into the buffer.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "audio/audio_clock.h"
#include "audio/music_buffer.h"
#include "audio/music_ring.h"
#include "audio/stand_in_clock.h"
#include "platform/thread_queue.h"
#include "platform/wave_out.h"

inline constexpr std::chrono::milliseconds kMusicWait{8};

// The most notices MusicThread's queue ever holds: the returns of the blocks
// on the device, and of those dropped by the last two seeks (a seek asked for
// while one is being applied is taken only after the returns of the one
// before), one seek notice (seeks asked for while one waits join it), the
// open and the close notices. Posting never fails with this much room; a
// post that did would lose a refill or the close.
inline constexpr std::size_t kMusicNoticeRoom = 3 * kRingBlocks + 3;

enum class SeekResult {
    Applied,   // the device plays from the target, the clock reads it
    Pending,   // not yet taken; picture and music move there together when it is
    NoDevice,  // no device plays, or ever will
    Stopping,  // the music is stopping; nothing moves
};
class MusicSession {
public:
    // `music` must be playable; `wave` is the device, not yet open. `clock`
    // is the show's clock, which a seek moves (a clock of its own when null).
    MusicSession(MusicBuffer music, std::unique_ptr<WaveOut> wave, std::shared_ptr<AudioClock> clock = nullptr);

    const MusicBuffer music;  // read only once the thread runs
    WaveOut& wave() { return *wave_; }
    // MusicThread, before `device` is set: the device that would not open
    // gives way to a silent one of the player's own, which keeps the music's
    // time as --silent does. False when the silent one was refused already.
    bool fallBackToSilence();
    ThreadQueue queue{kMusicNoticeRoom};  // the device's notices for MusicThread
    // Shared, so that a thread that outlives the player still has it.
    const std::shared_ptr<AudioClock> clock;

    // The open device, for restart and the clock; null until MusicThread has
    // opened it, and null for good when it could not.
    std::atomic<WaveOut*> device{nullptr};
    // Set by the main thread, cleared by MusicThread once it has closed.
    std::atomic<bool> stopRequested{false};
    // The clock once the device has gone away; inactive until then.
    StandInClock standIn;

    // MusicThread: priming is over; `open` tells whether a device plays.
    // Applies a restart that the main thread asked for earlier.
    void markPrimed(bool open);
    // Main thread: waits until MusicThread has primed (or failed); true when
    // a device is open, filled and paused.
    bool waitPrimed(std::chrono::milliseconds timeout);
    // Main thread: lets the paused device play, now or as soon as it is primed.
    void requestRestart();
    // Main thread: holds the device (it plays silence); requestRestart()
    // lets it go on from where it stopped.
    void requestPause();
    // Main thread: asks MusicThread to drop what is queued and play on from
    // stream frame `streamFrame` (also before the device is up), and waits
    // at most `timeout` until it has reset the device, moved the clock and
    // queued from there. From there `section` loops (none by default).
    SeekResult seek(uint64_t streamFrame, std::chrono::milliseconds timeout, const SectionLoop& section = {});
    // MusicThread: takes the seek asked for, if one waits; `serial`
    // identifies it.
    bool takeSeek(uint64_t* streamFrame, uint64_t* serial, SectionLoop* section);
    // MusicThread: the seek `serial` has been applied.
    void markSeekDone(uint64_t serial);
    // MusicThread: the device has gone away after playing `lastFrames`; the
    // stand-in clock counts on from there (at once if the sound had been
    // started, else from the restart).
    void markLost(uint64_t lastFrames);
    // MusicThread: the device is closed; the clock reads 0 from now on and a
    // restart no longer reaches the device.
    void markClosed();

    void markFinished();
    bool waitFinished(std::chrono::milliseconds timeout);
    bool finished();
    // Main thread, after a stop that timed out: the thread is left to end on
    // its own, and the device it still holds is never destroyed (that would
    // shut SDL's audio down from that thread, racing the main thread's own
    // SDL teardown). False when the thread has finished after all.
    bool abandon();

    ~MusicSession();

private:
    std::unique_ptr<WaveOut> wave_;
    std::unique_ptr<WaveOut> refusedWave_;  // kept until the end, as the owner may still look at it
    bool silentFallback_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool primed_ = false;
    bool open_ = false;
    bool restartRequested_ = false;
    bool finished_ = false;
    bool abandoned_ = false;
    bool closing_ = false;
    bool seekPending_ = false;
    uint64_t seekFrame_ = 0;
    SectionLoop seekSection_;
    uint64_t seekSerial_ = 0;
    uint64_t seekDone_ = 0;
};

// Posted to MusicSession::queue when a seek waits.
inline constexpr uint32_t kSeekNotice = 0x500;

// The thread procedure; returns 0 when it ends.
int MusicThread(MusicSession& session);
