"""The greeting example of examples/ in every language, each run the same way:
against the real server with the user's part played by xdotool, and against
a scripted stand-in that glues click notifications to replies, stays silent
or is not there at all.

One test class per language (Tcl, Perl, ...), so that CTest runs them side by
side. An interpreter that is missing fails its tests: scripts/packages.txt
lists every one and scripts/install-deps installs them.
"""

import os
import pathlib
import shutil
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))

import support  # noqa: E402
from support import REPO, Program, click_at, type_text  # noqa: E402

EXAMPLES = REPO / "examples"

# Language: (interpreter or None for a built program, the example's file).
LANGUAGES = {
    "Tcl": ("tclsh", "tcl/greet.tcl"),
    "Perl": ("perl", "perl/greet.pl"),
    "Ruby": ("ruby", "ruby/greet.rb"),
    "Lua": ("lua5.4", "lua/greet.lua"),
    "Node": ("node", "node/greet.js"),
    "C": (None, "c/greet.c"),
}

# Where every example puts its widgets, and what it sends to build them.
EDIT = dict(Left=10, Top=40)
BUTTON = dict(Left=220, Top=38)
SET_UP = [
    "set Form1 Caption=Greeting",
    "create TLabel {Caption=What is your name?,Left=10,Top=12,Width=300}",
    "create TEdit {Text=,Left=10,Top=40,Width=200}",
    "create TButton {Caption=Greet,Left=220,Top=38,Width=90}",
]


def command_for(language, languages=LANGUAGES):
    interpreter, path = languages[language]
    if interpreter is None:
        built = os.environ.get("TOBREL_GREET_C")
        if not built:
            raise AssertionError("TOBREL_GREET_C does not name the built C example (CTest sets it)")
        return [built]
    found = shutil.which(interpreter)
    if not found:
        raise AssertionError("%s is not installed; scripts/install-deps installs it (scripts/packages.txt)"
                             % interpreter)
    return [found, str(EXAMPLES / path)]


class StandIn:
    """A pretend server on port 1500 for one client: it greets, then reads
    one instruction a read and answers each with the next reply of its
    script; at the end it sends `farewell` and closes, or with no farewell
    keeps the connection open until the client leaves. What it read is
    kept in `received`."""

    def __init__(self, script, greeting=b"Tobrel Ready\r\n", farewell=None):
        self.script = script
        self.greeting = greeting
        self.farewell = farewell
        self.received = []
        self.listener = socket.create_server(("127.0.0.1", 1500))
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        conn, _ = self.listener.accept()
        with conn:
            conn.sendall(self.greeting)
            for expected, reply in self.script:
                data = conn.recv(65536)
                if not data:
                    return
                self.received.append(data)
                if data != expected:
                    return
                conn.sendall(reply)
            if self.farewell is None:
                while conn.recv(65536):
                    pass
                return
            time.sleep(0.1)
            conn.sendall(self.farewell)

    def close(self):
        self.listener.close()
        self.thread.join(5)


