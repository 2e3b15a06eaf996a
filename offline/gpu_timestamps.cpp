/*
 * Hands out timestamp queries in order from a pool that never grows; reset() reuses them from the
 * start.
 */
#include "offline/gpu_timestamps.h"

GpuTimestamps::GpuTimestamps(int capacity) : queries_(static_cast<size_t>(capacity))
{
    gl.glGenQueries(capacity, queries_.data());
}

GpuTimestamps::~GpuTimestamps()
{
    gl.glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
}

int GpuTimestamps::mark()
{
    // A full pool gives -1, which read() answers with 0.
    if (used_ >= static_cast<int>(queries_.size()))
        return -1;
    gl.glQueryCounter(queries_[static_cast<size_t>(used_)], GL_TIMESTAMP);
    return used_++;
}

uint64_t GpuTimestamps::read(int slot)
{
    if (slot < 0 || slot >= used_)
        return 0;
    GLuint64 value = 0;
    // Waits until the GPU has reached the stamp.
    gl.glGetQueryObjectui64v(queries_[static_cast<size_t>(slot)], GL_QUERY_RESULT, &value);
    return value;
}
