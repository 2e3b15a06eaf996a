#version 430
// Exploding mesh into G-buffer, vertex stage: places the mesh with
// object_matrix and stops in eye space; the geometry stage moves the
// triangles and projects them.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
layout(location = 3) in ivec4 boneIndices;
layout(location = 4) in vec4 boneWeights;

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 1013) uniform mat4 object_matrix = mat4(1.0);
layout(location = 300) uniform mat4 boneMatrices[16];

out vec3 vEyePosition;
out vec3 vEyeNormal;
out vec2 vTexcoord;

mat3 viewRotation()
{
    vec3 f = normalize(cam_dir);
    vec3 r = normalize(cross(f, cam_up));
    vec3 u = cross(r, f);
    return transpose(mat3(r, u, -f));
}

void main()
{
    vec4 world = object_matrix * vec4(position, 1.0);
    vec3 n = dot(normal, normal) > 0.0 ? normal : vec3(0.0, 0.0, 1.0);
    mat3 view = viewRotation();
    vEyePosition = view * (world.xyz - cam_pos);
    vEyeNormal = normalize(view * (mat3(object_matrix) * n));
    vTexcoord = vec2(texcoord.x, 1.0 - texcoord.y);
    gl_Position = vec4(vEyePosition, 1.0);
}
