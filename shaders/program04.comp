#version 430
// Terrain outflow step (pipe model, companion of the water step): each
// cell's outflow towards its four neighbours (-x, +x, -y, +y) grows with
// the drop of the water surface, never goes negative and never exceeds the
// water the cell holds.

layout(local_size_x = 32, local_size_y = 32) in;

layout(location = 101) uniform int frameno;

layout(binding = 0) uniform sampler2D heightWaterSediment;
layout(binding = 1, rgba32f) uniform image2D outflow;

const int kGrid = 1024;

void main()
{
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, ivec2(kGrid))))
        return;
    if (frameno == 0) {
        imageStore(outflow, cell, vec4(0.0));
        return;
    }

    vec4 state = texelFetch(heightWaterSediment, cell, 0);
    float water = max(state.y, 0.0);
    float surface = state.x + state.y;
    vec4 flow = imageLoad(outflow, cell);

    const ivec2 offsets[4] = ivec2[4](ivec2(-1, 0), ivec2(1, 0), ivec2(0, -1), ivec2(0, 1));
    for (int k = 0; k < 4; k++) {
        ivec2 n = cell + offsets[k];
        if (any(lessThan(n, ivec2(0))) || any(greaterThanEqual(n, ivec2(kGrid)))) {
            flow[k] = 0.0;  // nothing flows over the border
            continue;
        }
        vec4 ns = texelFetch(heightWaterSediment, n, 0);
        float drop = surface - (ns.x + ns.y);
        flow[k] = max(0.0, flow[k] + max(0.0, min(water, drop)) * 0.5);
    }

    float total = flow.x + flow.y + flow.z + flow.w;
    if (total > water && total > 0.0)
        flow *= water / total;
    imageStore(outflow, cell, flow);
}
