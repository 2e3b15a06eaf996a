#version 430
// Temporal anti-aliasing: a jittered 3x3 reconstruction of the current frame,
// blended with the reprojected history after clipping the history into the
// neighbourhood's colour box, in the tone-compressed space c / (1 + luma).

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 10) uniform float cam_fov = 60.0;
layout(location = 11) uniform vec3 prevCam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 prevCam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 prevCam_up = vec3(0.0, 1.0, 0.0);
layout(location = 15) uniform float strengthTemporalAA = 1.0;
layout(location = 0) uniform int frameno;   // jitter index
layout(location = 1000) uniform vec2 pixelSize;
layout(binding = 0) uniform sampler2D inColorDepth;   // distance from the camera in alpha
layout(binding = 1) uniform sampler2D inHistory;      // speed in pixels in alpha

layout(location = 0) out vec4 outResult;
layout(location = 1) out vec4 outHistory;

vec3 viewRay(vec2 sc, vec3 dir, vec3 up, float fov)
{
    vec3 forward = normalize(dir);
    vec3 right = normalize(cross(forward, up));
    vec3 trueUp = cross(right, forward);
    float focal = 1.0 / tan(radians(fov) * 0.5);
    return normalize(sc.x * right + sc.y * trueUp + focal * forward);
}

vec3 project(vec3 p, vec3 pos, vec3 dir, vec3 up, float fov)
{
    vec3 forward = normalize(dir);
    vec3 right = normalize(cross(forward, up));
    vec3 trueUp = cross(right, forward);
    float focal = 1.0 / tan(radians(fov) * 0.5);
    vec3 v = p - pos;
    float z = dot(v, forward);
    return vec3(vec2(dot(v, right), dot(v, trueUp)) * focal / z, z);
}

// Point i of the 64-point Hammersley set, in 0 to 1.
vec2 hammersley(int i)
{
    uint n = uint(i & 63);
    return vec2(float(n) / 64.0, float(bitfieldReverse(n) >> 26) / 64.0);
}

vec3 compress(vec3 c)
{
    return c / (1.0 + dot(c, perceptionalLumaCoeff));
}

vec3 expand(vec3 c)
{
    return c / max(1.0 - dot(c, perceptionalLumaCoeff), 1e-4);
}

// Moves h towards the box centre until it lies inside the box.
vec3 clipToBox(vec3 h, vec3 lo, vec3 hi)
{
    vec3 centre = 0.5 * (hi + lo);
    vec3 extent = 0.5 * (hi - lo) + 1e-5;
    vec3 offset = h - centre;
    float m = vmax(abs(offset) / extent);
    return (m > 1.0) ? centre + offset / m : h;
}

void main()
{
    vec4 current = texture(inColorDepth, texcoord);

    float dist = current.a;
    for (int i = 0; i < 4; i++) {
        vec2 diagonal = vec2((i & 1) == 0 ? -2.0 : 2.0, (i & 2) == 0 ? -2.0 : 2.0);
        dist = min(dist, texture(inColorDepth, texcoord + diagonal * pixelSize).a);
    }

    // Reconstruction filter centred on the sub-pixel jitter of this frame.
    vec2 jitter = hammersley(frameno) - 0.5;
    vec3 lo = vec3(1e30);
    vec3 hi = vec3(-1e30);
    vec3 filtered = vec3(0.0);
    float weightSum = 0.0;
    for (int y = -1; y <= 1; y++) {
        for (int x = -1; x <= 1; x++) {
            vec3 s = compress(max(texture(inColorDepth, texcoord + vec2(x, y) * pixelSize).rgb, 0.0));
            lo = min(lo, s);
            hi = max(hi, s);
            vec2 o = vec2(x, y) - jitter;
            float w = exp(-2.29 * dot(o, o));
            filtered += w * s;
            weightSum += w;
        }
    }
    filtered /= weightSum;

    float aspect = pixelSize.y / pixelSize.x;
    vec2 sc = (texcoord * 2.0 - 1.0) * vec2(aspect, 1.0);
    vec3 world = cam_pos + viewRay(sc, cam_dir, cam_up, cam_fov) * dist;
    vec3 previous = project(world, prevCam_pos, prevCam_dir, prevCam_up, cam_fov);
    vec2 previousUV = previous.xy / vec2(aspect, 1.0) * 0.5 + 0.5;
    vec2 velocity = (texcoord - previousUV) / pixelSize;
    float speed = length(velocity);

    vec4 history = texture(inHistory, previousUV);
    vec3 h = clipToBox(compress(max(history.rgb, 0.0)), lo, hi);

    // More of the current frame where the history disagrees or moves.
    float lumaCurrent = dot(filtered, perceptionalLumaCoeff);
    float lumaHistory = dot(h, perceptionalLumaCoeff);
    float contrast = abs(lumaCurrent - lumaHistory) / max(max(lumaCurrent, lumaHistory), 0.2);
    float blend = mix(0.05, 0.25, saturate(contrast)) + 0.2 * saturate(speed / 32.0);
    float speedChange = abs(speed - history.a);
    blend = min(max(blend, speedChange / 8.0), 0.5);

    bool offScreen = previous.z <= 0.0 || any(lessThan(previousUV, vec2(0.0)))
                  || any(greaterThan(previousUV, vec2(1.0))) || isDegenerate(previousUV);
    if (offScreen)
        blend = 1.0;

    vec3 result = mix(h, filtered, blend);
    result = expand(mix(filtered, result, strengthTemporalAA));
    if (isDegenerate(result))
        result = vec3(0.0);
    if (isDegenerate(speed))
        speed = 0.0;
    outResult = vec4(result, current.a);
    outHistory = vec4(result, speed);
}
