#version 430
// Material test scene: a sphere-traced signed distance field rendered in
// deferred passes, chosen by int(deferredPassIndexFloat):
//   1  depth pre-pass: a one-pixel cone march, writes only the distance;
//   2  geometry pass: fills the four-target G-buffer and the depth buffer;
//   5  lighting pass: lights the G-buffer with the sun, ten sphere lights
//      and two tube lights, shows sky or light probe behind it;
//   any other value writes zero.
// The scene is a pedestal carrying a 9 x 9 grid of test objects (metallic
// falling along x, roughness along z), a bar with one object per
// procedural material, a chrome sphere, the emissive light bodies, a tiled
// ground plane and an optional text plane.
#pragma vx_prelude(fBox, pn, fpn, noise1i, noise3f, rgb2hsv)

in vec2 vp;

// Camera.
layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;

layout(location = 1023) uniform float deferredPassIndexFloat = 0.0;

// Text plane.
layout(location = 892) uniform vec3 fontplane_pos = vec3(0.0);
layout(location = 893) uniform float fontplane_rot = 0.0;
layout(location = 894) uniform float fontplane_scale = 1.0;
layout(location = 896) uniform vec3 fontplane_color = vec3(0.0);
layout(location = 897) uniform float fontplane_enabled = 0.0;

// Debugging and environment.
layout(location = 24) uniform float main_debug_mode = 0.0;
layout(location = 32) uniform float main_debug_syncOverlay = 0.0;
layout(location = 19) uniform float main_env_airClarity = 10.0;
layout(location = 27) uniform vec3 main_env_fogColor = vec3(0.05, 0.1, 0.15);
layout(location = 29) uniform float main_env_cubemapRoughness = 0.3;
layout(location = 30) uniform vec3 main_env_cubemapMultiplier = vec3(1.0, 1.0, 1.0);
layout(location = 34) uniform float main_env_useSkydome = 0.0;

// Marcher.
layout(location = 53) uniform float main_marcher_groundplane = 0.0;
layout(location = 10) uniform float main_marcher_numSteps = 80.0;
layout(location = 11) uniform float main_marcher_drawDistance = 1000.0;
layout(location = 12) uniform float main_marcher_nearSphere = 0.0;
layout(location = 13) uniform float main_marcher_stepsizeFactor = 1.0;
layout(location = 14) uniform float main_marcher_SORomega = 1.0;
layout(location = 15) uniform float main_marcher_errorSmoothingIterations = 3.0;
layout(location = 25) uniform float main_marcher_maxError = 10.0;
layout(location = 42) uniform float main_marcher_groundplaneOnly = 0.0;
layout(location = 43) uniform float main_marcher_boostSteps = 96.0;
layout(location = 44) uniform float main_marcher_orthoPerspective = 0.0;
layout(location = 45) uniform float main_marcher_orthoFovDistance = 100.0;

// Shading.
layout(location = 50) uniform vec3 main_shading_IBLmultiplier = vec3(1.0, 1.0, 1.0);
layout(location = 51) uniform float main_shading_lightprobeRadius = 1000.0;
layout(location = 18) uniform float main_shading_edgeRoughnessFake = 5.0;
layout(location = 26) uniform float main_shading_normalRadius = 1.0;
layout(location = 38) uniform float main_shading_useSurfaceNormals = 1.0;
layout(location = 39) uniform float main_shading_doTemporalAA = 1.0;
layout(location = 40) uniform float main_shading_strengthTemporalAA = 1.0;
layout(location = 35) uniform float main_shading_decreaseGrazingRoughness = 1.0;
layout(location = 1010) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 1011) uniform float main_shading_ssao_Strength = 0.95;

// Nebula.
layout(location = 570) uniform float nebula_enable = 0.0;
layout(location = 571) uniform float nebula_randseed = 0.0;
layout(location = 572) uniform float nebula_frequency = 1.0;
layout(location = 573) uniform float nebula_colorSpread = 0.2;
layout(location = 574) uniform vec3 nebula_ColorA = vec3(0.077, 0.0, 0.0);
layout(location = 575) uniform vec3 nebula_ColorB = vec3(0.0, 0.040, 0.0);
layout(location = 576) uniform vec3 nebula_ColorC = vec3(0.0, 0.0, 0.083);

// Sky model.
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

// Sun.
layout(location = 660) uniform float sun_south = 0.0;
layout(location = 661) uniform float sun_tilt = -0.5;
layout(location = 662) uniform float sun_period = 0.8;
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;
layout(location = 667) uniform float sun_sizeDegrees = 0.5;

// Test scene.
layout(location = 200) uniform float test_roughness = 0.3;
layout(location = 201) uniform vec3 test_colorA = vec3(0.2, 0.2, 0.2);
layout(location = 202) uniform vec3 test_LightColor = vec3(300.0, 300.0, 300.0);
layout(location = 203) uniform float test_LightRainbow = 0.0;
layout(location = 204) uniform vec4 test_params = vec4(0.5, 0.5, 0.5, 0.5);
layout(location = 205) uniform vec3 test_floorColor = vec3(0.1, 0.1, 0.1);
layout(location = 206) uniform float test_floorMetallic = 0.0;
layout(location = 207) uniform float test_floorRoughness = 0.6;
layout(location = 208) uniform float test_floorBump = 0.1;
layout(location = 209) uniform float test_tubeLength = 12.0;
layout(location = 210) uniform float test_tubeRadius = 0.5;

// Set by the engine or by nobody.
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 1001) uniform float lightprobeAcquisition;
layout(location = 1013) uniform int frameno;

layout(binding = 0) uniform sampler2D Font;
layout(binding = 1) uniform sampler2D gbuffer_colorDepth;
layout(binding = 2) uniform sampler2D gbuffer_normalMetallic;
layout(binding = 3) uniform sampler2D gbuffer_emissiveRoughness;
layout(binding = 4) uniform sampler2D inClearcoatnormalClearcoat;

// Light probe, one cube map per roughness level from 0 to 1.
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

layout(location = 0) out vec4 out_colorDepth;
layout(location = 1) out vec4 out_normalMetallic;
layout(location = 2) out vec4 out_emissiveRoughness;
layout(location = 3) out vec4 outClearcoatnormalClearcoat;

// ---------------------------------------------------------------------------
// Small helpers

vec3 hsv2rgb(vec3 c)
{
    vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), saturate(p - 1.0), c.y);
}

// Hammersley point i of n, both coordinates in [0, 1).
vec2 hammersley(int i, int n)
{
    return vec2(float(i) / float(n), float(bitfieldReverse(uint(i))) * 2.3283064365386963e-10);
}

