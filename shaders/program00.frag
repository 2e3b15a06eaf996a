#version 430
// Image scopes, fragment stage: additive-friendly point colour.

layout(location = 102) uniform float brightness = 1.0;

in vec4 gColor;

layout(location = 0) out vec4 out0;

void main()
{
    out0 = vec4(gColor.rgb * brightness, 0.5);
}
