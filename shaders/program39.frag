#version 430
// Flat colour.

#pragma vx_prelude()

layout(location = 200) uniform vec4 color = vec4(1.0, 0.0, 1.0, 1.0);

layout(location = 0) out vec4 out0;

void main()
{
    out0 = color;
}