vec2 surfacePixelSize()
{
    return (pixelSize.x > 0.0 && pixelSize.y > 0.0) ? pixelSize : vec2(1.0 / 1280.0, 1.0 / 720.0);
}

vec3 sunDirection()
{
    vec3 d = vec3(-1.0, 0.0, 0.0);
    R(d.xy, sun_period);
    R(d.zy, sun_tilt);
    R(d.xz, sun_south);
    return normalize(d);
}

// ---------------------------------------------------------------------------
// Camera

vec3 camForward;
vec3 camRight;
vec3 camUpOrtho;
float tanHalfFov;

void setupCamera()
{
    camForward = normalize(cam_dir);
    camRight = normalize(cross(camForward, cam_up));
    camUpOrtho = cross(camRight, camForward);
    tanHalfFov = tan(radians(cam_fov) * 0.5);
}

// View ray through screen position sc (-1..1), blended towards an
// orthographic camera whose frustum matches at orthoFovDistance.
void cameraRay(vec2 sc, out vec3 ro, out vec3 rd)
{
    vec2 px = surfacePixelSize();
    float aspect = px.y / px.x;
    vec3 offset = (sc.x * aspect * camRight + sc.y * camUpOrtho) * tanHalfFov;
    float ortho = saturate(main_marcher_orthoPerspective);
    ro = cam_pos + offset * main_marcher_orthoFovDistance * ortho;
    rd = normalize(mix(camForward + offset, camForward, ortho));
}

// Radius of the one-pixel cone at ray distance t (perspective part grows
// with t, orthographic part is constant).
float pixelRadius(float t)
{
    float ortho = saturate(main_marcher_orthoPerspective);
    return mix(t, main_marcher_orthoFovDistance, ortho) * tanHalfFov * surfacePixelSize().y;
}

vec2 screenJitter(int pass)
{
    if (pass == 1 || main_shading_doTemporalAA <= 0.0)
        return vec2(0.0);
    vec2 h = hammersley(((frameno % 64) + 64) % 64, 64) - 0.5;
    return h * 2.0 * surfacePixelSize() * main_shading_strengthTemporalAA;
}

// ---------------------------------------------------------------------------
// Scene

const int MAT_GENERIC = 0;
const int MAT_OLDPAINT = 1;
const int MAT_DIRTYMETAL = 2;
const int MAT_PLASTIC = 3;
const int MAT_GENERIC2 = 4;
const int MAT_WOOD = 5;
const int MAT_METALFLOOR = 6;
const int MAT_STONE = 7;
const int MAT_MAZE = 8;
const int MAT_BRONZE = 9;
const int MAT_CARPAINT = 10;
const int MAT_EMISSIVE = 23;
const int MAT_FLOOR = 100;
const int MAT_TEXT = 101;

const vec3 kMaterialColors[11] = vec3[11](
    vec3(0.2), vec3(0.08, 0.32, 0.3), vec3(0.6), vec3(1.0, 0.35, 0.08), vec3(0.2),
    vec3(0.5, 0.3, 0.15), vec3(0.6), vec3(0.45, 0.43, 0.4), vec3(0.9, 0.85, 0.7),
    vec3(0.8, 0.5, 0.25), vec3(0.45, 0.01, 0.02));

// What the distance function reports about the nearest object.
struct MatDef {
    int id;
    vec3 color;
    vec3 pos;    // hit position in the object's frame
    float scale; // object frame units per world unit
    vec4 params; // generic: metallic, roughness, clear-coat, subsurface
};

MatDef gDef;

const float kLightRingRadius = 10.0;
const float kLightRingHeight = 5.0;
const float kLightRadius = 0.5;

vec3 sphereLightColor(int i)
{
    if (test_LightRainbow < 0.5)
        return test_LightColor;
    return hsv2rgb(vec3(float(i) / 10.0, 1.0, 1.0)) * 2500.0;
}

vec3 sphereLightPosition(int i)
{
    float a = float(i) * TAU / 10.0;
    return vec3(cos(a) * kLightRingRadius, kLightRingHeight, sin(a) * kLightRingRadius);
}

vec3 tubeLightCenter(int i)
{
    return vec3(i == 0 ? 18.0 : -18.0, 12.0, 0.0);
}

vec3 tubeLightColor(int i)
{
    return (i == 0 ? vec3(1000.0, 300.0, 50.0) : vec3(50.0, 300.0, 1000.0)) * 20.0;
}

// The test object in its own frame: a chamfered box with a socket, and a
// sphere crowned by twelve spikes; base at y = 0, about 1.1 high, fits in
// a 0.8 x 0.8 footprint. part is 0 for the sphere and spikes, 1 for the base.
float testObject(vec3 q, out float part)
{
    vec3 b = q - vec3(0.0, 0.12, 0.0);
    float box = fBox(b, vec3(0.38, 0.12, 0.38));
    box = max(box, (dot(abs(b), vec3(1.0)) - 0.78) * 0.57735);
    float socket = fCapsule(q - vec3(0.0, 0.32, 0.0), 0.16, 0.12);
    float base = min(box, socket);

    vec3 s = q - vec3(0.0, 0.72, 0.0);
    float sphere = length(s) - 0.3;

    // Crown: fold the azimuth into one of twelve sectors, one tapered spike.
    const float sector = TAU / 12.0;
    float k = floor(atan(s.z, s.x) / sector + 0.5);
    R(s.xz, k * sector);
    vec3 dir = vec3(0.6, 0.8, 0.0);
    float h = clamp(dot(s, dir), 0.0, 0.5);
    float spike = (length(s - dir * h) - mix(0.07, 0.005, h * 2.0)) * 0.9;

    float shell = min(sphere, spike);
    part = shell < base ? 0.0 : 1.0;
    return min(shell, base);
}

