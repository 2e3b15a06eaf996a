// MusicPlayer: the music as the application sees it. The start-up sequence is
//
//     MusicPlayer player;
//     player.start(options);               // LoadMusic, then MusicThread
//     sleep 300 ms; player.waitUntilPrimed(timeout);
//     player.restart();                    // the sound starts, the clock runs
//     ... frame loop reads player.clock() ...
//     player.StopMusic();                  // at most 10 s
//
// A failed start prints one "AUDIO:" line on stderr and leaves the clock at 0;
// every other call is then harmless. A device that goes away mid-show gets
// one "AUDIO:" line too, and the clock carries on, silent, in real time from
// where the sound stopped. All calls belong to the main thread,
// except clock().framesPlayed(), which any thread may read. It plays one
// piece: it pauses and seeks, but has no volume and no second track.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "audio/audio_clock.h"
#include "audio/music_buffer.h"
#include "audio/section_loop.h"
#include "platform/wave_out.h"

class MusicSession;

struct MusicOptions {
    std::string introPath = "intro.ogg";
    std::string loopPath = "loop.ogg";
    bool silent = false;  // play on a silent device that still keeps real time
    int avOffsetMs = 0;   // see AudioClock
};

inline constexpr std::chrono::milliseconds kStopMusicTimeout{10000};
inline constexpr std::chrono::milliseconds kSeekWait{2000};

class MusicPlayer {
public:
    MusicPlayer();
    ~MusicPlayer();  // stops the music if it still plays
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Loads the two files, creates the SDL device and starts MusicThread.
    // False, with one line on stderr, when the music cannot be loaded or SDL
    // audio cannot start; the clock then stays at 0.
    bool start(const MusicOptions& options);
    // After a start that left the show standing at its first moment (no
    // music, or no sound at all), the line it printed, without its tag;
    // "" otherwise.
    const std::string& startProblem() const { return startProblem_; }
    // The same for music already loaded and a device of the caller's choice.
    bool start(MusicBuffer music, std::unique_ptr<WaveOut> device, int avOffsetMs);

    // True once MusicThread has opened the device, queued the first blocks
    // and paused; false after `timeout`, or when no device could be opened.
    bool waitUntilPrimed(std::chrono::milliseconds timeout);
    // Lets the primed device play. Called too early, it takes effect the
    // moment priming is done.
    void restart();
    // Holds the sound and the clock (the device plays silence), or lets
    // them go on from where they stopped. Paused before restart(), the
    // sound does not start until setPaused(false).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // Moves the sound and the clock to show frame `showFrame` (see
    // showFrameAt): the device drops what it had queued and plays on from
    // the music frame that belongs there. Paused, it stays paused there.
    // It waits at most `wait` for the device; a device slower than that
    // (still coming up, or busy) takes the seek later, and the clock moves
    // only then, with the music: one "AUDIO:" line says so. Without music
    // the clock alone moves (the picture stands there).
    // A section loop set (setSection) goes on looping from the target.
    void seek(uint64_t showFrame, std::chrono::milliseconds wait = kSeekWait);
    // Picture and music loop over `section` (show frames [start, end)) until
    // it is cleared (an inactive one): the music is seeked, to where it is
    // when that lies inside the section, else to its start; cleared, it
    // plays on from where it is. A seek past the section's end plays on
    // unlooped; one before it loops once it gets there.
    void setSection(const SectionLoop& section, std::chrono::milliseconds wait = kSeekWait);
    const SectionLoop& section() const { return section_; }
    // The decoded music, intro and loop part; null without music. Read only.
    const MusicBuffer* music() const;

    // Asks MusicThread to stop and waits for it at most `timeout`; false when
    // it did not end in time (it is then left to end on its own).
    bool StopMusic(std::chrono::milliseconds timeout = kStopMusicTimeout);

    const AudioClock& clock() const { return *clock_; }
    bool running() const { return thread_.joinable(); }
    // The open device's last callback and its driver; empty while no device
    // is open. Any thread.
    WaveTiming deviceTiming() const;
    std::string driverName() const;
    // Expires once the player and the music thread have both let go of what
    // they share: after a stop that timed out, when the thread left behind
    // has ended.
    std::weak_ptr<const void> threadShare() const { return session_; }

private:
    std::shared_ptr<MusicSession> session_;
    std::thread thread_;
    // Shared with the music thread, which moves it as it seeks.
    std::shared_ptr<AudioClock> clock_;
    SectionLoop section_;
    bool paused_ = false;
    bool restarted_ = false;
    std::string startProblem_;
};
