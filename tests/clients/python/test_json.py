"""The client in the JSON-lines mode: which protocol it ends up speaking
(against the real server, an older server played by a stand-in, and on
request), typed values and any text, error replies as exceptions, events
from real clicks and typing (xdotool), reset, list and focus."""

import json
import time
import unittest

import support
import tobrel
import tobrel_watch
from support import ServerTestCase, StandIn, click_widget, type_text
from tobrel import Click

OLD_GREETING = b"Tobrel Ready\r\n"
JSON_GREETING = b'{"protocol":"json","version":1,"server":"9.9","features":["create","set","get"]}\n'


def json_server(data):
    """A stand-in's answer to each JSON request line: an empty ok with its id."""
    if data.startswith(tobrel.OPT_IN):
        data = data[len(tobrel.OPT_IN):]
    lines = [json.loads(line) for line in data.split(b"\n") if line.strip()]
    return b"".join(b'{"id":%s,"ok":{}}\n' % json.dumps(r["id"]).encode() for r in lines)


class ModeTest(ServerTestCase):
    def test_the_real_server_is_spoken_to_in_json_lines_unless_told_otherwise(self):
        for protocol, spoken in [("auto", "json"), ("json", "json"), ("text", "text")]:
            with self.subTest(protocol=protocol):
                ui = self.connect(protocol=protocol)
                self.assertEqual(ui.protocol, spoken)
                self.assertEqual("create" in ui.features, spoken == "json")
                ui.create("TButton", Left=1)
                self.assertEqual(ui.get("Form1", "Left")["Left"], 682 if spoken == "json" else "682")
                ui.close()
        log = self.server.log()
        self.assertEqual(log.count("Received: tobrel protocol json\r\n"), 2)  # never in text
        self.assertEqual(log.count("speaks JSON lines"), 2)

    def test_json_lines_need_no_greeting(self):
        text = self.connect(protocol="text")  # the current client of the text protocol
        ui = self.connect(protocol="auto")
        self.assertEqual(ui.protocol, "json")
        self.assertEqual(ui.create("TLabel", Caption="second"), "Label1")
        self.assertEqual(text.get("Label1", "Caption"), {"Caption": "second"})
        # The greeting that its accept sent to the current client, as for any
        # connection; nothing of it after it opted in.
        self.assertEqual(text.strays, ["Tobrel Ready"])

    def test_the_environment_chooses_for_a_client_given_none(self):
        # support.py sets TOBREL_PROTOCOL=text for the tests of the text protocol.
        self.assertEqual(self.connect().protocol, "text")
        with self.assertRaisesRegex(ValueError, "protocol must be one of auto, json, text, not 'xml'"):
            tobrel.Client(port=1, protocol="xml")


