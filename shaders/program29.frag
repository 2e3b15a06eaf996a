#version 430
// Sky fill: copies the G-buffer and writes the sky radiance (Hosek-Wilkie
// model with clouds and sun disc, or a procedural nebula) into the emissive
// target of pixels without geometry.

in vec2 texcoord;
in vec2 vp;

#pragma vx_prelude(pn, fpn)

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 11) uniform float drawDistance = 1000.0;   // unused
layout(location = 570) uniform float nebula_enable = 0.0;
layout(location = 571) uniform float nebula_randseed = 0.0;
layout(location = 572) uniform float nebula_frequency = 1.0;
layout(location = 573) uniform float nebula_colorSpread = 0.2;
layout(location = 574) uniform vec3 nebula_ColorA = vec3(0.077, 0.0, 0.0);
layout(location = 575) uniform vec3 nebula_ColorB = vec3(0.0, 0.040, 0.0);
layout(location = 576) uniform vec3 nebula_ColorC = vec3(0.0, 0.0, 0.083);
layout(location = 650) uniform vec3 skymodel_A = vec3(0.82, 0.82, 0.7);
layout(location = 651) uniform vec3 skymodel_B = vec3(0.78, 0.75, 0.52);
layout(location = 652) uniform vec3 skymodel_C = vec3(0.6, 0.55, 0.1);
layout(location = 653) uniform vec3 skymodel_D = vec3(0.7, 0.45, 0.47);
layout(location = 654) uniform vec3 skymodel_E = vec3(0.2, 0.3, 0.95);
layout(location = 655) uniform vec3 skymodel_F = vec3(0.522, 0.520, 0.498);
layout(location = 656) uniform vec3 skymodel_G = vec3(0.250, 0.142, 0.033);
layout(location = 657) uniform vec3 skymodel_H = vec3(0.4, 0.07, 0.08);
layout(location = 658) uniform vec3 skymodel_I = vec3(0.684, 0.682, 0.673);
layout(location = 659) uniform vec3 skymodel_multiplier = vec3(1.0, 1.0, 1.0);
layout(location = 665) uniform float skymodel_cloudStrength = 1.0;
layout(location = 660) uniform float sun_south = 0.0;
layout(location = 661) uniform float sun_tilt = -0.5;
layout(location = 662) uniform float sun_period = 0.8;
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;
layout(location = 667) uniform float sun_sizeDegrees = 0.5;
layout(binding = 0) uniform sampler2D gbuffer_colorDepth;
layout(binding = 1) uniform sampler2D gbuffer_normalMetallic;
layout(binding = 2) uniform sampler2D gbuffer_emissiveRoughness;

layout(location = 0) out vec4 out_colorDepth;
layout(location = 1) out vec4 out_normalMetallic;
layout(location = 2) out vec4 out_emissiveRoughness;

vec3 viewRay(vec2 sc)
{
    vec3 forward = normalize(cam_dir);
    vec3 right = normalize(cross(forward, cam_up));
    vec3 up = cross(right, forward);
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    return normalize(sc.x * right + sc.y * up + focal * forward);
}

// Direction towards the sun.
vec3 sunDirection()
{
    vec3 s = vec3(-1.0, 0.0, 0.0);
    R(s.xy, sun_period);
    R(s.zy, sun_tilt);
    R(s.xz, sun_south);
    return s;
}

// Hosek-Wilkie sky radiance from the remapped model parameters.
vec3 hosek3(float cosTheta, float gamma, float cosGamma)
{
    vec3 A = skymodel_A - 2.0;
    vec3 B = skymodel_B - 1.0;
    vec3 C = 2.0 * skymodel_C - 1.0;
    vec3 D = 2.0 * skymodel_D;
    vec3 E = 3.0 * skymodel_E - 3.0;
    vec3 F = skymodel_F;
    vec3 G = skymodel_G;
    vec3 H = 3.0 * (1.0 - skymodel_H);
    vec3 I = skymodel_I;
    vec3 chi = (1.0 + cosGamma * cosGamma) / pow(max(1.0 + H * H - 2.0 * cosGamma * H, vec3(1e-4)), vec3(1.5));
    return (1.0 + A * exp(B / (cosTheta + 0.01)))
         * (C + D * exp(E * gamma) + F * cosGamma * cosGamma + G * chi + I * sqrt(cosTheta));
}

