#version 430
// Camera motion blur: reprojects each pixel's world position with the
// previous camera and averages the image along the resulting screen path.

in vec2 texcoord;

#pragma vx_prelude()

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float cam_fov = 60.0;
layout(location = 991) uniform float debugMode = 0.0;
layout(location = 20) uniform float motionBlurShutter = 1.0;
layout(location = 11) uniform vec3 prevCam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 12) uniform vec3 prevCam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 13) uniform vec3 prevCam_up = vec3(0.0, 1.0, 0.0);
layout(location = 1000) uniform vec2 pixelSize;
layout(binding = 0) uniform sampler2D inColorDepth;   // distance from the camera in alpha

layout(location = 0) out vec4 out0;

// View ray through the aspect-corrected screen point sc (y from -1 to 1).
vec3 viewRay(vec2 sc, vec3 dir, vec3 up, float fov)
{
    vec3 forward = normalize(dir);
    vec3 right = normalize(cross(forward, up));
    vec3 trueUp = cross(right, forward);
    float focal = 1.0 / tan(radians(fov) * 0.5);
    return normalize(sc.x * right + sc.y * trueUp + focal * forward);
}

// Aspect-corrected screen point of p in xy, depth along the view axis in z.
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

void main()
{
    vec4 color = texture(inColorDepth, texcoord);
    if (motionBlurShutter == 0.0 || debugMode >= 1.0) {
        out0 = color;
        return;
    }

    // The nearest surface around the pixel, so edges of near objects smear.
    float dist = color.a;
    for (int i = 0; i < 4; i++) {
        vec2 diagonal = vec2((i & 1) == 0 ? -2.0 : 2.0, (i & 2) == 0 ? -2.0 : 2.0);
        dist = min(dist, texture(inColorDepth, texcoord + diagonal * pixelSize).a);
    }

    float aspect = pixelSize.y / pixelSize.x;
    vec2 sc = (texcoord * 2.0 - 1.0) * vec2(aspect, 1.0);
    vec3 world = cam_pos + viewRay(sc, cam_dir, cam_up, cam_fov) * dist;
    vec3 previous = project(world, prevCam_pos, prevCam_dir, prevCam_up, cam_fov);
    vec2 previousUV = previous.xy / vec2(aspect, 1.0) * 0.5 + 0.5;

    vec2 velocity = (texcoord - previousUV) / pixelSize;   // in pixels
    if (previous.z <= 0.0 || isDegenerate(velocity))
        velocity = vec2(0.0);
    float speed = length(velocity);
    if (speed > 100.0)
        velocity *= 100.0 / speed;

    vec3 sum = vec3(0.0);
    for (int i = 0; i < 10; i++) {
        float s = (float(i) / 9.0 - 0.5) * motionBlurShutter;
        sum += texture(inColorDepth, texcoord - velocity * pixelSize * s).rgb;
    }
    out0 = vec4(sum / 10.0, color.a);
}