class StandInModeTest(unittest.TestCase):
    def stand_in(self, **kwargs):
        server = StandIn(**kwargs)
        self.addCleanup(server.close)
        return server

    def client(self, server, **kwargs):
        ui = tobrel.Client(port=server.port, timeout=kwargs.pop("timeout", 2), **kwargs)
        self.addCleanup(ui.close)
        return ui

    def test_an_older_server_is_spoken_to_in_text(self):
        def older(data):
            return b"Unsupported command\r\n" if data.startswith(b"tobrel ") else b"OK\r\n"
        server = self.stand_in(answer=older)
        ui = self.client(server, protocol="auto")
        self.assertEqual(ui.protocol, "text")
        self.assertEqual(ui.features, frozenset())
        ui.set("Button1", Left=1)
        self.assertEqual(server.received, [tobrel.OPT_IN, b"set Button1 Left=1"])
        self.assertEqual(ui.strays, [])  # the answer to the opt-in is no stray
        with self.assertRaises(tobrel.WrongProtocol):
            ui.focus("Button1")

    def test_json_insisted_on_an_older_server_is_refused(self):
        for greet, answer, message in [
            (OLD_GREETING, lambda data: b"Unsupported command\r\n", "does not offer JSON lines"),
            (b"", lambda data: None, "gave no answer"),
        ]:
            with self.subTest(message=message):
                server = self.stand_in(greet=greet, answer=answer)
                with self.assertRaisesRegex(tobrel.WrongProtocol, message):
                    tobrel.Client(port=server.port, timeout=0.5, protocol="json")

    def test_no_greeting_and_no_answer_is_not_the_current_client(self):
        server = self.stand_in(greet=b"")
        with self.assertRaises(tobrel.NotCurrentClient):
            tobrel.Client(port=server.port, timeout=0.5, protocol="auto")

    def test_what_comes_before_the_json_greeting_is_skipped_whatever_the_reads(self):
        for trickle in (False, True):
            with self.subTest(trickle=trickle):
                server = self.stand_in(greet=OLD_GREETING + b"click Form1",
                                       answer=lambda data: JSON_GREETING + json_server(data), trickle=trickle)
                ui = self.client(server, protocol="json")
                self.assertEqual((ui.protocol, ui.server_version), ("json", "9.9"))
                self.assertEqual(ui.features, {"create", "set", "get"})
                ui.set("Button1", Caption="x")
                self.assertEqual(json.loads(server.received[-1]),
                                 {"id": 1, "op": "set", "name": "Button1", "props": {"Caption": "x"}})
                self.assertEqual(ui.pending_clicks(), [])  # a text click before the opt-in is not one

    def test_events_between_replies_wait_for_the_loop_in_the_order_they_came(self):
        def with_events(data):
            events = (b'{"event":"change","name":"Edit1","prop":"Text","value":"a=\\"b\\""}\n'
                      b'{"event":"click","name":"Button2"}\n')
            reply = json_server(data)
            return JSON_GREETING + reply if data.startswith(tobrel.OPT_IN) else events + reply
        server = self.stand_in(answer=with_events, trickle=True)
        ui = self.client(server, protocol="json")
        seen = []
        ui.on_event("change", "Edit1", seen.append)  # a watch request; the events come before its reply
        ui.on_click("Button2", seen.append)
        self.assertEqual(seen, [])  # nothing is called outside the loop
        ui.process_events(0)
        # A pair before each reply (the loop's own watch of Form1 brings one more).
        pairs = len(server.received) - 1
        self.assertGreaterEqual(pairs, 2)
        self.assertEqual([(type(item).__name__, item.name) for item in seen],
                         [("Event", "Edit1"), ("Click", "Button2")] * pairs)
        self.assertEqual((seen[0].prop, seen[0].value), ("Text", 'a="b"'))


