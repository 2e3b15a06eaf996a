#version 430
// Half plane: coordinates turned by angle and shifted by displace; colour
// where y > 0, transparent black elsewhere.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform float angle = 0.0;
layout(location = 202) uniform vec3 color = vec3(1.0, 1.0, 1.0);
layout(location = 201) uniform float displace = 0.0;

layout(location = 0) out vec4 out0;

void main()
{
    vec2 p = texcoord * 2.0 - 1.0;
    R(p, angle);
    p.y += displace;
    out0 = (p.y > 0.0) ? vec4(color, 1.0) : vec4(0.0);
}
