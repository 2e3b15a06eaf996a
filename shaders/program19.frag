#version 430
// Screen-space gradient of the luminance, stored around 0.5 as program 14
// reads its vectors.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 103) uniform float multiplier = 50.0;
layout(binding = 0) uniform sampler2D in0;

layout(location = 0) out vec4 out0;

void main()
{
    float l = dot(vec3(0.5, 0.3, 0.2), texture(in0, texcoord).rgb);
    out0 = vec4(multiplier * dFdx(l) + 0.5, multiplier * dFdy(l) + 0.5, 0.0, 1.0);
}
