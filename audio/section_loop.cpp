/*
 * Both overloads map a steadily growing stream position back into the looped section, by the
 * overshoot past its end modulo its length.
 */
#include "audio/section_loop.h"

#include <cmath>

uint64_t foldIntoSection(const SectionLoop& section, uint64_t base, uint64_t position)
{
    if (!section.active() || base >= section.end || position < section.end)
        return position;
    // For section 100 to 150, position 260 gives 100 + 110 % 50 = 110.
    return section.start + (position - section.end) % (section.end - section.start);
}

double foldIntoSection(const SectionLoop& section, uint64_t base, double position)
{
    if (!section.active() || base >= section.end || position < double(section.end))
        return position;
    return double(section.start) + std::fmod(position - double(section.end), double(section.end - section.start));
}
