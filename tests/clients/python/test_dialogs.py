"""In-window dialogs against the real server: answered by clicks (and by
Return and Escape), typed answers, the Enabled states they restore, what
becomes of clicks underneath, and a window closed while one is up."""

import re
import subprocess
import time

import support  # first: it puts clients/python on the path
from support import FORM_LEFT, FORM_TOP, ServerTestCase, click_at, click_widget, type_text
from test_watch import geometry

import tobrel
import tobrel_dialogs as dialogs
import tobrel_watch
from tobrel import Click


def press(key):
    subprocess.run(["xdotool", "key", key], check=True, timeout=5)


class DialogTestCase(ServerTestCase):
    def setUp(self):
        super().setUp()
        self.later(20, support.quit_from_another_client)  # a dialog left waiting ends with the window

    def click_button_later(self, button):
        """Clicks button number `button` (1 is OK) of the next dialog that
        comes up, once the server's log shows where it stands."""
        since = len(self.server.log())

        def click():
            where = support.placed(self.server, "%s[0-9]+Button%d" % (dialogs.PREFIX, button), since, 10)
            click_widget(where)
        self.later(0, click)


    def press_later(self, keys, ready):
        """Types these keys once the server's log shows `ready` (a regular
        expression), such as the last widget the next dialog disables."""
        since = len(self.server.log())

        def shown():
            while not re.search(ready, self.server.log()[since:]):
                time.sleep(0.02)
            for key in keys:
                press(key) if key in ("Return", "Escape") else type_text(key)
        self.later(0, shown)


