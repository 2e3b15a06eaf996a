#version 430
// Vertical flip.

in vec2 texcoord;

#pragma vx_prelude()

layout(binding = 0) uniform sampler2D in0;

layout(location = 0) out vec4 out0;

void main()
{
    out0 = texture(in0, vec2(texcoord.x, 1.0 - texcoord.y));
}
