#!/usr/bin/env python3
"""Checks the stream that reached the sound system against the music the
player should have played: the sink's raw stream, from its first sound on,
must be the reference's frames from the first on, in order, for at least
MIN_SECONDS (the run is ended by hand, so the sink holds what played until
then). The reference is the player's own audio.wav of the same range
(written by --capture), so decoding is the player's own.

The sink holds 16-bit integers where Wine passes them through, or 32-bit
floats where its mixer converted them; both are tried, and the verdict says
which matched and how ("byte for byte" or "as floats times 32768").

    check_sound.py SINK.raw REFERENCE.wav [MIN_SECONDS]
"""
import array
import sys
import wave


def reference_samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("the reference is not 16-bit")
        data = array.array("h", w.readframes(w.getnframes()))
        return w.getnchannels(), w.getframerate(), data


def sink_as(path, kind):
    data = array.array(kind)
    with open(path, "rb") as f:
        raw = f.read()
    raw = raw[: len(raw) - len(raw) % data.itemsize]
    data.frombytes(raw)
    if kind == "f":
        return [round(v * 32768.0) if abs(v * 32768.0 - round(v * 32768.0)) < 1e-3 else None for v in data]
    return list(data)


def matched_run(sink, ref):
    """Samples of `ref` matched in order from the sink's first non-zero sample."""
    start = next((i for i, v in enumerate(sink) if v not in (0, None)), None)
    first = next((i for i, v in enumerate(ref) if v != 0), None)
    if start is None or first is None:
        return 0, start
    # Align on the reference's first sound: the sink starts with it.
    begin = start - first
    if begin < 0:
        return 0, start
    n = 0
    while begin + n < len(sink) and n < len(ref) and sink[begin + n] == ref[n]:
        n += 1
    return n, begin


def main():
    sink_path, ref_path = sys.argv[1], sys.argv[2]
    min_seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 2.0
    channels, rate, ref = reference_samples(ref_path)
    best = None
    for kind, how in (("h", "16-bit, byte for byte"), ("f", "32-bit floats, equal times 32768")):
        try:
            sink = sink_as(sink_path, kind)
        except OSError as e:
            print("no sink file: %s" % e)
            return 1
        n, begin = matched_run(sink, ref)
        if best is None or n > best[0]:
            best = (n, begin, how, len(sink))
    n, begin, how, total = best
    seconds = n / channels / rate
    if n == 0:
        print("the sink's %d samples do not start with the music" % total)
        return 1
    whole = n == len(ref)
    if seconds < min_seconds and not whole:
        print("only %.2f s of the music arrived in order (%s), then it differs" % (seconds, how))
        return 1
    print("the intro from its first frame, %.2f s in order%s (%s)"
          % (seconds, ", the whole reference" if whole else "", how))
    return 0


if __name__ == "__main__":
    sys.exit(main())
