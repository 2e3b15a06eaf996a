"""A sync editor of the project's own, for the tests and tools/sync-editor: a
TCP server (on 127.0.0.1 unless told) that speaks the editors' protocol to
one player at a time. It checks the
player's greeting, answers it, answers GET_TRACK from a table of keys, sends
SET_KEY, DELETE_KEY, SET_ROW, PAUSE and SAVE_TRACKS when told, records what
the player sends (its GET_TRACKs and SET_ROWs, with the time they came), and
can drop the connection and take the next. Raw bytes go out as they are, for
the hostile cases.

The bytes themselves are editor_wire.py's, shared with the WebSocket
editor of tests/web/. Only the standard library.
"""
import socket
import threading
import time

from editor_wire import (EDITOR_GREETING, PLAYER_GREETING, PlayerReader, delete_key, pause,  # noqa: F401
                         save_tracks, set_key, set_key_bits, set_row)


class PlayerMessages:
    """What a player sent: its GET_TRACKs and its SET_ROWs with the time
    they came."""

    def __init__(self):
        self.reader = PlayerReader()
        self.tracks = []   # names, in the order asked
        self.rows = []     # (time.monotonic(), row)
        self.fault = None

    def feed(self, data):
        if self.fault is not None:
            return
        self.reader.feed(data)
        try:
            commands = self.reader.commands()
        except ValueError as e:
            self.fault = str(e)
            return
        for kind, value in commands:
            if kind == "get_track":
                self.tracks.append(value)
            else:
                self.rows.append((time.monotonic(), value))


class Connection:
    """One player's connection, read by a thread of its own."""

    def __init__(self, sock):
        self.sock = sock
        self.messages = PlayerMessages()
        self.closed = threading.Event()   # the player closed (or reset) it
        self.lock = threading.Lock()
        self.greeting = b""
        self.thread = threading.Thread(target=self._read, daemon=True)

    def start(self, timeout, answer=EDITOR_GREETING):
        """Reads the player's greeting and answers it; False when it was
        something else."""
        self.sock.settimeout(timeout)
        while len(self.greeting) < len(PLAYER_GREETING):
            data = self.sock.recv(len(PLAYER_GREETING) - len(self.greeting))
            if not data:
                return False
            self.greeting += data
        if self.greeting != PLAYER_GREETING:
            return False
        self.sock.sendall(answer)
        self.sock.settimeout(None)
        self.thread.start()
        return True

    def _read(self):
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                with self.lock:
                    self.messages.feed(data)
        except OSError:
            pass
        self.closed.set()

    def send(self, data):
        try:
            self.sock.sendall(data)
            return True
        except OSError:
            return False

    def tracks(self):
        with self.lock:
            return list(self.messages.tracks)

    def rows(self):
        with self.lock:
            return list(self.messages.rows)

    def wait_for_tracks(self, count, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            tracks = self.tracks()
            if len(tracks) >= count:
                return tracks
            time.sleep(0.01)
        return self.tracks()

    def answer_tracks(self, table):
        """SET_KEY for each key the table holds for each track asked so far
        (track number = the order asked), as an editor answers GET_TRACK."""
        out = b""
        for number, name in enumerate(self.tracks()):
            for row, value, interpolation in table.get(name, []):
                out += set_key(number, row, value, interpolation)
        return self.send(out)

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class TestEditor:
    """The listening editor. port=0 takes a free port."""

    def __init__(self, port=0, host="127.0.0.1"):
        self.server = None
        self.host = host
        self.port = port
        self.listen()

    def listen(self):
        family = socket.AF_INET6 if ":" in self.host else socket.AF_INET
        self.server = socket.socket(family, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind((self.host, self.port))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]

    def stop_listening(self):
        self.server.close()
        self.server = None

    def accept(self, timeout):
        """The next player's connection, greeted; None when none came in
        time or it did not greet like a player."""
        self.server.settimeout(timeout)
        try:
            sock, _ = self.server.accept()
        except socket.timeout:
            return None
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        connection = Connection(sock)
        try:
            if connection.start(timeout):
                return connection
        except OSError:
            pass
        connection.close()
        return None

    def accept_raw(self, timeout):
        """The next connection, with nothing read or sent yet."""
        self.server.settimeout(timeout)
        try:
            sock, _ = self.server.accept()
        except socket.timeout:
            return None
        return Connection(sock)
