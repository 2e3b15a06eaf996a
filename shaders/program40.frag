#version 430
// Stylised geometry scene: three sphere-traced boxes joined by stair-step
// and column unions over a ground plane, all covered by a grid-line
// material with light pulses running along the lines. Shaded directly
// (sun, ten sphere lights, two tube lights, sky ambient, fog).
// int(deferredPassIndexFloat) 1 is the depth pre-pass (distance only);
// every other value, 0 by default, is the full render.
#pragma vx_prelude(fBox, pn, fpn, noise1i)

in vec2 vp;

layout(location = 605) uniform float bumpu = 0.0;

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

// Geometry.
layout(location = 600) uniform vec3 geometry_numStairs = vec3(10.0, 5.0, 5.0);
layout(location = 601) uniform float geometry_columniness = 0.0;
layout(location = 602) uniform vec3 geometry_boxsizeOffset = vec3(0.0);
layout(location = 603) uniform vec3 geometry_rotation = vec3(0.0);
layout(location = 604) uniform vec3 geometry_blendSizeOffset = vec3(0.0);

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
layout(location = 46) uniform float main_marcher_quantizeGeometry = 0.0;

// Shading.
layout(location = 18) uniform float main_shading_edgeRoughnessFake = 5.0;
layout(location = 26) uniform float main_shading_normalRadius = 1.0;
layout(location = 38) uniform float main_shading_useSurfaceNormals = 1.0;
layout(location = 39) uniform float main_shading_doTemporalAA = 1.0;
layout(location = 40) uniform float main_shading_strengthTemporalAA = 1.0;
layout(location = 35) uniform float main_shading_decreaseGrazingRoughness = 1.0;
layout(location = 1010) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 1011) uniform float main_shading_ssao_Strength = 0.95;

// Sun shadow (no steps by default: unshadowed).
layout(location = 20) uniform float main_shadow_NumSteps = 0.0;
layout(location = 21) uniform float main_shadow_Offset = 0.05;
layout(location = 22) uniform float main_shadow_MinStep = 0.0;
layout(location = 23) uniform float main_shadow_PenumbraAngle = 0.0;

// Nebula.
layout(location = 570) uniform float nebula_enable = 0.0;
layout(location = 571) uniform float nebula_randseed = 0.0;
layout(location = 572) uniform float nebula_frequency = 1.0;
layout(location = 573) uniform float nebula_colorSpread = 0.2;
layout(location = 574) uniform vec3 nebula_ColorA = vec3(0.077, 0.0, 0.0);
layout(location = 575) uniform vec3 nebula_ColorB = vec3(0.0, 0.040, 0.0);
layout(location = 576) uniform vec3 nebula_ColorC = vec3(0.0, 0.0, 0.083);

layout(location = 300) uniform float pulsetime = 0.0;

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

// Style.
layout(location = 500) uniform vec3 style_material_color = vec3(0.02, 0.02, 0.02);
layout(location = 501) uniform float style_material_metallicLines = 0.1;
layout(location = 502) uniform float style_material_roughnessLines = 0.8;
layout(location = 400) uniform vec3 style_pulse_colorXY = vec3(100.0, 10.0, 1.0);
layout(location = 401) uniform vec3 style_pulse_colorXZ = vec3(1.0, 10.0, 100.0);
layout(location = 402) uniform vec3 style_pulse_colorYX = vec3(50.0, 60.0, 10.0);
layout(location = 403) uniform vec3 style_pulse_colorYZ = vec3(50.0, 1.0, 60.0);
layout(location = 404) uniform vec3 style_pulse_colorZX = vec3(1.0, 90.0, 10.0);
layout(location = 405) uniform vec3 style_pulse_colorZY = vec3(40.0, 70.0, 1.0);
layout(location = 406) uniform vec3 style_pulse_colorMultiplier = vec3(10.0, 10.0, 10.0);
layout(location = 407) uniform vec3 style_pulse_noiseScale = vec3(10.0, 10.0, 10.0);
layout(location = 408) uniform float style_pulse_scramble1 = 0.0;
layout(location = 409) uniform float style_pulse_scramble2 = 0.0;
layout(location = 410) uniform float style_pulse_scramble3 = 0.0;

// Sun.
layout(location = 660) uniform float sun_south = 0.0;
layout(location = 661) uniform float sun_tilt = -0.5;
layout(location = 662) uniform float sun_period = 0.8;
layout(location = 663) uniform vec3 sun_color = vec3(1.0, 1.0, 1.0);
layout(location = 664) uniform float sun_strength = 800.0;
layout(location = 667) uniform float sun_sizeDegrees = 0.5;