class AnswersTest(DialogTestCase):
    def test_the_dialogs_answer_by_their_buttons(self):
        ui = self.connect(handler_errors="raise")
        for what, call, button, answer in [
            ("message", lambda: dialogs.message(ui, "Saved."), 1, None),
            ("confirm, OK", lambda: dialogs.confirm(ui, "Delete it?"), 1, True),
            ("confirm, Cancel", lambda: dialogs.confirm(ui, "Delete it?"), 2, False),
            ("ask, OK", lambda: dialogs.ask(ui, "Name?", "Ada"), 1, "Ada"),
            ("ask, Cancel", lambda: dialogs.ask(ui, "Name?", "Ada"), 2, None),
        ]:
            with self.subTest(what):
                self.click_button_later(button)
                self.assertEqual(call(), answer)
                self.assertEqual(sorted(ui.classes), ["Form1"])  # the dialog is gone again

    def test_return_presses_ok_and_escape_cancel(self):
        ui = self.connect(handler_errors="raise")
        edit = dict(Left=10, Top=10, Text="")
        name = ui.create("TEdit", edit)
        for what, call, keys, answer in [
            ("message, Return", lambda: dialogs.message(ui, "Saved."), ["Return"], None),
            ("message, Escape", lambda: dialogs.message(ui, "Saved."), ["Escape"], None),
            ("confirm, Return", lambda: dialogs.confirm(ui, "Delete it?"), ["Return"], True),
            ("confirm, Escape", lambda: dialogs.confirm(ui, "Delete it?"), ["Escape"], False),
            ("ask, typed and Return", lambda: dialogs.ask(ui, "Name?"), ["Ada", "Return"], "Ada"),
            ("ask, typed and Escape", lambda: dialogs.ask(ui, "Name?"), ["Ada", "Escape"], None),
        ]:
            with self.subTest(what):
                click_widget(edit)  # the keyboard focus in the form, as a user would have it
                self.press_later(keys, "Received: set %s Enabled=0" % name)
                self.assertEqual(call(), answer)

    def test_ask_returns_what_is_typed(self):
        ui = self.connect()
        with dialogs.Dialog(ui, "Your name?", buttons=("OK", "Cancel"), cancel=1, edit="") as dialog:
            click_widget(geometry(ui, dialog.edit))
            type_text('Ada "Countess" Lovelace, 1815')
            click_widget(geometry(ui, dialog.buttons[0]))
            self.assertEqual(dialog.wait(5), 0)
            self.assertEqual(dialog.answer(), 'Ada "Countess" Lovelace, 1815')

    def test_the_keyboard_focus_moves_from_the_form_into_the_dialog(self):
        ui = self.connect()
        props = dict(Left=10, Top=10, Text="")
        edit = ui.create("TEdit", props)
        click_widget(props)
        type_text("mine")
        with dialogs.Dialog(ui, "Your name?", buttons=("OK", "Cancel"), cancel=1, edit="") as dialog:
            type_text("typed on")  # no click into the dialog's edit first
            click_widget(geometry(ui, dialog.buttons[0]))
            dialog.wait(5)
            self.assertEqual(dialog.answer(), "typed on")
        self.assertEqual(ui.get(edit, "Text"), {"Text": "mine"})

    def test_a_default_the_protocol_cannot_carry_comes_back_as_given(self):
        ui = self.connect()
        self.click_button_later(1)
        self.assertEqual(dialogs.ask(ui, 'Title: "x = {y}"?', default='say "hi" = {}'), 'say "hi" = {}')
        # What the edit showed: look-alikes for what no value can hold.
        self.assertIn('Caption=Title: \u201dx \uff1d \uff5by\uff5d\u201d?', self.server.log())

    def test_the_dialog_stands_in_the_middle_over_the_widgets(self):
        ui = self.connect()
        under = ui.create("TLabel", Caption="under", AutoSize=False, Left=0, Top=0, Width=320, Height=240,
                          Color=0x0000FF, Transparent=False)
        with dialogs.Dialog(ui, "Over it all", title="Dialog") as dialog:
            box = geometry(ui, dialog.box)
            self.assertAlmostEqual(box["Left"] + box["Width"] / 2, 160, delta=0.5)
            self.assertAlmostEqual(box["Top"] + box["Height"] / 2, 120, delta=0.5)
            ok = geometry(ui, dialog.buttons[0])
            self.assertEqual(ok["Left"] + ok["Width"], box["Left"] + box["Width"] - 3 - dialogs.PADDING)
            time.sleep(0.3)  # painted
            # Inside the box, between its frame and the text, the red label underneath does not show.
            x, y = FORM_LEFT + box["Left"] + 6, FORM_TOP + box["Top"] + box["Height"] - 6
            pixel = subprocess.run(["/usr/bin/convert", "x:root[1x1+%d+%d]" % (x, y), "-format",
                                    "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"],
                                   capture_output=True, text=True, check=True).stdout
            outside = subprocess.run(["/usr/bin/convert", "x:root[1x1+%d+%d]" % (FORM_LEFT + 2, FORM_TOP + 2),
                                      "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"],
                                     capture_output=True, text=True, check=True).stdout
            self.assertEqual(outside, "255,0,0")
            red, green, blue = (int(c) for c in pixel.split(","))
            self.assertEqual((red, green), (blue, blue), "a grey, not red shining through: %s" % pixel)
            click_widget(ok)
            dialog.wait(5)
        self.assertEqual(ui.get(under, "Enabled"), {"Enabled": "1"})


