#version 430
// Mesh into G-buffer, fragment stage (shared by the plain and the exploding
// mesh programs): builds the material from the mesh colours and optional
// layers of the texture array, applies the normal map in a tangent frame
// taken from screen-space derivatives, and writes the four G-buffer
// targets.
#pragma vx_prelude()

layout(location = 1) uniform vec3 cam_pos = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cam_dir = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cam_up = vec3(0.0, 1.0, 0.0);
layout(location = 10) uniform float cam_fov = 60.0;
layout(location = 20) uniform float main_debug_mode = 0.0;
layout(location = 1000) uniform vec2 pixelSize;

layout(location = 101) uniform vec3 mesh_albedoColor = vec3(1.0, 1.0, 1.0);
layout(location = 102) uniform float mesh_albedoTex = -1.0;
layout(location = 103) uniform vec2 mesh_albedoTex_pos = vec2(0.5, 0.5);
layout(location = 104) uniform float mesh_albedoTex_rot = -1.0;
layout(location = 105) uniform float mesh_albedoTex_zoom = -1.0;
layout(location = 106) uniform float mesh_metallic = 1.0;
layout(location = 107) uniform float mesh_roughness = 1.0;
layout(location = 108) uniform float mesh_materialTex = -1.0;
layout(location = 109) uniform vec2 mesh_materialTex_pos = vec2(0.5, 0.5);
layout(location = 110) uniform float mesh_materialTex_rot = -1.0;
layout(location = 111) uniform float mesh_materialTex_zoom = -1.0;
layout(location = 112) uniform vec3 mesh_emissiveColor = vec3(1.0, 1.0, 1.0);
layout(location = 113) uniform float mesh_emissiveTex = -1.0;
layout(location = 114) uniform vec2 mesh_emissiveTex_pos = vec2(0.5, 0.5);
layout(location = 115) uniform float mesh_emissiveTex_rot = -1.0;
layout(location = 116) uniform float mesh_emissiveTex_zoom = -1.0;
layout(location = 117) uniform float mesh_normalTex = -1.0;
layout(location = 118) uniform vec2 mesh_normalTex_pos = vec2(0.5, 0.5);
layout(location = 119) uniform float mesh_normalTex_rot = -1.0;
layout(location = 120) uniform float mesh_normalTex_zoom = -1.0;

layout(binding = 0) uniform sampler2DArray textures;

in vec3 gWorldPosition;
in vec3 gNormal;
in vec2 gTexcoord;

layout(location = 0) out vec4 outColorDepth;
layout(location = 1) out vec4 outNormalMetallic;
layout(location = 2) out vec4 outEmissiveRoughness;
layout(location = 3) out vec4 outClearcoatnormalClearcoat;

// Texture placement: pos is where the texture centre lands, rot turns it
// (radians), zoom scales it. Negative rot and zoom mean "not set".
vec2 placeTexcoord(vec2 uv, vec2 pos, float rot, float zoom)
{
    vec2 q = uv - 0.5;
    float angle = max(rot, 0.0);
    R(q, angle);
    float scale = zoom > 0.0 ? zoom : 1.0;
    return q / scale + pos;
}

vec4 layerSample(float layer, vec2 uv, vec2 pos, float rot, float zoom, vec2 duvdx, vec2 duvdy)
{
    vec2 st = placeTexcoord(uv, pos, rot, zoom);
    float scale = zoom > 0.0 ? zoom : 1.0;
    return textureGrad(textures, vec3(st, layer), duvdx / scale, duvdy / scale);
}

void main()
{
    // Derivatives first, while every fragment of the quad is still active.
    vec3 dpdx = dFdx(gWorldPosition);
    vec3 dpdy = dFdy(gWorldPosition);
    vec2 duvdx = dFdx(gTexcoord);
    vec2 duvdy = dFdy(gTexcoord);

    // The view ray through this pixel: normals are made to face it, so
    // two-sided meshes shade the same from both sides.
    vec3 f = normalize(cam_dir);
    vec3 r = normalize(cross(f, cam_up));
    vec3 u = cross(r, f);
    vec2 sc = gl_FragCoord.xy * pixelSize * 2.0 - 1.0;
    float aspect = pixelSize.y > 0.0 ? pixelSize.y / pixelSize.x : 16.0 / 9.0;
    vec3 rayDir = normalize(f + (sc.x * aspect * r + sc.y * u) * tan(radians(cam_fov) * 0.5));

    vec3 n = normalize(gNormal);
    if (dot(n, rayDir) > 0.0)
        n = -n;
    vec3 geometricNormal = n;

    vec3 albedo = mesh_albedoColor;
    vec3 emissive = mesh_emissiveColor;
    float metallic = mesh_metallic;
    float roughness = mesh_roughness;

    if (mesh_albedoTex >= 0.0)
        albedo *= layerSample(mesh_albedoTex, gTexcoord, mesh_albedoTex_pos, mesh_albedoTex_rot,
                              mesh_albedoTex_zoom, duvdx, duvdy).rgb;
    if (mesh_emissiveTex >= 0.0)
        emissive *= layerSample(mesh_emissiveTex, gTexcoord, mesh_emissiveTex_pos, mesh_emissiveTex_rot,
                                mesh_emissiveTex_zoom, duvdx, duvdy).rgb;
    if (mesh_materialTex >= 0.0) {
        vec2 mr = layerSample(mesh_materialTex, gTexcoord, mesh_materialTex_pos, mesh_materialTex_rot,
                              mesh_materialTex_zoom, duvdx, duvdy).rg;
        metallic = mr.r;
        roughness = mr.g;
    }
    if (mesh_normalTex >= 0.0) {
        vec3 tn = layerSample(mesh_normalTex, gTexcoord, mesh_normalTex_pos, mesh_normalTex_rot,
                              mesh_normalTex_zoom, duvdx, duvdy).xyz * 2.0 - 1.0;
        // Cotangent frame from the position and texcoord derivatives.
        vec3 dp2perp = cross(dpdy, n);
        vec3 dp1perp = cross(n, dpdx);
        vec3 t = dp2perp * duvdx.x + dp1perp * duvdy.x;
        vec3 b = dp2perp * duvdx.y + dp1perp * duvdy.y;
        float invmax = inversesqrt(max(max(dot(t, t), dot(b, b)), 1.0e-20));
        vec3 mapped = mat3(t * invmax, b * invmax, n) * tn;
        if (!isDegenerate(mapped) && dot(mapped, mapped) > 1.0e-12)
            n = normalize(mapped);
    }

    if (main_debug_mode > 0.5 && main_debug_mode < 1.5)
        albedo = n * 0.5 + 0.5;
    else if (main_debug_mode > 1.5 && main_debug_mode < 2.5)
        albedo = vec3(fract(gTexcoord), 0.0);

    outColorDepth = vec4(albedo, length(gWorldPosition - cam_pos));
    outNormalMetallic = vec4(n, metallic);
    outEmissiveRoughness = vec4(emissive, roughness);
    outClearcoatnormalClearcoat = vec4(geometricNormal, 0.0);
}
