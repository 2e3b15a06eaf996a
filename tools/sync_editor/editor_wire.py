"""The sync editors' protocol as bytes, for the project's test editors (the
WebSocket one of tests/web/sync_editor.py, and any over TCP): the greetings,
what an editor sends, and a reader of what a player sends. Every integer is
32-bit unsigned big-endian; a value is its float's 32 bits sent as such an
integer. Only the standard library.
"""
import struct

PLAYER_GREETING = b"hello, synctracker!"
EDITOR_GREETING = b"hello, demo!"

SET_KEY, DELETE_KEY, GET_TRACK, SET_ROW, PAUSE, SAVE_TRACKS = range(6)
STEP, LINEAR, SMOOTH, RAMP = range(4)


def set_key(track, row, value, interpolation=STEP):
    return struct.pack(">BIIfB", SET_KEY, track, row, value, interpolation)


def set_key_bits(track, row, bits, interpolation=STEP):
    """SET_KEY with the value's 32 bits as given (NaN, infinities)."""
    return struct.pack(">BIIIB", SET_KEY, track, row, bits, interpolation)


def delete_key(track, row):
    return struct.pack(">BII", DELETE_KEY, track, row)


def set_row(row):
    return struct.pack(">BI", SET_ROW, row)


def pause(on):
    return struct.pack(">BB", PAUSE, 1 if on else 0)


def save_tracks():
    return bytes([SAVE_TRACKS])


def get_track(name):
    """What a player sends to ask for a track."""
    data = name.encode("utf-8")
    return struct.pack(">BI", GET_TRACK, len(data)) + data


class PlayerReader:
    """A player's commands (after its greeting) from bytes fed as they come:
    ("get_track", name) and ("set_row", row). Anything else raises
    ValueError: a player sends no other command."""

    MAX_NAME = 1 << 16

    def __init__(self):
        self.buffer = b""

    def feed(self, data):
        self.buffer += data

    def pending(self):
        return len(self.buffer)

    def commands(self):
        out = []
        while self.buffer:
            kind = self.buffer[0]
            if kind == SET_ROW:
                if len(self.buffer) < 5:
                    break
                out.append(("set_row", struct.unpack(">I", self.buffer[1:5])[0]))
                self.buffer = self.buffer[5:]
            elif kind == GET_TRACK:
                if len(self.buffer) < 5:
                    break
                size = struct.unpack(">I", self.buffer[1:5])[0]
                if size > self.MAX_NAME:
                    raise ValueError("GET_TRACK with a name of %d bytes" % size)
                if len(self.buffer) < 5 + size:
                    break
                out.append(("get_track", self.buffer[5:5 + size].decode("utf-8")))
                self.buffer = self.buffer[5 + size:]
            else:
                raise ValueError("command byte %d, which a player does not send" % kind)
        return out
