#version 430
// Mesh into G-buffer, vertex stage: places the mesh with object_matrix and
// projects it (near 0.01, far 10000, aspect of the surface drawn into).
// Bone attributes and matrices are declared for the mesh format but not
// applied.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
layout(location = 3) in ivec4 boneIndices;
layout(location = 4) in vec4 boneWeights;

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 10) uniform float cam_fov = 60.0;
layout(location = 1000) uniform vec2 pixelSize;
layout(location = 1013) uniform mat4 object_matrix = mat4(1.0);
layout(location = 300) uniform mat4 boneMatrices[16];

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vTexcoord;

mat4 viewProjection()
{
    vec3 f = normalize(cam_dir);
    vec3 r = normalize(cross(f, cam_up));
    vec3 u = cross(r, f);
    mat4 view = mat4(vec4(r.x, u.x, -f.x, 0.0),
                     vec4(r.y, u.y, -f.y, 0.0),
                     vec4(r.z, u.z, -f.z, 0.0),
                     vec4(-dot(r, cam_pos), -dot(u, cam_pos), dot(f, cam_pos), 1.0));
    const float zNear = 0.01;
    const float zFar = 10000.0;
    float aspect = pixelSize.y > 0.0 ? pixelSize.y / pixelSize.x : 16.0 / 9.0;
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    mat4 proj = mat4(vec4(focal / aspect, 0.0, 0.0, 0.0),
                     vec4(0.0, focal, 0.0, 0.0),
                     vec4(0.0, 0.0, (zFar + zNear) / (zNear - zFar), -1.0),
                     vec4(0.0, 0.0, 2.0 * zFar * zNear / (zNear - zFar), 0.0));
    return proj * view;
}

void main()
{
    vec4 world = object_matrix * vec4(position, 1.0);
    vec3 n = dot(normal, normal) > 0.0 ? normal : vec3(0.0, 0.0, 1.0);
    vWorldPosition = world.xyz;
    vNormal = normalize(mat3(object_matrix) * n);
    vTexcoord = vec2(texcoord.x, 1.0 - texcoord.y);
    gl_Position = viewProjection() * world;
}
