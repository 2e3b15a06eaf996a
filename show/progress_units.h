// The start-up's steps as units of the progress bar: 42 units, one per
// built-in program. The session counts in these; the live show draws them.
#pragma once

inline constexpr int kProgressUnits = 42;

// The unit to fill after step `done` (0-based) of `steps`: the steps spread
// over units 0..41, the first showing 0 and the last 41. With 42 steps, one
// per program, step i fills i units.
constexpr int progressUnit(int done, int steps)
{
    return steps <= 1 ? kProgressUnits - 1 : done * (kProgressUnits - 1) / (steps - 1);
}