// Lights (shared with the material test scene).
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

layout(location = 0) out vec4 out_colorDepth;
layout(location = 1) out vec4 out_normals;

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
// Lights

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

// ---------------------------------------------------------------------------
// Scene

// Union whose seam is cut into n stairs over a band of width r.
float unionStairs(float a, float b, float r, float n)
{
    r = max(r, 1.0e-3);
    float s = r / n;
    float u = b - r;
    return min(min(a, b), 0.5 * (u + a + abs(mod(u - a + s, 2.0 * s) - s)));
}

// Union whose seam is a row of n columns standing on a chamfer of width r.
float unionColumns(float a, float b, float r, float n)
{
    r = max(r, 1.0e-3);
    float columnRadius = r * 0.7071 / n;
    // (a, b) turned by 45 degrees: x across the seam, y along it.
    vec2 p = vec2(a, b);
    R45(p);
    p.x -= r * 0.7071;
    float halfSpan = r * 0.7071;
    float index = clamp(floor((p.y + halfSpan) / (2.0 * columnRadius)), 0.0, n - 1.0);
    float centre = -halfSpan + columnRadius * (2.0 * index + 1.0);
    float column = length(vec2(p.x, p.y - centre)) - columnRadius;
    float chamfer = p.x + columnRadius;
    return min(min(a, b), min(column, chamfer));
}

// A box enlarged by geometry_boxsizeOffset and turned by geometry_rotation
// (xy, then xz, then yz); each further box turns further.
float turnedBox(vec3 p, vec3 halfSize, float turns)
{
    vec3 q = p;
    R(q.xy, geometry_rotation.x * turns);
    R(q.xz, geometry_rotation.y * turns);
    R(q.yz, geometry_rotation.z * turns);
    return fBox(q, max(halfSize + geometry_boxsizeOffset, vec3(0.0)));
}

// Distance to the three boxes (ground and text plane are traced separately).
float sceneSDF(vec3 p)
{
    float a = turnedBox(p, vec3(1.0, 4.0, 9.0), 1.0);
    float b = turnedBox(p, vec3(9.0, 1.0, 4.0), 2.0);
    float c = turnedBox(p, vec3(4.0, 9.0, 1.0), 3.0);
    float ab = unionStairs(a, b, 2.0 + geometry_blendSizeOffset.x, max(geometry_numStairs.x, 1.0));
    float r = 2.0 + geometry_blendSizeOffset.y;
    float n = max(geometry_numStairs.y, 1.0);
    float stairs = unionStairs(ab, c, r, n);
    float columns = unionColumns(ab, c, r, n);
    return mix(stairs, columns, saturate(geometry_columniness));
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

// The text plane is tilted by -0.8 radians about x, then turned about z by
// fontplane_rot; a glyph is where the red of Font is below one half,
// within the plane's unit square.
float textPlaneDistance(vec3 ro, vec3 rd, out vec3 normal)
{
    normal = vec3(0.0, 0.0, 1.0);
    R(normal.yz, -0.8);
    R(normal.xy, fontplane_rot);
    if (fontplane_enabled < 0.5)
        return INFINITY;
    float denom = dot(rd, normal);
    if (abs(denom) < 1.0e-6)
        return INFINITY;
    float t = dot(fontplane_pos - ro, normal) / denom;
    if (t <= 0.0)
        return INFINITY;
    vec3 local = ro + rd * t - fontplane_pos;
    R(local.xy, -fontplane_rot);
    R(local.yz, 0.8);
    float scale = abs(fontplane_scale) > 1.0e-6 ? fontplane_scale : 1.0e-6;
    vec2 uv = local.xy / scale + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return INFINITY;
    return textureLod(Font, uv, 0.0).r < 0.5 ? t : INFINITY;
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
        float d = sceneSDF(ro + rd * t);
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
            float signedRadius = sceneSDF(ro + rd * t);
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
        t += fieldSign * sceneSDF(ro + rd * t);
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
        g[i >> 1] += s * sceneSDF(p + e);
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
        occ += (h - sceneSDF(p + n * h)) * weight;
        weight *= 0.6;
    }
    float visibility = saturate(1.0 - 2.0 * occ);
    visibility = pow(visibility, max(main_shading_ssao_Falloff, 0.0));
    return mix(1.0, visibility, saturate(main_shading_ssao_Strength));
}