class StatesTest(DialogTestCase):
    def widgets(self, ui):
        """Widgets of several kinds, one of them disabled before the dialog."""
        return {
            ui.create("TButton", Caption="b", Left=10, Top=10): "1",
            ui.create("TEdit", Left=10, Top=40, Enabled=False): "0",
            ui.create("TListBox", Left=10, Top=70, Height=40): "1",
            ui.create("TLabel", Caption="l", Left=10, Top=120): "1",
            ui.create("TCheckBox", Caption="c", Left=10, Top=140): "1",
        }

    def enabled(self, ui, names):
        return {name: ui.get(name, "Enabled")["Enabled"] for name in names}

    def test_everything_else_is_disabled_meanwhile_and_restored_exactly(self):
        ui = self.connect()
        states = self.widgets(ui)
        static = ui.create("TStaticText", Caption="s", Left=10, Top=170)  # has no Enabled: left alone
        with dialogs.Dialog(ui, "Busy") as dialog:
            self.assertEqual(self.enabled(ui, states), {name: "0" for name in states})
            self.assertEqual(self.enabled(ui, dialog.buttons), {dialog.buttons[0]: "1"})
            click_widget(geometry(ui, dialog.buttons[0]))
            dialog.wait(5)
        self.assertEqual(self.enabled(ui, states), states)
        self.assertIn(static, ui.classes)

    def test_states_are_restored_when_an_exception_leaves_the_dialog(self):
        ui = self.connect()
        states = self.widgets(ui)
        for what, error, body in [
            ("the program's own", RuntimeError, lambda dialog: (_ for _ in ()).throw(RuntimeError("oops"))),
            ("no answer in time", tobrel.Timeout, lambda dialog: dialog.wait(0.2)),
            ("a refused text", tobrel.CheckError, lambda dialog: ui.set(dialog.label, Color="red")),
        ]:
            with self.subTest(what), self.assertRaises(error):
                with dialogs.Dialog(ui, "Busy") as dialog:
                    body(dialog)
            self.assertEqual(self.enabled(ui, states), states)
            self.assertEqual(sorted(ui.classes), sorted(["Form1"] + list(states)))

    def test_a_widget_destroyed_meanwhile_is_passed_over(self):
        ui = self.connect()
        states = self.widgets(ui)
        gone = next(iter(states))
        with dialogs.Dialog(ui, "Busy") as dialog:
            ui.destroy(gone)
            click_widget(geometry(ui, dialog.buttons[0]))
            dialog.wait(5)
        del states[gone]
        self.assertEqual(self.enabled(ui, states), states)

    def test_a_window_closed_meanwhile_ends_the_dialog(self):
        ui = self.connect()
        self.widgets(ui)
        self.later(0.3, support.quit_from_another_client)
        with self.assertRaises(tobrel.ConnectionLost) as caught:
            dialogs.confirm(ui, "Still there?")
        self.assertTrue(caught.exception.farewell)
        self.assertEqual(self.server.wait_exit(5), 0)

    def test_a_dialog_in_a_click_handler_ends_run_when_the_window_closes(self):
        ui = self.connect()
        props = dict(Caption="Ask", Left=10, Top=10)
        button = ui.create("TButton", props)
        ui.on_click(button, lambda click: dialogs.ask(ui, "Name?"))
        self.later(0.3, click_widget, props)
        self.later(1.0, support.quit_from_another_client)
        ui.run()  # returns: the window closed
        self.assertTrue(ui.closed)


