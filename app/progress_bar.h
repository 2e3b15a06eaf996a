// The bar drawn while the built-in programs compile: 42 units wide, one per
// program, 0.1 high, its lower edge on the screen's horizontal centre line.
// Drawn with the fixed-function pipeline (identity matrices, the current
// colour) straight into the back buffer, without clearing it first.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "show/progress_units.h"

class GlContext;

// The outline of the whole bar and a fill of `programIndex` units; the first
// step (0) shows the outline only, the last (41) fills 41 of the 42 units.
void drawCompileProgressBar(int programIndex);

// One step after program `programIndex` has compiled: the bar, then a swap.
void drawCompileProgress(int programIndex, GlContext& context);

// Steps of the bar while the back buffer holds part of a picture that is
// not to be shown yet (the first frame, drawn behind the bar): the picture
// is read back, `present` draws the step on black, as the bar stood before
// the picture, and presents it, and the picture is put back exactly as it
// was. Legacy context; the window is width x height. Whatever state the
// drawing before it left (a target bound, a colour, a texture, a blend), a
// step draws as on a clean state and leaves that state as it was.
class ProgressOverPicture {
public:
    ProgressOverPicture(std::function<void(int)> present, int width, int height)
        : present_(std::move(present)), width_(width), height_(height)
    {
    }
    void step(int programIndex);

private:
    std::function<void(int)> present_;
    int width_;
    int height_;
    std::vector<uint8_t> picture_;
};
