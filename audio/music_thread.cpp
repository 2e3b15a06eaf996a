#include "audio/music_thread.h"

#include <cstdio>

#include "audio/music_ring.h"

MusicSession::MusicSession(MusicBuffer musicBuffer, std::unique_ptr<WaveOut> wave)
    : music(std::move(musicBuffer)), wave_(std::move(wave))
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

bool MusicSession::seek(uint64_t streamFrame, std::chrono::milliseconds timeout)
{
    uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        if (!primed_ || !open_ || finished_)
            return false;
        seekPending_ = true;
        seekFrame_ = streamFrame;
        serial = ++seekSerial_;
    }
    queue.post({kSeekNotice, 0});
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return seekDone_ >= serial || finished_; }) && seekDone_ >= serial;
}

bool MusicSession::takeSeek(uint64_t* streamFrame, uint64_t* serial)
{
    std::lock_guard lock(mutex_);
    if (!seekPending_)
        return false;
    seekPending_ = false;
    *streamFrame = seekFrame_;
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

int MusicThread(MusicSession& session)
{
    const PcmFormat format{session.music.channelCount, kMusicFramesPerSecond};
    if (!session.wave().open(format, session.queue)) {
        // As a video player shows the picture without a sound device, the
        // show plays on in real time, as after a device lost mid-show.
        const std::string why = session.wave().error();
        if (!session.fallBackToSilence() || !session.wave().open(format, session.queue)) {
            std::fprintf(stderr, "AUDIO: no sound device: %s; the show stays at its first moment\n", why.c_str());
            session.markPrimed(false);
            session.markFinished();
            return 0;
        }
        std::fprintf(stderr, "AUDIO: no sound device: %s; the show plays on silently, in real time\n", why.c_str());
    }
    WaveOut& wave = session.wave();
    session.device.store(&wave);
    wave.reset();

    MusicRing ring(session.music);
    for (int i = 0; i < kRingBlocks; ++i)
        wave.write(ring.fillNext());
    wave.pause();
    session.markPrimed(true);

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
                uint64_t frame = 0, serial = 0;
                if (closing || !session.takeSeek(&frame, &serial))
                    break;
                // Every block still queued, the ring's and any dropped
                // before, comes back as done, now or from notices already
                // waiting; none of them refills.
                dropped += kRingBlocks;
                wave.hold(true);
                wave.reset();
                ring.seek(int32_t(musicFrameAt(session.music, frame)));
                for (int i = 0; i < kRingBlocks; ++i)
                    wave.write(ring.fillNext());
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
    session.markFinished();
    return 0;
}
