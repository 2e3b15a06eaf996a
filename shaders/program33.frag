#version 430
// The show's scene: sphere tracing of a floor with a half-pipe trough along
// z, a scrolling line grid on it and a tumbling rounded cube, under a noisy
// sky with distance fog.

in vec2 texcoord;

#pragma vx_prelude(fBox, pn, fpn)

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, 1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 5) uniform vec3 lineColor = vec3(1.0, 0.0, 1.0);
layout(location = 6) uniform vec3 fogColor = vec3(0.1, 0.2, 0.4);
layout(location = 100) uniform int frameIndex;   // unused
layout(location = 101) uniform float time = 0.0;

layout(location = 0) out vec4 out0;

// Running distance and material of the scene evaluation.
float _d;
int _mID;

float minMat(float d, int id)
{
    if (d < _d) {
        _d = d;
        _mID = id;
    }
    return _d;
}

float maxMat(float d, int id)
{
    if (d > _d) {
        _d = d;
        _mID = id;
    }
    return _d;
}

float the_floor(vec3 p)
{
    return p.y + 1.0;
}

float the_trough(vec3 p)
{
    return length(p.xy) - 3.0;
}

float the_cube(vec3 p)
{
    return fBox(p, vec3(1.0, 1.0, 1.0));
}

// Materials: 0 the cube, 1 the floor with its trough. The caller resets _d.
float scene(vec3 p)
{
    minMat(the_floor(p), 1);
    maxMat(-the_trough(p), 1);
    vec3 q = p - vec3(0.0, 1.0, 0.0);
    R(q.xy, 37.0 + time);
    R(q.xz, 12.0 + 2.0 * time);
    minMat(the_cube(q) - 0.1, 0);
    return _d;
}

float sceneFromScratch(vec3 p)
{
    _d = 100000.0;
    return scene(p);
}

void main()
{
    const float aspect = 1920.0 / 920.0;
    vec3 camPos = cam_pos + vec3(0.0, 2.0, -10.0);
    float camFovTan = tan(cam_fov * PI / 360.0);

    vec2 sc = (texcoord * 2.0 - 1.0) * vec2(aspect, 1.0);
    vec3 v = normalize(vec3(sc.x, sc.y, -1.0 / camFovTan));
    vec3 rayDir = normalize(v.x * cross(cam_dir, cam_up) + v.y * cam_up - v.z * cam_dir);

    // March with a float step counter: 1/300 per step, while below 1.
    float t = 0.0;
    float i = 0.0;
    while (i < 1.0) {
        sceneFromScratch(camPos + t * rayDir);
        if (abs(_d) / t < camFovTan / 1920.0 || t > 1000.0)
            break;
        t += _d;
        i += 1.0 / 300.0;
    }
    vec3 hit = camPos + t * rayDir;
    float d0 = _d;

    // Negated gradient; leaves the hit's material in _mID.
    const float eps = 0.01;
    vec3 n = normalize(d0 - vec3(sceneFromScratch(hit + vec3(eps, 0.0, 0.0)),
                                 sceneFromScratch(hit + vec3(0.0, eps, 0.0)),
                                 sceneFromScratch(hit + vec3(0.0, 0.0, eps))));

    // A base below zero only occurs for rays that meet the floor close by;
    // max() keeps pow() defined there.
    float skyBase = rayDir.y + 0.9 - 0.05 * fpn(100.0 * vec3(rayDir.x, rayDir.z, 0.0));
    vec3 sky = 0.7 * fogColor * clamp(pow(max(skyBase, 0.0), 50.0), 0.0, 1.0);
    const vec3 sunColor = vec3(1.2, 1.2, 0.8);

    // The grid's footprint needs derivatives, so it is computed in uniform
    // control flow for every pixel.
    vec3 g = hit + vec3(0.0, 0.0, 8.0 * time);
    float f = 4.0 * sqrt(square(dFdy(g.x)) + square(dFdy(g.z)) + square(dFdx(g.x)) + square(dFdx(g.z)));

    vec3 c = vec3(0.0);
    if (t > 1000.0 || i >= 1.0) {
        c = sky;
    } else if (_mID == 0) {
        c = vec3(1.0, 1.0, 1.5) * sunColor * pow(clamp(dot(n, vec3(0.0, -1.0, 0.0)), 0.0, 1.0), 6.0);
    } else if (_mID == 1) {
        vec3 c1 = lineColor * (step(mod(g.x, 1.0), 0.1) + step(mod(g.z, 1.0), 0.1));
        float w = f * f / 4.0;
        vec3 c2 = 0.5 * lineColor * (step(mod(g.x + f * f / 8.0, 1.0), w) + step(mod(g.z + f * f / 8.0, 1.0), w));
        c = mix(c1, c2, smoothstep(0.0, 1.0, f));
        c = mix(c, 0.2 * lineColor, smoothstep(0.0, 1.0, 0.6 * f));
    }

    c += sunColor * pow(clamp(dot(n, normalize(vec3(2.0, 0.0, 1.0))), 0.0, 1.0), 6.0)
       + sunColor * pow(clamp(dot(n, normalize(vec3(-2.0, 0.0, 1.0))), 0.0, 1.0), 6.0);

    if (t > 10.0)
        c = mix(sky, c, exp(-(t - 10.0) / 20.0));

    out0 = vec4(c, 1.0);
}
