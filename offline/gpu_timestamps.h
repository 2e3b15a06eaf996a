// GpuTimestamps: a fixed pool of OpenGL timestamp queries (glQueryCounter
// with GL_TIMESTAMP, read with glGetQueryObjectui64v through the entry
// table), as the TimestampSource of the NodeProfiler. The stamps say when the
// GPU reached that point of the command stream, so the difference of two is
// the GPU time of the work between them. Owns its query objects; create and
// destroy it with the context current, on the main thread.
#pragma once
#include <vector>

#include "offline/node_profiler.h"
#include "platform/gl_entry.h"

class GpuTimestamps final : public TimestampSource {
public:
    explicit GpuTimestamps(int capacity);
    ~GpuTimestamps() override;
    GpuTimestamps(const GpuTimestamps&) = delete;
    GpuTimestamps& operator=(const GpuTimestamps&) = delete;

    void reset() override { used_ = 0; }
    int mark() override;
    uint64_t read(int slot) override;

private:
    std::vector<GLuint> queries_;
    int used_ = 0;
};
