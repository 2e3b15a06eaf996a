#version 430
// A small sphere-traced test scene driven by time alone: a camera flying
// along +z over a floor with a trough and a magenta grid, past a turning
// rounded box, in blue fog.

in vec2 texcoord;

#pragma vx_prelude(fBox, pn, fpn)

layout(location = 101) uniform float time = 0.0;

layout(location = 0) out vec4 out0;

float map(vec3 p, float boxZ, out int material)
{
    float ground = max(p.y + 1.0, -(length(p.xy) - 3.0));
    vec3 q = p - vec3(0.0, 1.0, boxZ);
    R(q.xy, time);
    R(q.xz, 0.7 * time);
    float box = fBox(q, vec3(1.0)) - 0.1;
    material = (box < ground) ? 0 : 1;
    return min(box, ground);
}

void main()
{
    float t = time;
    vec3 camPos = vec3(sin(t), 2.0 + cos(t), -10.0 - 8.0 * t);
    float boxZ = camPos.z + 10.0;
    const vec3 forward = vec3(0.0, 0.0, 1.0);
    const vec3 up = vec3(0.0, 1.0, 0.0);
    vec3 right = cross(forward, up);
    float fovTan = tan(radians(30.0));
    vec2 sc = (texcoord * 2.0 - 1.0) * vec2(1280.0 / 720.0, 1.0);
    vec3 rayDir = normalize(sc.x * right + sc.y * up + forward / fovTan);

    float dist = 0.0;
    int material = 1;
    bool hit = false;
    for (int i = 0; i < 100; i++) {
        float d = map(camPos + dist * rayDir, boxZ, material);
        if (d / dist < fovTan / 1920.0) {
            hit = true;
            break;
        }
        dist += d;
        if (dist > 1000.0)
            break;
    }

    vec3 sky = mix(vec3(0.05, 0.1, 0.3), vec3(0.3, 0.5, 0.9), saturate(rayDir.y * 2.0 + 0.5))
             + 0.03 * fpn(rayDir * 300.0);
    vec3 color = sky;
    if (hit) {
        vec3 p = camPos + dist * rayDir;
        const vec2 e = vec2(0.001, 0.0);
        int unused;
        vec3 n = normalize(vec3(map(p + e.xyy, boxZ, unused) - map(p - e.xyy, boxZ, unused),
                                map(p + e.yxy, boxZ, unused) - map(p - e.yxy, boxZ, unused),
                                map(p + e.yyx, boxZ, unused) - map(p - e.yyx, boxZ, unused)));
        vec3 base;
        if (material == 0) {
            base = vec3(0.6);
        } else {
            float lines = max(step(fract(p.x), 0.1), step(fract(p.z), 0.1));
            base = mix(vec3(0.03), vec3(1.0, 0.0, 1.0), lines);
        }
        color = base * 0.2;
        color += base * pow(saturate(dot(n, normalize(vec3(0.5, 1.0, -0.3)))), 8.0);
        color += vec3(1.0, 0.9, 0.7) * pow(saturate(dot(n, normalize(vec3(2.0, 0.2, 1.0)))), 8.0);
        color += vec3(0.5, 0.6, 1.0) * pow(saturate(dot(n, normalize(vec3(-2.0, 0.2, 1.0)))), 8.0);
        color = mix(sky, color, exp(-dist / 20.0));
    }
    out0 = vec4(color, 1.0);
}
