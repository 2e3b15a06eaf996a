/*
 * Stamps the start and end of a frame and of the runs of chosen nodes, then turns pairs of stamps
 * into durations. While the frame runs only slot numbers are kept; collect reads them afterwards,
 * because a read may wait for its stamp.
 */
#include "offline/node_profiler.h"

#include <utility>

NodeProfiler::NodeProfiler(TimestampSource& source, std::function<bool(int32_t)> timed)
    : source_(source), timed_(std::move(timed))
{
    spans_.reserve(64);
}

void NodeProfiler::beginFrame()
{
    source_.reset();
    spans_.clear();
    overflow_ = false;
    // Stays -1 until endFrame, so a collect without it reports an incomplete profile.
    frameEnd_ = -1;
    frameBegin_ = source_.mark();
}

void NodeProfiler::endFrame()
{
    frameEnd_ = source_.mark();
}

void NodeProfiler::beforeRun(int32_t index)
{
    if (!timed_(index))
        return;
    // Kept even when mark returns -1, so that collect sees the gap and clears `complete`.
    spans_.push_back({index, source_.mark(), -1});
}

void NodeProfiler::afterRun(int32_t index)
{
    // Runs never nest (a node's sources are pulled before its run), so the
    // open span is the last one.
    if (spans_.empty() || spans_.back().node != index || spans_.back().after != -1)
        return;
    spans_.back().after = source_.mark();
}

FrameProfile NodeProfiler::collect()
{
    FrameProfile profile;
    auto between = [this](int a, int b) -> uint64_t {
        const uint64_t ta = source_.read(a), tb = source_.read(b);
        // Stamps out of order give 0; 500 followed by 480 would otherwise wrap to a huge unsigned
        // value.
        return tb > ta ? tb - ta : 0;
    };
    if (frameBegin_ < 0 || frameEnd_ < 0) {
        profile.complete = false;
    } else {
        profile.frameNanoseconds = between(frameBegin_, frameEnd_);
    }
    for (const Span& s : spans_) {
        if (s.before < 0 || s.after < 0) {
            profile.complete = false;
            continue;
        }
        profile.nodes.push_back({s.node, between(s.before, s.after)});
    }
    return profile;
}