// Sun visibility by a soft shadow march; main_shadow_NumSteps = 0 turns it off.
float sunShadow(vec3 p, vec3 n, vec3 L)
{
    int steps = int(main_shadow_NumSteps);
    if (steps <= 0)
        return 1.0;
    float penumbra = max(tan(main_shadow_PenumbraAngle), 1.0e-3);
    float t = max(main_shadow_Offset, 1.0e-4);
    float visibility = 1.0;
    vec3 origin = p + n * 1.0e-3;
    for (int i = 0; i < steps; i++) {
        float h = sceneSDF(origin + L * t);
        visibility = min(visibility, h / (penumbra * t));
        if (visibility <= 0.0 || t > main_marcher_drawDistance)
            break;
        t += max(h, main_shadow_MinStep);
    }
    return smoothstep(0.0, 1.0, saturate(visibility));
}

// ---------------------------------------------------------------------------
// Stylised material

struct Style {
    vec3 albedo;
    float metallic;
    float roughness;
    vec3 emission;
    float height; // world units, for bump mapping
};

// Per-cell random value in [0, 1).
float cellRandom(float cell, int salt)
{
    return float(noise1i(int(cell) * 7919 + salt * 104729)) / 2147483648.0;
}

// Grid lines at spacing s on the plane coordinates uv, antialiased over
// the footprint fp; 1 on a line.
float gridLines(vec2 uv, float s, float fp)
{
    vec2 d = abs(fract(uv / s + 0.5) - 0.5) * s;
    float w = s * 0.02;
    vec2 l = 1.0 - smoothstep(w, w + fp, d);
    return max(l.x, l.y);
}

vec3 pulseColor(int axis, int family)
{
    // axis is the plane's normal axis; family 0 runs along the first plane
    // axis, 1 along the second.
    if (axis == 0)
        return family == 0 ? style_pulse_colorYZ : style_pulse_colorZY;
    if (axis == 1)
        return family == 0 ? style_pulse_colorXZ : style_pulse_colorZX;
    return family == 0 ? style_pulse_colorXY : style_pulse_colorYX;
}

