#version 430
// Four-corner gradient: colorA to colorB along the bottom, colorC to colorD
// along the top.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform vec3 colorA = vec3(0.8, 0.3, 0.0);
layout(location = 201) uniform vec3 colorB = vec3(0.0, 1.0, 0.0);
layout(location = 202) uniform vec3 colorC = vec3(0.0, 0.3, 0.8);
layout(location = 203) uniform vec3 colorD = vec3(0.5, 0.0, 0.5);
layout(binding = 1, rgba32f) uniform image2D outflow;   // unused

layout(location = 0) out vec4 out0;

void main()
{
    vec3 bottom = mix(colorA, colorB, texcoord.x);
    vec3 top = mix(colorC, colorD, texcoord.x);
    out0 = vec4(mix(bottom, top, texcoord.y), 1.0);
}
