#version 430
// Two arrows (the scale shape with a shaft of length 1), each placed by
// position, rotation and scale. Where their coverage minus the red of in0
// exceeds 0.5 the output is color1; elsewhere the fragment is discarded.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform vec2 arrow1_pos = vec2(0.0, 0.0);
layout(location = 202) uniform float arrow1_rotate = 0.0;
layout(location = 207) uniform float arrow1_scale = 1.0;
layout(location = 201) uniform vec2 arrow2_pos = vec2(0.0, 0.0);
layout(location = 203) uniform float arrow2_rotate = 0.0;
layout(location = 208) uniform float arrow2_scale = 1.0;
layout(location = 204) uniform vec4 color1 = vec4(1.0, 0.0, 0.0, 1.0);
layout(location = 205) uniform vec4 color2 = vec4(0.0, 0.0, 1.0, 1.0);   // unused
layout(location = 209) uniform vec2 global_pos = vec2(0.0, 0.0);
layout(location = 206) uniform float scalyness = 1.0;                    // unused
layout(location = 1000) uniform vec2 pixelSize;
layout(binding = 0) uniform sampler2D in0;

layout(location = 0) out vec4 out0;

float scaleShape(vec2 u)
{
    float roof = -0.8 * abs(u.x);
    return (u.y <= roof && u.y >= roof - 0.3 && abs(u.x) <= 0.5) ? 1.0 : 0.0;
}

// Arrow with its tip at the origin pointing up, shaft down to y = -1.
float arrow(vec2 p, vec2 position, float angle, float scale)
{
    if (scale == 0.0)
        return 0.0;
    vec2 a = p - position;
    R(a, angle);
    a /= scale;
    float shaft = (abs(a.x) <= 0.08 && a.y <= 0.0 && a.y >= -1.0) ? 1.0 : 0.0;
    return max(scaleShape(a), shaft);
}

void main()
{
    float aspect = (pixelSize.x > 0.0) ? pixelSize.y / pixelSize.x : 1.0;
    vec2 q = texcoord - global_pos;
    vec2 p = (q * 2.0 - 1.0) * vec2(aspect, 1.0);
    float coverage = max(arrow(p, arrow1_pos, arrow1_rotate, arrow1_scale),
                         arrow(p, arrow2_pos, arrow2_rotate, arrow2_scale));
    if (coverage - texture(in0, clamp(q, 0.0, 1.0)).r <= 0.5)
        discard;
    out0 = color1;
}
