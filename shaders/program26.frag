#version 430
// Horizon-based ambient occlusion at half resolution over a full-resolution
// G-buffer. Each pixel of a 4x4 block takes its own start rotation and one of
// the full-resolution texels below it, so a later denoise sees all of them.

in vec2 texcoord;
in vec2 vp;

#pragma vx_prelude()

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 15) uniform float main_marcher_drawDistance = 1000.0;   // unused
layout(location = 18) uniform float main_marcher_orthoPerspective = 0.0;
layout(location = 19) uniform float main_marcher_orthoFovDistance = 100.0;
layout(location = 11) uniform float main_shading_ssao_radius = 0.1;
layout(location = 12) uniform float main_shading_ssao_screenspaceRadius = 0.0;
layout(location = 13) uniform float main_shading_ssao_Strength = 1.0;
layout(location = 17) uniform float main_shading_ssao_directions = 7.0;
layout(location = 14) uniform float main_shading_ssao_samples = 11.0;
layout(location = 1000) uniform vec2 pixelSize;   // of this half-resolution image
layout(binding = 0) uniform sampler2D colors;    // distance from the camera in alpha
layout(binding = 1) uniform sampler2D normals;

layout(location = 0) out vec4 out0;

// World position at distance dist along the view ray through uv, the camera
// blended towards an orthographic one by main_marcher_orthoPerspective.
vec3 positionAt(vec2 uv, float dist, float aspect)
{
    vec2 sc = (uv * 2.0 - 1.0) * vec2(aspect, 1.0);
    vec3 forward = normalize(cam_dir);
    vec3 right = normalize(cross(forward, cam_up));
    vec3 up = cross(right, forward);
    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    vec3 perspectiveDir = normalize(sc.x * right + sc.y * up + focal * forward);
    vec3 orthoOrigin = cam_pos + (sc.x * right + sc.y * up) * main_marcher_orthoFovDistance / focal;
    vec3 origin = mix(cam_pos, orthoOrigin, main_marcher_orthoPerspective);
    vec3 dir = normalize(mix(perspectiveDir, forward, main_marcher_orthoPerspective));
    return origin + dir * dist;
}

void main()
{
    if (main_shading_ssao_Strength <= 0.0) {
        out0 = vec4(1.0);
        return;
    }

    vec2 gbufferSize = vec2(textureSize(colors, 0));
    vec2 gbufferPixel = 1.0 / gbufferSize;
    float aspect = gbufferSize.x / gbufferSize.y;

    // 4x4 interleaving: an ordered-dither rotation and a texel of the 2x2 block.
    ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
    const float bayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                      3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    int index = cell.x + 4 * cell.y;
    float rotation = bayer[index] / 16.0;
    float stepJitter = fract(rotation * 5.0 + 0.25);
    vec2 uv = texcoord + (vec2(cell & 1) - 0.5) * 0.5 * pixelSize;   // one texel of the 2x2 block

    vec3 normal = texture(normals, uv).xyz;
    float dist = texture(colors, uv).a;
    if (dot(normal, normal) < 0.2 || isDegenerate(dist)) {
        out0 = vec4(1.0);
        return;
    }
    normal = normalize(normal);
    vec3 p = positionAt(uv, dist, aspect);

    float focal = 1.0 / tan(radians(cam_fov) * 0.5);
    float pixelsPerUnit = mix(focal / max(dist, 1e-4), focal / max(main_marcher_orthoFovDistance, 1e-4),
                              main_marcher_orthoPerspective) * 0.5 * gbufferSize.y;
    float radiusPixels;
    float radiusWorld;
    if (main_shading_ssao_screenspaceRadius != 0.0) {
        radiusPixels = main_shading_ssao_radius * gbufferSize.y;
        radiusWorld = radiusPixels / pixelsPerUnit;
    } else {
        radiusWorld = main_shading_ssao_radius;
        radiusPixels = radiusWorld * pixelsPerUnit;
    }
    radiusPixels = min(radiusPixels, 0.25 * gbufferSize.y);
    radiusWorld = max(radiusWorld, 1e-4);

    int directions = clamp(int(main_shading_ssao_directions), 1, 32);
    int samples = clamp(int(main_shading_ssao_samples), 1, 32);
    float sum = 0.0;
    float weights = 0.0;
    for (int j = 0; j < directions; j++) {
        float angle = (float(j) + rotation) / float(directions) * TAU;
        vec2 direction = vec2(cos(angle), sin(angle));
        float horizon = 0.0;
        for (int s = 0; s < samples; s++) {
            // Quadratic spacing: dense near the pixel, sparse at the radius.
            float fraction = (float(s) + stepJitter) / float(samples);
            float stepPixels = max(fraction * fraction * radiusPixels, 1.0);
            vec2 sampleUV = uv + direction * stepPixels * gbufferPixel;
            if (any(lessThan(sampleUV, vec2(0.0))) || any(greaterThan(sampleUV, vec2(1.0))))
                break;
            float lod = clamp(log2(stepPixels) - 2.0, 0.0, 4.0);
            float sampleDist = textureLod(colors, sampleUV, lod).a;
            vec3 v = positionAt(sampleUV, sampleDist, aspect) - p;
            float len = length(v);
            if (len < 1e-5 || isDegenerate(len))
                continue;
            float cosine = dot(v, normal) / len;
            float term = saturate(1.2 * 4.0 / TAU * cosine - 0.2) * saturate(1.0 - square(len / radiusWorld));
            horizon = max(horizon, term);
        }
        sum += horizon;
        weights += 1.0;
    }
    float visibility = saturate(1.0 - 1.2 * sum / (0.9 + weights));
    out0 = vec4(visibility, visibility, visibility, 1.0);
}
