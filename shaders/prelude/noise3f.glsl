// Lattice noise of a vec3, from -0.5 to 0.5. The hash lies in 0 to 2^31, so it
// is scaled by 2^-31 to give that range.
float noise3f(vec3 p)
{
    ivec3 ip = ivec3(floor(p));
    int n = ip.x + 57 * ip.y + 113 * ip.z;
    return float(noise1i(n)) / 2147483648.0 - 0.5;
}
