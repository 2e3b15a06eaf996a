/*
 * Computes keyed animation values and blends them into a node's output slots. ClipNode::run wraps
 * the clip time, visits the active clips in stored order and has InterpolateTrack fill a local
 * buffer from the keys around that time. Each component is then set, added or multiplied into its
 * slot, so later clips and tracks act on what earlier ones wrote in the same frame, and their
 * order matters. The arithmetic runs in double and is narrowed to float at the end.
 */
#include "project/clip_node.h"

#include <algorithm>
#include <cmath>

namespace {

// The cosine blend's pi is the single-precision one.
constexpr double kPi = static_cast<double>(3.14159265358979f);

// Both indices must be in range: k below the key count, j below the number of values the key
// holds. The loader gives each key componentCount values.
double keyValue(const ClipTrack& track, int k, int j)
{
    return track.keys[static_cast<uint32_t>(k)].values[static_cast<uint32_t>(j)];
}

// Rounded to single precision, NaN replaced by 0 (the Catmull-Rom terms).
double roundedOrZero(double v)
{
    float f = static_cast<float>(v);
    return std::isnan(f) ? 0.0 : static_cast<double>(f);
}

// u is not clamped, which is what extrapolates beyond the keys: a = 0, b = 10, u = 1.5 gives 15.
double lerp(double a, double b, double u)
{
    return (1.0 - u) * a + u * b;
}

}  // namespace

float wrapClipTime(float t, float loopLength)
{
    // Written as a negation so that a NaN length also leaves t unchanged, along with zero and
    // negative ones.
    if (!(loopLength > 0.0f))
        return t;
    double q = static_cast<double>(t) / static_cast<double>(loopLength);
    double qSingle = static_cast<double>(static_cast<float>(q));
    // Drops the whole loops and scales the rest back: t = 300 with length 128 gives q = 2.34375,
    // floor 2, and 0.34375 * 128 = 44.
    return static_cast<float>((q - std::floor(qSingle)) * static_cast<double>(loopLength));
}

