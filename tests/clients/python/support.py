"""Shared pieces of the client tests: the real server in a directory of its
own, real mouse clicks and typing under Xvfb, and example programs run as
child processes with their output read line by line.

The tests expect to run through tests/e2e/run-isolated.sh, which gives them a
private network namespace (so port 1500 is theirs) and an X screen without a
window manager, where the server's window stands at exactly 682,115.
"""

import ctypes
import ctypes.util
import json
import os
import pathlib
import queue
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

REPO = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(REPO / "clients" / "python"))

import tobrel  # noqa: E402

# The tests written for the text protocol keep it, in this process and in the
# example programs they start; those of the JSON-lines mode ask for it.
os.environ.setdefault(tobrel.PROTOCOL_VARIABLE, "text")

FORM_LEFT, FORM_TOP = 682, 115
LOG_NAME = "tobrel.log"


def server_binary() -> pathlib.Path:
    """The server under test: $TOBREL_SERVER, as CTest passes it, else a build
    in the usual place."""
    given = os.environ.get("TOBREL_SERVER")
    if given:
        return pathlib.Path(given).resolve()  # the server starts in a directory of its own
    for build in ("build", "build-py"):
        candidate = REPO / build / "tobrel"
        if candidate.exists():
            return candidate
    raise unittest.SkipTest("no server binary: set TOBREL_SERVER")


