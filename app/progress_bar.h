// The bar drawn while the built-in programs compile: 42 units wide, one per
// program, 0.1 high, its lower edge on the screen's horizontal centre line.
// Drawn with the fixed-function pipeline (identity matrices, the current
// colour) straight into the back buffer, without clearing it first.
#pragma once

class GlContext;

inline constexpr int kProgressUnits = 42;

// The outline of the whole bar and a fill of `programIndex` units; the first
// step (0) shows the outline only, the last (41) fills 41 of the 42 units.
void drawCompileProgressBar(int programIndex);

// One step after program `programIndex` has compiled: the bar, then a swap.
void drawCompileProgress(int programIndex, GlContext& context);
