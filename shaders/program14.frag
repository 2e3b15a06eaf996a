#version 430
// Vector smear: follows the vector image (as program 19 writes it, 0.5 = no
// motion) for 100 steps and averages the input along the way.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 101) uniform float vectorMultiplier = 1.0;
layout(location = 1000) uniform vec2 pixelSize;
layout(binding = 0) uniform sampler2D in0;
layout(binding = 1) uniform sampler2D vectors;

layout(location = 0) out vec4 out0;

void main()
{
    vec2 coord = texcoord;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 100; i++) {
        vec2 vector = texture(vectors, coord).xy;
        coord += vectorMultiplier * saturate(vector - 0.5) * pixelSize;
        sum += texture(in0, coord);
    }
    out0 = sum / 100.0;
}
