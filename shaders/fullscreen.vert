#version 430
// Vertex stage of every fullscreen program: vertex 0 (-1, -1), vertex 1
// (3, -1), vertex 2 (-1, 3), drawn without vertex data, make one triangle
// that covers the viewport.

out vec2 vp;        // clip-space position, -1 to 1 across the viewport
out vec2 texcoord;  // 0 to 1 across the viewport, (0, 0) at the lower left

void main()
{
    float x = (gl_VertexID == 1) ? 3.0 : -1.0;
    float y = (gl_VertexID == 2) ? 3.0 : -1.0;
    vp = vec2(x, y);
    texcoord = vp * 0.5 + 0.5;
    gl_Position = vec4(x, y, 0.0, 1.0);
}
