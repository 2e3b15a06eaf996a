#version 430
// Image scopes, vertex stage: one vertex per sample of the scene image.
// Samples sit on a square grid that shifts by a per-frame fraction, so
// successive frames cover the image between the grid points.

layout(location = 100) uniform int frameIndex;
layout(location = 101) uniform float numSamples;

layout(binding = 0) uniform sampler2D scene;

out vec4 vColor;
out vec2 vSamplePos;

// Integer hash (xorshift-multiply); only needs to decorrelate frames.
uint hashFrame(uint x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

void main()
{
    float count = max(numSamples, 1.0);
    int side = max(int(ceil(sqrt(count))), 1);
    int id = gl_VertexID;
    vec2 cell = vec2(id % side, id / side);

    uint h = hashFrame(uint(frameIndex % 1337));
    vec2 jitter = vec2(h & 0xffffu, h >> 16) / 65536.0;

    vec2 uv = (cell + jitter) / float(side);
    vSamplePos = uv;
    vColor = (float(id) < count) ? textureLod(scene, uv, 0.0) : vec4(-1.0);
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
