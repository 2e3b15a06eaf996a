// A section loop of the played stream: frames [start, end) played again and
// again, the jump from end back to start seamless, as the music's own loop
// is. The ring hands out blocks that stop at `end` and go on at `start`, and
// the clock reads the same folded position, so sound and picture jump
// together. A stream that starts at or past `end` is not folded: it plays on
// as if no section were set (the loop is a loop back from its end).
#pragma once
#include <cstdint>

struct SectionLoop {
    uint64_t start = 0;
    uint64_t end = 0;  // past the last frame; no loop unless greater than start

    bool active() const { return end > start; }
    bool contains(uint64_t frame) const { return active() && frame >= start && frame < end; }
    bool operator==(const SectionLoop&) const = default;
};

// The frame heard at unfolded position `position` of a stream that started
// (was last seeked) at `base`: `position` itself unless the section is
// active, `base` lies before its end and `position` has reached it.
uint64_t foldIntoSection(const SectionLoop& section, uint64_t base, uint64_t position);
// The same for a position with a fraction (the clock's running estimate).
double foldIntoSection(const SectionLoop& section, uint64_t base, double position);
