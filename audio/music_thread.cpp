#include "audio/music_thread.h"

#include <cstdio>
#include <optional>

#include "audio/music_ring.h"

MusicSession::MusicSession(MusicBuffer musicBuffer, std::unique_ptr<WaveOut> wave, std::shared_ptr<AudioClock> clock_)
    : music(std::move(musicBuffer)), clock(clock_ ? std::move(clock_) : std::make_shared<AudioClock>()),
      wave_(std::move(wave))
{
}


void MusicSession::markPrimed(bool open)
{
    std::lock_guard lock(mutex_);
    primed_ = true;
    open_ = open;
    if (open_ && restartRequested_)
        wave_->restart();
    changed_.notify_all();
}

bool MusicSession::waitPrimed(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return primed_; });
    return primed_ && open_;
}

void MusicSession::requestRestart()
{
    // Under the lock, so that the thread's pause cannot land after the restart.
    std::lock_guard lock(mutex_);
    restartRequested_ = true;
    if (primed_ && open_)
        wave_->restart();
    standIn.run();
}

void MusicSession::requestPause()
{
    std::lock_guard lock(mutex_);
    restartRequested_ = false;
    if (primed_ && open_)
        wave_->pause();
    standIn.hold();
}

SeekResult MusicSession::seek(uint64_t streamFrame, std::chrono::milliseconds timeout, const SectionLoop& section)
{
    uint64_t serial = 0;
    bool notify = false;
    std::unique_lock lock(mutex_);
    // Caller holds the lock: why the seek cannot be done, if it cannot.
    auto refused = [this]() -> std::optional<SeekResult> {
        if (closing_)
            return SeekResult::Stopping;
        if (finished_ || (primed_ && !open_))
            return SeekResult::NoDevice;
        return std::nullopt;
    };
    if (auto why = refused())
        return *why;
    // One notice for any number of seeks waiting: the last one counts.
    notify = !seekPending_;
    seekPending_ = true;
    seekFrame_ = streamFrame;
    seekSection_ = section;
    serial = ++seekSerial_;
    lock.unlock();
    if (notify)
        queue.deliver({kSeekNotice, 0});
    lock.lock();
    changed_.wait_for(lock, timeout, [&] { return seekDone_ >= serial || refused(); });
    if (seekDone_ >= serial)
        return SeekResult::Applied;
    return refused().value_or(SeekResult::Pending);
}

bool MusicSession::takeSeek(uint64_t* streamFrame, uint64_t* serial, SectionLoop* section)
{
    std::lock_guard lock(mutex_);
    if (!seekPending_)
        return false;
    seekPending_ = false;
    *streamFrame = seekFrame_;
    *section = seekSection_;
    *serial = seekSerial_;
    return true;
}

void MusicSession::markSeekDone(uint64_t serial)
{
    std::lock_guard lock(mutex_);
    seekDone_ = serial;
    changed_.notify_all();
}

void MusicSession::markLost(uint64_t lastFrames)
{
    std::lock_guard lock(mutex_);
    standIn.takeOver(lastFrames, restartRequested_);
}

void MusicSession::markClosed()
{
    std::lock_guard lock(mutex_);
    open_ = false;
    closing_ = true;
    seekPending_ = false;
    changed_.notify_all();
    standIn.clear();
    device.store(nullptr);
}

void MusicSession::markFinished()
{
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (!primed_)
        primed_ = true;  // nobody waits for priming that never comes
    changed_.notify_all();
}

bool MusicSession::waitFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return finished_; });
}

bool MusicSession::abandon()
{
    std::lock_guard lock(mutex_);
    if (finished_)
        return false;
    abandoned_ = true;
    return true;
}

MusicSession::~MusicSession()
{
    std::lock_guard lock(mutex_);
    if (abandoned_)
        (void)wave_.release();  // deliberately leaked, see abandon()
}

bool MusicSession::fallBackToSilence()
{
    std::lock_guard lock(mutex_);
    if (silentFallback_)
        return false;
    silentFallback_ = true;
    refusedWave_ = std::move(wave_);
    wave_ = CreateSilentWaveOut();
    return true;
}

