#version 430
// Mesh into G-buffer, geometry stage: passes triangles through, replacing
// the vertex normals by the face normal when flat shading is asked for.

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

layout(location = 99) uniform float mesh_flatNormals = 0.0;

in vec3 vWorldPosition[];
in vec3 vNormal[];
in vec2 vTexcoord[];

out vec3 gWorldPosition;
out vec3 gNormal;
out vec2 gTexcoord;

void main()
{
    vec3 face = normalize(cross(vWorldPosition[1] - vWorldPosition[0], vWorldPosition[2] - vWorldPosition[0]));
    bool useFace = mesh_flatNormals > 0.5;
    for (int i = 0; i < 3; i++) {
        gWorldPosition = vWorldPosition[i];
        gNormal = useFace ? face : vNormal[i];
        gTexcoord = vTexcoord[i];
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