class ClicksMeanwhileTest(DialogTestCase):
    def test_clicks_underneath_and_on_the_dialog(self):
        ui = self.connect()
        props = dict(Caption="Under", Left=10, Top=10)
        button = ui.create("TButton", props)
        seen = []
        ui.on_click(None, seen.append)
        with dialogs.Dialog(ui, "A message", buttons=("OK",)) as dialog:
            click_widget(props)  # disabled: the server sends nothing
            click_at(315, 235)  # the window's background: kept for after the dialog
            label = geometry(ui, dialog.label)
            click_widget(label, 2, 2)  # the dialog's own text: passed over
            click_widget(geometry(ui, dialog.buttons[0]))
            self.assertEqual(dialog.wait(5), 0)
            self.assertEqual(seen, [])  # no handler ran while the dialog was up
        ui.process_events(0.5)
        self.assertEqual(seen, [Click("Form1")])
        click_widget(props)
        ui.process_events(1)
        self.assertEqual(seen, [Click("Form1"), Click(button)])

    def test_timers_and_watches_wait_until_the_dialog_has_closed(self):
        ui = self.connect()
        ticks = []
        ui.every(0.05, lambda: ticks.append(1))
        edit = ui.create("TEdit", Text="before", Left=1)
        changes = []
        tobrel_watch.on_change(ui, edit, changes.append, interval=0.05)
        self.click_button_later(1)
        with dialogs.Dialog(ui, "Wait") as dialog:
            ui.set(edit, Text="meanwhile")
            dialog.wait(5)
        self.assertEqual((ticks, changes), ([], []))
        ui.process_events(0.3)
        self.assertGreater(len(ticks), 0)
        self.assertEqual([c.value for c in changes], ["meanwhile"])  # noticed by the first poll after

    def test_names_stay_apart_from_the_programs_widgets(self):
        ui = self.connect()
        number = int(dialogs.Dialog(ui, "x")._free_prefix()[len(dialogs.PREFIX):])
        mine = ui.create("TButton", Name="TobrelDialog%dBox" % (number + 1), Left=1)
        with dialogs.Dialog(ui, "Named") as dialog:
            self.assertEqual(dialog.box, "TobrelDialog%dBox" % (number + 2))
            # A dialog over a dialog takes the next number.
            with dialogs.Dialog(ui, "Inner") as inner:
                self.assertEqual(inner.box, "TobrelDialog%dBox" % (number + 3))
                self.assertEqual(ui.get(dialog.buttons[0], "Enabled"), {"Enabled": "0"})
                click_widget(geometry(ui, inner.buttons[0]))
                inner.wait(5)
            self.assertEqual(ui.get(dialog.buttons[0], "Enabled"), {"Enabled": "1"})
            click_widget(geometry(ui, dialog.buttons[0]))
            dialog.wait(5)
        self.assertEqual(sorted(ui.classes), ["Form1", mine])
        self.assertEqual(ui.create("TButton", Left=1), "Button2")

    def test_a_second_click_on_ok_answers_no_later_dialog(self):
        ui = self.connect()
        seen = []
        ui.on_click(None, seen.append)
        with dialogs.Dialog(ui, "First") as dialog:
            ok = geometry(ui, dialog.buttons[0])
            click_widget(ok)
            click_widget(ok)  # before the first click is handled
            time.sleep(0.3)
            self.assertEqual(dialog.wait(5), 0)
        with self.assertRaises(tobrel.Timeout):
            with dialogs.Dialog(ui, "Second") as second:
                second.wait(0.5)  # the stale click does not answer it
        ui.process_events(0.3)
        self.assertEqual(seen, [])  # nor does it reach the program's handlers


