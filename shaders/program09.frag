#version 430
// Edge-aware denoise of a half-resolution occlusion image, guided by the
// full-resolution normals and distances.

in vec2 texcoord;
in vec2 vp;

#pragma vx_prelude()

layout(location = 13) uniform float main_shading_ssao_Strength = 1.0;
layout(location = 1000) uniform vec2 pixelSize;   // of the occlusion image
layout(binding = 0) uniform sampler2D ssao;
layout(binding = 1) uniform sampler2D colors;     // distance in alpha
layout(binding = 2) uniform sampler2D normals;

layout(location = 0) out vec4 out0;

// G-buffer texel under an occlusion-image coordinate: twice its texel index.
ivec2 gbufferTexel(vec2 uv)
{
    ivec2 size = textureSize(colors, 0);
    ivec2 texel = ivec2(floor(uv * vec2(textureSize(ssao, 0)))) * 2;
    return clamp(texel, ivec2(0), size - 1);
}

void main()
{
    if (main_shading_ssao_Strength <= 0.0)
        discard;

    ivec2 centre = gbufferTexel(texcoord);
    vec3 normal = texelFetch(normals, centre, 0).xyz;
    float depth = texelFetch(colors, centre, 0).a;
    if (dot(normal, normal) < 0.2) {
        out0 = vec4(1.0);
        return;
    }

    float sum = 0.0;
    float weightSum = 0.0;
    for (int y = -2; y <= 1; y++) {
        for (int x = -2; x <= 1; x++) {
            vec2 uv = texcoord + vec2(x, y) * pixelSize;
            ivec2 texel = gbufferTexel(uv);
            vec3 n = texelFetch(normals, texel, 0).xyz;
            if (dot(n, n) < 0.2)
                continue;
            float d = texelFetch(colors, texel, 0).a;
            float w = 1.0 / (1.0 + 5.0 * length(n - normal))
                    * 1.0 / (1.0 + 50.0 * abs(d - depth) / max(depth, 1e-6));
            sum += w * texture(ssao, uv).r;
            weightSum += w;
        }
    }
    float v = (weightSum > 0.0) ? sum / weightSum : texture(ssao, texcoord).r;
    out0 = vec4(v, v, v, 1.0);
}
