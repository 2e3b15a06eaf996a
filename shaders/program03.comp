#version 430
// Terrain water step on a 1024x1024 height field (pipe model, together with
// the outflow step). Three modes: import a planet height map, generate a
// start terrain in the first frames, or move water one step: rain, a water
// source, and the difference between what the neighbours send here and
// what this cell sends away.
#pragma vx_prelude(pn, fpn)

layout(local_size_x = 32, local_size_y = 32) in;

layout(location = 101) uniform int frameno;
layout(location = 203) uniform float space_terrain_rain = 1.0;
layout(location = 204) uniform vec3 space_terrain_waterSource = vec3(0.0);
layout(location = 205) uniform float space_terrain_waterSourceAmount = 0.0;
layout(location = 207) uniform float space_terrain_initMethod = 0.0;
layout(location = 208) uniform float space_terrain_waterSourceSize = 1.0;
layout(location = 620) uniform vec3 space_terrain_pos = vec3(0.0);
layout(location = 621) uniform float space_terrain_scale = 1.0;
layout(location = 622) uniform float space_terrain_useTexplanetHeightmap = 0.0;

// Outflow per cell towards (-x, +x, -y, +y), written by the outflow step.
layout(binding = 1) uniform sampler2D outflow;
layout(binding = 3) uniform sampler2D planetHeightmap;
layout(binding = 4) uniform sampler2D heightWaterSedimentSampler;
layout(binding = 0, rgba32f) uniform writeonly image2D heightWaterSediment;

const int kGrid = 1024;

// Noise lookups of each start terrain, as (scale, seed, along the river):
// lookup i is fpn of the cell coordinate (or, for the river, of its y
// alone) times scale. One shared lookup loop keeps the shader small.
vec3 terrainNoiseLookup(int method, int i)
{
    if (method == 1)
        return i == 0 ? vec3(0.2, 1.0, 0.0) : (i == 1 ? vec3(1.0, 2.0, 0.0) : vec3(0.0));
    if (method == 2)
        return i == 0 ? vec3(0.5, 3.0, 0.0) : (i == 1 ? vec3(0.3, 4.0, 0.0) : vec3(0.0));
    if (method == 3)
        return i == 0 ? vec3(0.2, 1.0, 0.0) : (i == 1 ? vec3(1.0, 2.0, 0.0) : vec3(0.15, 5.0, 1.0));
    if (method == 4)
        return i == 0 ? vec3(0.6, 6.0, 0.0) : vec3(0.0);
    return i == 0 ? vec3(0.25, 0.0, 0.0) : (i == 1 ? vec3(1.0, 7.0, 0.0) : vec3(0.0));
}

// Dunes: ridges warped by the first noise, roughened by the second.
float dunes(vec2 c, float warpNoise, float detailNoise)
{
    float ridge = abs(sin(dot(c, vec2(0.04, 0.015)) + 6.0 * warpNoise));
    return 10.0 * ridge * ridge + 3.0 * detailNoise;
}

// Start terrain; returns (height, water).
vec2 initialTerrain(vec2 c, int method)
{
    vec3 n = vec3(0.0);
    for (int i = 0; i < 3; i++) {
        vec3 lookup = terrainNoiseLookup(method, i);
        if (lookup.x == 0.0)
            break;
        vec2 q = lookup.z > 0.5 ? vec2(c.y, 0.0) : c;
        n[i] = fpn(vec3(q * lookup.x, lookup.y));
    }

    vec2 centre = vec2(kGrid) * 0.5;
    if (method == 1)
        return vec2(dunes(c, n.x, n.y), 0.0);
    if (method == 2) {
        // Basin with mountains around its border; water fills it up to -15.
        float r = length(c - centre) / (0.5 * float(kGrid));
        float rim = smoothstep(0.55, 0.95, r) * (60.0 + 40.0 * n.x);
        float h = -25.0 + 8.0 * n.y + rim;
        return vec2(h, max(0.0, -15.0 - h));
    }
    if (method == 3) {
        // Dunes cut by a meandering river.
        float riverX = centre.x + 120.0 * n.z;
        float dist = abs(c.x - riverX);
        float h = mix(dunes(c, n.x, n.y), -4.0, smoothstep(45.0, 12.0, dist));
        return vec2(h, max(0.0, -1.0 - h));
    }
    if (method == 4) {
        float r = length(c - centre);
        float h = 90.0 * exp(-r * r / (2.0 * 140.0 * 140.0)) + 6.0 * n.x;
        return vec2(h, 0.0);
    }
    // Rolling hills.
    return vec2(20.0 * n.x + 5.0 * n.y, 0.0);
}

vec4 outflowAt(ivec2 cell)
{
    if (any(lessThan(cell, ivec2(0))) || any(greaterThanEqual(cell, ivec2(kGrid))))
        return vec4(0.0);
    return texelFetch(outflow, cell, 0);
}

void main()
{
    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(cell, ivec2(kGrid))))
        return;
    vec2 c = vec2(cell) + 0.5;

    if (space_terrain_useTexplanetHeightmap > 0.0) {
        vec4 src = textureLod(planetHeightmap, vec2(0.6, 1.0) * c / float(kGrid), 0.0);
        imageStore(heightWaterSediment, cell, vec4(src.r * 20.0, 0.0, src.g, 0.0));
        return;
    }
    if (frameno <= 1) {
        vec2 hw = initialTerrain(c, int(space_terrain_initMethod));
        imageStore(heightWaterSediment, cell, vec4(hw, 0.0, 0.0));
        return;
    }

    vec4 state = texelFetch(heightWaterSedimentSampler, cell, 0);
    float height = state.x;
    float water = state.y;

    water += 0.0001 * space_terrain_rain;

    // The source is given in world units; a cell's world position is the
    // terrain position plus its offset from the grid centre times the scale.
    vec2 world = space_terrain_pos.xz + (c - 0.5 * float(kGrid)) * space_terrain_scale;
    float size = max(space_terrain_waterSourceSize, 1.0e-4);
    float disc = 1.0 - smoothstep(0.5 * size, size, length(world - space_terrain_waterSource.xz));
    water += 0.1 * space_terrain_waterSourceAmount * disc;

    vec4 own = texelFetch(outflow, cell, 0);
    float inflow = outflowAt(cell + ivec2(-1, 0)).y + outflowAt(cell + ivec2(1, 0)).x +
                   outflowAt(cell + ivec2(0, -1)).w + outflowAt(cell + ivec2(0, 1)).z;
    float outflowSum = own.x + own.y + own.z + own.w;
    water += 0.95 * inflow - 0.95 * outflowSum;

    imageStore(heightWaterSediment, cell, vec4(height, max(water, 0.0), 0.0, 0.0));
}
