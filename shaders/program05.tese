#version 430
// Tessellated terrain, evaluation stage: places each generated vertex on
// the height map, takes its normal from central differences and projects
// it (16:9, near 0.01, far 1000).

layout(quads, fractional_odd_spacing, ccw) in;

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 5) uniform float meshSideLength = 16.0;

layout(binding = 0) uniform sampler2D heightmap;

in vec3 tcPosition[];
in vec2 tcTexcoord[];

out vec3 teWorldPosition;
out vec3 teNormal;
out vec2 teTexcoord;

float heightAt(vec2 uv)
{
    return textureLod(heightmap, uv, 0.0).r / meshSideLength;
}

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
    const float zFar = 1000.0;
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    mat4 proj = mat4(vec4(focal / (16.0 / 9.0), 0.0, 0.0, 0.0),
                     vec4(0.0, focal, 0.0, 0.0),
                     vec4(0.0, 0.0, (zFar + zNear) / (zNear - zFar), -1.0),
                     vec4(0.0, 0.0, 2.0 * zFar * zNear / (zNear - zFar), 0.0));
    return proj * view;
}

void main()
{
    vec2 t = gl_TessCoord.xy;
    vec2 uv = mix(mix(tcTexcoord[0], tcTexcoord[1], t.x), mix(tcTexcoord[3], tcTexcoord[2], t.x), t.y);
    vec3 p = mix(mix(tcPosition[0], tcPosition[1], t.x), mix(tcPosition[3], tcPosition[2], t.x), t.y);
    p.y = heightAt(uv);

    const float e = 0.0001;
    float dx = heightAt(uv + vec2(e, 0.0)) - heightAt(uv - vec2(e, 0.0));
    float dz = heightAt(uv + vec2(0.0, e)) - heightAt(uv - vec2(0.0, e));

    teWorldPosition = p;
    teNormal = normalize(vec3(-dx, 2.0 * e, -dz));
    teTexcoord = uv;
    gl_Position = viewProjection() * vec4(p, 1.0);
}
