#version 430
// Cross-fade from in0 to in1.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform float alpha = 0.5;
layout(binding = 0) uniform sampler2D in0;
layout(binding = 1) uniform sampler2D in1;

layout(location = 0) out vec4 out0;

void main()
{
    out0 = mix(texture(in0, texcoord), texture(in1, texcoord), alpha);
}
