"""The client module against the real server under Xvfb: replies and their
errors, real clicks, time-outs, no server, a dropped connection."""

import contextlib
import io
import socket
import threading
import time
import unittest

import support
import tobrel
from support import ServerTestCase, click_at, click_widget
from tobrel import Click


class RepliesTest(ServerTestCase):
    def test_created_widget_reads_back_its_properties(self):
        ui = self.connect()
        name = ui.create("TButton", Caption="Press me, now", Left=10, Top=20)
        self.assertEqual(name, "Button1")
        self.assertEqual(ui.get(name, "Caption", "Left", "Visible"),
                         {"Caption": "Press me, now", "Left": "10", "Visible": "1"})
        self.assertEqual(ui.create("TEdit", Left=10, Top=60), "Edit2")
        # A widget created without properties is still shown and named.
        self.assertEqual(ui.get("Edit2", "Text", "Visible"), {"Text": "Edit2", "Visible": "1"})

    def test_texts_come_back_as_they_were_set(self):
        ui = self.connect()
        label = ui.create("TLabel", Left=10, Top=10)
        for text in ["plain", "two words", "comma, and blank", " lead and trail ", "a,b,,c", "",
                     "semi;colon", "gr\u00fc\u00dfe \u263a", "tab\there", "two\r\nlines", "'single'"]:
            with self.subTest(text=text):
                ui.set(label, Caption=text)
                self.assertEqual(ui.get(label, "Caption"), {"Caption": text})

    def test_numbers_and_truth_values(self):
        ui = self.connect()
        box = ui.create("TCheckBox", Left=10, Top=10, Checked=True, Width=120)
        self.assertEqual(ui.get(box, "Checked", "Width", "Left"), {"Checked": "1", "Width": "120", "Left": "10"})
        ui.set(box, Left=-5, Checked=False)
        self.assertEqual(ui.get(box, "Left", "Checked"), {"Left": "-5", "Checked": "0"})

    def test_lists_reach_the_widget_entry_by_entry(self):
        ui = self.connect()
        box = ui.create("TListBox", Left=10, Top=10, Items=["red", "green", "blue"])
        self.assertEqual(ui.get_list(box, "Items"), ["red", "green", "blue"])
        for entries in [[], ["one"], ["a", "", "b"], ["", ""], ["\u00e9t\u00e9", "x;y"]]:
            with self.subTest(entries=entries):
                ui.set(box, Items=entries)
                self.assertEqual(ui.get_list(box, "Items"), entries)
        ui.set(box, {"Items.CommaText": tobrel.list_value(["buy milk", "a, b"], substitute=True)})
        self.assertEqual([tobrel.from_look_alike(e) for e in ui.get_list(box, "Items")], ["buy milk", "a, b"])

    def test_the_window_itself_is_form1(self):
        ui = self.connect()
        ui.set("Form1", Caption="Main, window")
        self.assertEqual(ui.get("Form1", "Caption", "Left", "Top"), {"Caption": "Main, window", "Left": "682",
                                                                     "Top": "115"})

    def test_error_replies_raise(self):
        ui = self.connect(check=False)  # the server's own replies, not the client's checks
        ui.create("TButton", Left=1)
        for call, error, reply in [
            (lambda: ui.create("TPanel", Left=1), tobrel.UnregisteredComponent, "Unregistered component"),
            (lambda: ui.set("Nope", Left=1), tobrel.WidgetNotFound, "Error: Widget name not found"),
            (lambda: ui.get("Nope", "Left"), tobrel.WidgetNotFound, "Error: Widget name not found"),
            (lambda: ui.destroy("Nope"), tobrel.WidgetNotFound, "Error: Widget name not found"),
            (lambda: ui.destroy("Form1"), tobrel.WidgetNotFound, "Error: Widget name not found"),
            (lambda: ui.set("form1", Caption="x"), tobrel.WidgetNotFound, "Error: Widget name not found"),
        ]:
            with self.subTest(reply=reply, error=error.__name__):
                with self.assertRaises(error) as caught:
                    call()
                self.assertEqual(caught.exception.reply, reply)
        # Nothing of it stuck: the next instruction gets its own reply.
        self.assertEqual(ui.get("Button1", "Left"), {"Left": "1"})

    def test_send_gives_the_raw_reply_or_none(self):
        ui = self.connect()
        ui.create("TButton", Caption="Go", Left=1)
        ui.create("TListBox", Left=100)
        for instruction, reply in [
            ("Set Button1 Left=1", "Unsupported command"),
            ("get Button1 Caption,Align", "Caption=Go,Align="),
            ("get Button1 caption", "caption=Go"),
            ("get ListBox2 Items.Text", "Items.Text"),
            ("destroy Button1", None),  # two words: no reply
            ("get Button1 Foo", None),  # no such property: no reply
            ("set Button1 {Caption=Hello World,Left=10}", "OK"),
            ("get Button1 Caption,Left", '"Caption=Hello World",Left=10'),
        ]:
            with self.subTest(instruction=instruction):
                self.assertEqual(ui.send(instruction), reply)

    def test_get_without_reply_raises_after_the_quiet_time(self):
        ui = self.connect(quiet=0.3, check=False)
        ui.create("TButton", Left=1)
        started = time.monotonic()
        with self.assertRaises(tobrel.NoReply):
            ui.get("Button1", "NoSuchProperty")
        self.assertLess(time.monotonic() - started, 2.0)
        self.assertEqual(ui.get("Button1", "Left"), {"Left": "1"})

    def test_dotted_names_other_than_commatext_come_back_without_value(self):
        ui = self.connect()
        box = ui.create("TListBox", Left=1, Items=["a"])
        self.assertEqual(ui.get(box, "Items.Text", "Left"), {"Items.Text": None, "Left": "1"})

    def test_destroyed_widget_is_gone(self):
        ui = self.connect()
        name = ui.create("TButton", Left=1)
        ui.destroy(name)
        with self.assertRaises(tobrel.WidgetNotFound):
            ui.get(name, "Left")
        self.assertEqual(ui.create("TLabel", Left=1), "Label1")

    def test_class_names_take_the_letter_case_as_written(self):
        ui = self.connect()
        self.assertEqual(ui.create("tbutton", Left=1), "button1")
        with self.assertRaises(tobrel.WidgetNotFound):
            ui.set("Button1", Left=2)
        ui.set("button1", Left=2)

    def test_quit_ends_the_server(self):
        ui = self.connect()
        ui.create("TButton", Left=1)
        ui.quit()
        self.assertTrue(ui.closed)
        self.assertEqual(self.server.wait_exit(5), 0)
        with self.assertRaises(tobrel.ConnectionLost):
            ui.send("get Button1 Left")

    def test_values_that_cannot_be_written_never_reach_the_server(self):
        ui = self.connect()
        name = ui.create("TEdit", Text="before", Left=1)
        box = ui.create("TListBox", Left=100, Items=["before"])
        for widget, props in [(name, {"Text": 'say "hi"'}), (name, {"Text": "a=b"}), (name, {"Text": "{x}"}),
                              (box, {"Items": ["a b"]}), (name, {"Bad name": "x"})]:
            with self.subTest(props=props):
                with self.assertRaises(tobrel.ValueNotExpressible):
                    ui.set(widget, props)
        self.assertEqual(ui.get(name, "Text"), {"Text": "before"})
        self.assertEqual(ui.get_list(box, "Items"), ["before"])
        self.assertNotIn("say", self.server.log())

    def test_one_switch_substitutes_in_values_and_list_entries(self):
        ui = self.connect(substitute=True)
        box = ui.create("TListBox", Left=10, Top=10, Items=["buy milk", "a, b", 'say "hi"'], Hint='x="1", y')
        self.assertEqual([tobrel.from_look_alike(e) for e in ui.get_list(box, "Items")],
                         ["buy milk", "a, b", 'say "hi"'])
        # A value keeps its blanks and commas; only the quotes and the equals sign stand in.
        self.assertEqual(ui.get(box, "Hint"), {"Hint": "x\uff1d\u201d1\u201d, y"})
        ui.substitute = False
        with self.assertRaises(tobrel.ValueNotExpressible):
            ui.set(box, Items=["buy milk"])


