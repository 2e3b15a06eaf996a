// Capsule along the y axis: radius r, straight part from -c to c.
float fCapsule(vec3 p, float r, float c)
{
    return mix(length(p.xz) - r, length(vec3(p.x, abs(p.y) - c, p.z)) - r, step(c, abs(p.y)));
}

// Distance from p to the segment a-b.
float fLineSegment(vec3 p, vec3 a, vec3 b)
{
    vec3 ab = b - a;
    float t = saturate(dot(p - a, ab) / dot(ab, ab));
    return length((ab * t + a) - p);
}

float fCapsule(vec3 p, vec3 a, vec3 b, float r)
{
    return fLineSegment(p, a, b) - r;
}

// Cubic B-spline weights for the fraction v.
vec4 cubicI(float v)
{
    vec4 n = vec4(1.0, 2.0, 3.0, 4.0) - v;
    vec4 s = n * n * n;
    float x = s.x;
    float y = s.y - 4.0 * s.x;
    float z = s.z - 4.0 * s.y + 6.0 * s.x;
    float w = 6.0 - x - y - z;
    return vec4(x, y, z, w) * (1.0 / 6.0);
}

// Bicubic B-spline filtering from four bilinear taps of mip level lod.
vec4 textureBicubic(sampler2D tex, vec2 uv, float lod)
{
    vec2 size = vec2(textureSize(tex, int(lod)));
    uv = saturate(uv) * size - 0.5;
    vec2 f = fract(uv);
    uv -= f;
    vec4 wx = cubicI(f.x);
    vec4 wy = cubicI(f.y);
    vec4 c = uv.xxyy + vec2(-0.5, 1.5).xyxy;
    vec4 s = vec4(wx.xz + wx.yw, wy.xz + wy.yw);
    vec4 o = (c + vec4(wx.yw, wy.yw) / s) / size.xxyy;
    vec4 s0 = textureLod(tex, saturate(o.xz), lod);
    vec4 s1 = textureLod(tex, saturate(o.yz), lod);
    vec4 s2 = textureLod(tex, saturate(o.xw), lod);
    vec4 s3 = textureLod(tex, saturate(o.yw), lod);
    float sx = s.x / (s.x + s.y);
    float sy = s.z / (s.z + s.w);
    return mix(mix(s3, s2, sx), mix(s1, s0, sx), sy);
}

// The same with the level-0 size and implicit level selection.
vec4 textureBicubic(sampler2D tex, vec2 uv)
{
    vec2 size = vec2(textureSize(tex, 0));
    uv = saturate(uv) * size - 0.5;
    vec2 f = fract(uv);
    uv -= f;
    vec4 wx = cubicI(f.x);
    vec4 wy = cubicI(f.y);
    vec4 c = uv.xxyy + vec2(-0.5, 1.5).xyxy;
    vec4 s = vec4(wx.xz + wx.yw, wy.xz + wy.yw);
    vec4 o = (c + vec4(wx.yw, wy.yw) / s) / size.xxyy;
    vec4 s0 = texture(tex, saturate(o.xz));
    vec4 s1 = texture(tex, saturate(o.yz));
    vec4 s2 = texture(tex, saturate(o.xw));
    vec4 s3 = texture(tex, saturate(o.yw));
    float sx = s.x / (s.x + s.y);
    float sy = s.z / (s.z + s.w);
    return mix(mix(s3, s2, sx), mix(s1, s0, sx), sy);
}

// True when any component is infinite or not a number. Tested on the bits,
// because drivers may fold isnan()/isinf() away under relaxed float rules.
bool anyNonFinite(float x) { return (floatBitsToUint(x) & 0x7f800000u) == 0x7f800000u; }
bool anyNonFinite(vec2 x) { return any(equal(floatBitsToUint(x) & 0x7f800000u, uvec2(0x7f800000u))); }
bool anyNonFinite(vec3 x) { return any(equal(floatBitsToUint(x) & 0x7f800000u, uvec3(0x7f800000u))); }
bool anyNonFinite(vec4 x) { return any(equal(floatBitsToUint(x) & 0x7f800000u, uvec4(0x7f800000u))); }
#define isDegenerate(x) anyNonFinite(x)

#define INFINITY 99999999.0

// Rotations of a 2-vector in place.
#define R(p, a) p = cos(a) * (p) + sin(a) * vec2((p).y, -(p).x)
#define R45(p) p = 0.7071 * (p) + 0.7071 * vec2((p).y, -(p).x)
