"""A sync editor of the project's own, over a WebSocket, for tests of the
page's editor link (tests/web/sync_check.py) and any other script: it
listens on 127.0.0.1 on a free port, takes the player's greeting (a text
message), answers "hello, demo!" (a binary message), answers each GET_TRACK
with SET_KEYs from its table, and records every message the player sends.
The test sends commands, closes or breaks connections and stops listening
through thread-safe calls; the server runs in a thread of its own.

    editor = WebSocketEditor({"clear:red": [(0, 0.75, STEP)]})
    editor.start()                       # editor.port
    link = editor.wait_connection(1, 30)
    link.send(editor_wire.pause(True))
    ...
    editor.stop()

The bytes come from tools/sync_editor/editor_wire.py. Debian's python3 with
python3-websockets (scripts/deps.sh web).
"""
import asyncio
import os
import sys
import threading
import time

import websockets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "sync_editor"))
import editor_wire  # noqa: E402


class Link:
    """One player's connection, as the editor saw it."""

    def __init__(self, editor, socket):
        self.editor = editor
        self.socket = socket
        self.greeting = None       # the first message: (is text, bytes)
        self.messages = []         # (monotonic time, is text, bytes), after the greeting
        self.commands = []         # (monotonic time, kind, value) read from them
        self.faults = []           # what a player should not have sent
        self.asked = []            # track names, in the order asked for
        self.closed = threading.Event()
        self.close_code = None
        self.reader = editor_wire.PlayerReader()

    def send(self, *commands):
        """Each command a binary message of its own, in order."""
        for command in commands:
            self.editor.call(self.socket.send(bytes(command)))

    def close(self):
        """A clean close, as an editor that quits."""
        self.editor.call(self.socket.close())

    def abort(self):
        """The connection cut without a close: a crash or a lost network."""
        self.editor.loop.call_soon_threadsafe(self.socket.transport.abort)

    def rows(self, since=0.0):
        return [value for moment, kind, value in self.commands if kind == "set_row" and moment >= since]


class WebSocketEditor:
    def __init__(self, table=None, answer=editor_wire.EDITOR_GREETING):
        self.table = dict(table or {})   # track name -> [(row, value, interpolation)]
        self.answer = answer             # the greeting the next connections get back
        self.links = []
        self.port = None
        self.loop = asyncio.new_event_loop()
        self.server = None
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self.loop.run_forever, daemon=True)

    def start(self, port=0):
        self.thread.start()
        self.listen(port)
        return self

    def listen(self, port=None):
        """Listens (again) on the port it had, or on a free one."""
        async def serve():
            return await websockets.serve(self._handle, "127.0.0.1", self.port if port is None else port,
                                          ping_interval=None, compression=None)
        self.server = self.call(serve())
        self.port = self.server.sockets[0].getsockname()[1]

    def stop_listening(self):
        """No editor at the port any more: connections are refused, and the
        open ones are closed."""
        async def stop():
            self.server.close()
            await self.server.wait_closed()
        self.call(stop())

    def stop(self):
        if self.server:
            self.stop_listening()
        self.loop.call_soon_threadsafe(self.loop.stop)
        self.thread.join(5)

    def call(self, coroutine, timeout=10):
        return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(timeout)

    def wait(self, predicate, timeout):
        """predicate() under the editor's lock until true or the time is up;
        its last value."""
        end = time.monotonic() + timeout
        with self.changed:
            while True:
                value = predicate()
                left = end - time.monotonic()
                if value or left <= 0:
                    return value
                self.changed.wait(min(left, 0.1))

    def wait_connection(self, count, timeout):
        """The count-th connection (from 1) once it has greeted, or None."""
        ok = self.wait(lambda: len(self.links) >= count and self.links[count - 1].greeting is not None, timeout)
        return self.links[count - 1] if ok else None

    def _notify(self):
        with self.changed:
            self.changed.notify_all()

    async def _handle(self, socket, *_):
        link = Link(self, socket)
        with self.changed:
            self.links.append(link)
        answer = self.answer
        try:
            async for message in socket:
                is_text = isinstance(message, str)
                data = message.encode("utf-8") if is_text else bytes(message)
                with self.changed:
                    commands = self._record(link, is_text, data)
                    self.changed.notify_all()
                if commands is None:
                    if link.greeting == (True, editor_wire.PLAYER_GREETING):
                        await socket.send(answer)
                    continue
                for kind, value in commands:
                    if kind == "get_track":
                        await self._answer_track(link, value)
        except websockets.ConnectionClosed:
            pass
        finally:
            with self.changed:
                link.close_code = socket.close_code
                link.closed.set()
                self.changed.notify_all()

    @staticmethod
    def _record(link, is_text, data):
        """Keeps a message of the player's; its commands, or None for the
        greeting. Each message after the greeting must be binary and hold
        one whole command."""
        now = time.monotonic()
        if link.greeting is None:
            link.greeting = (is_text, data)
            if (is_text, data) != (True, editor_wire.PLAYER_GREETING):
                link.faults.append("greeting %r (%s)" % (data, "text" if is_text else "binary"))
            return None
        link.messages.append((now, is_text, data))
        if is_text:
            link.faults.append("a text message after the greeting: %r" % data)
        try:
            link.reader.feed(data)
            commands = link.reader.commands()
        except ValueError as e:
            link.faults.append(str(e))
            return []
        if len(commands) != 1 or link.reader.pending():
            link.faults.append("a message of %d commands and %d bytes more: %r"
                               % (len(commands), link.reader.pending(), data))
        for kind, value in commands:
            link.commands.append((now, kind, value))
        return commands

    async def _answer_track(self, link, name):
        with self.changed:
            track = len(link.asked)
            link.asked.append(name)
            keys = list(self.table.get(name, []))
        for row, value, interpolation in keys:
            await link.socket.send(editor_wire.set_key(track, row, value, interpolation))