// Distance to the scene (ground and text plane are traced separately).
// With withMaterial set, gDef describes the nearest object afterwards.
float sceneSDF(vec3 p, bool withMaterial)
{
    float d = INFINITY;
    float part;

    // Pedestal, 9 x 2 x 9.
    float pedestal = fBox(p - vec3(0.0, 1.0, 0.0), vec3(4.5, 1.0, 4.5));
    if (withMaterial && pedestal < d)
        gDef = MatDef(MAT_STONE, kMaterialColors[MAT_STONE], p, 1.0, vec4(0.0, 0.8, 0.0, 0.0));
    d = min(d, pedestal);

    // 9 x 9 grid of test objects on the pedestal, scaled to 0.8.
    {
        vec3 g = p - vec3(0.0, 2.0, 0.0);
        vec2 cell = clamp(floor(g.xz + 0.5), vec2(-4.0), vec2(4.0));
        vec3 q = (g - vec3(cell.x, 0.0, cell.y)) / 0.8;
        float obj = testObject(q, part) * 0.8;
        // A neighbour's object is at least 0.07 beyond the cell border.
        vec2 border = 0.5 - abs(g.xz - cell);
        if (all(greaterThan(border, vec2(0.0))))
            obj = min(obj, max(min(border.x, border.y) + 0.07, abs(g.y - 0.45) - 0.5));
        if (withMaterial && obj < d) {
            vec2 idx = cell + 4.0;
            vec4 params = vec4(1.0 - idx.x / 8.0, 1.0 - idx.y / 8.0, 0.0, 0.0);
            gDef = part < 0.5 ? MatDef(MAT_GENERIC, test_colorA, q, 1.25, params)
                              : MatDef(MAT_GENERIC2, vec3(0.03), q, 1.25, vec4(0.0, 0.5, 0.0, 0.0));
        }
        d = min(d, obj);
    }

    // Bar with one object per material number 0 to 10.
    {
        vec3 bp = p - vec3(0.0, 0.4, -7.0);
        float bar = fBox(bp, vec3(6.0, 0.4, 0.6));
        bar = max(bar, (dot(abs(bp), vec3(1.0)) - 6.9) * 0.57735);
        if (withMaterial && bar < d)
            gDef = MatDef(MAT_DIRTYMETAL, kMaterialColors[MAT_DIRTYMETAL], bp, 1.0, vec4(1.0, 0.5, 0.0, 0.0));
        d = min(d, bar);

        vec3 g = p - vec3(0.0, 0.8, -7.0);
        float i = clamp(floor(g.x + 0.5), -5.0, 5.0);
        vec3 q = (g - vec3(i, 0.0, 0.0)) / 0.8;
        float obj = testObject(q, part) * 0.8;
        float border = 0.5 - abs(g.x - i);
        if (border > 0.0)
            obj = min(obj, max(border + 0.07, max(abs(g.y - 0.45) - 0.5, abs(g.z) - 0.5)));
        if (withMaterial && obj < d) {
            int id = int(i) + 5;
            if (part > 0.5)
                gDef = MatDef(MAT_GENERIC2, vec3(0.03), q, 1.25, vec4(0.0, 0.5, 0.0, 0.0));
            else if (id == MAT_GENERIC)
                gDef = MatDef(id, test_colorA, q, 1.25, test_params);
            else if (id == MAT_GENERIC2)
                gDef = MatDef(id, test_colorA, q, 1.25, vec4(0.0, test_roughness, 0.0, 0.0));
            else
                gDef = MatDef(id, kMaterialColors[id], q, 1.25, vec4(0.0, 0.5, 0.0, 0.0));
        }
        d = min(d, obj);
    }

    // Chrome sphere.
    float ball = length(p - vec3(0.0, 5.0, 0.0)) - 1.0;
    if (withMaterial && ball < d)
        gDef = MatDef(MAT_GENERIC, vec3(0.8), p - vec3(0.0, 5.0, 0.0), 1.0, vec4(1.0, 0.15, 0.0, 0.0));
    d = min(d, ball);

    // Bodies of the lights, left out while a light probe is captured.
    if (lightprobeAcquisition < 0.5) {
        vec3 lp = p - vec3(0.0, kLightRingHeight, 0.0);
        const float sector = TAU / 10.0;
        float k = floor(atan(lp.z, lp.x) / sector + 0.5);
        R(lp.xz, k * sector);
        float bulb = length(lp - vec3(kLightRingRadius, 0.0, 0.0)) - kLightRadius;
        if (withMaterial && bulb < d) {
            int i = int(mod(k + 10.0, 10.0));
            vec3 radiance = sphereLightColor(i) / (PI * kLightRadius * kLightRadius);
            gDef = MatDef(MAT_EMISSIVE, radiance, lp, 1.0, vec4(0.0));
        }
        d = min(d, bulb);

        float r = max(test_tubeRadius, 1.0e-3);
        vec3 halfAxis = vec3(0.0, 0.0, 0.5 * test_tubeLength);
        for (int i = 0; i < 2; i++) {
            vec3 c = tubeLightCenter(i);
            float tube = fCapsule(p, c - halfAxis, c + halfAxis, r);
            if (withMaterial && tube < d) {
                vec3 radiance = tubeLightColor(i) / (2.0 * r * max(test_tubeLength, r) + PI * r * r);
                gDef = MatDef(MAT_EMISSIVE, radiance, p - c, 1.0, vec4(0.0));
            }
            d = min(d, tube);
        }
    }
    return d;
}

// ---------------------------------------------------------------------------
// Ground and text planes

float groundDistance(vec3 ro, vec3 rd)
{
    if (abs(rd.y) < 1.0e-6)
        return INFINITY;
    float t = (main_marcher_groundplane - ro.y) / rd.y;
    return t > 0.0 ? t : INFINITY;
}

// The text plane turns about the vertical axis; a glyph is where the red
// of Font exceeds one half, within the plane's unit square.
float textPlaneDistance(vec3 ro, vec3 rd, out vec3 normal)
{
    normal = vec3(0.0, 0.0, 1.0);
    R(normal.xz, fontplane_rot);
    if (fontplane_enabled < 0.5)
        return INFINITY;
    float denom = dot(rd, normal);
    if (abs(denom) < 1.0e-6)
        return INFINITY;
    float t = dot(fontplane_pos - ro, normal) / denom;
    if (t <= 0.0)
        return INFINITY;
    vec3 local = ro + rd * t - fontplane_pos;
    R(local.xz, -fontplane_rot);
    float scale = abs(fontplane_scale) > 1.0e-6 ? fontplane_scale : 1.0e-6;
    vec2 uv = local.xy / scale + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return INFINITY;
    return textureLod(Font, uv, 0.0).r > 0.5 ? t : INFINITY;
}

// ---------------------------------------------------------------------------
// Marching

const int HIT_NONE = 0;
const int HIT_SURFACE = 1;
const int HIT_GROUND = 2;
const int HIT_TEXT = 3;

struct Trace {
    float t;
    float radius;    // distance-field value at the accepted position
    int kind;
    float fieldSign; // -1 when the ray started inside geometry
};

// Depth pre-pass: march a cone one pixel wide, each step as long as the
// cone's cross-section stays inside the empty sphere around the current
// point (s^2 + (r0 + k s)^2 <= d^2).
float coneMarch(vec3 ro, vec3 rd, float limit)
{
    float k = pixelRadius(1.0) - pixelRadius(0.0);
    float c = pixelRadius(0.0);
    float t = max(0.001, main_marcher_nearSphere);
    int steps = int(main_marcher_boostSteps);
    for (int i = 0; i < steps; i++) {
        float d = sceneSDF(ro + rd * t, false);
        float r0 = k * t + c;
        if (d <= r0)
            break;
        float s = (sqrt((1.0 + k * k) * d * d - r0 * r0) - r0 * k) / (1.0 + k * k);
        t += s;
        if (t >= limit)
            break;
    }
    return min(t, limit);
}