// Finds the segment k1..k2 around the time and its outer neighbours k0 and k3, then evaluates each
// component from those four. `real` counts how many exist, and too few of them override `kind`.
// Elements of `out` past the component count keep their old contents.
void InterpolateTrack(const ClipTrack& track, int32_t kind, float localTime, TrackValues& out)
{
    const int components = std::clamp(track.componentCount, 0, kMaxTrackComponents);
    const int n = static_cast<int>(track.keys.count());
    if (n == 0) {
        std::fill_n(out.begin(), components, 0.0f);
        return;
    }
    auto keyTime = [&](int k) { return static_cast<double>(track.keys[static_cast<uint32_t>(k)].time); };
    const double time = localTime;

    // The segment ends at the first key after the time (or the last key).
    int k2 = n - 1;
    for (int k = 0; k < n; ++k) {
        // Strictly greater, so a time exactly on a key starts the segment at that key: with keys
        // at 0, 10 and 20, time 10 selects 10..20.
        if (track.keys[static_cast<uint32_t>(k)].time > localTime) {
            k2 = k;
            break;
        }
    }
    double t2 = keyTime(k2);

    // Missing neighbours become the nearest key one time unit further out,
    // so their lines are flat and their slopes zero.
    int real = 1;
    int k1 = k2 - 1;
    double t1;
    if (k1 < 0) {
        k1 = 0;
        t1 = t2 - 1.0;
    } else {
        t1 = keyTime(k1);
        ++real;
    }
    int k0 = k1 - 1;
    double t0;
    if (k0 < 0) {
        k0 = 0;
        t0 = t1 - 1.0;
    } else {
        t0 = keyTime(k0);
        ++real;
    }
    int k3 = k2 + 1;
    double t3;
    if (k3 > n - 1) {
        k3 = n - 1;
        t3 = t2 + 1.0;
    } else {
        t3 = keyTime(k3);
        ++real;
    }

    // One real key means a single-key track. Two means a two-key track or a time before the first
    // key; curves then fall back to a line, while Step is left alone.
    if (real == 1) {
        kind = static_cast<int32_t>(Interpolation::Step);
    } else if (real == 2 && kind >= 1) {
        kind = static_cast<int32_t>(Interpolation::Linear);
        // Before the first key: extend the first segment backwards.
        if (k3 != k2) {
            // With keys 5 (value 1) and 10 (value 2) and time 0, the segment becomes 5..10, u is
            // -1 and the line gives 0.
            k1 = k2;
            t1 = t2;
            k2 = k3;
            t2 = t3;
        }
    }

    const double u = (time - t1) / (t2 - t1);
    const int8_t startFlags = track.keys[static_cast<uint32_t>(k1)].flags;
    const int8_t endFlags = track.keys[static_cast<uint32_t>(k2)].flags;

    for (int j = 0; j < components; ++j) {
        const double p0 = keyValue(track, k0, j);
        const double p1 = keyValue(track, k1, j);
        const double p2 = keyValue(track, k2, j);
        const double p3 = keyValue(track, k3, j);
        double v = 0.0;
        switch (static_cast<Interpolation>(kind)) {
        case Interpolation::Step:
            // Time reaches t2 only when no later key exists, so this holds the last key's value.
            v = time >= t2 ? p2 : p1;
            break;
        case Interpolation::Linear:
            v = lerp(p1, p2, u);
            break;
        case Interpolation::CatmullRom: {
            // Polynomial coefficients in u that ignore the spacing of the keys. Values 0, 1, 2, 3
            // give c1 = 1, c2 = c3 = 0 and c0 = 1, so v = 1 + u.
            double c1 = roundedOrZero(0.5 * p2 - 0.5 * p0);
            double c2 = roundedOrZero(p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3);
            double c3 = roundedOrZero(1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3);
            double c0 = roundedOrZero(p1);
            v = c3 * u * u * u + c2 * u * u + c1 * u + c0;
            break;
        }
        case Interpolation::Cosine: {
            // Averages the segment's own line b with a fade from the previous segment's line a to
            // the next one's, c. At u = 0 both a and b equal p1, at u = 1 both b and c equal p2,
            // so the curve meets its keys.
            double w = (1.0 - std::cos(kPi * u)) * 0.5;
            double a = lerp(p0, p1, (time - t0) / (t1 - t0));
            double b = lerp(p1, p2, u);
            double c = lerp(p2, p3, (time - t2) / (t3 - t2));
            v = 0.5 * (b + w * c + (1.0 - w) * a);
            break;
        }
        case Interpolation::Hermite: {
            double h = t2 - t1;
            double s = (p2 - p1) / h;
            double sPrev = (p1 - p0) / (t1 - t0);
            double sNext = (p3 - p2) / (t3 - t2);
            // Starts from the straight line and adds a correction at each end whose flag bit is
            // set. On the start key flag 2 takes the previous segment's slope and 3 the mean; on
            // the end key flag 1 takes the next segment's slope and 3 the mean. Flags 0 on both
            // keys leave the line.
            double m0 = startFlags == 1 ? s : startFlags == 2 ? sPrev : (s + sPrev) / 2.0;
            double m1 = endFlags == 1 ? sNext : endFlags == 2 ? s : (s + sNext) / 2.0;
            v = lerp(p1, p2, u);
            if (startFlags & 2)
                v += h * (m0 - s) * (u * u * u - 2.0 * u * u + u);
            if (endFlags & 1)
                v += h * (m1 - s) * (u * u * u - u * u);
            break;
        }
        default:
            v = 0.0;
            break;
        }
        out[static_cast<size_t>(j)] = static_cast<float>(v);
    }
}

void ClipNode::run()
{
    forcedRun = true;
    const float t = wrapClipTime(inputFloat(0), inputFloat(1));

    TrackValues values;
    for (const AnimationClip& clip : clips) {
        // The end is exclusive, so clips that abut do not overlap. The sum is made in double
        // because float would lose short clips late in time: 16777216 + 1 rounds back to 16777216.
        const bool active = clip.start <= t &&
                            static_cast<double>(t) < static_cast<double>(clip.start) + static_cast<double>(clip.duration);
        if (!active)
            continue;
        const float localTime = t - clip.start;
        for (const ClipTrack& track : clip.tracks) {
            InterpolateTrack(track, clip.interpolation, localTime, values);
            // The same clamp as in InterpolateTrack, so only elements it has just written are
            // read.
            const int components = std::clamp(track.componentCount, 0, kMaxTrackComponents);
            for (int j = 0; j < components; ++j) {
                const int o = track.firstOutput + j;
                if (o < 0 || o >= kMaxSlots)
                    continue;
                const float v = values[static_cast<size_t>(j)];
                switch (static_cast<ClipBlend>(clip.blend)) {
                case ClipBlend::Set:
                    setOutputFloat(o, v);
                    break;
                case ClipBlend::Add:
                    // Works on the slot's current value, which survives from the previous frame:
                    // without a Set earlier in the same frame the sum grows with every run.
                    // Multiply compounds likewise.
                    setOutputFloat(o, outputFloat(o) + v);
                    break;
                case ClipBlend::Multiply:
                    setOutputFloat(o, outputFloat(o) * v);
                    break;
                default:
                    break;
                }
            }
        }
    }
}