class ServerDialogsTest(DialogTestCase):
    """The server's own dialogs, in JSON lines, answered by keys once the
    dialog's window has the keyboard focus."""

    def setUp(self):
        super().setUp()
        self.ui = self.connect(protocol="json", handler_errors="raise")
        if not dialogs.native(self.ui):
            self.skipTest("the server offers no dialogs")
        self.titles = iter("Dialog %d" % n for n in range(1, 100))

    def answer_later(self, title, keys):
        def answer():
            deadline = time.monotonic() + 10
            while not support.window_has_focus(title) and time.monotonic() < deadline:
                time.sleep(0.05)
            for key in keys:
                press(key) if key in ("Return", "Escape") else type_text(key)
        self.later(0, answer)

    def test_each_kind_answers_by_keys_and_the_focus_comes_back(self):
        ui = self.ui
        folder = self.server.dir
        (folder / "notes.txt").write_text("x")
        props = dict(Left=10, Top=10, Text="")
        edit = ui.create("TEdit", props)
        for what, call, keys, answer in [
            ("message", lambda t: dialogs.message(ui, "Saved.", t), ["Return"], None),
            ("confirm, Return", lambda t: dialogs.confirm(ui, "Delete it?", t), ["Return"], True),
            ("confirm, Escape", lambda t: dialogs.confirm(ui, "Delete it?", t), ["Escape"], False),
            ("ask, typed", lambda t: dialogs.ask(ui, "Name?", "", t), ['Bob "B" = {x}', "Return"],
             'Bob "B" = {x}'),
            ("ask, its default", lambda t: dialogs.ask(ui, "Name?", "Ada=1", t), ["Return"], "Ada=1"),
            ("ask, Escape", lambda t: dialogs.ask(ui, "Name?", "Ada", t), ["Escape"], None),
            ("ask, a password", lambda t: dialogs.ask(ui, "Password?", "", t, password=True), ["s3cret", "Return"],
             "s3cret"),
            ("open", lambda t: dialogs.open_file(ui, t, directory=str(folder)), ["notes.txt", "Return"],
             str(folder / "notes.txt")),
            ("open, several", lambda t: dialogs.open_file(ui, t, directory=str(folder), multiple=True),
             ['"notes.txt"', "Return"], [str(folder / "notes.txt")]),
            ("save", lambda t: dialogs.save_file(ui, t, directory=str(folder)), ["new.txt", "Return"],
             str(folder / "new.txt")),
            ("directory", lambda t: dialogs.choose_directory(ui, t, directory=str(folder)),
             [str(folder / "cwd"), "Return"], str(folder / "cwd")),
            ("color", lambda t: dialogs.choose_color(ui, t, color="#12AB34"), ["Return"], "#12ab34"),
            ("open, cancelled", lambda t: dialogs.open_file(ui, t), ["Escape"], None),
        ]:
            with self.subTest(what):
                ui.focus(edit)
                title = next(self.titles)
                self.answer_later(title, keys)
                self.assertEqual(call(title), answer)
                self.assertEqual(ui.get("Form1", "ActiveControl"), {"ActiveControl": edit})
        # Typing goes to the form again, into the edit that had the focus.
        type_text("back")
        deadline = time.monotonic() + 5
        while ui.get(edit, "Text")["Text"] != "back" and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(ui.get(edit, "Text"), {"Text": "back"})

    def test_clicks_and_changes_meanwhile_wait_for_the_handlers(self):
        ui = self.ui
        edit = ui.create("TEdit", Left=10, Top=10, Text="")
        changes = []
        tobrel_watch.on_change(ui, edit, changes.append)
        ui.set(edit, Text="")
        title = next(self.titles)

        def change_then_answer():  # a text client changes the edit while the dialog is open
            deadline = time.monotonic() + 10
            while not support.window_has_focus(title) and time.monotonic() < deadline:
                time.sleep(0.05)
            support.send_from_another_client(self.server, "set %s Text=meanwhile" % edit)
            press("Return")
        self.later(0, change_then_answer)
        dialogs.message(ui, "Wait.", title)
        self.assertEqual(changes, [])  # no handler ran while it was open
        deadline = time.monotonic() + 5
        while not changes and time.monotonic() < deadline:
            ui.process_events(0.05)
        self.assertEqual([c.value for c in changes], ["meanwhile"])

    def test_the_window_closing_ends_the_dialog(self):
        self.later(0.5, support.quit_from_another_client)
        with self.assertRaises(tobrel.ConnectionLost) as caught:
            dialogs.confirm(self.ui, "Still there?", next(self.titles))
        self.assertTrue(caught.exception.farewell)

    def test_without_the_servers_dialogs_the_form_holds_them(self):
        # As with a server that offers none: the widget dialogs, in JSON lines.
        ui = self.ui
        ui.features = ui.features - {"dialog"}
        self.click_button_later(1)
        self.assertEqual(dialogs.ask(ui, 'Title: "x = {y}"?', default='say "hi"'), 'say "hi"')
        self.assertEqual(sorted(ui.classes), ["Form1"])

    def test_file_dialogs_need_the_servers(self):
        text = self.connect(protocol="text")
        for call in (dialogs.open_file, dialogs.save_file, dialogs.choose_directory, dialogs.choose_color,
                     lambda ui: dialogs.ask(ui, "Password?", password=True)):
            with self.assertRaises(tobrel.WrongProtocol):
                call(text)


if __name__ == "__main__":
    import unittest
    unittest.main()