// Over-relaxed sphere tracing with the best-candidate fallback.
Trace sphereTrace(vec3 ro, vec3 rd)
{
    vec3 textNormal;
    float tGround = groundDistance(ro, rd);
    float tText = textPlaneDistance(ro, rd, textNormal);
    float tPlane = min(tGround, tText);
    float limit = min(main_marcher_drawDistance, tPlane);

    Trace tr;
    tr.t = limit;
    tr.radius = 0.0;
    tr.kind = HIT_NONE;
    tr.fieldSign = 1.0;

    bool surface = false;
    if (main_marcher_groundplaneOnly <= 0.0) {
        float omega = max(main_marcher_SORomega, 1.0);
        float t = max(0.001, main_marcher_nearSphere);
        float prevRadius = 0.0;
        float stepLength = 0.0;
        float bestT = t;
        float bestError = INFINITY;
        float bestRadius = 0.0;
        bool accepted = false;
        bool beyond = false;
        // A ray that starts inside geometry marches the negated field
        // until it leaves the solid.
        float fieldSign = 1.0;
        int steps = int(main_marcher_numSteps);
        for (int i = 0; i < steps; i++) {
            float signedRadius = sceneSDF(ro + rd * t, false);
            if (i == 0)
                fieldSign = sgn(signedRadius);
            signedRadius *= fieldSign;
            float radius = abs(signedRadius);
            bool sorFail = omega > 1.0 && (radius + prevRadius) < stepLength;
            if (sorFail) {
                stepLength -= omega * stepLength;  // go back to the last safe point
                omega = 1.0;
            } else {
                stepLength = signedRadius * omega * main_marcher_stepsizeFactor;
            }
            prevRadius = radius;
            float error = radius / pixelRadius(t);  // in pixels
            if (!sorFail && error < bestError) {
                bestT = t;
                bestError = error;
                bestRadius = radius;
            }
            if (!sorFail && error < 1.0) {
                accepted = true;
                break;
            }
            t += stepLength;
            if (t > limit) {
                beyond = true;
                break;
            }
        }
        // The best candidate only stands in when the step budget ran out.
        surface = bestT < limit && (accepted || (!beyond && bestError <= main_marcher_maxError));
        if (surface) {
            tr.t = bestT;
            tr.radius = bestRadius;
            tr.kind = HIT_SURFACE;
            tr.fieldSign = fieldSign;
        }
    }
    if (!surface) {
        if (tPlane <= main_marcher_drawDistance)
            tr.kind = tText < tGround ? HIT_TEXT : HIT_GROUND;
    }
    return tr;
}

// Walks the last few steps along the ray to sit closer to the surface.
float refineHit(vec3 ro, vec3 rd, float t, float fieldSign)
{
    float t0 = t;
    int iterations = int(main_marcher_errorSmoothingIterations);
    for (int i = 0; i < iterations; i++)
        t += fieldSign * sceneSDF(ro + rd * t, false);
    return max(t, min(t0, 0.001));
}

// Six-tap central-difference gradient; returns the raw gradient (its
// length tells how well-behaved the field is here).
vec3 sceneGradient(vec3 p, float eps)
{
    vec3 g = vec3(0.0);
    for (int i = 0; i < 6; i++) {
        vec3 e = vec3(0.0);
        float s = (i & 1) == 0 ? 1.0 : -1.0;
        e[i >> 1] = s * eps;
        g[i >> 1] += s * sceneSDF(p + e, false);
    }
    return g / (2.0 * eps);
}

// Ambient occlusion from the distance field along the normal.
float sdfOcclusion(vec3 p, vec3 n)
{
    float occ = 0.0;
    float weight = 1.0;
    for (int i = 1; i <= 5; i++) {
        float h = 0.04 + 0.12 * float(i);
        occ += (h - sceneSDF(p + n * h, false)) * weight;
        weight *= 0.6;
    }
    float visibility = saturate(1.0 - 2.0 * occ);
    visibility = pow(visibility, max(main_shading_ssao_Falloff, 0.0));
    return mix(1.0, visibility, saturate(main_shading_ssao_Strength));
}

// ---------------------------------------------------------------------------
// Materials

struct Material {
    vec3 albedo;
    float metallic;
    float roughness;
    vec3 emission;
    float clearcoat;
    vec3 subsurface;
    float height; // world units, for bump mapping
};

// The noise lookups a material needs, as (scale, warp): lookup i is
// fpn(q * scale + warp * (result of lookup i - 1)). All materials share one
// lookup loop, which keeps the shader small; a zero scale ends the list.
vec4 materialNoiseLookup(int id, int i)
{
    if (id == MAT_OLDPAINT)
        return i == 0 ? vec4(vec3(40.0), 0.0) : (i == 1 ? vec4(vec3(160.0), 0.0) : vec4(vec3(90.0), 0.0));
    if (id == MAT_DIRTYMETAL)
        return i == 0 ? vec4(vec3(30.0), 0.0) : (i == 1 ? vec4(vec3(120.0), 0.0) : vec4(0.0));
    if (id == MAT_PLASTIC)
        return i == 0 ? vec4(vec3(120.0), 0.0) : vec4(0.0);
    if (id == MAT_WOOD)
        return i == 0 ? vec4(20.0, 2.0, 20.0, 0.0) : (i == 1 ? vec4(600.0, 20.0, 600.0, 0.0) : vec4(0.0));
    if (id == MAT_METALFLOOR)
        return i == 0 ? vec4(vec3(50.0), 0.0) : vec4(0.0);
    if (id == MAT_STONE)
        return i == 0 ? vec4(vec3(20.0), 0.0) : (i == 1 ? vec4(vec3(8.0), 3.0) : vec4(0.0));
    if (id == MAT_BRONZE)
        return i == 0 ? vec4(vec3(25.0), 0.0) : vec4(0.0);
    if (id == MAT_FLOOR)
        return i == 0 ? vec4(vec3(5.0), 0.0) : vec4(0.0);
    return vec4(0.0);
}

