#version 430
// Rotation of the image about its centre.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform float rotAngle = 0.0;
layout(binding = 0) uniform sampler2D in0;

layout(location = 0) out vec4 out0;

void main()
{
    vec2 p = texcoord - 0.5;
    R(p, rotAngle);
    out0 = texture(in0, p + 0.5);
}
