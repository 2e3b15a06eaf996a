#version 430
// Sun flare and lens dirt. The sun is projected with the camera; the flare
// (halo, streak, starburst, caustic band, a chain of reflections and twelve
// ghosts on the line through the centre) is drawn in aspect-corrected screen
// space, tinted by the bloom image at the sun or by the sun colour when the
// sun is off screen. Lens dirt is lit by coarse bloom levels and an analytic
// glow around the sun.

in vec2 texcoord;

#pragma vx_prelude(pn, fpn, noise1i, noise3f)

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 820) uniform float post_effects_vignette_naturalV = 1.0;   // unused
layout(location = 816) uniform float post_mixer_dirt = 0.1;
layout(location = 814) uniform float post_mixer_sunFlare = 0.0;
layout(location = 811) uniform float post_mixer_bloom = 0.1;
layout(location = 819) uniform float post_mixer_sunAnalyticBloom = 1.0;
layout(location = 821) uniform float post_mixer_sunOffscreenBrightness = 0.3;
layout(location = 660) uniform float sun_south = 0.0;
layout(location = 661) uniform float sun_tilt = -0.5;
layout(location = 662) uniform float sun_period = 0.8;
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;
layout(location = 667) uniform float sun_sizeDegrees = 0.5;
layout(location = 1000) uniform vec2 pixelSize;
layout(binding = 1) uniform sampler2D bloom;   // mip-mapped

layout(location = 0) out vec4 out0;

vec3 sunDirection()
{
    vec3 s = vec3(-1.0, 0.0, 0.0);
    R(s.xy, sun_period);
    R(s.zy, sun_tilt);
    R(s.xz, sun_south);
    return s;
}

// Pseudo-random value in 0 to 1 for an integer.
float hash01(int n)
{
    return float(noise1i(n)) / 2147483648.0;
}

float disc(vec2 p, vec2 centre, float radius)
{
    return smoothstep(radius, radius * 0.8, length(p - centre));
}

vec3 flare(vec2 p, vec2 sun)
{
    vec2 v = p - sun;
    float r = length(v);
    vec2 around = v / max(r, 1e-6);

    float halo = 0.15 * exp(-square((r - 0.65) * 18.0));
    float streak = 0.5 * exp(-abs(v.y) * 120.0) * exp(-abs(v.x) * 1.5);
    float burst = pow(saturate(0.5 + 0.9 * fpn(vec3(around * 400.0, 3.0))), 3.0) * exp(-r * 3.0);
    vec3 caustic = 0.1 * exp(-square((r - vec3(0.33, 0.35, 0.37)) * 30.0));

    // Reflections and ghosts sit on the line from the sun through the centre.
    float chain = 0.0;
    for (int j = 0; j < 6; j++)
        chain += 0.05 * disc(p, sun * (0.6 - 0.35 * float(j)), 0.02 + 0.01 * float(j));

    vec3 ghosts = vec3(0.0);
    for (int i = 4; i < 16; i++) {
        float place = hash01(i * 7 + 1);
        float size = hash01(i * 13 + 5);
        vec3 hue = 0.5 + 0.5 * cos(TAU * (size + vec3(0.0, 0.33, 0.67)));
        ghosts += 0.04 * (0.3 + place) * hue * disc(p, sun * (1.0 - 2.6 * place), 0.03 + 0.15 * size);
    }
    return vec3(halo + streak + burst + chain) + caustic + ghosts;
}

vec3 lensDirt(vec2 p, vec3 light)
{
    float mask = 0.0;
    for (int l = 0; l < 12; l++) {
        float layer = float(l);
        vec2 q = p;
        R(q, layer * 1.37);
        q = q * (3.0 + 0.9 * layer) + vec2(0.731, 0.413) * layer;
        vec2 cell = floor(q);
        vec2 local = fract(q) - 0.5;
        float h1 = noise3f(vec3(cell, layer)) + 0.5;
        float h2 = noise3f(vec3(cell + 17.0, layer + 5.0)) + 0.5;
        vec2 centre = (vec2(h1, h2) - 0.5) * 0.5;
        float radius = 0.1 + 0.25 * h2;
        float grit = 0.6 + 0.4 * fpn(vec3(q * 40.0, layer));
        mask += 0.3 * h1 * grit * disc(local, centre, radius);
    }
    return mask * light;
}

void main()
{
    float aspect = (pixelSize.x > 0.0) ? pixelSize.y / pixelSize.x : 16.0 / 9.0;
    vec2 p = (texcoord * 2.0 - 1.0) * vec2(aspect, 1.0);

    vec3 forward = normalize(cam_dir);
    vec3 right = normalize(cross(forward, cam_up));
    vec3 up = cross(right, forward);
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    vec3 ray = normalize(p.x * right + p.y * up + focal * forward);

    vec3 sunDir = sunDirection();
    float depth = dot(sunDir, forward);
    vec2 sun = vec2(dot(sunDir, right), dot(sunDir, up)) * focal / max(depth, 1e-4);
    vec2 sunUV = sun / vec2(aspect, 1.0) * 0.5 + 0.5;
    bool inFront = depth > 0.0;
    bool onScreen = inFront && all(greaterThanEqual(sunUV, vec2(0.0))) && all(lessThanEqual(sunUV, vec2(1.0)));

    vec3 tint = onScreen ? textureLod(bloom, sunUV, 1.1).rgb
                         : sun_color * sun_strength * post_mixer_sunOffscreenBrightness;
    vec3 flareColor = inFront ? flare(p, sun) * tint : vec3(0.0);

    float angleToSun = acos(clamp(dot(ray, sunDir), -1.0, 1.0));
    vec3 analytic = sun_color * sun_strength * post_mixer_sunAnalyticBloom / (1.0 + square(angleToSun / 0.02));

    vec3 dirt = vec3(0.0);
    if (post_mixer_dirt > 0.0) {
        vec3 light = textureLod(bloom, texcoord, 4.5).rgb + textureLod(bloom, texcoord, 6.3).rgb + 0.1 * analytic;
        dirt = lensDirt(p, light) * post_mixer_dirt;
    }

    vec3 result = dirt + flareColor * post_mixer_sunFlare / square(cam_fov * sun_sizeDegrees)
                + analytic * post_mixer_bloom;
    if (isDegenerate(result))
        result = vec3(0.0);
    out0 = vec4(result, 1.0);
}
