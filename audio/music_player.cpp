/*
 * Steers the music from the main thread while MusicThread feeds the device. Both hold the
 * MusicSession, through which start, pause, seek and stop requests pass, and both move the one
 * AudioClock that the picture reads. A start loads the files, picks a device, attaches the clock
 * and only then launches the thread; StopMusic ends it. What was asked for is kept in paused_,
 * restarted_ and section_, so that later calls can act on it.
 */
#include "audio/music_player.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#include "audio/music_loader.h"
#include "audio/music_thread.h"

// The clock exists before any start and outlives each session, so clock() can be read at any time.
MusicPlayer::MusicPlayer() : clock_(std::make_shared<AudioClock>()) {}

MusicPlayer::~MusicPlayer()
{
    // Destroying a joinable std::thread ends the program; StopMusic leaves it either joined or
    // detached.
    if (running())
        StopMusic();
}

bool MusicPlayer::start(const MusicOptions& options)
{
    MusicBuffer music;
    std::string error;
    std::vector<std::string> warnings;
    const bool loaded = LoadMusic(options.introPath, options.loopPath, music, error, &warnings);
    // Printed before the result is looked at, so warnings show even when loading failed.
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "AUDIO: %s\n", warning.c_str());
    if (!loaded) {
        startProblem_ = error + "; playing without music, the show stays at its first moment";
        std::fprintf(stderr, "AUDIO: %s\n", startProblem_.c_str());
        return false;
    }
    std::unique_ptr<WaveOut> device = CreateSdlWaveOut(options.silent, error);
    if (!device && !options.silent) {
        // SDL's audio did not even start: as when no device opens (see
        // MusicThread), the silent device keeps the music's time.
        std::fprintf(stderr, "AUDIO: no sound device: %s; the show plays on silently, in real time\n",
                     error.c_str());
        device = CreateSdlWaveOut(true, error);
    }
    if (!device) {
        startProblem_ = "no sound: " + error + "; the show stays at its first moment";
        std::fprintf(stderr, "AUDIO: %s\n", startProblem_.c_str());
        return false;
    }
    return start(std::move(music), std::move(device), options.avOffsetMs);
}

bool MusicPlayer::start(MusicBuffer music, std::unique_ptr<WaveOut> device, int avOffsetMs)
{
    // Assigning over a joinable thread would end the program. A thread that has finished by itself
    // still counts as running until StopMusic joins it.
    if (running()) {
        std::fprintf(stderr, "AUDIO: the music is already playing\n");
        return false;
    }
    // MusicRing relies on a playable buffer, so this is settled before a session exists.
    if (!isPlayable(music) || !device) {
        std::fprintf(stderr, "AUDIO: nothing to play\n");
        return false;
    }
    auto session = std::make_shared<MusicSession>(std::move(music), std::move(device), clock_);
    // Before the thread runs: it moves the clock as it seeks.
    clock_->attach(&session->device, avOffsetMs, &session->standIn);
    try {
        // The thread shares the session, so it stays valid even for a thread
        // that outlives a timed-out stop.
        thread_ = std::thread([session] { MusicThread(*session); });
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "AUDIO: the music thread could not start: %s\n", e.what());
        // The session is destroyed on return, and the clock was given addresses inside it.
        clock_->attach(nullptr, 0);
        return false;
    }
    session_ = std::move(session);
    return true;
}

bool MusicPlayer::waitUntilPrimed(std::chrono::milliseconds timeout)
{
    return session_ && session_->waitPrimed(timeout);
}

void MusicPlayer::restart()
{
    // Remembered even while paused: setPaused(false) then sends the restart held back here.
    restarted_ = true;
    if (session_ && !paused_)
        session_->requestRestart();
}

void MusicPlayer::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    // Before restart() only the flag changes, so ending a pause cannot start the sound early.
    if (!session_ || !restarted_)
        return;
    if (paused)
        session_->requestPause();
    else
        session_->requestRestart();
}

void MusicPlayer::seek(uint64_t showFrame, std::chrono::milliseconds wait)
{
    // A device that went away left the stand-in counting: it counts on
    // from the new position.
    if (session_ && session_->standIn.active()) {
        session_->standIn.takeOver(0, !paused_);
        clock_->seekTo(showFrame, section_);
        return;
    }
    // Otherwise the music thread moves the clock as it resets the device.
    switch (session_ ? session_->seek(showFrame, wait, section_) : SeekResult::NoDevice) {
    // The music thread moved the clock in queueFrom before it reported the seek done.
    case SeekResult::Applied:
        return;
    // The request stays with the session for the thread to take. Moving the clock here would part
    // the picture from the sound.
    case SeekResult::Pending:
        std::fprintf(stderr,
                     "AUDIO: the sound device has not taken the seek yet; picture and music move there together "
                     "when it does\n");
        return;
    case SeekResult::Stopping:
        std::fprintf(stderr, "AUDIO: the music is stopping; the seek is not done\n");
        return;
    case SeekResult::NoDevice:
        clock_->seekTo(showFrame, section_);
        return;
    }
}

void MusicPlayer::setSection(const SectionLoop& section, std::chrono::milliseconds wait)
{
    // Clamped first, because converting a negative double to an unsigned integer is undefined.
    const uint64_t now = uint64_t(std::max(0.0, clock_->position()));
    section_ = section.active() ? section : SectionLoop{};
    // The seek carries section_ to the thread, so it must be set by now, and even clearing a
    // section needs one. For a section from 1000 to 2000, position 1500 stays put and 2500 goes to
    // 1000.
    seek(section_.active() && !section_.contains(now) ? section_.start : now, wait);
}

bool MusicPlayer::StopMusic(std::chrono::milliseconds timeout)
{
    if (!running())
        return true;
    session_->stopRequested.store(true);
    // The thread may finish just after the wait times out; abandon() then returns false and the
    // join below is used. Otherwise the detached thread keeps its own share of the session.
    if (!session_->waitFinished(timeout) && session_->abandon()) {
        thread_.detach();
        return false;
    }
    thread_.join();
    return true;
}

WaveTiming MusicPlayer::deviceTiming() const
{
    // Loaded once into a local, since the music thread may set it to null between the test and the
    // use.
    const WaveOut* device = session_ ? session_->device.load() : nullptr;
    return device != nullptr ? device->timing() : WaveTiming{};
}

std::string MusicPlayer::driverName() const
{
    const WaveOut* device = session_ ? session_->device.load() : nullptr;
    return device != nullptr ? device->driverName() : std::string();
}

const MusicBuffer* MusicPlayer::music() const
{
    // Points into the session, which is kept after StopMusic; a later successful start replaces
    // it.
    return session_ ? &session_->music : nullptr;
}