bool MusicSession::finished()
{
    std::lock_guard lock(mutex_);
    return finished_;
}

namespace {

// Queues the ring's blocks from show frame `frame` on the device just
// reset; the clock moves there in the same step, so it never counts the old
// position from the new place, and folds the same section as the ring.
void queueFrom(MusicSession& session, MusicRing& ring, uint64_t frame, const SectionLoop& section)
{
    session.clock->seekTo(frame, section);
    ring.seekStream(frame, section);
}

void writeRing(WaveOut& wave, MusicRing& ring)
{
    for (int i = 0; i < kRingBlocks; ++i)
        wave.write(ring.fillNext());
}

}  // namespace

int MusicThread(MusicSession& session)
{
    const PcmFormat format{session.music.channelCount, kMusicFramesPerSecond};
    if (!session.wave().open(format, session.queue)) {
        // As a video player shows the picture without a sound device, the
        // show plays on in real time, as after a device lost mid-show.
        const std::string why = session.wave().error();
        // The silent device needs no SDL: what SDL kept for this thread
        // (the error text just set) is freed now.
        session.wave().leaveThread();
        if (!session.fallBackToSilence() || !session.wave().open(format, session.queue)) {
            std::fprintf(stderr, "AUDIO: no sound device: %s; the show stays at its first moment\n", why.c_str());
            session.wave().leaveThread();
            session.markPrimed(false);
            session.markFinished();
            return 0;
        }
        std::fprintf(stderr, "AUDIO: no sound device: %s; the show plays on silently, in real time\n", why.c_str());
    }
    WaveOut& wave = session.wave();
    session.device.store(&wave);
    wave.reset();

    // A seek asked for while the device came up (--start on a slow device)
    // is where the music starts.
    MusicRing ring(session.music);
    uint64_t startFrame = 0, startSeek = 0;
    SectionLoop startSection;
    if (session.takeSeek(&startFrame, &startSeek, &startSection))
        queueFrom(session, ring, startFrame, startSection);
    writeRing(wave, ring);
    wave.pause();
    session.markPrimed(true);
    if (startSeek != 0)
        session.markSeekDone(startSeek);

    // How many of the next returns belong to blocks dropped by a seek (they
    // refill nothing). Outside those, the ring's kRingBlocks are queued.
    int dropped = 0;
    bool closing = false;
    bool closed = false;
    bool lost = false;
    while (!closed) {
        if (!closing && !lost && wave.lost()) {
            lost = true;
            session.markLost(wave.position());
            std::fprintf(stderr,
                         "AUDIO: sound device lost: %s; the show goes on without sound, timed by the system "
                         "clock\n",
                         wave.error().c_str());
        }
        if (session.stopRequested.load() && !closing) {
            // Reset hands every queued block back; they are drained below
            // without refilling.
            wave.reset();
            wave.close();
            session.markClosed();
            closing = true;
            session.stopRequested.store(false);
        }
        if (!session.queue.waitFor(kMusicWait))
            continue;
        ThreadMessage message;
        while (session.queue.take(message)) {
            switch (message.id) {
            case kWaveDone:
                if (dropped > 0) {
                    --dropped;
                    break;
                }
                // Blocks come back in the order written, so the header at
                // ringIndex is the one just played.
                if (!closing)
                    wave.write(ring.fillNext());
                break;
            case kSeekNotice: {
                // Taken before the device is held: the main thread takes the
                // session's lock before the device's.
                uint64_t frame = 0, serial = 0;
                SectionLoop section;
                if (closing || !session.takeSeek(&frame, &serial, &section))
                    break;  // applied already, with the one it joined
                // Every block still queued, the ring's and any dropped
                // before, comes back as done, now or from notices already
                // waiting; none of them refills.
                dropped += kRingBlocks;
                wave.hold(true);
                wave.reset();
                queueFrom(session, ring, frame, section);
                writeRing(wave, ring);
                wave.hold(false);
                session.markSeekDone(serial);
                break;
            }
            case kWaveClose:
                closed = true;
                break;
            default:  // kWaveOpen and anything else: nothing to do
                break;
            }
        }
    }
    wave.leaveThread();
    session.markFinished();
    return 0;
}
