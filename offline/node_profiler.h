// NodeProfiler: per-frame timing of the graph's nodes from timestamps taken
// just before and just after each timed node's run (through the graph's
// NodeRunObserver hook) and around the whole evaluation. Where the stamps
// come from is a TimestampSource: GPU timer queries for the benchmark
// (app/gpu_timestamps.h), a fake in tests. Evaluation itself is unchanged.
//
// Per frame: beginFrame(), evaluateFrame(), endFrame(), wait for the work to
// finish (glFinish), collect(). Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "graph/node_graph.h"

class TimestampSource {
public:
    virtual ~TimestampSource() = default;
    // Forgets every stamp of the last frame.
    virtual void reset() = 0;
    // Takes a stamp once the work issued so far is done; returns its slot, or
    // -1 when no slot is left.
    virtual int mark() = 0;
    // The stamp of `slot` in nanoseconds; waits for it if need be.
    virtual uint64_t read(int slot) = 0;
};

struct NodeTime {
    int32_t node = -1;
    uint64_t nanoseconds = 0;
};

struct FrameProfile {
    uint64_t frameNanoseconds = 0;  // beginFrame to endFrame
    std::vector<NodeTime> nodes;    // in run order; a node that ran twice is listed twice
    bool complete = true;           // false when the source ran out of slots
};

class NodeProfiler final : public NodeRunObserver {
public:
    // `timed` says which node indices get stamps (the drawing nodes).
    NodeProfiler(TimestampSource& source, std::function<bool(int32_t)> timed);

    void beginFrame();
    void endFrame();
    FrameProfile collect();

    void beforeRun(int32_t index) override;
    void afterRun(int32_t index) override;

private:
    struct Span {
        int32_t node;
        int before;
        int after;
    };
    TimestampSource& source_;
    std::function<bool(int32_t)> timed_;
    int frameBegin_ = -1;
    int frameEnd_ = -1;
    std::vector<Span> spans_;
    bool overflow_ = false;
};