Style stylise(vec3 P, vec3 N, float footprint, bool ground)
{
    vec3 an = abs(N);
    int axis = (an.x > an.y && an.x > an.z) ? 0 : (an.y > an.z ? 1 : 2);
    vec2 uv = axis == 0 ? P.yz : (axis == 1 ? P.xz : P.xy);
    float fp = max(footprint, 1.0e-5);

    // Two scales of grid lines, spaced in powers of ten after the footprint.
    float level = log2(fp * 30.0) / log2(10.0);
    float spacing = pow(10.0, floor(level));
    float fade = fract(level);
    float lines = max(gridLines(uv, spacing, fp) * (1.0 - fade), gridLines(uv, spacing * 10.0, fp));

    // Pulses along the unit lines of both families.
    vec2 cuv = style_pulse_scramble2 > 0.5 ? uv.yx : uv;
    vec3 emission = vec3(0.0);
    for (int family = 0; family < 2; family++) {
        float across = family == 0 ? cuv.y : cuv.x;
        float along = family == 0 ? cuv.x : cuv.y;
        float line = floor(across + 0.5);
        float onLine = 1.0 - smoothstep(0.02, 0.02 + fp, abs(across - line));
        float cell = style_pulse_scramble1 > 0.5 ? floor(along / 8.0) : line;
        float offset = cellRandom(cell, axis * 2 + family) * style_pulse_noiseScale[axis];
        float phase = fract(along * 0.05 + offset - pulsetime);
        float pulse = pow(phase, 24.0) * onLine;
        emission += pulseColor(axis, family) * pulse;
    }

    Style s;
    vec3 base = ground ? vec3(0.04) : style_material_color;
    s.albedo = base * (style_pulse_scramble3 > 0.5 ? lines : 1.0 - lines);
    float mv = style_material_metallicLines;
    float rv = style_material_roughnessLines;
    s.metallic = mv >= 0.0 ? mv * lines : -mv * (1.0 - lines);
    s.roughness = rv >= 0.0 ? mix(0.4, rv, lines) : mix(-rv, 0.4, lines);
    s.emission = emission * style_pulse_colorMultiplier * 0.01;
    // Swelling towards the centres of the unit cells.
    vec2 local = fract(uv) - 0.5;
    s.height = bumpu * square(1.0 - saturate(length(local) * 2.0)) * 0.05;
    return s;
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

vec3 directLight(Surface s, float sunVisibility)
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
        total += evalLight(s, L, Ls, sun_color * sun_strength * sunVisibility, 1.0);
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

// Ambient light from the sky in direction dir (no clouds or sun disc).
vec3 skyAmbient(vec3 dir)
{
    if (nebula_enable >= 0.5)
        return (nebula_ColorA + nebula_ColorB + nebula_ColorC) * 2.0;
    return hosek3(normalize(dir + vec3(0.0, 0.3, 0.0)), sunDirection());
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
    out_normals = vec4(0.0);
}

void fullRender(vec3 ro, vec3 rd)
{
    Trace tr = sphereTrace(ro, rd);
    float t = tr.t;
    vec3 N = vec3(0.0, 1.0, 0.0);
    float gradientError = 0.0;

    if (tr.kind == HIT_SURFACE) {
        t = refineHit(ro, rd, t, tr.fieldSign);
        float eps = max(0.0001, max(tr.radius / 10.0, pixelRadius(t) * main_shading_normalRadius));
        vec3 g = sceneGradient(ro + rd * t, eps);
        gradientError = abs(length(g) - 1.0);
        N = normalize(g + vec3(0.0, 1.0e-9, 0.0));
    } else if (tr.kind == HIT_GROUND) {
        N = vec3(0.0, sgn(ro.y - main_marcher_groundplane), 0.0);
    } else if (tr.kind == HIT_TEXT) {
        textPlaneDistance(ro, rd, N);
    }
    vec3 P = ro + rd * t;
    if (main_marcher_quantizeGeometry > 0.0)
        P = floor(P / main_marcher_quantizeGeometry + 0.5) * main_marcher_quantizeGeometry;
    N = faceViewer(N, rd);

    Style m = stylise(P, N, 2.0 * pixelRadius(t), tr.kind == HIT_GROUND);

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

    vec3 sky = skyRadiance(rd);

    // Depth of a projection with near 0.01 and far 10000.
    const float zNear = 0.01;
    const float zFar = 10000.0;
    if (tr.kind == HIT_NONE) {
        out_colorDepth = vec4(sky, main_marcher_drawDistance);
        out_normals = vec4(rd, 0.0);
        gl_FragDepth = 1.0;
        return;
    }

    Surface s;
    s.P = P;
    s.N = N;
    s.V = -rd;
    s.albedo = m.albedo;
    s.metallic = saturate(m.metallic);
    float NoV = saturate(dot(N, s.V));
    float grazing = pow(1.0 - NoV, 5.0) * 0.5 * saturate(main_shading_decreaseGrazingRoughness);
    float roughness = saturate(m.roughness + min(0.7, gradientError * main_shading_edgeRoughnessFake));
    s.roughness = roughness * (1.0 - grazing);
    s.ccN = N;
    s.clearcoat = 0.0;
    vec3 emission = m.emission;
    if (tr.kind == HIT_TEXT) {
        s.albedo = vec3(0.0);
        emission = fontplane_color;
    }

    vec3 sunDir = sunDirection();
    vec3 lit = directLight(s, sunShadow(P, N, sunDir));
    float occlusion = sdfOcclusion(P, N);
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
    vec3 diffuseAmbient = skyAmbient(N) * s.albedo * (1.0 - s.metallic);
    vec3 specularAmbient = skyAmbient(reflect(rd, N)) * envBRDF(f0, s.roughness, max(NoV, 1.0e-4));
    lit += (diffuseAmbient + specularAmbient) * occlusion + emission;

    float fog = square(exp(-t * pow(0.3, main_env_airClarity)));
    vec3 color = mix(sky, lit, fog);
    if (isDegenerate(color) || any(lessThan(color, vec3(0.0))))
        color = vec3(0.0);

    out_colorDepth = vec4(color, t);
    out_normals = vec4(N, 0.0);
    float viewZ = max(dot(P - cam_pos, camForward), zNear);
    float ndcZ = (zFar + zNear) / (zFar - zNear) - 2.0 * zFar * zNear / ((zFar - zNear) * viewZ);
    gl_FragDepth = saturate(ndcZ * 0.5 + 0.5);
}

void main()
{
    int pass = int(deferredPassIndexFloat);
    gl_FragDepth = gl_FragCoord.z;
    out_colorDepth = vec4(0.0);
    out_normals = vec4(0.0);

    setupCamera();
    vec3 ro, rd;
    cameraRay(vp + screenJitter(pass), ro, rd);

    if (pass == 1)
        depthPrePass(ro, rd);
    else
        fullRender(ro, rd);
}