class Server:
    """The real tobrel binary, started in a fresh working directory on the X
    display of the environment, with the platform and the locale pinned."""

    def __init__(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="tobrel-clients-"))
        self.cwd = self.dir / "cwd"
        self.cwd.mkdir()
        runtime = self.dir / "runtime"
        runtime.mkdir(mode=0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=str(runtime))
        with open(self.dir / "stdout.txt", "wb") as out, open(self.dir / "stderr.txt", "wb") as err:
            self.process = subprocess.Popen([str(server_binary())], cwd=self.cwd, env=env,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err)

    @property
    def log_path(self) -> pathlib.Path:
        return self.cwd / LOG_NAME

    def log(self) -> str:
        try:
            return self.log_path.read_bytes().decode("utf-8", "replace")
        except FileNotFoundError:
            return ""

    def describe(self) -> str:
        err = (self.dir / "stderr.txt").read_bytes().decode("utf-8", "replace")
        return "server log:\n%s\nserver stderr:\n%s" % (self.log(), err[-2000:])

    def wait_listening(self, timeout: float = 10.0) -> None:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            log = self.log()
            if " -> Server listening\r\n" in log:
                return
            if " -> Server: " in log:
                raise AssertionError("the server reported an error instead of listening\n" + self.describe())
            if self.process.poll() is not None:
                raise AssertionError("the server ended (%s) before it listened\n%s"
                                     % (self.process.returncode, self.describe()))
            time.sleep(0.01)
        raise AssertionError("the server did not listen within %g s\n%s" % (timeout, self.describe()))

    def wait_log(self, text: str, timeout: float = 5.0, count: int = 1, since: int = 0) -> None:
        """Waits until the log shows `text` at least `count` times after its
        first `since` characters (len(log()) before a step: what the step
        brings)."""
        deadline = time.monotonic() + timeout
        while self.log()[since:].count(text) < count:
            if time.monotonic() >= deadline:
                raise AssertionError("the log did not show %r %d times within %g s\n%s"
                                     % (text, count, timeout, self.describe()))
            time.sleep(0.01)

    def wait_exit(self, timeout: float = 5.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.terminate()
            if self.wait_exit(3) is None:
                self.kill()
        if os.environ.get("TOBREL_TEST_KEEP"):
            print("kept server files in", self.dir, file=sys.stderr)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


class StandIn:
    """A listener on a free port that plays a server for one connection:
    sends `greet` on accept, then answers each read with answer(data) (bytes,
    or None to say nothing), a byte at a time when `trickle`; for servers the
    real one is not (an older one, without JSON lines) and for reads cut
    anywhere. `received` holds the reads."""

    def __init__(self, greet=b"Tobrel Ready\r\n", answer=lambda data: None, trickle=False):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.greet, self.answer, self.trickle = greet, answer, trickle
        self.received = []
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _send(self, conn, data):
        if not self.trickle:
            conn.sendall(data)
            return
        for i in range(len(data)):
            conn.sendall(data[i:i + 1])
            time.sleep(0.001)

    def _serve(self):
        try:
            conn, _ = self.listener.accept()
        except OSError:
            return
        with conn:
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn.settimeout(5)
            try:
                self._send(conn, self.greet)
                while True:
                    data = conn.recv(65536)
                    if not data:
                        return
                    self.received.append(data)
                    reply = self.answer(data)
                    if reply:
                        self._send(conn, reply)
            except OSError:
                return

    def close(self):
        self.listener.close()
        self.thread.join(5)


def quit_from_another_client() -> None:
    """Closes the server's window as a second client would: it sends quit
    (whose answer goes to the first client) without waiting for anything."""
    with socket.create_connection(("127.0.0.1", tobrel.DEFAULT_PORT), timeout=3) as s:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        time.sleep(0.2)  # accepted, so that quit is a read of its own
        s.sendall(b"quit")
        s.settimeout(3)
        try:
            while s.recv(4096):
                pass
        except OSError:
            pass


def send_from_another_client(server: Server, instruction: str) -> None:
    """Sends one instruction over a second connection, whose replies go to
    the first client, and waits until the server's log shows it read it."""
    received = "Received: %s\r\n" % instruction
    before = server.log().count(received)
    with socket.create_connection(("127.0.0.1", tobrel.DEFAULT_PORT), timeout=3) as s:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.sendall(instruction.encode())
        server.wait_log(received, count=before + 1)


def placed(server: Server, name: str, since: int = 0, timeout: float = 5.0) -> dict:
    """Where a client put a widget (`name` a regular expression): the Left
    and Top of the last set of them it sent (after the first `since`
    characters of the server's log), as the log shows it, in a text
    instruction or a JSON-lines request; for a program whose layout worked
    them out."""
    deadline = time.monotonic() + timeout
    while True:
        for line in reversed(server.log()[since:].splitlines()):
            _, _, text = line.partition(" -> Received: ")
            if re.match(r"set (?:%s) " % name, text) and "Left=" in text:
                token = tobrel.split_instruction(text)[2]
                props = dict(item.split("=", 1) for item in tobrel.split_string(token, ","))
                return {"Left": int(props["Left"]), "Top": int(props["Top"])}
            if text.startswith("{") and '"Left"' in text:  # a JSON-lines request
                request = json.loads(text)
                props = request.get("props") or {}
                if request.get("op") == "set" and re.fullmatch(name, request.get("name", "")) and "Left" in props:
                    return {"Left": props["Left"], "Top": props["Top"]}
        if time.monotonic() > deadline:
            raise AssertionError("%s was not placed within %g s\n%s" % (name, timeout, server.describe()))
        time.sleep(0.02)


def click_at(left: int, top: int) -> None:
    """A real left click at a point of the window's client area. The move is
    not --sync: when the pointer stands there already, xdotool would wait for
    a motion that never comes; the X server keeps the events in order."""
    subprocess.run(["xdotool", "mousemove", str(FORM_LEFT + left), str(FORM_TOP + top),
                    "sleep", "0.05", "click", "1"], check=True, timeout=5)


def click_widget(props: dict, dx: int = 8, dy: int = 8) -> None:
    """Clicks inside a widget given its Left and Top."""
    click_at(props["Left"] + dx, props["Top"] + dy)


def type_text(text: str) -> None:
    """Types into whatever has the keyboard focus."""
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True, timeout=10)


