#version 430
// Applies an ambient-occlusion image (red channel of in1) to a colour image.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 200) uniform float main_shading_ssao_Falloff = 2.0;
layout(location = 201) uniform float main_shading_ssao_Strength = 0.95;
layout(binding = 0) uniform sampler2D in0;
layout(binding = 1) uniform sampler2D in1;

layout(location = 0) out vec4 out0;

void main()
{
    vec4 color = texture(in0, texcoord);
    float visibility = pow(saturate(texture(in1, texcoord).r), main_shading_ssao_Falloff);
    color.rgb *= 1.0 - main_shading_ssao_Strength * (1.0 - visibility);
    out0 = color;
}