Material evalMaterial(MatDef def, vec3 worldPos)
{
    Material m;
    m.albedo = def.color;
    m.metallic = def.params.x;
    m.roughness = def.params.y;
    m.emission = vec3(0.0);
    m.clearcoat = def.params.z;
    m.subsurface = def.color * def.params.w * 0.25;
    m.height = 0.0;
    vec3 q = def.pos;

    vec3 n = vec3(0.0);
    float previous = 0.0;
    for (int i = 0; i < 3; i++) {
        vec4 lookup = materialNoiseLookup(def.id, i);
        if (lookup.x == 0.0)
            break;
        previous = fpn(q * lookup.xyz + lookup.w * previous + float(i) * 17.0);
        n[i] = previous;
    }

    if (def.id == MAT_OLDPAINT) {
        // Paint flaking off rusty steel, with fine cracks.
        float chips = smoothstep(0.04, 0.12, n.x + 0.15 * n.y);
        float crack = 1.0 - smoothstep(0.0, 0.03, abs(n.z));
        vec3 rust = vec3(0.35, 0.15, 0.07) * (0.7 + 0.6 * n.y);
        m.albedo = mix(rust, def.color * (1.0 - 0.5 * crack), chips);
        m.metallic = mix(0.3, 0.0, chips);
        m.roughness = mix(0.85, 0.45 + 0.1 * n.x, chips);
        m.clearcoat = 0.0;
        m.height = (chips - 0.3 * crack) * 0.01;
    } else if (def.id == MAT_DIRTYMETAL) {
        float dirt = saturate(n.x * 1.6 + 0.2 + 0.3 * n.y);
        m.albedo = mix(vec3(0.62, 0.62, 0.64), vec3(0.12, 0.1, 0.08), dirt);
        m.metallic = mix(1.0, 0.2, dirt);
        m.roughness = mix(0.25, 0.85, dirt);
        m.height = dirt * 0.006;
    } else if (def.id == MAT_PLASTIC) {
        // Glowing bands under a thin coat.
        float bands = smoothstep(0.3, 0.4, abs(fract(q.y * 6.0 + 0.25 * n.x) - 0.5));
        m.albedo = def.color;
        m.metallic = 0.0;
        m.roughness = 0.35;
        m.clearcoat = 0.3;
        m.emission = def.color * 6.0 * bands;
        m.subsurface = def.color * 0.5;
    } else if (def.id == MAT_WOOD) {
        // Growth rings around the vertical axis, varnished.
        float ring = fract(length(q.xz) * 18.0 + 2.0 * n.x);
        float grain = smoothstep(0.0, 0.5, ring) * smoothstep(1.0, 0.6, ring);
        m.albedo = mix(vec3(0.33, 0.17, 0.07), vec3(0.6, 0.38, 0.18), saturate(grain + 0.2 * n.y));
        m.metallic = 0.0;
        m.roughness = 0.55;
        m.clearcoat = 0.7;
        m.height = grain * 0.003;
    } else if (def.id == MAT_METALFLOOR) {
        // Diamond plate: elongated bumps alternating direction per cell.
        vec2 uv = q.xz * 10.0 + q.y * 10.0;
        R45(uv);
        vec2 c = fract(uv) - 0.5;
        bool odd = (int(floor(uv.x) + floor(uv.y)) & 1) != 0;
        vec2 e = odd ? c.yx : c;
        float bump = 1.0 - smoothstep(0.08, 0.14, length(vec2(e.x * 0.3, e.y)));
        m.albedo = vec3(0.6);
        m.metallic = 1.0;
        m.roughness = 0.3 + 0.2 * saturate(n.x + 0.5);
        m.height = bump * 0.01;
    } else if (def.id == MAT_STONE) {
        float speck = noise3f(q * 300.0);
        float vein = 1.0 - smoothstep(0.0, 0.04, abs(n.y));
        m.albedo = saturate(def.color * (0.8 + 0.4 * n.x) + speck * 0.08 - vein * 0.2);
        m.metallic = 0.0;
        m.roughness = 0.8 - vein * 0.4;
        m.height = n.x * 0.01 - vein * 0.004;
    } else if (def.id == MAT_MAZE) {
        // "10 PRINT" maze: one diagonal per cell, direction from a hash.
        vec2 uv = (q.xz + q.y) * 8.0;
        vec2 cell = floor(uv);
        vec2 f = fract(uv) - 0.5;
        if (noise3f(vec3(cell, 7.0)) > 0.0)
            f.x = -f.x;
        float wall = 1.0 - smoothstep(0.06, 0.1, abs(f.x + f.y) * 0.7071);
        m.albedo = mix(vec3(0.05), def.color, wall);
        m.metallic = wall;
        m.roughness = mix(0.7, 0.2, wall);
        m.height = wall * 0.01;
    } else if (def.id == MAT_BRONZE) {
        float patina = saturate(n.x * 2.0 + 0.1 - q.y * 0.3);
        m.albedo = mix(def.color, vec3(0.25, 0.55, 0.45), patina);
        m.metallic = 1.0 - patina;
        m.roughness = mix(0.3, 0.8, patina);
        m.height = patina * 0.004;
    } else if (def.id == MAT_CARPAINT) {
        // Metallic flakes under a clear coat, each flake slightly off in hue.
        float flake = noise3f(q * 800.0);
        vec3 hsv = rgb2hsv(def.color);
        hsv.x = fract(hsv.x + flake * 0.04);
        hsv.z *= 0.9 + flake * 0.3;
        m.albedo = hsv2rgb(hsv);
        m.metallic = 0.4 + 0.5 * step(0.35, flake);
        m.roughness = 0.4;
        m.clearcoat = 1.0;
    } else if (def.id == MAT_EMISSIVE) {
        m.albedo = vec3(0.0);
        m.metallic = 0.0;
        m.roughness = 1.0;
        m.emission = def.color;
    } else if (def.id == MAT_FLOOR) {
        // 4-unit tiles with grooves and per-tile variation.
        vec2 tile = floor(worldPos.xz / 4.0);
        vec2 f = abs(fract(worldPos.xz / 4.0) - 0.5) * 4.0;
        float edge = smoothstep(0.0, 0.06, 2.0 - max(f.x, f.y));
        float variation = noise3f(vec3(tile, 3.0)) * 0.3;
        m.albedo = test_floorColor * (1.0 + variation) * mix(0.4, 1.0, edge);
        m.metallic = test_floorMetallic;
        m.roughness = saturate(test_floorRoughness + 0.15 * n.x);
        m.height = test_floorBump * (0.1 * edge + 0.02 * n.x);
    } else if (def.id == MAT_TEXT) {
        m.albedo = fontplane_color;
        m.metallic = 0.0;
        m.roughness = 0.5;
    }
    return m;
}

// ---------------------------------------------------------------------------
// Lighting

