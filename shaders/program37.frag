#version 430
// Grey noise image from fpn over aspect-corrected coordinates.

in vec2 texcoord;

#pragma vx_prelude(pn, fpn)

layout(location = 201) uniform float offset = 0.0;
layout(location = 200) uniform vec2 scale = vec2(1.0, 1.0);
layout(location = 1000) uniform vec2 pixelSize;

layout(location = 0) out vec4 out0;

void main()
{
    // height / width of the surface; square if the size is unknown.
    float heightOverWidth = (pixelSize.y > 0.0) ? pixelSize.x / pixelSize.y : 1.0;
    vec2 p = vec2(texcoord.x, texcoord.y * heightOverWidth) * scale;
    out0 = vec4(vec3(0.5 + 0.5 * fpn(vec3(p, offset))), 1.0);
}
