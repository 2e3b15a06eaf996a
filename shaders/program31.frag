#version 430
// Deferred sun lighting of the G-buffer: GGX specular with Schlick visibility
// and Fresnel, Burley diffuse, the sun as a small directional light, plus the
// emissive colour. Pixels without geometry keep their emissive colour.

in vec2 texcoord;
in vec2 vp;

#pragma vx_prelude()

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 11) uniform float drawDistance = 1000.0;                      // unused
layout(location = 53) uniform float main_marcher_groundplane = 0.0;             // unused
layout(location = 50) uniform vec3 main_shading_IBLmultiplier = vec3(1.0, 1.0, 1.0);   // unused
layout(location = 51) uniform float main_shading_lightprobeRadius = 1000.0;     // unused
layout(location = 35) uniform float main_shading_decreaseGrazingRoughness = 1.0;
layout(location = 1010) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 1011) uniform float main_shading_ssao_Strength = 0.95;
layout(location = 660) uniform float sun_south = 0.0;
layout(location = 661) uniform float sun_tilt = -0.5;
layout(location = 662) uniform float sun_period = 0.8;
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;                      // unused
layout(location = 666) uniform float numRoughnessLevels = 11.0;                 // unused
layout(binding = 0) uniform sampler2D gbuffer_colorDepth;
layout(binding = 1) uniform sampler2D gbuffer_normalMetallic;
layout(binding = 2) uniform sampler2D gbuffer_emissiveRoughness;
layout(binding = 5) uniform sampler2D inSSAO;                                   // unused
// Light probe by roughness; declared for the interface, not read here.
layout(binding = 10) uniform samplerCube roughness0;
layout(binding = 11) uniform samplerCube roughness1;
layout(binding = 12) uniform samplerCube roughness2;
layout(binding = 13) uniform samplerCube roughness3;
layout(binding = 14) uniform samplerCube roughness4;
layout(binding = 15) uniform samplerCube roughness5;
layout(binding = 16) uniform samplerCube roughness6;
layout(binding = 17) uniform samplerCube roughness7;
layout(binding = 18) uniform samplerCube roughness8;
layout(binding = 19) uniform samplerCube roughness9;
layout(binding = 20) uniform samplerCube roughness10;

layout(location = 0) out vec4 outColorDepth;

const float kSunAngularRadius = 0.003;

vec3 viewRay(vec2 sc)
{
    vec3 forward = normalize(cam_dir);
    vec3 right = normalize(cross(forward, cam_up));
    vec3 up = cross(right, forward);
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    return normalize(sc.x * right + sc.y * up + focal * forward);
}

vec3 sunDirection()
{
    vec3 s = vec3(-1.0, 0.0, 0.0);
    R(s.xy, sun_period);
    R(s.zy, sun_tilt);
    R(s.xz, sun_south);
    return s;
}

float distributionGGX(float NoH, float a)
{
    float a2 = a * a;
    float d = NoH * NoH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

// Schlick-GGX visibility, including the 1 / (4 NoV NoL) of the microfacet model.
float visibilitySchlick(float NoV, float NoL, float a)
{
    float k = 0.5 * a;
    return 0.25 / ((NoV * (1.0 - k) + k) * (NoL * (1.0 - k) + k));
}

vec3 fresnelSchlick(vec3 f0, vec3 f90, float VoH)
{
    return f0 + (f90 - f0) * pow(1.0 - VoH, 5.0);
}

float diffuseBurley(float NoV, float NoL, float LoH, float roughness)
{
    float f90 = 0.5 + 2.0 * roughness * LoH * LoH;
    float lightScatter = 1.0 + (f90 - 1.0) * pow(1.0 - NoL, 5.0);
    float viewScatter = 1.0 + (f90 - 1.0) * pow(1.0 - NoV, 5.0);
    return lightScatter * viewScatter / PI;
}

void main()
{
    vec4 colorDepth = texture(gbuffer_colorDepth, texcoord);
    vec4 normalMetallic = texture(gbuffer_normalMetallic, texcoord);
    vec4 emissiveRoughness = texture(gbuffer_emissiveRoughness, texcoord);

    vec3 color = emissiveRoughness.rgb;
    if (colorDepth.a != 1.0 && dot(normalMetallic.xyz, normalMetallic.xyz) > 0.0) {
        vec2 size = vec2(textureSize(gbuffer_colorDepth, 0));
        vec3 V = -viewRay(vp * vec2(size.x / size.y, 1.0));
        vec3 N = normalize(normalMetallic.xyz);
        vec3 L = sunDirection();
        vec3 H = normalize(V + L);
        float NoV = max(dot(N, V), 1e-4);
        float NoL = saturate(dot(N, L));
        float NoH = saturate(dot(N, H));
        float LoH = saturate(dot(L, H));

        vec3 albedo = colorDepth.rgb;
        float metallic = smoothstep(0.3, 1.0, normalMetallic.a);
        float roughness = saturate(emissiveRoughness.a);
        if (main_shading_decreaseGrazingRoughness > 0.0)
            roughness *= 1.0 - 0.5 * pow(1.0 - NoV, 4.0);
        // The sun's disc widens the highlight a little.
        float a = saturate(roughness * roughness + kSunAngularRadius / 3.0);
        a = max(a, 0.002);

        vec3 f0 = mix(vec3(0.04), albedo, metallic);
        vec3 f90 = saturate(50.0 * f0);
        vec3 specular = distributionGGX(NoH, a) * visibilitySchlick(NoV, NoL, a) * fresnelSchlick(f0, f90, LoH);
        vec3 diffuse = albedo * (1.0 - metallic) * diffuseBurley(NoV, NoL, LoH, roughness);
        const float occlusion = 1.0;
        color += (diffuse + specular) * sun_color * NoL * occlusion;
    }
    if (isDegenerate(color) || any(lessThan(color, vec3(0.0))))
        color = vec3(0.0);
    outColorDepth = vec4(color, colorDepth.a);
}
