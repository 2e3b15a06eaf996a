#include "audio/audio_clock.h"

#include <algorithm>
#include <cmath>

#include "audio/music_buffer.h"

namespace {

constexpr double kFramesPerNs = kMusicFramesPerSecond / 1e9;

}  // namespace

AudioClock::AudioClock(const std::atomic<WaveOut*>* device, int avOffsetMs, const StandInClock* standIn, NowFn now)
{
    attach(device, avOffsetMs, standIn, now);
}

void AudioClock::attach(const std::atomic<WaveOut*>* device, int avOffsetMs, const StandInClock* standIn,
                        NowFn now)
{
    std::lock_guard lock(mutex_);
    device_ = device;
    standIn_ = standIn;
    now_ = now;
    offsetFrames_ = avOffsetFrames(avOffsetMs);
    avOffsetMs_.store(avOffsetMs);
    baseFrames_ = 0;
    section_ = {};
    rate_ = 1.0;
    measuredRate_ = false;
    restartEstimate(0);
}

void AudioClock::seekTo(uint64_t showFrames, const SectionLoop& section)
{
    std::lock_guard lock(mutex_);
    baseFrames_ = showFrames;
    section_ = section;
    restartEstimate(now_());
}

SectionLoop AudioClock::section() const
{
    std::lock_guard lock(mutex_);
    return section_;
}

void AudioClock::restartEstimate(int64_t nowNs)
{
    started_ = false;
    waiting_ = false;
    catchingUp_ = false;
    value_ = 0.0;
    lastNs_ = nowNs;
    anchored_ = false;
}

void AudioClock::measureRate(const WaveTiming& t) const
{
    // A window spans callbacks of one uninterrupted run of the device; a
    // pause, a restart or a reset of its counts starts a new one.
    const bool usable = t.running && t.callbackNs > t.runChangeNs;
    if (!usable || !anchored_ || t.framesAfter < anchorFrames_ || t.callbackNs < anchorNs_
        || t.runChangeNs >= anchorNs_) {
        anchored_ = usable;
        anchorNs_ = t.callbackNs;
        anchorFrames_ = t.framesAfter;
        return;
    }
    const int64_t span = t.callbackNs - anchorNs_;
    if (span < kRateWindowNs)
        return;
    const double measured = double(t.framesAfter - anchorFrames_) / (double(span) * kFramesPerNs);
    // The first window sets the pace; later ones move it part of the way.
    const double clamped = std::clamp(measured, kMinRate, kMaxRate);
    rate_ = measuredRate_ ? rate_ + (clamped - rate_) * kRateWeight : clamped;
    measuredRate_ = true;
    anchorNs_ = t.callbackNs;
    anchorFrames_ = t.framesAfter;
}

double AudioClock::advance(const WaveTiming& t, int64_t now) const
{
    if (t.callbacks == 0) {
        // Nothing has played since the device was opened or reset.
        lastNs_ = now;
        return value_;
    }
    measureRate(t);
    const double framesPerNs = rate_ * kFramesPerNs;
    const double latency = t.latencyFrames;
    const double cap = std::max(0.0, double(t.framesAfter) - latency);
    // The moment the clock has run up to: now, or when the device stopped.
    const int64_t until = t.running ? now : std::min(now, t.runChangeNs);
    const double sinceCallback = double(std::max<int64_t>(0, until - t.callbackNs)) * framesPerNs;
    const double target = std::clamp(double(t.framesBefore) - latency + sinceCallback, 0.0, cap);
    if (!started_) {
        started_ = true;
        value_ = target;
        lastNs_ = now;
        return value_;
    }
    // Steady time that the device ran for since the last reading. A clock
    // that stood at the handed sound runs on from the callback that freed it,
    // not from the reading that found it waiting.
    int64_t from = t.running ? std::max(lastNs_, t.runChangeNs) : lastNs_;
    if (waiting_)
        from = std::max(from, t.callbackNs);
    const double ran = double(std::max<int64_t>(0, until - from)) * framesPerNs;
    double next = value_ + ran;
    const double gap = target - next;
    // Freed from a wait behind the line: the device stamped the buffer before
    // the clock saw it (one that keeps a beat stamps its deadline). That debt
    // is made up at the bound, well before the next callback is due. Any
    // other gap is the unevenness of the callbacks, eased out over
    // kSlewSeconds so the clock does not follow it.
    if (gap <= 0)
        catchingUp_ = false;
    else if (waiting_)
        catchingUp_ = true;
    if (gap > kJumpFrames) {
        next = target;
    } else if (ran > 0) {
        const double bound = kMaxSlew * ran;
        double step = catchingUp_ ? gap : gap * (ran / (kSlewSeconds * kMusicFramesPerSecond));
        step = std::clamp(step, -bound, bound);
        if (std::abs(step) > std::abs(gap))
            step = gap;  // never past the line it steers to
        next += step;
    }
    value_ = std::max(value_, std::min(next, cap));
    waiting_ = value_ >= cap;
    lastNs_ = now;
    return value_;
}

bool AudioClock::read(double* frames, uint64_t* base, SectionLoop* section) const
{
    std::lock_guard lock(mutex_);
    *base = baseFrames_;
    *section = section_;
    if (standIn_ != nullptr && standIn_->active()) {
        *frames = std::max(value_, double(standIn_->position()));
        return true;
    }
    const WaveOut* device = device_ != nullptr ? device_->load() : nullptr;
    if (device == nullptr)
        return false;
    *frames = advance(device->timing(), now_());
    return true;
}

double AudioClock::position() const
{
    double frames = 0.0;
    uint64_t base = 0;
    SectionLoop section;
    read(&frames, &base, &section);
    return foldIntoSection(section, base, double(base) + frames);
}

uint32_t AudioClock::framesPlayed() const
{
    double played = 0.0;
    uint64_t base = 0;
    SectionLoop section;
    const bool playing = read(&played, &base, &section);
    if (!playing && base == 0)
        return 0;
    const int64_t frames = int64_t(base) + int64_t(std::floor(played)) - offsetFrames_;
    if (frames <= 0)
        return 0;
    // The picture runs the offset behind the music, into the section and
    // around it alike; it loops when the music does.
    return uint32_t(foldIntoSection(section, base, uint64_t(frames)));
}
