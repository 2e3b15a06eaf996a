#version 430
// Horizontal blur: 41 taps 1/1280 of the image apart, weighted 1 - (i / 20)^2
// and normalised by the sum of the weights, so a flat image stays flat.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform float X = 8.0;   // unused
layout(location = 201) uniform float Y = 8.0;   // unused
layout(binding = 0) uniform sampler2D in0;

layout(location = 0) out vec4 out0;

void main()
{
    vec4 sum = vec4(0.0);
    float weightSum = 0.0;
    for (int i = -20; i <= 20; i++) {
        float w = 1.0 - square(float(i) / 20.0);
        sum += w * texture(in0, texcoord + vec2(float(i) / 1280.0, 0.0));
        weightSum += w;
    }
    out0 = sum / weightSum;
}
