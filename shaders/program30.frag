#version 430
// Checkerboard of X by Y cells, white where the cell indices differ in parity.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform float X = 8.0;
layout(location = 201) uniform float Y = 8.0;

layout(location = 0) out vec4 out0;

void main()
{
    ivec2 cell = ivec2(floor(texcoord * vec2(X, Y)));
    float white = float((cell.x ^ cell.y) & 1);
    out0 = vec4(vec3(white), 1.0);
}