class ValuesTest(ServerTestCase):
    def test_values_come_back_typed(self):
        ui = self.connect(protocol="json")
        edit = ui.create("TEdit", Left=10, Top=20, ReadOnly=True, PasswordChar="*")
        box = ui.create("TListBox", Left=10, Top=60, Items=["one", "two, three"], ItemIndex=1)
        self.assertEqual(ui.get(edit, "Left", "ReadOnly", "EchoMode", "PasswordChar", "Alignment"),
                         {"Left": 10, "ReadOnly": True, "EchoMode": "emPassword", "PasswordChar": "*",
                          "Alignment": "taLeftJustify"})
        self.assertEqual(ui.get(box, "Items", "ItemIndex"), {"Items": ["one", "two, three"], "ItemIndex": 1})
        # What the text protocol takes passes as the value it stands for.
        ui.set(edit, Left="-5", ReadOnly=0, EchoMode="emNormal")
        self.assertEqual(ui.get(edit, "Left", "ReadOnly", "EchoMode"),
                         {"Left": -5, "ReadOnly": False, "EchoMode": "emNormal"})
        ui.set(box, {"Items.CommaText": '"a b",c'})
        self.assertEqual(ui.get_list(box, "Items"), ["a b", "c"])
        self.assertEqual(ui.get(box, "Items.CommaText"), {"Items.CommaText": '"a b",c'})

    def test_a_font_is_an_object_and_a_parent_a_name(self):
        ui = self.connect(protocol="json")
        if "font" not in ui.features:
            self.skipTest("the server reaches no Font in JSON lines")
        box = ui.create("TGroupBox", Caption="Box", Left=10, Top=10, Width=200, Height=100)
        button = ui.create("TButton", Parent=box, Left=5, Top=20, Font={"size": 14, "bold": True})
        font = ui.get(button, "Font")["Font"]
        self.assertEqual((font["size"], font["bold"], font["italic"]), (14, True, False))
        self.assertEqual(ui.get(button, "Parent"), {"Parent": box})
        ui.set(button, Parent="Form1")
        self.assertEqual(ui.get(button, "Parent"), {"Parent": "Form1"})

    def test_any_text_round_trips_with_no_substitution(self):
        ui = self.connect(protocol="json")
        text = self.connect(protocol="text")  # reads what the JSON client wrote
        label = ui.create("TLabel", Left=10, Top=10)
        box = ui.create("TListBox", Left=10, Top=60)
        for value in ['a=b', '{braces}', 'say "hi"', 'all: ={}" ,', 'two\nlines', "gr\u00fc\u00dfe \u263a \U0001f600",
                      ' lead and trail ', '', 'tab\there', 'back\\slash']:
            with self.subTest(value=value):
                ui.set(label, Caption=value)
                self.assertEqual(ui.get(label, "Caption"), {"Caption": value})
                ui.set(box, Items=[value, value + "!"])
                self.assertEqual(ui.get_list(box, "Items"), [value, value + "!"])
        ui.set(label, Caption="a=b, {c}")
        self.assertEqual(text.get(label, "Caption"), {"Caption": "a=b, {c}"})

    def test_pipelined_requests_get_their_own_replies(self):
        ui = self.connect(protocol="json")
        label = ui.create("TLabel", Left=1)
        outcomes = ui.pipeline([{"op": "set", "name": label, "props": {"Caption": "c%d" % n}} for n in range(50)]
                               + [{"op": "get", "name": label, "props": ["Caption"]},
                                  {"op": "get", "name": "Nope", "props": ["Caption"]},
                                  {"op": "list"}])
        self.assertEqual(outcomes[:50], [{}] * 50)
        self.assertEqual(outcomes[50], {"Caption": "c49"})
        self.assertIsInstance(outcomes[51], tobrel.WidgetNotFound)
        self.assertEqual(outcomes[52], {"widgets": [{"name": label, "class": "TLabel"}]})
        self.assertEqual(self.server.log().count('"op":"set"'), 50)

    def test_a_text_utf8_cannot_carry_is_refused_before_sending(self):
        ui = self.connect(protocol="json")
        with self.assertRaises(tobrel.ValueNotExpressible):
            ui.create("TLabel", Caption="half \udc80 surrogate")
        self.assertEqual(ui.create("TLabel", Left=1), "Label1")  # nothing was sent