float D_GGX(float NoH, float a)
{
    float a2 = a * a;
    float d = NoH * NoH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

// Schlick's approximation of the Smith visibility term, divided by 4 NoL NoV.
float V_Schlick(float NoV, float NoL, float a)
{
    float k = a * 0.5;
    return 0.25 / ((NoV * (1.0 - k) + k) * (NoL * (1.0 - k) + k));
}

vec3 F_Schlick(vec3 f0, float VoH)
{
    vec3 f90 = saturate(50.0 * f0);
    return f0 + (f90 - f0) * pow(1.0 - VoH, 5.0);
}

float Fd_Disney(float NoV, float NoL, float LoH, float roughness)
{
    float fd90 = 0.5 + 2.0 * LoH * LoH * roughness;
    float lightScatter = 1.0 + (fd90 - 1.0) * pow(1.0 - NoL, 5.0);
    float viewScatter = 1.0 + (fd90 - 1.0) * pow(1.0 - NoV, 5.0);
    return lightScatter * viewScatter / PI;
}

struct Surface {
    vec3 P;
    vec3 N;
    vec3 V;
    vec3 albedo;
    float metallic;
    float roughness;
    vec3 ccN;
    float clearcoat;
};

// One light: Ld is the direction for diffuse, Ls the representative
// direction for specular, specNorm the energy correction of an area light.
vec3 evalLight(Surface s, vec3 Ld, vec3 Ls, vec3 radiance, float specNorm)
{
    float NoV = max(dot(s.N, s.V), 1.0e-4);
    float NoL = saturate(dot(s.N, Ld));
    float NoLs = saturate(dot(s.N, Ls));
    if (NoL <= 0.0 && NoLs <= 0.0)
        return vec3(0.0);

    float a = max(s.roughness * s.roughness, 0.002);
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
    vec3 diffuseColor = s.albedo * (1.0 - s.metallic);

    vec3 Hd = normalize(Ld + s.V);
    float LoH = saturate(dot(Ld, Hd));
    vec3 diffuse = diffuseColor * Fd_Disney(NoV, NoL, LoH, s.roughness) * NoL;

    vec3 H = normalize(Ls + s.V);
    float NoH = saturate(dot(s.N, H));
    float VoH = saturate(dot(s.V, H));
    vec3 specular = D_GGX(NoH, a) * V_Schlick(NoV, NoLs, a) * F_Schlick(f0, VoH) * specNorm * NoLs;

    // Clear coat: a smooth dielectric layer over the base.
    float ccNoL = saturate(dot(s.ccN, Ls));
    float ccNoV = max(dot(s.ccN, s.V), 1.0e-4);
    float Fc = (0.04 + 0.96 * pow(1.0 - VoH, 5.0)) * s.clearcoat;
    float coat = D_GGX(saturate(dot(s.ccN, H)), 0.01) * V_Schlick(ccNoV, ccNoL, 0.01) * Fc * ccNoL;

    return radiance * ((diffuse + specular) * (1.0 - Fc) + coat);
}

// Representative point of a sphere light for the reflection ray.
vec3 sphereRepresentative(vec3 toCenter, vec3 r, float radius)
{
    vec3 centerToRay = dot(toCenter, r) * r - toCenter;
    return toCenter + centerToRay * saturate(radius / max(length(centerToRay), 1.0e-6));
}

vec3 directLight(Surface s)
{
    vec3 r = reflect(-s.V, s.N);
    float a = max(s.roughness * s.roughness, 0.002);
    vec3 total = vec3(0.0);

    // Sun: a disc of angular radius 0.003.
    {
        vec3 L = sunDirection();
        const float angularRadius = 0.003;
        float d = dot(L, r);
        vec3 Ls = r;
        if (d < cos(angularRadius)) {
            vec3 side = r - d * L;
            Ls = normalize(cos(angularRadius) * L + sin(angularRadius) * normalize(side + vec3(1.0e-6)));
        }
        total += evalLight(s, L, Ls, sun_color * sun_strength, 1.0);
    }

    // Ten sphere lights on the ring.
    for (int i = 0; i < 10; i++) {
        vec3 toCenter = sphereLightPosition(i) - s.P;
        float dist2 = max(dot(toCenter, toCenter), kLightRadius * kLightRadius);
        float dist = sqrt(dist2);
        vec3 Ls = normalize(sphereRepresentative(toCenter, r, kLightRadius));
        float aWide = saturate(a + kLightRadius / (2.0 * dist));
        total += evalLight(s, toCenter / dist, Ls, sphereLightColor(i) / dist2, square(a / aWide));
    }

    // Two tube lights along z.
    float tubeRadius = max(test_tubeRadius, 1.0e-3);
    for (int i = 0; i < 2; i++) {
        vec3 c = tubeLightCenter(i) - s.P;
        vec3 L0 = c - vec3(0.0, 0.0, 0.5 * test_tubeLength);
        vec3 L1 = c + vec3(0.0, 0.0, 0.5 * test_tubeLength);
        vec3 Ld = L1 - L0;
        float lenSq = max(dot(Ld, Ld), 1.0e-6);
        // Diffuse: the nearest point of the segment.
        vec3 nearest = L0 + Ld * saturate(-dot(L0, Ld) / lenSq);
        // Specular: the segment point nearest to the reflection ray.
        float RoLd = dot(r, Ld);
        float tt = saturate((dot(r, L0) * RoLd - dot(L0, Ld)) / max(lenSq - RoLd * RoLd, 1.0e-6));
        vec3 onRay = sphereRepresentative(L0 + Ld * tt, r, tubeRadius);
        float dist2 = max(dot(nearest, nearest), tubeRadius * tubeRadius);
        float dist = sqrt(dist2);
        float aWide = saturate(a + tubeRadius / (2.0 * dist));
        total += evalLight(s, nearest / dist, normalize(onRay), tubeLightColor(i) / dist2, square(a / aWide));
    }
    return total;
}

// Split-sum environment term without a lookup table (Karis' analytic fit).
vec3 envBRDF(vec3 f0, float roughness, float NoV)
{
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * NoV)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

vec3 probeLevel(int level, vec3 dir)
{
    switch (level) {
    case 0: return textureLod(roughness0, dir, 0.0).rgb;
    case 1: return textureLod(roughness1, dir, 0.0).rgb;
    case 2: return textureLod(roughness2, dir, 0.0).rgb;
    case 3: return textureLod(roughness3, dir, 0.0).rgb;
    case 4: return textureLod(roughness4, dir, 0.0).rgb;
    case 5: return textureLod(roughness5, dir, 0.0).rgb;
    case 6: return textureLod(roughness6, dir, 0.0).rgb;
    case 7: return textureLod(roughness7, dir, 0.0).rgb;
    case 8: return textureLod(roughness8, dir, 0.0).rgb;
    case 9: return textureLod(roughness9, dir, 0.0).rgb;
    default: return textureLod(roughness10, dir, 0.0).rgb;
    }
}

// The light probe at a roughness, blending the two nearest levels.
vec3 lightProbe(vec3 dir, float roughness)
{
    float level = saturate(roughness) * 10.0;
    int lo = int(floor(level));
    int hi = min(lo + 1, 10);
    return mix(probeLevel(lo, dir), probeLevel(hi, dir), level - float(lo));
}

// Parallax correction: the probe is a sphere of lightprobeRadius around the
// origin; look it up where the ray from p leaves that sphere.
vec3 probeDirection(vec3 p, vec3 dir)
{
    float radius = max(main_shading_lightprobeRadius, 1.0e-3);
    float b = dot(p, dir);
    float c = dot(p, p) - radius * radius;
    float disc = b * b - c;
    if (c >= 0.0 || disc < 0.0)
        return dir;
    return normalize(p + dir * (-b + sqrt(disc)));
}

// ---------------------------------------------------------------------------
// Sky

vec3 hosekWilkie(float cosTheta, float gamma, float cosGamma)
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
    vec3 chi = (1.0 + cosGamma * cosGamma) / pow(max(1.0 + H * H - 2.0 * H * cosGamma, vec3(1.0e-4)), vec3(1.5));
    return (1.0 + A * exp(B / (cosTheta + 0.01))) *
           (C + D * exp(E * gamma) + F * cosGamma * cosGamma + G * chi + I * sqrt(cosTheta));
}

