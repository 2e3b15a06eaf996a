#version 430
// Post-processing: filmic tone curve, film grain, vignette, lift/gamma/gain
// with luma-weighted saturation, gradient overlay, gamma encoding, dither.

in vec2 texcoord;

#pragma vx_prelude(pn, fpn, noise1i, noise3f, rgb2hsv)

layout(binding = 0) uniform sampler2D in0;
layout(location = 100) uniform int frameIndex;
layout(location = 807) uniform float vignette_offset = 0.0;
layout(location = 808) uniform float vignette_exponent = 0.0;
layout(location = 809) uniform float noiseAmount = 0.0;
layout(location = 900) uniform vec3 cg_global_lift = vec3(1.0, 1.0, 1.0);
layout(location = 901) uniform vec3 cg_global_gamma = vec3(1.0, 1.0, 1.0);
layout(location = 902) uniform vec3 cg_global_gain = vec3(1.0, 1.0, 1.0);
layout(location = 903) uniform float cg_global_saturation = 1.0;
layout(location = 904) uniform float cg_global_vibrance = 0.0;   // unused
layout(location = 905) uniform float cg_global_exposure = 1.0;   // unused
layout(location = 992) uniform float cg_global_liftSaturation = 1.0;
layout(location = 993) uniform float cg_global_gammaSaturation = 1.0;
layout(location = 994) uniform float cg_global_gainSaturation = 1.0;
layout(location = 929) uniform vec3 cg_overlay_A = vec3(1.0, 1.0, 1.0);
layout(location = 930) uniform vec3 cg_overlay_B = vec3(1.0, 1.0, 1.0);
layout(location = 931) uniform float cg_overlay_angle = 0.0;
layout(location = 932) uniform float cg_overlay_strength = 0.0;

layout(location = 0) out vec4 out0;

vec3 Uncharted2ToneMapping(vec3 c)
{
    // h(x) / h(8), h(x) = (x (0.15 x + 0.16 * 0.4) + 0.025) / (x (0.15 x + 0.4) + 0.25) - 0.1
    const float h8 = (8.0 * (0.15 * 8.0 + 0.16 * 0.4) + 0.025) / (8.0 * (0.15 * 8.0 + 0.4) + 0.25) - 0.025 / 0.25;
    vec3 h = (c * (0.15 * c + 0.16 * 0.4) + 0.025) / (c * (0.15 * c + 0.4) + 0.25) - 0.025 / 0.25;
    return h / h8;
}

float vignette(vec2 sc, float offset, float exponent)
{
    vec2 s = abs((sc - 0.5) * 2.0 * offset);
    return max(0.0, 1.0 - pow(s.x, exponent) - pow(s.y, exponent));
}

float nrand(vec2 n)
{
    return fract(sin(dot(n, vec2(12.9898, 78.233))) * 43758.5453);
}

float n2rand(vec2 n)
{
    float t = fract(float(frameIndex) / 60.0);
    return (nrand(n + 0.07 * t) + nrand(n + 0.11 * t)) / 2.0;
}

vec3 saturateColors(vec3 c, float s)
{
    float L = dot(perceptionalLumaCoeff, c);
    s *= cg_global_liftSaturation * clamp(1.0 - 2.0 * L, 0.0, 1.0)
       + cg_global_gammaSaturation * clamp(1.0 - 2.0 * abs(0.5 - L), 0.0, 1.0)
       + cg_global_gainSaturation * clamp(2.0 * L - 1.0, 0.0, 1.0);
    return L + s * (c - L);
}

vec3 colorcorrect(vec3 c)
{
    vec3 lift = (cg_global_lift - 1.0) * 0.2;
    vec3 x = cg_global_gain * c;
    vec3 y = pow(clamp(x + lift * (1.0 - x), 0.0, 1.0), 1.0 / cg_global_gamma);
    return saturateColors(y, cg_global_saturation);
}

vec3 colorOverlay(vec3 c)
{
    c = clamp(c, 0.000001, 0.9999);
    float g = dot(vec2(cos(cg_overlay_angle), sin(cg_overlay_angle)), texcoord * 2.0 - 1.0) * sign(cg_overlay_strength);
    g = clamp(g, -1.0, 1.0);
    vec3 k = mix(cg_overlay_A, cg_overlay_B, 0.5 + 0.5 * g);
    return mix(c, pow(c, 1.0 / k), abs(cg_overlay_strength));
}

void main()
{
    // A non-finite gain (the show's fade during its last second) means a black
    // frame, not whatever clamp() and pow() make of NaN on a given driver;
    // everything below may assume a finite gain.
    if (isDegenerate(cg_global_gain)) {
        out0 = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    vec3 c = Uncharted2ToneMapping(texture(in0, texcoord).rgb);

    // Grain. The frame number is folded into 16 bits so that frameIndex * 10000
    // stays within int range (the pattern repeats after 65536 frames).
    float n = noise3f(vec3(texcoord.x, texcoord.y, float(frameIndex & 0xffff)) * 10000.0);
    c = c * (1.0 + 0.08 * n * noiseAmount) + 0.003 * n * noiseAmount;

    c *= vignette(texcoord, vignette_offset, pow(20.0, vignette_exponent));
    c = colorcorrect(saturate(c));
    c = colorOverlay(c);
    c = pow(c, vec3(1.0 / 2.2));
    c += 1.4 * (n2rand(texcoord) - 1.0 + 0.5 * saturate(128.0 * c)) / 64.0;
    out0 = vec4(c, 1.0);
}
