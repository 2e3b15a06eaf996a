#version 430
// Tessellated terrain, control stage: each edge gets a level from its
// projected length on a 1280x720 screen (one level per five pixels,
// 1 to 128); inner levels average the opposite edges.

layout(vertices = 4) out;

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;

in vec3 vPosition[];
in vec2 vTexcoord[];

out vec3 tcPosition[];
out vec2 tcTexcoord[];

vec2 screenPosition(vec3 p)
{
    vec3 f = normalize(cam_dir);
    vec3 r = normalize(cross(f, cam_up));
    vec3 u = cross(r, f);
    vec3 d = p - cam_pos;
    float depth = max(dot(d, f), 1.0e-4);
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    vec2 ndc = vec2(dot(d, r) * focal / (16.0 / 9.0), dot(d, u) * focal) / depth;
    return clamp(ndc, -1.3, 1.3) * vec2(640.0, 360.0);
}

float edgeLevel(vec2 a, vec2 b)
{
    return clamp(length(a - b) / 5.0, 1.0, 128.0);
}

void main()
{
    tcPosition[gl_InvocationID] = vPosition[gl_InvocationID];
    tcTexcoord[gl_InvocationID] = vTexcoord[gl_InvocationID];
    if (gl_InvocationID == 0) {
        vec2 s0 = screenPosition(vPosition[0]);
        vec2 s1 = screenPosition(vPosition[1]);
        vec2 s2 = screenPosition(vPosition[2]);
        vec2 s3 = screenPosition(vPosition[3]);
        // Quad edges: 0 is u = 0, 1 is v = 0, 2 is u = 1, 3 is v = 1.
        gl_TessLevelOuter[0] = edgeLevel(s0, s3);
        gl_TessLevelOuter[1] = edgeLevel(s0, s1);
        gl_TessLevelOuter[2] = edgeLevel(s1, s2);
        gl_TessLevelOuter[3] = edgeLevel(s3, s2);
        gl_TessLevelInner[0] = 0.5 * (gl_TessLevelOuter[1] + gl_TessLevelOuter[3]);
        gl_TessLevelInner[1] = 0.5 * (gl_TessLevelOuter[0] + gl_TessLevelOuter[2]);
    }
}
