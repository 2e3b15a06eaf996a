// Integer hash; the int arithmetic wraps at 32 bits. Never negative.
int noise1i(int n)
{
    n = (n << 13) ^ n;
    return (n * (n * n * 15731 + 789221) + 1376312589) & 0x7fffffff;
}