vec3 hosek3(vec3 dir, vec3 sunDir)
{
    // Bend the zenith angle near the horizon so rays below it stay finite.
    float cosTheta = 0.5 * (dir.y + sqrt(dir.y * dir.y + 0.004));
    float cosGamma = clamp(dot(dir, sunDir), -1.0, 1.0);
    vec3 radiance = max(hosekWilkie(cosTheta, acos(cosGamma), cosGamma), vec3(0.0)) * skymodel_multiplier;
    return pow(radiance, vec3(2.2));
}

// Random value in [-0.5, 0.5) per lattice cell.
float cellHash(vec3 p)
{
    ivec3 ip = ivec3(floor(p));
    return float(noise1i(ip.x + 57 * ip.y + 113 * ip.z)) / 2147483648.0 - 0.5;
}

// Sky with clouds and sun disc, or the nebula that replaces it. Both need a
// chain of up to three warped noise lookups, done by one shared loop.
vec3 skyRadiance(vec3 dir)
{
    bool useNebula = nebula_enable >= 0.5;
    bool clouds = !useNebula && skymodel_cloudStrength != 0.0;
    vec3 base = useNebula ? dir * 300.0 * nebula_frequency + nebula_randseed * vec3(31.7, 17.3, 5.9)
                          : dir / (abs(dir.y) + 0.15) * 60.0;
    int lookups = useNebula ? 3 : (clouds ? 2 : 0);
    vec3 n = vec3(0.0);
    float previous = 0.0;
    for (int i = 0; i < lookups; i++) {
        vec3 p;
        if (useNebula)
            p = base * (i == 0 ? 1.0 : (i == 1 ? 1.9 : 0.7)) + previous * (i == 2 ? -20.0 : 20.0) +
                (i == 0 ? 0.0 : (i == 1 ? 7.0 : -13.0));
        else
            p = base + vec3(previous * 40.0, 11.0 * float(i), -previous * 40.0);
        previous = fpn(p);
        n[i] = previous;
    }

    if (useNebula) {
        float contrast = 1.0 + 4.0 * nebula_colorSpread;
        vec3 channels = pow(saturate(0.5 + n * contrast), vec3(3.0)) * 8.0;
        vec3 col = nebula_ColorA * channels.x + nebula_ColorB * channels.y + nebula_ColorC * channels.z;
        float star = smoothstep(0.495, 0.5, cellHash(dir * 600.0 + nebula_randseed)) * 20.0;
        return col + vec3(star);
    }

    vec3 sunDir = sunDirection();
    vec3 sky = hosek3(dir, sunDir);
    if (clouds) {
        // Clouds: the sky seen along the ray warped by the two lookups.
        vec3 warped = normalize(dir + vec3(n.x, abs(n.y) * 0.5, n.y) * 0.3);
        float density = saturate(n.y * 2.0 + 0.3) * smoothstep(-0.05, 0.25, dir.y);
        vec3 cloud = hosek3(warped, sunDir) * 1.4;
        sky = mix(sky, cloud, saturate(density * abs(skymodel_cloudStrength)));
    }
    float sunRadius = radians(sun_sizeDegrees * 0.5);
    float disc = smoothstep(cos(sunRadius * 1.1), cos(sunRadius * 0.9), dot(dir, sunDir));
    return sky + sun_color * sun_strength * 100.0 * disc;
}

// ---------------------------------------------------------------------------
// Passes

// Bends a shading normal that faces away from the viewer back towards it.
vec3 faceViewer(vec3 n, vec3 rd)
{
    float d = dot(n, rd);
    if (d > 0.0)
        n = normalize(n - rd * (d + 0.05));
    return n;
}

void depthPrePass(vec3 ro, vec3 rd)
{
    vec3 textNormal;
    float limit = min(main_marcher_drawDistance,
                      min(groundDistance(ro, rd), textPlaneDistance(ro, rd, textNormal)));
    float t = main_marcher_groundplaneOnly > 0.0 ? limit : coneMarch(ro, rd, limit);
    out_colorDepth = vec4(0.0, 0.0, 0.0, t);
    out_normalMetallic = vec4(0.0);
    out_emissiveRoughness = vec4(0.0);
    outClearcoatnormalClearcoat = vec4(0.0);
}

