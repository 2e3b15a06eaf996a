#version 430
// Blur pyramid step: one 17-tap Gaussian pass of a level, horizontal (pass 0,
// reading the level below and so halving the size) or vertical (pass 1).

layout(location = 0) out vec4 outColor;

layout(binding = 0) uniform sampler2D inColor;
layout(location = 0) uniform float t;            // unused
layout(location = 1000) uniform vec2 pixelSize;  // of the level being written
layout(location = 750) uniform int level;
layout(location = 751) uniform int pass;

in vec2 texcoord;
in vec2 vp;

#pragma vx_prelude()

float saturateFloat(float a)
{
    return saturate(a);
}

void main()
{
    int sampleLevel = max(level - (1 - pass), 0);
    vec2 direction = vec2(1.0, 0.0) + float(pass) * vec2(-1.0, 1.0);
    const int radius = 8;
    float sigma = 8.0 * (0.15 + (0.3 - 0.15) * saturateFloat(float(level)));

    vec3 sum = vec3(0.0);
    float weightSum = 0.0;
    for (int i = -radius; i <= radius; i++) {
        vec2 position = texcoord + direction * float(i) * pixelSize;
        float weight = exp(-float(i * i) / (2.0 * sigma * sigma));
        sum += weight * textureLod(inColor, position, float(sampleLevel)).rgb;
        weightSum += weight;
    }
    outColor = vec4(sum / weightSum, 1.0);
}
