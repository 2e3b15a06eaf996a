#version 430
// Sum of the first numInputs input images.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 101) uniform float numInputs = 1.0;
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
    int count = int(numInputs);
    vec4 sum = vec4(0.0);
    if (count > 0) sum += texture(in0, texcoord);
    if (count > 1) sum += texture(in1, texcoord);
    if (count > 2) sum += texture(in2, texcoord);
    if (count > 3) sum += texture(in3, texcoord);
    if (count > 4) sum += texture(in4, texcoord);
    if (count > 5) sum += texture(in5, texcoord);
    if (count > 6) sum += texture(in6, texcoord);
    if (count > 7) sum += texture(in7, texcoord);
    out0 = sum;
}
