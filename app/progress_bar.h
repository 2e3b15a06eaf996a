// The bar drawn while the built-in programs compile: 42 units wide, one per
// program, 0.1 high, its lower edge on the screen's horizontal centre line.
// Drawn with the fixed-function pipeline (identity matrices, the current
// colour) straight into the back buffer, without clearing it first.
#pragma once

class GlContext;

inline constexpr int kProgressUnits = 42;

// The unit to fill after step `done` (0-based) of `steps`: the steps spread
// over units 0..41, the first showing 0 and the last 41. With 42 steps, one
// per program, step i fills i units.
constexpr int progressUnit(int done, int steps)
{
    return steps <= 1 ? kProgressUnits - 1 : done * (kProgressUnits - 1) / (steps - 1);
}

// The outline of the whole bar and a fill of `programIndex` units; the first
// step (0) shows the outline only, the last (41) fills 41 of the 42 units.
void drawCompileProgressBar(int programIndex);

// One step after program `programIndex` has compiled: the bar, then a swap.
void drawCompileProgress(int programIndex, GlContext& context);
