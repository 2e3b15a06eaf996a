// Three octaves of pn, scaled back to about -1 to 1.
float fpn(vec3 p)
{
    float r = 0.0;
    float scale = 0.06125;
    float weight = 0.5;
    for (int i = 0; i < 3; i++) {
        r += pn(p * scale) * weight;
        scale *= 2.0;
        weight *= 0.5;
        R(p.xy, 1.0);
        p = (i == 0) ? p.xzy : p.zxy;
    }
    return r * 1.142857;
}
