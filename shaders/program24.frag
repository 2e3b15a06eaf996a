#version 430
// Alpha-over: the overlay on top of the background by the overlay's alpha.

in vec2 texcoord;

#pragma vx_prelude()

layout(binding = 0) uniform sampler2D in_bg;
layout(binding = 1) uniform sampler2D in_overlay;

layout(location = 0) out vec4 out0;

void main()
{
    vec4 bg = texture(in_bg, texcoord);
    vec4 overlay = texture(in_overlay, texcoord);
    out0 = vec4(mix(bg.rgb, overlay.rgb, overlay.a), max(bg.a, overlay.a));
}
