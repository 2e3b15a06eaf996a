#version 430
in vec2 texcoord;
#pragma vx_prelude(fBox, pn, fpn)
layout(location = 0) out vec4 out0;

void main()
{
    float n = fpn(vec3(texcoord, 0.0));
    out0 = vec4(n) + undeclaredOnLineNine;
}