class ErrorsTest(ServerTestCase):
    def test_error_replies_raise_with_their_code_property_and_what_was_applied(self):
        ui = self.connect(protocol="json")
        edit = ui.create("TEdit", Left=1, Text="x")
        ui.create("TButton", Name="Go")
        for call, error, code, message, prop, applied in [
            (lambda: ui.create("TButon"), tobrel.UnknownClass, "UnknownClass",
             "There is no widget class 'TButon'; did you mean 'TButton'?", None, []),
            (lambda: ui.set(edit, Textt="y"), tobrel.UnknownProperty, "UnknownProperty",
             "TEdit has no property 'Textt'; did you mean 'Text'?", "Textt", []),
            (lambda: ui.get(edit, "Text", "Lefft"), tobrel.UnknownProperty, "UnknownProperty",
             "TEdit has no property 'Lefft'; did you mean 'Left'?", "Lefft", []),
            (lambda: ui.set(edit, Left=2 ** 31), tobrel.InvalidValue, "OutOfRange",
             "Left takes an integer from -2147483648 to 2147483647", "Left", []),
            (lambda: ui.set(edit, Left="ten"), tobrel.InvalidValue, "WrongType", None, "Left", []),
            (lambda: ui.set(edit, EchoMode="emSecret"), tobrel.InvalidValue, "UnknownValue", None, "EchoMode", []),
            (lambda: ui.set(edit, Text="y", Name="Go"), tobrel.InvalidValue, "DuplicateName",
             'Duplicate name: A component named "Go" already exists', "Name", ["Text"]),
            (lambda: ui.set("Nope", Left=1), tobrel.WidgetNotFound, "UnknownWidget", "No widget named 'Nope'",
             None, []),
            (lambda: ui.request("lisst"), tobrel.UnsupportedCommand, "UnknownOp",
             "Unknown op: lisst; did you mean 'list'?", None, []),
            (lambda: ui.request("get", name=edit), tobrel.ProtocolError, "MissingField", "Missing field: props",
             None, []),
            (lambda: ui.focus("Form1"), tobrel.RequestError, "NotFocusable",
             "Widget 'Form1' cannot take the focus: it is the window", None, []),
        ]:
            with self.subTest(code=code, prop=prop):
                with self.assertRaises(error) as caught:
                    call()
                e = caught.exception
                self.assertIsInstance(e, tobrel.RequestError)
                self.assertEqual((e.code, e.prop, e.applied), (code, prop, applied))
                if message is not None:
                    self.assertEqual(str(e), message)
                self.assertEqual(json.loads(e.reply)["error"]["code"], code)
        # The failed set wrote what came before the failing property; the
        # connection goes on.
        self.assertEqual(ui.get(edit, "Text"), {"Text": "y"})
        self.assertEqual([w.name for w in ui.list_widgets()], [edit, "Go"])

    def test_text_only_and_json_only_calls_say_so(self):
        ui = self.connect(protocol="json")
        with self.assertRaisesRegex(tobrel.WrongProtocol, "speaks JSON lines"):
            ui.send("get Form1 Left")
        text = self.connect(protocol="text")
        for call in (lambda: text.focus("Form1"), text.reset, text.list_widgets,
                     lambda: text.on_event("change", "Edit1", print), lambda: text.request("list")):
            with self.assertRaises(tobrel.WrongProtocol):
                call()


class WidgetsTest(ServerTestCase):
    def test_reset_and_list_reach_every_widget_whoever_made_it(self):
        text = self.connect(protocol="text")
        leftover = text.create("TButton", Caption="left over", Left=1)
        ui = self.connect(protocol="json")
        mine = ui.create("TEdit", Left=50)
        self.assertEqual(ui.list_widgets(), [tobrel.WidgetEntry(leftover, "TButton"),
                                             tobrel.WidgetEntry(mine, "TEdit")])
        self.assertEqual(ui.reset(), 2)
        self.assertEqual((ui.list_widgets(), sorted(ui.classes)), ([], ["Form1"]))
        with self.assertRaises(tobrel.WidgetNotFound):
            text.get(leftover, "Caption")
        self.assertEqual(ui.reset(), 0)

    def test_renames_follow_the_widget(self):
        ui = self.connect(protocol="json")
        self.assertEqual(ui.create("TButton", Name="Go", Left=1), "Go")
        ui.set("Go", Name="Run")
        self.assertEqual(ui.classes, {"Form1": "TForm1", "Run": "TButton"})
        ui.destroy("Run")
        self.assertEqual(ui.classes, {"Form1": "TForm1"})


