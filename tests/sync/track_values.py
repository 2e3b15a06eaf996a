"""What a player must show for sync tracks, written from the protocol's
formulas for the tests to compare with: a track's value at a fractional
row, and the row arithmetic of a tempo. Python floats are doubles, as the
player's arithmetic is."""
import math
import struct

STEP, LINEAR, SMOOTH, RAMP = range(4)


def value_at(keys, row):
    """keys: [(row, value, interpolation)] sorted by row, one a row."""
    if not keys:
        return 0.0
    if row < keys[0][0]:
        return keys[0][1]
    if row >= keys[-1][0]:
        return keys[-1][1]
    whole = math.floor(row)
    k = max(i for i, key in enumerate(keys) if key[0] <= whole)
    (r0, v0, kind), (r1, v1, _) = keys[k], keys[k + 1]
    t = (row - r0) / (r1 - r0)
    shaped = {STEP: 0.0, LINEAR: t, SMOOTH: t * t * (3 - 2 * t), RAMP: t * t}[kind]
    return v0 + (v1 - v0) * shaped


def float32(value):
    """The value as the player stores a track's output: a 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def rows_per_second(bpm, rows_per_beat):
    return bpm / 60.0 * rows_per_beat


def row_at(bpm, rows_per_beat, seconds):
    return seconds * rows_per_second(bpm, rows_per_beat)


def first_frame_of_row(bpm, rows_per_beat, row, frames_per_second=44100.0):
    """The first frame of a clock counting frames_per_second whose row is at
    least `row`: found by the frames' own arithmetic, not by one division."""
    frame = 0
    step = 1 << 40
    while step:
        # The largest frame whose row is still below `row`, bit by bit.
        if row_at(bpm, rows_per_beat, (frame + step) / frames_per_second) < row:
            frame += step
        step >>= 1
    return 0 if row_at(bpm, rows_per_beat, 0.0) >= row else frame + 1


def graph_time(frames):
    """The graph's time at a count of the show's clock, as the player
    reckons it: the count as a 32-bit float, divided in double precision,
    stored as a float."""
    return float32(float32(frames) / 22050.0)


def last_frame_before(end_time):
    """The show's last frame: the latest count whose graph time is before
    `end_time` (0 when none is)."""
    if not graph_time(0) < end_time:
        return 0
    before, not_before = 0, 0xFFFFFFFF
    if graph_time(not_before) < end_time:
        return not_before
    while not_before - before > 1:
        middle = (before + not_before) // 2
        if graph_time(middle) < end_time:
            before = middle
        else:
            not_before = middle
    return before


def last_show_row(bpm, rows_per_beat, end_time):
    """The row of the show's last frame: where the editor's cursor past the
    end puts the show."""
    return math.floor(row_at(bpm, rows_per_beat, last_frame_before(end_time) / 44100.0))
