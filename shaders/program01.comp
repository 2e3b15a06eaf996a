#version 430
// Terrain indirect light: for every cell of the height field, marches nine
// directions over the height and radiance pyramids and gathers the light of
// every sample that rises above the running horizon. Writes
// (gathered light, 1 - occlusion). With interleaving on, one 512x512
// quarter of the grid is updated per pair of frames.
#pragma vx_prelude()

layout(local_size_x = 32, local_size_y = 32) in;

layout(location = 99) uniform ivec2 GRIDSIZE = ivec2(1024, 1024);
layout(location = 101) uniform int frameno = 1;
layout(location = 200) uniform float space_terrain_calcIndirectLighting = 0.0;
layout(location = 201) uniform float space_terrain_interleave = 1.0;

layout(binding = 0) uniform sampler2D heightPyramid;
layout(binding = 1) uniform sampler2D radiancePyramid;
layout(binding = 0, rgba16f) uniform writeonly image2D target;

const int kDirections = 9;
const int kSteps = 20;

float heightAt(vec2 cell, float lod)
{
    return textureLod(heightPyramid, cell / vec2(GRIDSIZE), lod).r;
}

vec3 normalAt(vec2 cell, float lod)
{
    float s = exp2(max(lod, 0.0));
    float hx = heightAt(cell + vec2(s, 0.0), lod) - heightAt(cell - vec2(s, 0.0), lod);
    float hy = heightAt(cell + vec2(0.0, s), lod) - heightAt(cell - vec2(0.0, s), lod);
    return normalize(vec3(-hx, 2.0 * s, -hy));
}

void main()
{
    if (!(space_terrain_calcIndirectLighting > 0.0 || frameno < 1))
        return;

    ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
    if (space_terrain_interleave > 0.5) {
        int quarter = (frameno / 2) % 4;
        cell += ivec2(quarter % 2, quarter / 2) * 512;
    }
    if (any(greaterThanEqual(cell, GRIDSIZE)))
        return;

    vec2 origin = vec2(cell) + 0.5;
    float h0 = heightAt(origin, 0.0);
    // Height is in cell units; up is +y in this local frame (x, height, y).
    vec3 n0 = normalAt(origin, 0.0);

    vec3 light = vec3(0.0);
    float occlusion = 0.0;
    for (int d = 0; d < kDirections; d++) {
        float angle = (float(d) + 0.5) * TAU / float(kDirections);
        vec2 dir = vec2(cos(angle), sin(angle));
        float horizon = 0.0;  // sine of the highest elevation seen so far
        for (int i = 0; i < kSteps; i++) {
            float t = 2.0 * float(i) + pow(1.5, float(i));
            float lod = min(log2(t + 1.0), 8.0) - 0.5;
            vec2 pos = origin + dir * t;
            float h = heightAt(pos, lod);
            vec3 toSample = vec3(dir.x * t, h - h0, dir.y * t);
            vec3 l = normalize(toSample);
            float elevation = l.y;
            if (elevation > horizon) {
                float gain = elevation - horizon;
                float cosReceiver = saturate(dot(n0, l));
                float cosEmitter = saturate(dot(normalAt(pos, lod), -l));
                vec3 radiance = textureLod(radiancePyramid, pos / vec2(GRIDSIZE), lod).rgb;
                light += radiance * cosReceiver * cosEmitter * gain;
                occlusion += gain;
                horizon = elevation;
            }
        }
    }
    occlusion = saturate(occlusion / float(kDirections));
    imageStore(target, cell, vec4(light / float(kDirections), 1.0 - occlusion));
}