class EventsTest(ServerTestCase):
    def test_real_clicks_reach_wait_click_and_the_handlers(self):
        ui = self.connect(protocol="json")
        props = dict(Caption="Go", Left=10, Top=20)
        button = ui.create("TButton", **props)
        click_widget(props)
        self.assertEqual(ui.wait_click(timeout=3), Click(button))
        clicks = []
        ui.on_click(button, lambda click: (clicks.append(click), ui.stop()))
        self.later(10, support.quit_from_another_client)  # run ends even if the click never comes
        click_widget(props)
        ui.run()
        self.assertEqual(clicks, [Click(button)])

    def test_typing_arrives_as_change_and_return_events_without_polling(self):
        ui = self.connect(protocol="json", handler_errors="raise")
        edit = ui.create("TEdit", Left=10, Top=20, Text="")
        changes, returns = [], []
        watch = tobrel_watch.on_change(ui, edit, changes.append)
        self.assertIsInstance(watch, tobrel_watch.EventWatch)
        ui.on_event("return", edit, returns.append)
        ui.focus(edit)
        since = len(self.server.log())
        type_text('a="')
        support.press_key("Return")
        deadline = time.monotonic() + 10
        while not returns and time.monotonic() < deadline:
            ui.process_events(0.05)
        self.assertEqual([c.value for c in changes], ["a", "a=", 'a="'])
        self.assertEqual(changes[0], tobrel_watch.Change(edit, "a", ""))
        self.assertEqual([(e.kind, e.name) for e in returns], [("return", edit)])
        self.assertNotIn('"op":"get"', self.server.log()[since:])  # no reads while typing

    def test_a_check_box_is_watched_for_its_state(self):
        ui = self.connect(protocol="json")
        props = dict(Caption="Box", Left=10, Top=20, Width=100)
        box = ui.create("TCheckBox", **props)
        changes = []
        tobrel_watch.on_change(ui, box, changes.append)
        click_widget(props)
        deadline = time.monotonic() + 10
        while not changes and time.monotonic() < deadline:
            ui.process_events(0.05)
        self.assertEqual(changes, [tobrel_watch.Change(box, "cbChecked", "cbUnchecked")])

    def test_a_password_edit_takes_the_typed_password(self):
        ui = self.connect(protocol="json")
        edit = ui.create("TEdit", Left=10, Top=20, Text="", PasswordChar="*")
        ui.focus(edit)
        type_text("s3cret=")
        deadline = time.monotonic() + 5
        while ui.get(edit, "Text")["Text"] != "s3cret=" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(ui.get(edit, "Text", "EchoMode"), {"Text": "s3cret=", "EchoMode": "emPassword"})

    def test_focus_moves_the_keyboard_and_reads_back(self):
        ui = self.connect(protocol="json")
        first = ui.create("TEdit", Left=10, Top=20, Text="")
        second = ui.create("TEdit", Left=10, Top=60, Text="")
        for name in (second, first):
            with self.subTest(name=name):
                ui.focus(name)
                self.assertEqual(ui.get("Form1", "ActiveControl"), {"ActiveControl": name})
        type_text("x")
        deadline = time.monotonic() + 5
        while ui.get(first, "Text")["Text"] != "x" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual((ui.get(first, "Text")["Text"], ui.get(second, "Text")["Text"]), ("x", ""))

    def test_the_window_closing_ends_run(self):
        ui = self.connect(protocol="json")
        exits = []
        ui.on_event("exit", None, exits.append)
        ui.create("TButton", Left=1)
        self.later(0.2, support.quit_from_another_client)
        ui.run()
        self.assertTrue(ui.closed)
        self.assertEqual([(e.kind, e.name) for e in exits], [("exit", "Form1")])

    def test_the_close_button_asks_the_program_first(self):
        ui = self.connect(protocol="json", handler_errors="raise")
        if "close" not in ui.features:
            self.skipTest("the server sends no close events")
        ui.set("Form1", Caption="Closing test")
        closes = []

        @ui.on_close
        def asked(event):
            closes.append(event)
            ui.stop()
        self.later(10, support.quit_from_another_client)  # run ends even if no close comes
        support.request_close("Closing test")
        ui.run()
        self.assertEqual([(e.kind, e.name) for e in closes], [("close", "Form1")])
        self.assertFalse(ui.closed)  # the window stays open
        self.assertEqual(ui.get("Form1", "Caption"), {"Caption": "Closing test"})
        # Without the watch, the close button closes the window again.
        ui.unwatch("Form1", "close")
        support.request_close("Closing test")
        ui.run()
        self.assertTrue(ui.closed)
        self.assertEqual(len(closes), 1)
        self.assertEqual(self.server.wait_exit(5), 0)

    def test_quit_ends_the_server(self):
        ui = self.connect(protocol="json")
        ui.quit()
        self.assertTrue(ui.closed)
        self.assertEqual(self.server.wait_exit(5), 0)


if __name__ == "__main__":
    unittest.main()
