#version 430
// Image scopes, geometry stage: turns each sample into up to four
// one-pixel points. The surface is split 256 * 1280/720 : 256; the left
// part holds an RGB parade (or one luma waveform), the right part a
// vectorscope.

layout(points) in;
layout(points, max_vertices = 4) out;

layout(location = 1) uniform float singleWaveform;
layout(location = 1000) uniform vec2 pixelSize;

in vec4 vColor[];
in vec2 vSamplePos[];

out vec4 gColor;

const float kLeftWidth = 256.0 * 1280.0 / 720.0;
const float kRightWidth = 256.0;
const float kSplit = kLeftWidth / (kLeftWidth + kRightWidth);

// Position in 0..1 of the whole surface, snapped to a pixel centre.
void emitPoint(vec2 pos01, vec4 color)
{
    vec2 px = max(pixelSize, vec2(1.0e-6));
    vec2 snapped = (floor(pos01 / px) + 0.5) * px;
    gl_Position = vec4(snapped * 2.0 - 1.0, 0.0, 1.0);
    gl_PointSize = 1.0;
    gColor = color;
    EmitVertex();
}

void main()
{
    vec4 c = vColor[0];
    if (c.a < 0.0)
        return;  // vertex beyond numSamples
    vec3 rgb = clamp(c.rgb, 0.0, 1.0);
    float u = vSamplePos[0].x;

    if (singleWaveform > 0.5) {
        float luma = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
        emitPoint(vec2(u * kSplit, luma), vec4(1.0, 1.0, 1.0, 0.5));
    } else {
        float third = kSplit / 3.0;
        emitPoint(vec2(u * third, rgb.r), vec4(1.0, 0.25, 0.25, 0.5));
        emitPoint(vec2(third + u * third, rgb.g), vec4(0.25, 1.0, 0.25, 0.5));
        emitPoint(vec2(2.0 * third + u * third, rgb.b), vec4(0.25, 0.25, 1.0, 0.5));
    }

    // Vectorscope: chroma U and V, scaled by 1 / 0.632 so that the
    // saturated primaries land near the edge of the square.
    float y = dot(rgb, vec3(0.299, 0.587, 0.114));
    vec2 chroma = vec2(0.492 * (rgb.b - y), 0.877 * (rgb.r - y)) / 0.632;
    vec2 scope = clamp(chroma * 0.5 + 0.5, 0.0, 1.0);
    emitPoint(vec2(kSplit + scope.x * (1.0 - kSplit), scope.y), vec4(rgb, 0.5));
    EndPrimitive();
}
