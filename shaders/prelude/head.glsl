// Shared prelude: constants, macros and small helpers.
#define PI 3.14159265
#define TAU (2.0 * PI)
#define PHI (sqrt(5.0) * 0.5 + 0.5)
#define saturate(x) clamp(x, 0.0, 1.0)

// -1 below zero, otherwise 1 (also at zero, unlike sign()).
float sgn(float x) { return (x < 0.0) ? -1.0 : 1.0; }
vec2 sgn(vec2 v) { return vec2((v.x < 0.0) ? -1.0 : 1.0, (v.y < 0.0) ? -1.0 : 1.0); }

float square(float x) { return x * x; }
vec2 square(vec2 x) { return x * x; }
vec3 square(vec3 x) { return x * x; }

float vmax(vec2 v) { return max(v.x, v.y); }
float vmax(vec3 v) { return max(max(v.x, v.y), v.z); }
float vmax(vec4 v) { return max(max(v.x, v.y), max(v.z, v.w)); }

float vmin(vec2 v) { return min(v.x, v.y); }
float vmin(vec3 v) { return min(min(v.x, v.y), v.z); }
float vmin(vec4 v) { return min(min(v.x, v.y), min(v.z, v.w)); }
