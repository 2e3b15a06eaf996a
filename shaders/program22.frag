#version 430
// Product of the first numInputs input images. Nothing sets numInputs, so
// by default no input is multiplied and the output is 1.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 101) uniform int numInputs;
layout(binding = 0) uniform sampler2D in0;
layout(binding = 1) uniform sampler2D in1;
layout(binding = 2) uniform sampler2D in2;
layout(binding = 3) uniform sampler2D in3;
layout(binding = 4) uniform sampler2D in4;
layout(binding = 5) uniform sampler2D in5;
layout(binding = 6) uniform sampler2D in6;
layout(binding = 7) uniform sampler2D in7;

layout(location = 0) out vec4 out0;

void main()
{
    vec4 product = vec4(1.0);
    if (numInputs > 0) product *= texture(in0, texcoord);
    if (numInputs > 1) product *= texture(in1, texcoord);
    if (numInputs > 2) product *= texture(in2, texcoord);
    if (numInputs > 3) product *= texture(in3, texcoord);
    if (numInputs > 4) product *= texture(in4, texcoord);
    if (numInputs > 5) product *= texture(in5, texcoord);
    if (numInputs > 6) product *= texture(in6, texcoord);
    if (numInputs > 7) product *= texture(in7, texcoord);
    out0 = product;
}
