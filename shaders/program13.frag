#version 430
// Hexagonal bokeh, second pass: gathers the first pass's single-direction
// image along the third edge direction and its mean image vertically, which
// completes the hexagon, then adds the particle layer.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 9) uniform float bokeh_aperture = 0.0;
layout(location = 10) uniform float bokeh_focus = 2.0;
layout(location = 11) uniform float bokeh_maxSize = 1.0;
layout(location = 12) uniform float bokeh_fudgefactor = 2.0;
layout(location = 1000) uniform vec2 pixelSize;
layout(binding = 0) uniform sampler2D input0;      // circle of confusion in alpha
layout(binding = 1) uniform sampler2D input1;
layout(binding = 2) uniform sampler2D particles;

layout(location = 0) out vec4 out0;

const int kMaxTaps = 64;

// Weighted colour sum in rgb, weight sum in alpha.
vec4 gather(sampler2D image, vec2 direction)
{
    vec4 acc = vec4(0.0);
    float cocSum = 0.0;
    int taps = 0;
    for (int k = 0; k < kMaxTaps; k++) {
        float i = float(k) + 0.5;
        if (i >= bokeh_maxSize)
            break;
        vec4 tap = texture(image, texcoord + direction * i * 0.98 * pixelSize);
        float coc = max(tap.a, 1.0);
        if (taps > 0) {
            float mean = cocSum / float(taps);
            if (coc > bokeh_fudgefactor * mean || coc < mean / bokeh_fudgefactor)
                continue;
        }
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
    vec4 texel = texture(input0, texcoord);
    vec3 color = texel.rgb;
    if (bokeh_maxSize > 1.0) {
        vec4 acc = 0.5 * gather(input1, vec2(-0.866, -0.5)) + gather(input0, vec2(0.0, 1.0));
        if (acc.a > 0.0)
            color = acc.rgb / acc.a;
    }
    // Particles add their magnitude; very bright ones are set to a fixed 3000.
    vec3 p = abs(texture(particles, texcoord).rgb);
    if (vmax(p) > 1000.0)
        p = vec3(3000.0);
    out0 = vec4(color + p, texel.a);
}
