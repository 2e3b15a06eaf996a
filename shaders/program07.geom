#version 430
// Exploding mesh into G-buffer, geometry stage: pushes every triangle along
// its face normal by mesh_moveAlongNormal, then projects it (near 0.01,
// far 10000) and hands world-space positions and normals to the shared
// G-buffer fragment stage.

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 10) uniform float cam_fov = 60.0;
layout(location = 99) uniform float mesh_flatNormals = 0.0;
layout(location = 199) uniform float mesh_moveAlongNormal = 0.0;
layout(location = 1000) uniform vec2 pixelSize;

in vec3 vEyePosition[];
in vec3 vEyeNormal[];
in vec2 vTexcoord[];

out vec3 gWorldPosition;
out vec3 gNormal;
out vec2 gTexcoord;

void main()
{
    vec3 f = normalize(cam_dir);
    vec3 r = normalize(cross(f, cam_up));
    vec3 u = cross(r, f);
    mat3 eyeToWorld = mat3(r, u, -f);

    const float zNear = 0.01;
    const float zFar = 10000.0;
    float aspect = pixelSize.y > 0.0 ? pixelSize.y / pixelSize.x : 16.0 / 9.0;
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    mat4 proj = mat4(vec4(focal / aspect, 0.0, 0.0, 0.0),
                     vec4(0.0, focal, 0.0, 0.0),
                     vec4(0.0, 0.0, (zFar + zNear) / (zNear - zFar), -1.0),
                     vec4(0.0, 0.0, 2.0 * zFar * zNear / (zNear - zFar), 0.0));

    vec3 face = normalize(cross(vEyePosition[1] - vEyePosition[0], vEyePosition[2] - vEyePosition[0]));
    vec3 push = face * mesh_moveAlongNormal;
    bool useFace = mesh_flatNormals > 0.5;
    for (int i = 0; i < 3; i++) {
        vec3 eye = vEyePosition[i] + push;
        gWorldPosition = cam_pos + eyeToWorld * eye;
        gNormal = eyeToWorld * (useFace ? face : vEyeNormal[i]);
        gTexcoord = vTexcoord[i];
        gl_Position = proj * vec4(eye, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