void geometryPass(vec3 ro, vec3 rd)
{
    Trace tr = sphereTrace(ro, rd);
    float t = tr.t;
    vec3 N = vec3(0.0, 1.0, 0.0);
    float gradientError = 0.0;

    if (tr.kind == HIT_SURFACE) {
        t = refineHit(ro, rd, t, tr.fieldSign);
        float pr = pixelRadius(t);
        float eps = max(0.0001, max(tr.radius / 10.0, pr * main_shading_normalRadius));
        vec3 g = sceneGradient(ro + rd * t, eps);
        gradientError = abs(length(g) - 1.0);
        N = normalize(g + vec3(0.0, 1.0e-9, 0.0));
        sceneSDF(ro + rd * t, true);
    } else if (tr.kind == HIT_GROUND) {
        N = vec3(0.0, sgn(ro.y - main_marcher_groundplane), 0.0);
        gDef = MatDef(MAT_FLOOR, test_floorColor, ro + rd * t, 1.0, vec4(0.0));
    } else if (tr.kind == HIT_TEXT) {
        textPlaneDistance(ro, rd, N);
        gDef = MatDef(MAT_TEXT, fontplane_color, ro + rd * t, 1.0, vec4(0.0));
    } else {
        gDef = MatDef(MAT_GENERIC, vec3(0.0), vec3(0.0), 1.0, vec4(0.0));
    }
    vec3 P = ro + rd * t;
    N = faceViewer(N, rd);
    vec3 geometricNormal = N;

    Material m = evalMaterial(gDef, P);

    // Screen-space derivatives are taken by every pixel alike.
    vec3 dpdx = dFdx(P);
    vec3 dpdy = dFdy(P);
    float dhdx = dFdx(m.height);
    float dhdy = dFdy(m.height);
    float dtdx = dFdx(t);
    float dtdy = dFdy(t);

    bool smoothDepth = max(abs(dtdx), abs(dtdy)) <= 0.05 * t;
    if (main_shading_useSurfaceNormals > 0.0 && smoothDepth && tr.kind != HIT_NONE) {
        // Bump mapping by the surface gradient of the height.
        vec3 r1 = cross(dpdy, N);
        vec3 r2 = cross(N, dpdx);
        float det = dot(dpdx, r1);
        vec3 grad = sgn(det) * (dhdx * r1 + dhdy * r2);
        vec3 bumped = abs(det) * N - grad;
        if (abs(det) > 1.0e-20 && !isDegenerate(bumped))
            N = faceViewer(normalize(bumped), rd);
    }

    float roughness = saturate(m.roughness + min(0.7, gradientError * main_shading_edgeRoughnessFake));

    if (tr.kind == HIT_NONE) {
        out_colorDepth = vec4(0.0, 0.0, 0.0, main_marcher_drawDistance);
        out_normalMetallic = vec4(0.0);
        out_emissiveRoughness = vec4(0.0);
        outClearcoatnormalClearcoat = vec4(0.0);
        gl_FragDepth = 1.0;
        return;
    }

    out_colorDepth = vec4(m.albedo, t);
    out_normalMetallic = vec4(N, m.metallic);
    out_emissiveRoughness = vec4(m.emission, roughness);
    outClearcoatnormalClearcoat = vec4(geometricNormal, m.clearcoat);

    // Depth of a projection with near 0.01 and far 10000.
    const float zNear = 0.01;
    const float zFar = 10000.0;
    float viewZ = max(dot(P - cam_pos, camForward), zNear);
    float ndcZ = (zFar + zNear) / (zFar - zNear) - 2.0 * zFar * zNear / ((zFar - zNear) * viewZ);
    gl_FragDepth = saturate(ndcZ * 0.5 + 0.5);
}

vec3 falseColor(float x)
{
    return hsv2rgb(vec3(0.7 * (1.0 - saturate(x)), 1.0, 1.0));
}

void lightingPass(vec3 ro, vec3 rd)
{
    ivec2 pix = ivec2(gl_FragCoord.xy);
    vec4 colorDepth = texelFetch(gbuffer_colorDepth, pix, 0);
    vec4 normalMetallic = texelFetch(gbuffer_normalMetallic, pix, 0);
    vec4 emissiveRoughness = texelFetch(gbuffer_emissiveRoughness, pix, 0);
    vec4 clearcoat = texelFetch(inClearcoatnormalClearcoat, pix, 0);

    float t = colorDepth.a;
    bool background = !(t < main_marcher_drawDistance * 0.999) || t <= 0.0;
    vec3 color;

    if (background) {
        color = main_env_useSkydome > 0.0
                    ? skyRadiance(rd)
                    : lightProbe(rd, main_env_cubemapRoughness) * main_env_cubemapMultiplier;
    } else {
        Surface s;
        s.P = ro + rd * t;
        s.N = normalize(normalMetallic.xyz + vec3(0.0, 1.0e-9, 0.0));
        s.V = -rd;
        s.albedo = colorDepth.rgb;
        s.metallic = saturate(normalMetallic.a);
        float NoV = saturate(dot(s.N, s.V));
        float grazing = pow(1.0 - NoV, 5.0) * 0.5 * saturate(main_shading_decreaseGrazingRoughness);
        s.roughness = saturate(emissiveRoughness.a) * (1.0 - grazing);
        s.ccN = dot(clearcoat.xyz, clearcoat.xyz) > 1.0e-6 ? normalize(clearcoat.xyz) : s.N;
        s.clearcoat = saturate(clearcoat.a);

        color = directLight(s);

        // Image-based light from the probe, dimmed by distance-field occlusion.
        vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
        vec3 r = reflect(rd, s.N);
        vec3 diffuseEnv = lightProbe(probeDirection(s.P, s.N), 1.0) * s.albedo * (1.0 - s.metallic);
        vec3 specularEnv = lightProbe(probeDirection(s.P, r), s.roughness) * envBRDF(f0, s.roughness, max(NoV, 1.0e-4));
        float occlusion = sdfOcclusion(s.P, s.N);
        color += (diffuseEnv + specularEnv) * main_shading_IBLmultiplier * occlusion;
        color += emissiveRoughness.rgb;

        // Aerial perspective.
        float fog = square(exp(-t * pow(0.3, main_env_airClarity)));
        color = mix(main_env_fogColor, color, fog);
    }

    float dm = main_debug_mode;
    if ((dm >= 2.0 && dm <= 4.0) || dm == 9.0) {
        color = colorDepth.rgb;
    } else if (dm > 4.0 && dm < 5.0) {
        vec2 uv = vp * 0.5 + 0.5;
        int quarter = (uv.x < 0.5 ? 0 : 1) + (uv.y < 0.5 ? 2 : 0);
        if (quarter == 0)
            color = colorDepth.rgb;
        else if (quarter == 1)
            color = normalMetallic.xyz * 0.5 + 0.5;
        else if (quarter == 2)
            color = emissiveRoughness.rgb;
        else
            color = vec3(emissiveRoughness.a, normalMetallic.a, clearcoat.a);
    } else if (dm == 8.0) {
        color = falseColor(log2(max(t, 1.0)) / log2(max(main_marcher_drawDistance, 2.0)));
    }

    if (isDegenerate(color) || any(lessThan(color, vec3(0.0))))
        color = vec3(0.0);
    out_colorDepth = vec4(color, t);
    out_normalMetallic = normalMetallic;
    out_emissiveRoughness = emissiveRoughness;
    outClearcoatnormalClearcoat = clearcoat;
}

void main()
{
    int pass = int(deferredPassIndexFloat);
    gl_FragDepth = gl_FragCoord.z;
    out_colorDepth = vec4(0.0);
    out_normalMetallic = vec4(0.0);
    out_emissiveRoughness = vec4(0.0);
    outClearcoatnormalClearcoat = vec4(0.0);

    setupCamera();
    vec3 ro, rd;
    cameraRay(vp + screenJitter(pass), ro, rd);

    if (pass == 1)
        depthPrePass(ro, rd);
    else if (pass == 2)
        geometryPass(ro, rd);
    else if (pass == 5)
        lightingPass(ro, rd);
}