def window_has_focus(title: str) -> bool:
    """Whether a window of that title (a dialog of the server's) is shown
    and has the keyboard focus, so that keys typed now go to it."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                           capture_output=True, text=True, timeout=5).stdout.split()
    focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True, timeout=5).stdout.strip()
    return focus in found


def wait_window_focus(title: str, timeout: float = 10.0) -> None:
    deadline = time.monotonic() + timeout
    while not window_has_focus(title):
        if time.monotonic() > deadline:
            raise AssertionError("no window %r with the keyboard focus within %g s" % (title, timeout))
        time.sleep(0.05)


def request_close(title: str) -> None:
    """Asks the window of that title to close as a window manager's close
    button does: a WM_DELETE_WINDOW client message, sent through libxcb
    (xdotool's windowclose destroys the window instead)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)],
                           capture_output=True, text=True, timeout=5).stdout.split()
    if not found:
        raise AssertionError("no window %r" % title)

    class InternAtomReply(ctypes.Structure):
        _fields_ = [("response_type", ctypes.c_uint8), ("pad0", ctypes.c_uint8), ("sequence", ctypes.c_uint16),
                    ("length", ctypes.c_uint32), ("atom", ctypes.c_uint32)]

    xcb = ctypes.CDLL(ctypes.util.find_library("xcb"))
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_intern_atom.restype = ctypes.c_uint  # a cookie: its sequence number
    xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_char_p]
    xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(InternAtomReply)
    xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
    xcb.xcb_send_event_checked.restype = ctypes.c_uint
    xcb.xcb_send_event_checked.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                                           ctypes.c_char_p]
    xcb.xcb_request_check.restype = ctypes.c_void_p
    xcb.xcb_request_check.argtypes = [ctypes.c_void_p, ctypes.c_uint]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    libc = ctypes.CDLL(None)
    libc.free.argtypes = [ctypes.c_void_p]
    connection = xcb.xcb_connect(None, None)
    try:
        atoms = []
        for name in (b"WM_PROTOCOLS", b"WM_DELETE_WINDOW"):
            reply = xcb.xcb_intern_atom_reply(connection, xcb.xcb_intern_atom(connection, 0, len(name), name), None)
            if not reply:
                raise AssertionError("cannot intern %s" % name.decode())
            atoms.append(reply.contents.atom)
            libc.free(reply)
        window = int(found[0])
        client_message = 33  # XCB_CLIENT_MESSAGE: type, format 32, sequence, window, message type, five words
        event = struct.pack("=BBHII5I", client_message, 32, 0, window, atoms[0], atoms[1], 0, 0, 0, 0)
        error = xcb.xcb_request_check(connection, xcb.xcb_send_event_checked(connection, 0, window, 0, event))
        if error:
            libc.free(error)
            raise AssertionError("sending WM_DELETE_WINDOW to window %d failed" % window)
    finally:
        xcb.xcb_disconnect(connection)


def press_key(key: str) -> None:
    """Presses a key (Return, Escape, ...) where the keyboard focus is."""
    subprocess.run(["xdotool", "key", key], check=True, timeout=5)


class ServerTestCase(unittest.TestCase):
    """A test with its own running server, listening before the test body."""

    def setUp(self):
        self.server = Server()
        self.addCleanup(self.server.stop)
        self.server.wait_listening()

    def connect(self, **kwargs) -> tobrel.Client:
        kwargs.setdefault("timeout", 3.0)
        kwargs.setdefault("quiet", 0.3)
        client = tobrel.Client(**kwargs)
        self.addCleanup(client.close)
        return client

    def later(self, delay, fn, *args):
        """Calls fn(*args) on another thread after `delay` seconds, for a
        user's part (xdotool) that must happen while the test waits."""
        timer = threading.Timer(delay, fn, args)
        timer.start()
        self.addCleanup(timer.cancel)


class Program:
    """A child process whose standard output is read line by line."""

    def __init__(self, argv, **kwargs):
        self.process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, **kwargs)
        self.lines: "queue.Queue[str]" = queue.Queue()
        self.seen = []
        self._err = []
        self._threads = [threading.Thread(target=self._pump, args=(self.process.stdout, self.lines), daemon=True),
                         threading.Thread(target=lambda: self._err.extend(self.process.stderr), daemon=True)]
        for thread in self._threads:
            thread.start()

    @staticmethod
    def _pump(stream, lines):
        for line in stream:
            lines.put(line.rstrip("\n"))
        lines.put(None)

    def wait_line(self, wanted: str, timeout: float = 10.0) -> str:
        """Reads lines until one starts with `wanted`; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                line = self.lines.get(timeout=max(0.0, left))
            except queue.Empty:
                line = None
                left = 0
            if line is None:
                raise AssertionError("no output line %r within %g s (%s); output so far: %r; stderr: %r"
                                     % (wanted, timeout, "timed out" if left <= 0 else "program ended",
                                        self.seen, "".join(self._err)))
            self.seen.append(line)
            if line.startswith(wanted):
                return line

    def finish(self, timeout: float = 10.0):
        """Waits for the end; returns the exit code and the remaining lines."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end within %g s; output: %r; stderr: %r"
                                 % (timeout, self.seen, "".join(self._err)))
        for thread in self._threads:
            thread.join(2)
        rest = []
        while True:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                break
            if line is None:
                break
            rest.append(line)
        self.seen.extend(rest)
        self._close_pipes()
        return code, rest

    def _close_pipes(self) -> None:
        for thread in self._threads:
            thread.join(2)
        self.process.stdout.close()
        self.process.stderr.close()

    @property
    def stderr(self) -> str:
        return "".join(self._err)

    def kill(self) -> None:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait(5)
        if not self.process.stdout.closed:
            self._close_pipes()
