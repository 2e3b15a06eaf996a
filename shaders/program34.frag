#version 430
// Scale pattern: a grid of arrow-like scales, each cell mirrored at half
// height; pixels outside the scales are discarded and keep what was there.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform float X = 8.0;
layout(location = 201) uniform float Y = 8.0;
layout(location = 204) uniform vec4 color1 = vec4(1.0, 0.0, 0.0, 1.0);
layout(location = 205) uniform vec4 color2 = vec4(0.0, 0.0, 1.0, 1.0);   // unused
layout(location = 203) uniform float rotate = 0.0;
layout(location = 206) uniform float scalyness = 1.0;
layout(location = 202) uniform vec2 shift = vec2(0.0, 0.0);
layout(location = 1000) uniform vec2 pixelSize;

layout(location = 0) out vec4 out0;

// Arrowhead pointing up with its tip at the origin: a chevron between two
// pairs of slopes, 0.5 wide on each side.
float scaleShape(vec2 u)
{
    float roof = -0.8 * abs(u.x);
    return (u.y <= roof && u.y >= roof - 0.3 && abs(u.x) <= 0.5) ? 1.0 : 0.0;
}

void main()
{
    float aspect = (pixelSize.x > 0.0) ? pixelSize.y / pixelSize.x : 1.0;
    vec2 p = (texcoord * 2.0 - 1.0) * vec2(aspect, 1.0);
    R(p, rotate);
    p += shift;

    vec2 u = fract(p * vec2(X, Y) * 0.5) - 0.5;
    u.y = -abs(u.y);   // mirrored at half height
    u.y /= max(clamp(scalyness, 0.0, 3.0), 1e-3);
    if (scaleShape(u) < 0.5)
        discard;
    out0 = color1;
}