vec3 skyModel(vec3 dir, vec3 sun)
{
    // A smooth max(y, 0): below the horizon the zenith cosine stays small and
    // positive, so the model stays finite.
    float cosTheta = 0.5 * (dir.y + sqrt(dir.y * dir.y + 0.0004));
    float cosGamma = clamp(dot(dir, sun), -1.0, 1.0);
    float gamma = acos(cosGamma);
    vec3 radiance = max(hosek3(cosTheta, gamma, cosGamma), vec3(0.0)) * skymodel_multiplier;
    return pow(radiance, vec3(2.2));
}

vec3 skyRadiance(vec3 dir)
{
    vec3 sun = sunDirection();
    vec3 sky = skyModel(dir, sun);
    if (skymodel_cloudStrength != 0.0) {
        // Clouds live on a plane above the eye, so they flatten towards the horizon.
        vec3 c = vec3(dir.xz / max(dir.y + 0.05, 0.05), 0.0);
        vec3 w = dir + 0.08 * vec3(fpn(c * 40.0), fpn(c * 40.0 + 31.0), fpn(c * 40.0 + 67.0));
        w += 0.04 * vec3(fpn(w * 300.0 + 11.0), fpn(w * 300.0 + 43.0), fpn(w * 300.0 + 97.0));
        w = normalize(w);
        float cover = smoothstep(0.05, 0.45, fpn(vec3(w.xz / max(w.y + 0.05, 0.05), 0.0) * 30.0 + 5.0))
                    * smoothstep(-0.02, 0.15, dir.y);
        vec3 cloud = 1.5 * skyModel(vec3(w.x, abs(w.y), w.z), sun);
        sky = mix(sky, cloud, cover * saturate(abs(skymodel_cloudStrength)));
    }
    float radius = radians(sun_sizeDegrees * 0.5);
    float angle = acos(clamp(dot(dir, sun), -1.0, 1.0));
    float disc = 1.0 - smoothstep(radius * 0.9, radius, angle);
    return sky + disc * sun_color * sun_strength * 100.0;
}

vec3 nebula(vec3 dir)
{
    vec3 p = dir * nebula_frequency * 300.0 + nebula_randseed * 17.0;
    float spread = nebula_colorSpread * 60.0;
    vec3 channels = exp(4.0 * vec3(fpn(p), fpn(p * 1.3 + spread), fpn(p * 1.7 - spread)));
    return nebula_ColorA * channels.x + nebula_ColorB * channels.y + nebula_ColorC * channels.z;
}

void main()
{
    vec4 colorDepth = texture(gbuffer_colorDepth, texcoord);
    vec4 normalMetallic = texture(gbuffer_normalMetallic, texcoord);
    vec4 emissiveRoughness = texture(gbuffer_emissiveRoughness, texcoord);

    if (colorDepth.a == 1.0) {
        vec2 size = vec2(textureSize(gbuffer_colorDepth, 0));
        vec3 dir = viewRay(vp * vec2(size.x / size.y, 1.0));
        emissiveRoughness.rgb = (nebula_enable >= 0.5) ? nebula(dir) : skyRadiance(dir);
    }
    if (isDegenerate(colorDepth) || any(lessThan(colorDepth, vec4(0.0))))
        colorDepth.rgb = vec3(0.0);

    out_colorDepth = colorDepth;
    out_normalMetallic = normalMetallic;
    out_emissiveRoughness = emissiveRoughness;
}