class ChecksTest(ServerTestCase):
    """What the server would stop at (with its error box in front of the
    user), or drop without a word, is refused before sending."""

    def received(self):
        return self.server.log().count(" -> Received: ")

    def test_mistakes_are_refused_before_anything_is_sent(self):
        ui = self.connect()
        button = ui.create("TButton", Caption="Go", Left=10, Top=10)
        box = ui.create("TCheckBox", Left=10, Top=50)
        items = ui.create("TListBox", Left=150, Top=10)
        cases = [
            (lambda: ui.create("TButon", Caption="Go"), tobrel.UnknownClass,
             "there is no widget class 'TButon'; did you mean 'TButton'?"),
            (lambda: ui.create("TForm1"), tobrel.UnknownClass,
             "'TForm1' is the class of the window itself, which is there once, as Form1"),
            (lambda: ui.create("TPersistent"), tobrel.UnknownClass, "'TPersistent' is no control"),
            (lambda: ui.create("TButton", Captoin="Go", Left=10, Top=10), tobrel.UnknownProperty,
             "TButton has no property 'Captoin'; did you mean 'Caption'?"),
            (lambda: ui.set("Form1", Captoin="x"), tobrel.UnknownProperty, "TForm1 has no property 'Captoin'"),
            (lambda: ui.set(button, Left="abc"), tobrel.InvalidValue,
             "TButton's Left takes a whole number (decimal, or $ or 0x hexadecimal, % binary, & octal, "
             "with an optional sign), which 'abc' is not"),
            (lambda: ui.set(button, Left="1e3"), tobrel.InvalidValue, "which '1e3' is not"),
            (lambda: ui.set(button, Left="10 "), tobrel.InvalidValue, "which '10 ' is not"),
            (lambda: ui.set(button, Left=2 ** 31), tobrel.InvalidValue,
             "TButton's Left takes a number from -2147483648 to 2147483647, not 2147483648"),
            (lambda: ui.set(button, Left="$FFFFFFFF"), tobrel.InvalidValue, "not 4294967295"),
            (lambda: ui.set(button, Cursor=-32769), tobrel.InvalidValue, "from -32768 to 32767, not -32769"),
            (lambda: ui.set("Form1", AlphaBlendValue=256), tobrel.InvalidValue,
             "TForm1's AlphaBlendValue takes a number from 0 to 255, not 256"),
            (lambda: ui.set(box, Checked="true"), tobrel.InvalidValue,
             "TCheckBox's Checked takes 0, 1, True or False, not 'true'"),
            (lambda: ui.set(box, Checked=2), tobrel.InvalidValue, "not 2"),
            (lambda: ui.set(button, Caption=["a", "b"]), tobrel.InvalidValue,
             "TButton's Caption holds no list, so it cannot take ['a', 'b']"),
            (lambda: ui.set(items, Items="a,b"), tobrel.InvalidValue,
             "TListBox's Items holds a list: give it a list of entries, not 'a,b'"),
            (lambda: ui.set(items, {"Items.Text": "x"}), tobrel.UnknownProperty,
             "TListBox's Items is written as Items.CommaText, not as 'Items.Text'"),
            (lambda: ui.set(button, {"Caption.CommaText": "x"}), tobrel.InvalidValue,
             "TButton's Caption holds no list, so Caption.CommaText reaches nothing"),
            (lambda: ui.set(items, {"Itmes.CommaText": "x"}), tobrel.UnknownProperty,
             "TListBox has no property 'Itmes'; did you mean 'Items'?"),
            (lambda: ui.set(button, Name="9lives"), tobrel.InvalidValue, "'9lives' is no widget name"),
            (lambda: ui.set(button, Name="listbox3"), tobrel.InvalidValue,
             "the name 'listbox3' is taken: another component of the window is ListBox3"),
            (lambda: ui.set(button, Name="server"), tobrel.InvalidValue, "another component of the window is Server"),
            (lambda: ui.get(button, "Captoin"), tobrel.UnknownProperty, "did you mean 'Caption'?"),
            (lambda: ui.get(button, "Foo.CommaText"), tobrel.UnknownProperty, "TButton has no property 'Foo'"),
            (lambda: ui.get(items, "Items.CommaText.x"), tobrel.UnknownProperty,
             "TListBox has no property 'Items.CommaText.x'"),
        ]
        before = self.received()
        for call, error, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(error) as caught:
                    call()
                self.assertIsInstance(caught.exception, tobrel.CheckError)
                self.assertIn(message, str(caught.exception))
        self.assertEqual(self.received(), before)
        # As the server would have answered: old handlers keep working.
        with self.assertRaises(tobrel.UnregisteredComponent) as caught:
            ui.create("TPanel")
        self.assertEqual(caught.exception.reply, "Unregistered component")
        with self.assertRaises(tobrel.NoReply):
            ui.get(button, "Foo")

    def test_send_refuses_what_the_server_cannot_read_as_meant(self):
        ui = self.connect(quiet=0.3)
        ui.create("TEdit", Left=10, Top=10)
        cases = [  # the same words as tobrel-cli's
            ("create TButton {Caption,Left=20}", "the item 'Caption' is not name=value: the server stops at it"),
            ("create TButton {}",
             "the property list is empty: the server stops at its one empty item; give at least one name=value"),
            ("set Edit1 {Left=1,}", "the property list holds an empty item (two commas in a row, or one at an "
                                    "end): the server stops at it"),
            ('set Edit1 Text="a=b"',
             "the item 'Text=a=b' is not name=value (a value cannot hold '='): the server stops at it"),
            ("set Edit3 Text=a b c", "the server would see 5 words, not 3, and answer nothing; braces keep the "
                                     "blanks of a property list: {Text=a b c}"),
            ("get Edit1 {Text} Left", "the server would see 4 words, not 3, and answer nothing; braces keep the "
                                      "blanks of a property list"),
        ]
        before = self.received()
        for instruction, message in cases:
            with self.subTest(instruction=instruction):
                with self.assertRaises(tobrel.MalformedInstruction) as caught:
                    ui.send(instruction)
                self.assertIsInstance(caught.exception, tobrel.CheckError)
                self.assertEqual(str(caught.exception), message)
        self.assertEqual(self.received(), before)
        self.assertEqual(ui.send('set Edit1 Text="a b c"'), "OK")
        # Unchecked, they reach the server, which answers as it does.
        ui.check = False
        self.assertEqual(ui.send("set Edit1 Text=a b c"), None)
        self.assertEqual(ui.send("create TButton {}"), "Button2")
        self.assertEqual(self.received(), before + 3)
        self.assertEqual(ui.get("Edit1", "Text"), {"Text": "a b c"})

    def test_what_the_server_takes_passes(self):
        ui = self.connect()
        button = ui.create("tbutton", caption="Go", LEFT=" 7", Top="$10")
        box = ui.create("TCheckBox", Left=10, Top=50, Checked="1")
        items = ui.create("TListBox", Left=150, Top=10, Items=["a", "b"])
        self.assertEqual(ui.get(button, "Caption", "Left", "Top"), {"Caption": "Go", "Left": "7", "Top": "16"})
        for props, read in [
            (dict(Left="-0x10"), {"Left": "-16"}),
            (dict(Left="%101", Width="&17"), {"Left": "5", "Width": "15"}),
            (dict(Left=-100, Top="+0"), {"Left": "-100", "Top": "0"}),
            (dict(Cursor=-32768), {"Cursor": "-32768"}),
        ]:
            with self.subTest(props=props):
                ui.set(button, **props)
                self.assertEqual(ui.get(button, *read), read)
        ui.set(box, Checked=False)
        self.assertEqual(ui.get(box, "Checked"), {"Checked": "0"})
        ui.set("Form1", AlphaBlendValue=255)
        self.assertEqual(ui.get("Form1", "AlphaBlendValue"), {"AlphaBlendValue": "255"})
        ui.set(items, {"Items.CommaText": "x,y z"})
        self.assertEqual(ui.get_list(items, "Items"), ["x", "y", "z"])
        self.assertEqual(ui.get(items, "Items.Text"), {"Items.Text": None})

    def test_renames_and_destroy_keep_the_classes_current(self):
        ui = self.connect()
        button = ui.create("TButton", Left=10, Top=10)
        self.assertEqual(ui.classes, {"Form1": "TForm1", button: "TButton"})
        ui.set(button, Name="Ok")
        self.assertEqual(ui.create("TLabel", Name="Note", Left=10, Top=60), "Note")
        self.assertEqual(ui.send("create tcheckbox {Left=10,Top=90,Name=Box}"), "checkbox3")
        self.assertEqual(ui.classes, {"Form1": "TForm1", "Ok": "TButton", "Note": "TLabel", "Box": "TCheckBox"})
        with self.assertRaises(tobrel.UnknownProperty):
            ui.set("Ok", Checked=1)
        with self.assertRaises(tobrel.InvalidValue):
            ui.set("Box", Checked="yes")
        # The old name is no widget's any more: sent as it is, and the server says so.
        with self.assertRaises(tobrel.WidgetNotFound):
            ui.set(button, Captoin="x")
        ui.destroy("Ok")
        self.assertNotIn("Ok", ui.classes)
        ui.set("Note", Name="")  # a widget without a name cannot be addressed
        self.assertEqual(ui.classes, {"Form1": "TForm1", "Box": "TCheckBox"})

    def test_widgets_of_unknown_class_and_send_go_unchecked(self):
        ui = self.connect(quiet=0.3)
        ui.create("TButton", Left=10, Top=10)
        support.send_from_another_client(self.server, "create TButton {Left=10,Top=50}")
        with self.assertRaises(tobrel.NoReply) as caught:
            ui.get("Button2", "Captoin")  # created by another client: the server is asked
        self.assertNotIsInstance(caught.exception, tobrel.CheckError)
        self.assertIn("Button2", ui.strays)  # its reply came here
        before = self.received()
        self.assertEqual(ui.send("get Button1 Captoin"), None)
        ui.check = False
        with self.assertRaises(tobrel.NoReply) as caught:
            ui.get("Button1", "Captoin")
        self.assertNotIsInstance(caught.exception, tobrel.CheckError)
        self.assertEqual(self.received(), before + 2)