class GreetExample:
    """The same cases for every language; LANGUAGE is set by each subclass."""

    LANGUAGE = ""

    def start(self):
        program = Program(command_for(self.LANGUAGE))
        self.addCleanup(program.kill)
        return program

    def assert_ends(self, program, code, timeout=10.0):
        got, rest = program.finish(timeout)
        self.assertEqual(got, code, "output: %r; stderr: %r" % (program.seen, program.stderr))
        return rest

    def stand_in(self, *args, **kwargs):
        server = StandIn(*args, **kwargs)
        self.addCleanup(server.close)
        return server

    def play(self, script, farewell):
        """Runs the program against a stand-in that answers each expected
        instruction with its reply, and says farewell at the end; the
        program must send exactly the instructions expected and end with
        status 0. Returns what it printed."""
        script = [(instruction.encode(), reply) for instruction, reply in script]
        server = self.stand_in(script, farewell=farewell)
        program = self.start()
        self.assert_ends(program, 0)
        self.assertEqual(server.received, [instruction for instruction, _ in script])
        return program.seen

    def test_greets_the_typed_name_until_the_window_closes(self):
        server = support.Server()
        self.addCleanup(server.stop)
        server.wait_listening()
        program = self.start()
        program.wait_line("ready")

        click_at(EDIT["Left"] + 8, EDIT["Top"] + 8)
        type_text('Ada "the Countess" Lovelace, 1815')
        click_at(BUTTON["Left"] + 8, BUTTON["Top"] + 8)
        self.assertEqual(program.wait_line("greeted:"), 'greeted: Ada "the Countess" Lovelace, 1815')
        server.wait_log("properties[0]: Caption=Hello, Ada the Countess Lovelace, 1815!\r\n")

        click_at(EDIT["Left"] + 8, EDIT["Top"] + 8)
        subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True, timeout=5)
        click_at(BUTTON["Left"] + 8, BUTTON["Top"] + 8)
        self.assertEqual(program.wait_line("greeted:"), "greeted: ")
        server.wait_log("properties[0]: Caption=Hello, stranger!\r\n")

        support.quit_from_another_client()
        self.assertEqual(self.assert_ends(program, 0), ["the window was closed"])
        self.assertEqual(server.wait_exit(5), 0)
        received = [line.split(" -> Received: ", 1)[1] for line in server.log().split("\r\n")
                    if " -> Received: " in line]
        self.assertEqual(received, SET_UP + [
            "get Edit2 Text",
            'set Label1 {Caption="Hello, Ada the Countess Lovelace, 1815!"}',
            "get Edit2 Text",
            'set Label1 {Caption="Hello, stranger!"}',
            "quit",  # from the other client
        ])

    def test_tells_notifications_from_replies(self):
        # Clicks come glued in front of replies and right behind them; a
        # reply for another client's instruction comes while it waits.
        seen = self.play([
            (SET_UP[0], b"OK\r\n"),
            (SET_UP[1], b"click Form1Label1\r\n"),
            (SET_UP[2], b"click Label1Edit2\r\n"),
            (SET_UP[3], b"Button3\r\nclick Edit2click Button3"),
            ("get Edit2 Text", b'click Button3"Text=Ada ""the Countess"" Lovelace, 1815"\r\n'),
            ('set Label1 {Caption="Hello, Ada the Countess Lovelace, 1815!"}', b"OK\r\n"),
            ("get Edit2 Text", "Text=Zoë\r\n".encode()),
            ('set Label1 {Caption="Hello, Zoë!"}', b"OK\r\nclick Button3"),
            ("get Edit2 Text", b"Text=\r\n"),
            ('set Label1 {Caption="Hello, stranger!"}', b"OK\r\n"),
        ], farewell=b"OK\r\nTobrel Exiting\r\nexit")
        self.assertEqual(seen, [
            "ready",
            'greeted: Ada "the Countess" Lovelace, 1815',
            "greeted: Zoë",
            "greeted: ",
            "the window was closed",
        ])

    def test_a_name_counts_only_where_it_ends(self):
        # The Greet button is Button1; Button12 and ListBox1 are other
        # clients' widgets, their clicks glued to replies and to each other.
        # Taking "click Button1" off "click Button12" would greet once too
        # often and leave "2" in front of the next reply; leaving a list
        # box's index behind would spoil the reply as well.
        seen = self.play([
            (SET_UP[0], b"OK\r\n"),
            (SET_UP[1], b"Label1\r\n"),
            (SET_UP[2], b"Edit2\r\n"),
            (SET_UP[3], b"Button1\r\nclick Button12click ListBox1 2click Button1"),
            ("get Edit2 Text", b"click Button12Text=Ada\r\n"),
            ('set Label1 {Caption="Hello, Ada!"}', b"OK\r\nclick ListBox1 -1click Button12click Button1"),
            ("get Edit2 Text", b"click ListBox1 0Text=\r\n"),
            ('set Label1 {Caption="Hello, stranger!"}', b"OK\r\nclick Button12"),
        ], farewell=b"click Form1exit")
        self.assertEqual(seen, ["ready", "greeted: Ada", "greeted: ", "the window was closed"])

    def test_gives_up_on_a_server_that_does_not_answer(self):
        # As when another client is connected: the greeting goes to that one.
        self.stand_in([], greeting=b"")
        program = self.start()
        self.assert_ends(program, 1, timeout=20)
        self.assertIn("no reply from the server within 5 s", program.stderr)

    def test_says_so_when_no_server_listens(self):
        program = self.start()
        self.assert_ends(program, 1)
        self.assertIn("no Tobrel server on 127.0.0.1:1500", program.stderr)


for _language in LANGUAGES:
    globals()[_language] = type(_language, (GreetExample, unittest.TestCase), {"LANGUAGE": _language})

if __name__ == "__main__":
    unittest.main()
