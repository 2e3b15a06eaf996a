#version 430
// Bloom composite: adds the pyramid's sharpest level and a weighted,
// hue-tinted mean of its eight levels to an image.

in vec2 texcoord;

#pragma vx_prelude()

layout(binding = 0) uniform sampler2D in_raw;
layout(binding = 1) uniform sampler2D in_glow;   // pyramid result, levels 0 to 7
layout(location = 100) uniform int frameIndex;   // unused
layout(location = 202) uniform float bloom_amount = 0.1;
layout(location = 203) uniform float bloom_shape = 0.0;
layout(location = 204) uniform float bloom_color = 0.2;

layout(location = 0) out vec4 out0;

void main()
{
    vec4 raw = texture(in_raw, texcoord);
    vec4 glow = texture(in_glow, texcoord);

    vec3 bloom = vec3(0.0);
    float weightSum = 0.0;
    for (int i = 0; i < 8; i++) {
        float w = pow(float(i + 1), bloom_shape);
        float x = 2.0 * float(i);
        vec3 tint = vec3(1.0) + bloom_color * vec3(sin(x), sin(x + TAU / 3.0), sin(x - TAU / 3.0));
        bloom += w * tint * textureLod(in_glow, texcoord, float(i)).rgb;
        weightSum += w;
    }
    bloom /= weightSum;

    raw.rgb = raw.rgb + glow.rgb + bloom_amount * bloom;
    out0 = raw;
}