class ClicksTest(ServerTestCase):
    WIDGETS = [
        # class, properties, where to click (relative to Left, Top), expected value
        ("TButton", dict(Caption="Press", Left=10, Top=20), (8, 8), None),
        ("TListBox", dict(Left=10, Top=20, Width=150, Height=100, Items=["zero", "one"]), (10, 24), "1"),
        ("TComboBox", dict(Left=10, Top=20, Width=150, Text="some text"), (8, 8), "some text"),
        ("TLabel", dict(Caption="A label", Left=10, Top=20), (5, 5), None),
    ]

    def test_real_clicks_arrive_with_their_values(self):
        ui = self.connect()
        for cls, props, (dx, dy), value in self.WIDGETS:
            with self.subTest(cls=cls):
                name = ui.create(cls, **props)
                click_widget(props, dx, dy)
                self.assertEqual(ui.wait_click(timeout=3), Click(name, value))
                ui.destroy(name)

    def test_a_click_on_the_window_outside_widgets(self):
        ui = self.connect()
        ui.create("TButton", Left=10, Top=10)
        click_at(300, 220)
        self.assertEqual(ui.wait_click(timeout=3), Click("Form1"))

    def test_a_state_change_by_set_arrives_after_the_reply(self):
        ui = self.connect()
        box = ui.create("TCheckBox", Left=10, Top=10, Checked=True)  # no notice inside create
        ui.set(box, Checked=False)
        self.assertEqual(ui.wait_click(timeout=2), Click(box))
        self.assertEqual(ui.get(box, "Checked"), {"Checked": "0"})
        self.assertEqual(ui.pending_clicks(), [])

    def test_clicks_made_while_the_client_is_busy_stay_apart_from_the_next_reply(self):
        ui = self.connect()
        props = dict(Caption="Go", Left=10, Top=10)
        button = ui.create("TButton", **props)
        box = ui.create("TListBox", Left=150, Top=10, Width=100, Height=80, Items=["a", "b"])
        click_widget(props)
        click_at(160, 16)
        time.sleep(0.5)  # both notifications wait unread in the socket
        self.assertEqual(ui.get(button, "Caption", "Left"), {"Caption": "Go", "Left": "10"})
        self.assertEqual(ui.pending_clicks(), [Click(button), Click(box, "0")])

    def test_a_renamed_widget_clicks_under_its_new_name(self):
        ui = self.connect()
        props = dict(Left=10, Top=10, Width=100, Height=80, Items=["a", "b"])
        for how in ["set", "create"]:
            with self.subTest(how=how):
                if how == "set":
                    self.assertEqual(ui.create("TListBox", **props), "ListBox1")
                    ui.set("ListBox1", Name="Colours")
                else:
                    self.assertEqual(ui.create("TListBox", Name="Colours", **props), "Colours")
                click_widget(props)
                self.assertEqual(ui.wait_click(timeout=3), Click("Colours", "0"))
                self.assertEqual(ui.get("Colours", "Left"), {"Left": "10"})
                ui.destroy("Colours")

    def test_handlers_run_until_stop(self):
        ui = self.connect()
        props = dict(Caption="Go", Left=10, Top=10)
        button = ui.create("TButton", **props)
        label = ui.create("TLabel", Caption="before", Left=10, Top=60)
        seen = []

        @ui.on_click(button)
        def pressed(click):
            ui.set(label, Caption="pressed")  # handlers may send instructions
            ui.stop()

        ui.on_click(None, seen.append)
        self.later(0.2, click_widget, props)
        self.later(10, support.quit_from_another_client)  # run ends even if the click goes astray
        ui.run()
        self.assertEqual(seen, [Click(button)])
        self.assertEqual(ui.get(label, "Caption"), {"Caption": "pressed"})

    def test_a_failing_handler_is_reported_and_the_loop_goes_on(self):
        ui = self.connect()
        props = dict(Caption="Go", Left=10, Top=10)
        button = ui.create("TButton", **props)
        label = ui.create("TLabel", Caption="before", Left=10, Top=60)
        calls, seen = [], []

        @ui.on_click(button)
        def pressed(click):
            calls.append(click)
            if len(calls) == 1:
                ui.set(label, Caption='say "hi"')  # cannot be written: raises before sending
            ui.stop()

        ui.on_click(None, seen.append)  # the other handlers of the click still run
        self.later(0.2, click_widget, props)
        self.later(1.0, click_widget, props)
        self.later(10, support.quit_from_another_client)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            ui.run()
        self.assertEqual(calls, [Click(button), Click(button)])
        self.assertEqual(seen, [Click(button), Click(button)])
        report = err.getvalue()
        self.assertIn("tobrel: the click handler ", report)
        self.assertIn("pressed failed on click %s; the event loop goes on" % button, report)
        self.assertIn("Traceback (most recent call last):", report)
        self.assertIn("tobrel.ValueNotExpressible: value 'say \"hi\"'", report)
        self.assertEqual(ui.get(label, "Caption"), {"Caption": "before"})

    def test_a_failing_handler_can_raise_instead(self):
        ui = self.connect(handler_errors="raise")
        props = dict(Caption="Go", Left=10, Top=10)
        button = ui.create("TButton", **props)

        @ui.on_click(button)
        def pressed(click):
            raise RuntimeError("handler failed")

        click_widget(props)
        err = io.StringIO()
        with contextlib.redirect_stderr(err), self.assertRaisesRegex(RuntimeError, "handler failed"):
            ui.process_events(timeout=3)
        self.assertEqual(err.getvalue(), "")
        self.assertEqual(ui.get(button, "Caption"), {"Caption": "Go"})  # the client stays usable

    def test_process_events_calls_handlers_for_what_arrives(self):
        ui = self.connect()
        props = dict(Caption="Go", Left=10, Top=10)
        button = ui.create("TButton", **props)
        seen = []
        ui.on_click(button, seen.append)
        self.assertEqual(ui.process_events(), 0)
        click_widget(props)
        self.assertEqual(ui.process_events(timeout=3), 1)
        self.assertEqual(seen, [Click(button)])

    def test_events_end_when_clicks_stop_coming(self):
        ui = self.connect()
        props = dict(Caption="Go", Left=10, Top=10)
        button = ui.create("TButton", **props)
        click_widget(props)
        click_widget(props)
        started = time.monotonic()
        self.assertEqual(list(ui.events(timeout=1.0)), [Click(button), Click(button)])
        self.assertLess(time.monotonic() - started, 5.0)

    def closed_by_another_client_during(self, wait):
        ui = self.connect()
        ui.create("TButton", Left=10, Top=10)
        self.later(0.3, support.quit_from_another_client)
        wait(ui)
        self.assertTrue(ui.closed)
        self.assertIn("Tobrel Exiting", ui.strays)
        self.assertEqual(self.server.wait_exit(5), 0)

    def test_closing_the_window_ends_run(self):
        self.closed_by_another_client_during(lambda ui: ui.run())

    def test_closing_the_window_ends_the_events(self):
        self.closed_by_another_client_during(lambda ui: self.assertEqual(list(ui.events()), []))

    def test_waiting_for_a_click_times_out(self):
        ui = self.connect()
        started = time.monotonic()
        with self.assertRaises(tobrel.Timeout) as caught:
            ui.wait_click(timeout=0.4)
        elapsed = time.monotonic() - started
        self.assertIsInstance(caught.exception, TimeoutError)
        self.assertGreaterEqual(elapsed, 0.4)
        self.assertLess(elapsed, 2.0)

    def test_waiting_for_one_widget_keeps_the_others_queued(self):
        ui = self.connect()
        first = dict(Caption="One", Left=10, Top=10)
        second = dict(Caption="Two", Left=120, Top=10)
        one = ui.create("TButton", **first)
        two = ui.create("TButton", **second)
        click_widget(first)
        click_widget(second)
        self.assertEqual(ui.wait_click(timeout=3, names=[two]), Click(two))
        self.assertEqual(ui.pending_clicks(), [Click(one)])


