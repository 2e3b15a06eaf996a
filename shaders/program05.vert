#version 430
// Tessellated terrain, vertex stage: builds quads from the vertex number
// alone (four vertices per quad, meshSideLength quads per side over the
// unit square) and lifts them by the height map.

layout(location = 5) uniform float meshSideLength = 16.0;

layout(binding = 0) uniform sampler2D heightmap;

out vec3 vPosition;
out vec2 vTexcoord;

const vec2 kCorners[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main()
{
    int side = max(int(meshSideLength), 1);
    int quad = gl_VertexID / 4;
    vec2 uv = (vec2(quad % side, quad / side) + kCorners[gl_VertexID % 4]) / float(side);
    float h = textureLod(heightmap, uv, 0.0).r / meshSideLength;
    vTexcoord = uv;
    vPosition = vec3(uv.x, h, uv.y);
    gl_Position = vec4(vPosition, 1.0);
}
