"""The JSON-lines greeting of examples/ (Node and Ruby), each run the same
way: against the real server with the typing and the click played by
xdotool, and against a scripted stand-in that sends its replies and events
a byte at a time (an event between two replies), answers with an error,
speaks only the text protocol, stays silent or is not there.

One test class per language, so that CTest runs them side by side.
"""

import json
import pathlib
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))

import support  # noqa: E402
from support import click_at, type_text  # noqa: E402
from test_languages import command_for  # noqa: E402

LANGUAGES = {"Node": ("node", "node/json_greet.js"), "Ruby": ("ruby", "ruby/json_greet.rb")}

EDIT = dict(Left=10, Top=40)
CLEAR = dict(Left=10, Top=104)
QUESTION = 'What is your name? Any text goes: "quotes", {braces}, a=b'
FIRST = 'Ada "the Countess" {Lovelace} = 1815'
# The five requests that build the form, sent at once, as the log shows them.
BUILD = [
    '{"id":1,"op":"set","name":"Form1","props":{"Caption":"Greeting {JSON}"}}',
    '{"id":2,"op":"create","class":"TLabel","props":{"Caption":%s,"Left":10,"Top":12,"Width":400}}'
    % json.dumps(QUESTION),
    '{"id":3,"op":"create","class":"TEdit","props":{"Text":%s,"Left":10,"Top":40,"Width":300}}' % json.dumps(FIRST),
    '{"id":4,"op":"create","class":"TLabel","props":{"Caption":%s,"Left":10,"Top":72,"Width":400}}'
    % json.dumps("Hello, %s!" % FIRST),
    '{"id":5,"op":"create","class":"TButton","props":{"Caption":"Clear","Left":10,"Top":104,"Width":75}}',
]
# The watches that follow the read-back of the question.
WATCH = [
    '{"id":7,"op":"watch","name":"Edit2","events":["change"]}',
    '{"id":8,"op":"watch","name":"Button4","events":["click"]}',
]
GREETING = b'{"protocol":"json","version":1,"server":"0.1.0","features":["create","set","get","watch","click","change"]}\n'


def json_request(request):
    """One request over a JSON connection of its own; returns the reply."""
    with socket.create_connection(("127.0.0.1", 1500), timeout=5) as s:
        s.sendall(b"tobrel protocol json\n")
        lines = s.makefile("rb")
        while not lines.readline().startswith(b'{"protocol"'):
            pass
        s.sendall(json.dumps(dict(request, id=1)).encode() + b"\n")
        return json.loads(lines.readline())


class StandIn:
    """A pretend JSON-lines server on port 1500 for one client. It sends
    `preamble` first; answers the opt-in with the greeting, or with `text`
    as a server without the mode would; keeps the widgets' properties and
    answers create, set, get and watch. The user types `typed` just before
    the button's watch is answered (so the change event comes between two
    replies) and clicks the button once the greeting label has been set;
    after the label's next greeting the window closes (the exit event, then
    the end of the connection). `fail` makes the reply to every create an
    error. Replies and events go out a byte at a time. The request lines it
    read are kept in `received`."""

    def __init__(self, preamble=b"", text=None, typed="", fail=None, silent=False):
        self.preamble, self.text, self.typed, self.fail, self.silent = preamble, text, typed, fail, silent
        self.received = []
        self.listener = socket.create_server(("127.0.0.1", 1500))
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        try:
            self._converse()
        except OSError:
            pass  # the client gave up

    def _converse(self):
        conn, _ = self.listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        with conn:
            if self.silent:
                while conn.recv(65536):
                    pass
                return
            conn.sendall(self.preamble)
            lines = conn.makefile("rb")
            if lines.readline() != b"tobrel protocol json\n":
                return
            if self.text is not None:
                conn.sendall(self.text)
                while conn.recv(65536):
                    pass
                return
            conn.sendall(GREETING)
            widgets = {"Form1": {}}
            greetings = 0

            def send_line(message):
                for byte in json.dumps(message, ensure_ascii=False).encode() + b"\n":
                    conn.sendall(bytes([byte]))
                    if 0xC0 <= byte:
                        time.sleep(0.05)  # most likely the rest of the character comes in a read of its own

            for line in lines:
                self.received.append(line.decode())
                request = json.loads(line)
                op, name, props = request["op"], request.get("name"), request.get("props")
                reply = {"id": request["id"], "ok": {}}
                if op == "create" and self.fail:
                    reply = {"id": request["id"], "error": self.fail}
                elif op == "create":
                    name = "%s%d" % (request["class"][1:], len(widgets))
                    widgets[name] = dict(props)
                    reply["ok"] = {"name": name}
                elif op == "set":
                    widgets[name].update(props)
                elif op == "get":
                    reply["ok"] = {prop: widgets[name][prop] for prop in props}
                elif op == "watch" and name == "Button4":
                    widgets["Edit2"]["Text"] = self.typed
                    send_line({"event": "change", "name": "Edit2", "prop": "Text", "value": self.typed})
                send_line(reply)
                if op == "set" and name == "Label3":
                    greetings += 1
                    if greetings == 1:
                        send_line({"event": "click", "name": "Button4"})
                    else:
                        send_line({"event": "exit", "name": "Form1"})
                        return

    def close(self):
        self.listener.close()
        self.thread.join(5)