class FakeServer:
    """A listener on a free port that greets (or not) and then behaves as
    told, for failures the real server does not show on demand."""

    def __init__(self, greet=True, then="silent"):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.greet, self.then = greet, then
        self.received = []
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        conn, _ = self.listener.accept()
        with conn:
            if self.greet:
                conn.sendall(b"Tobrel Ready\r\n")
            if self.then == "close":
                return
            conn.settimeout(5)
            try:
                data = conn.recv(4096)
            except OSError:
                return
            self.received.append(data)
            if self.then == "farewell":
                conn.sendall(b"exit")
            elif self.then == "silent":
                time.sleep(3)

    def close(self):
        self.listener.close()
        self.thread.join(5)


class FailuresTest(unittest.TestCase):
    def fake(self, **kwargs):
        server = FakeServer(**kwargs)
        self.addCleanup(server.close)
        return server

    def test_no_server_is_reported_at_once(self):
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()  # a port on which nothing listens
        for wait in [0.0, 0.5]:
            with self.subTest(wait=wait):
                started = time.monotonic()
                with self.assertRaises(tobrel.ServerNotRunning) as caught:
                    tobrel.Client(port=port, timeout=2, wait=wait)
                elapsed = time.monotonic() - started
                self.assertIsInstance(caught.exception, ConnectionError)
                self.assertIn(str(port), str(caught.exception))
                self.assertGreaterEqual(elapsed, wait)
                self.assertLess(elapsed, wait + 1.0)

    def test_an_unknown_handler_error_mode_is_refused_before_connecting(self):
        with self.assertRaisesRegex(ValueError, "handler_errors must be one of print, raise, not 'ignore'"):
            tobrel.Client(port=1, handler_errors="ignore")

    def test_waiting_connects_once_the_server_is_up(self):
        servers = []
        starter = threading.Timer(0.3, lambda: servers.append(support.Server()))
        starter.start()
        self.addCleanup(lambda: [s.stop() for s in servers])
        ui = tobrel.Client(timeout=3, wait=15)
        self.addCleanup(ui.close)
        self.assertEqual(ui.create("TButton", Left=1), "Button1")

    def test_a_reply_that_does_not_come_times_out(self):
        server = self.fake(then="silent")
        ui = tobrel.Client(port=server.port, timeout=0.5)
        self.addCleanup(ui.close)
        started = time.monotonic()
        with self.assertRaises(tobrel.Timeout):
            ui.set("Button1", Left=1)
        self.assertLess(time.monotonic() - started, 2.0)
        self.assertEqual(server.received, [b"set Button1 Left=1"])

    def test_no_greeting(self):
        server = self.fake(greet=False, then="silent")
        started = time.monotonic()
        with self.assertRaises(tobrel.NotCurrentClient):
            tobrel.Client(port=server.port, timeout=0.5)
        self.assertLess(time.monotonic() - started, 2.0)

    def test_connection_ending_while_a_reply_is_awaited(self):
        for then, farewell in [("drop", False), ("farewell", True)]:
            with self.subTest(then=then):
                server = self.fake(then=then)
                ui = tobrel.Client(port=server.port, timeout=2)
                with self.assertRaises(tobrel.ConnectionLost) as caught:
                    ui.set("Button1", Left=1)
                self.assertEqual(caught.exception.farewell, farewell)
                self.assertTrue(ui.closed)
                with self.assertRaises(tobrel.ConnectionLost):
                    ui.send("get Button1 Left")

    def test_connection_ending_while_a_click_is_awaited(self):
        server = self.fake(then="close")
        ui = tobrel.Client(port=server.port, timeout=2)
        self.addCleanup(ui.close)
        with self.assertRaises(tobrel.ConnectionLost) as caught:
            ui.wait_click(timeout=3)
        self.assertFalse(caught.exception.farewell)
        with self.assertRaises(tobrel.ConnectionLost):
            list(ui.events())


class RealServerGoneTest(ServerTestCase):
    def test_a_second_client_gets_no_greeting(self):
        first = self.connect()
        started = time.monotonic()
        with self.assertRaises(tobrel.NotCurrentClient):
            tobrel.Client(timeout=0.5)
        self.assertLess(time.monotonic() - started, 2.0)
        # The greeting meant for it came here, and does not pass for a reply.
        self.assertEqual(first.create("TButton", Left=1), "Button1")
        self.assertIn("Tobrel Ready", first.strays)

    def test_a_killed_server_drops_the_connection(self):
        ui = self.connect()
        ui.create("TButton", Left=1)
        self.server.kill()
        with self.assertRaises(tobrel.ConnectionLost) as caught:
            ui.wait_click(timeout=3)
        self.assertFalse(caught.exception.farewell)
        with self.assertRaises(tobrel.ConnectionLost):
            ui.get("Button1", "Left")

    def test_no_server_on_the_port_after_quit(self):
        ui = self.connect()
        ui.quit()
        self.server.wait_exit(5)
        with self.assertRaises(tobrel.ServerNotRunning):
            tobrel.Client(timeout=1)


if __name__ == "__main__":
    unittest.main()
