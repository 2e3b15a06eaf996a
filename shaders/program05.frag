#version 430
// Tessellated terrain, fragment stage: writes the G-buffer (colour with
// camera distance, normal with metallic, emissive with roughness).
#pragma vx_prelude(pn, fpn)

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);

layout(binding = 1) uniform sampler2D colorTex;

in vec3 teWorldPosition;
in vec3 teNormal;
in vec2 teTexcoord;

layout(location = 0) out vec4 gbuffer_colorDepth;
layout(location = 1) out vec4 gbuffer_normalMetallic;
layout(location = 2) out vec4 gbuffer_emissiveRoughness;

void main()
{
    vec3 color = texture(colorTex, teTexcoord).rgb;
    float roughness = 0.5 + 0.5 * fpn(teWorldPosition * 5000.0);
    gbuffer_colorDepth = vec4(color, length(teWorldPosition - cam_pos));
    gbuffer_normalMetallic = vec4(normalize(teNormal), 0.1);
    gbuffer_emissiveRoughness = vec4(vec3(0.0), roughness);
}
