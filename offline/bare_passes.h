// The show's passes drawn as a bare loop: the same programs, render targets
// and draws as the invitation's graph, issued directly from plain GL objects
// and values copied from the graph (no evaluation, no operators, no state
// saved and restored). What a frame costs the GL alone, against which the
// graph's frame is measured, natively (bench/render_frame.cpp) and in the
// browser (?bench=N&profile). Main thread, context current, after the
// show's session has started (its programs, font and screen).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graph/node_graph.h"
#include "render/operators.h"
#include "render/render_target.h"

class BarePasses {
public:
    // Targets of the show's render size.
    BarePasses(int32_t width, int32_t height);

    // Copies the parameters of the graph's last evaluation.
    void capture(NodeGraph& graph);
    // One frame of the passes with the captured values, ending on
    // framebuffer 0 as the show does.
    void draw(int32_t frameIndex);

private:
    struct TextRow {
        float x, y, size, r, g, b;
        const char* text;
    };

    void clear(GLuint framebuffer, float r, float g, float b) const;
    void drawText(const TextRow& row) const;
    void composite(GLuint raw, GLuint glow, const std::vector<float>& params) const;
    GLuint pyramid(GLuint source, RenderTarget& a, RenderTarget& b) const;

    int32_t width_, height_;
    RenderTarget scene_, text_, grade_;
    std::unique_ptr<RenderTarget> sceneA_, sceneB_, textA_, textB_;
    TextureCopy sceneCopy_;
    std::vector<float> sceneParams_, gradeParams_, bloomParams_, compositeParams_;
    std::vector<TextRow> rows_;
};