class JsonGreetExample:
    """The same cases for every language; LANGUAGE is set by each subclass."""

    LANGUAGE = ""

    def start(self):
        program = support.Program(command_for(self.LANGUAGE, LANGUAGES))
        self.addCleanup(program.kill)
        return program

    def assert_ends(self, program, code, timeout=10.0):
        got, rest = program.finish(timeout)
        self.assertEqual(got, code, "output: %r; stderr: %r" % (program.seen, program.stderr))
        return rest

    def stand_in(self, **kwargs):
        server = StandIn(**kwargs)
        self.addCleanup(server.close)
        return server

    def wait_greeted(self, program, name):
        """Waits for the greeting of exactly `name`; the program may greet
        what was typed so far on the way."""
        while program.wait_line("greeted:") != "greeted: " + name:
            pass

    def test_greets_what_is_typed_until_the_window_closes(self):
        server = support.Server()
        self.addCleanup(server.stop)
        server.wait_listening()
        program = self.start()
        program.wait_line("ready")
        log = server.log()
        received = [line.split(" -> Received: ", 1)[1] for line in log.split("\r\n") if " -> Received: " in line]
        self.assertEqual(received[:6], ["tobrel protocol json"] + BUILD)
        self.assertEqual(received[7:9], WATCH)

        typed = 'Bob {"the builder"} = 42, ok'
        click_at(EDIT["Left"] + 8, EDIT["Top"] + 8)
        subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True, timeout=5)
        type_text(typed)
        self.wait_greeted(program, typed)
        self.assertEqual(json_request({"op": "get", "name": "Label3", "props": ["Caption"]}),
                         {"id": 1, "ok": {"Caption": "Hello, %s!" % typed}})

        # Clear empties the field by a request, which raises no change event:
        # the program greets the empty field itself, once.
        click_at(CLEAR["Left"] + 8, CLEAR["Top"] + 8)
        program.wait_line("cleared")
        self.assertEqual(program.wait_line("greeted:"), "greeted: ")
        self.assertEqual(json_request({"op": "get", "name": "Edit2", "props": ["Text"]}), {"id": 1, "ok": {"Text": ""}})
        self.assertEqual(json_request({"op": "get", "name": "Label3", "props": ["Caption"]}),
                         {"id": 1, "ok": {"Caption": "Hello, stranger!"}})

        # The field is still watched: typing there greets again.
        click_at(EDIT["Left"] + 8, EDIT["Top"] + 8)
        type_text("Eve")
        self.wait_greeted(program, "Eve")

        support.quit_from_another_client()
        self.assertEqual(self.assert_ends(program, 0), ["the window was closed"])
        self.assertEqual(server.wait_exit(5), 0)

    def test_acts_on_events_whatever_the_reads(self):
        # The greeting of the text protocol and a click without line end come
        # before the JSON greeting; every reply and event arrives a byte at a
        # time, "ë" split between two reads; the change event comes between
        # the replies to the two watches.
        server = self.stand_in(preamble=b"Tobrel Ready\r\nclick Button1", typed='Zoë {"x"} = 1')
        program = self.start()
        self.assertEqual(self.assert_ends(program, 0),
                         ["ready", 'greeted: Zoë {"x"} = 1', "cleared", "greeted: ", "the window was closed"])
        received = [json.loads(line) for line in server.received]
        self.assertEqual(server.received[:5], [line + "\n" for line in BUILD])
        self.assertEqual(server.received[6:8], [line + "\n" for line in WATCH])
        self.assertEqual([(r["op"], r["name"], r["props"]) for r in received[8:]],
                         [("set", "Label3", {"Caption": 'Hello, Zoë {"x"} = 1!'}), ("set", "Edit2", {"Text": ""}),
                          ("set", "Label3", {"Caption": "Hello, stranger!"})])

    def test_gives_up(self):
        cases = [
            ("an error reply", dict(fail={"code": "TooManyWidgets", "message": "Too many widgets"}),
             "failed: TooManyWidgets: Too many widgets"),
            ("no JSON lines", dict(preamble=b"Tobrel Ready\r\n", text=b"Unsupported command\r\n"),
             "the server does not speak JSON lines"),
            ("silence", dict(silent=True), "no reply from the server within 5 s"),
            ("no server", None, "no Tobrel server on 127.0.0.1:1500"),
        ]
        for case, stand_in, message in cases:
            with self.subTest(case):
                server = StandIn(**stand_in) if stand_in is not None else None
                try:
                    program = self.start()
                    self.assert_ends(program, 1, timeout=20)
                    self.assertIn(message, program.stderr)
                finally:
                    if server:
                        server.close()


for _language in LANGUAGES:
    globals()[_language] = type(_language, (JsonGreetExample, unittest.TestCase), {"LANGUAGE": _language})

if __name__ == "__main__":
    unittest.main()
