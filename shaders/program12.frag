#version 430
// Hexagonal bokeh, first pass: gathers along two of the hexagon's edge
// directions, weighting each tap by whether its circle of confusion reaches
// this pixel. out1 keeps the first direction for the second pass; out0 is
// the mean of both. Alpha carries this pixel's circle of confusion.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 9) uniform float bokeh_aperture = 0.0;
layout(location = 10) uniform float bokeh_focus = 2.0;
layout(location = 11) uniform float bokeh_maxSize = 1.0;
layout(location = 12) uniform float bokeh_fudgefactor = 2.0;
layout(location = 1000) uniform vec2 pixelSize;
layout(binding = 0) uniform sampler2D pass0_input;   // distance in alpha

layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;

const int kMaxTaps = 64;

float circleOfConfusion(float depth)
{
    float coc = abs(depth - bokeh_focus) / bokeh_focus * bokeh_aperture * pixelSize.y * 720.0;
    return min(max(coc, 1.0), max(bokeh_maxSize, 1.0));
}

// Weighted colour sum in rgb, weight sum in alpha.
vec4 gather(vec2 direction)
{
    vec4 acc = vec4(0.0);
    float cocSum = 0.0;
    int taps = 0;
    for (int k = 0; k < kMaxTaps; k++) {
        float i = float(k) + 0.5;
        if (i >= bokeh_maxSize)
            break;
        vec4 tap = texture(pass0_input, texcoord + direction * i * 0.98 * pixelSize);
        float coc = circleOfConfusion(tap.a);
        if (taps > 0 && coc > bokeh_fudgefactor * cocSum / float(taps))
            continue;
        float w = step(i, coc) / (coc * coc);
        if (i + 1.0 > coc)
            w *= 2.0;
        acc += vec4(tap.rgb * w, w);
        cocSum += coc;
        taps++;
    }
    return acc;
}

void main()
{
    vec4 texel = texture(pass0_input, texcoord);
    if (bokeh_maxSize <= 1.0) {
        out0 = texel;
        out1 = texel;
        return;
    }
    float coc = circleOfConfusion(texel.a);
    vec4 a = gather(vec2(0.866, -0.5));
    vec4 b = gather(vec2(-0.866, -0.5));
    vec3 first = (a.a > 0.0) ? a.rgb / a.a : texel.rgb;
    vec3 second = (b.a > 0.0) ? b.rgb / b.a : texel.rgb;
    out1 = vec4(first, coc);
    out0 = vec4(0.5 * (first + second), coc);
}
