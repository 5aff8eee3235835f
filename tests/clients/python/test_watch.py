"""Timers in the client's event loop and change watches by polling, against
the real server: typing and clicks made with xdotool, changes made by the
program, clicks that arrive while a poll waits for its reply."""

import contextlib
import io
import time

import support
import tobrel
import tobrel_watch
from support import ServerTestCase, click_widget, type_text
from tobrel_watch import Change


def run_until(ui, done, timeout=10.0):
    """Runs the event loop until done() is true; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while not done():
        if time.monotonic() > deadline:
            raise AssertionError("the condition did not come true within %g s" % timeout)
        ui.process_events(0.05)


def geometry(ui, name):
    return {k: int(v) for k, v in ui.get(name, "Left", "Top", "Width", "Height").items()}


class TimerTest(ServerTestCase):
    def test_the_loop_calls_timers_and_cancel_ends_them(self):
        ui = self.connect()
        calls = []
        timer = ui.every(0.05, lambda: calls.append(time.monotonic()))
        run_until(ui, lambda: len(calls) >= 3)
        timer.cancel()
        count = len(calls)
        ui.process_events(0.3)
        self.assertEqual(len(calls), count)

    def test_timers_run_only_inside_the_loop(self):
        ui = self.connect()
        calls = []
        ui.every(0.01, lambda: calls.append(1))
        button = ui.create("TButton", Left=1)
        time.sleep(0.1)
        ui.get(button, "Left")
        with self.assertRaises(tobrel.Timeout):
            ui.wait_click(0.1)
        self.assertEqual(calls, [])  # neither instructions nor wait_click call them
        ui.process_events(0.2)
        self.assertGreater(len(calls), 0)

    def test_a_timer_is_not_called_again_while_it_runs(self):
        ui = self.connect()
        depth, deepest, other = [0], [0], []

        def nested():
            depth[0] += 1
            deepest[0] = max(deepest[0], depth[0])
            ui.process_events(0.2)  # the loop again, inside the timer (as a dialog's wait)
            depth[0] -= 1

        ui.every(0.02, nested)
        ui.every(0.02, lambda: other.append(1))
        ui.process_events(0.5)
        self.assertEqual(deepest[0], 1)
        self.assertGreater(len(other), 5)  # the other timer went on meanwhile

    def test_stop_from_a_timer_ends_run(self):
        ui = self.connect()
        ui.every(0.05, ui.stop)
        self.later(10, support.quit_from_another_client)  # run ends even if the timer fails
        started = time.monotonic()
        ui.run()
        self.assertLess(time.monotonic() - started, 5)
        self.assertFalse(ui.closed)

    def test_intervals_must_be_positive_numbers(self):
        ui = self.connect()
        for interval in (0, -1, "1", None, True):
            with self.subTest(interval=interval), self.assertRaises(ValueError):
                ui.every(interval, lambda: None)

    def test_a_failing_timer_is_reported_and_the_loop_goes_on(self):
        ui = self.connect()
        calls = []

        def failing():
            calls.append(1)
            raise RuntimeError("timer failed")

        ui.every(0.05, failing)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            run_until(ui, lambda: len(calls) >= 2)
        self.assertIn("tobrel: the timer TimerTest.test_a_failing_timer_is_reported_and_the_loop_goes_on."
                      "<locals>.failing; the event loop goes on", err.getvalue())
        self.assertIn("RuntimeError: timer failed", err.getvalue())
        ui.handler_errors = "raise"
        with self.assertRaisesRegex(RuntimeError, "timer failed"):
            ui.process_events(1)


class WatchTest(ServerTestCase):
    def watch(self, ui, name, **kwargs):
        changes = []
        watch = tobrel_watch.on_change(ui, name, changes.append, **kwargs)
        return watch, changes

    def assert_chain(self, changes, first, last):
        """Every change starts where the one before ended, from first to last."""
        self.assertTrue(changes, "no change noticed")
        self.assertEqual(changes[0].previous, first)
        self.assertEqual(changes[-1].value, last)
        for before, after in zip(changes, changes[1:]):
            self.assertEqual(after.previous, before.value)

    def test_typing_into_an_edit_and_a_memo_is_noticed(self):
        ui = self.connect()
        for cls, typed, last in [("TEdit", "hello there", "hello there"),
                                 ("TMemo", "first", ["first"])]:
            with self.subTest(cls=cls):
                props = dict(Left=10, Top=10, Width=200, Height=80)
                name = ui.create(cls, props, **({"Text": ""} if cls == "TEdit" else {"Lines": []}))
                watch, changes = self.watch(ui, name)
                click_widget(props)
                type_text(typed)
                run_until(ui, lambda: changes and changes[-1].value == last)
                self.assert_chain(changes, "" if cls == "TEdit" else [], last)
                self.assertEqual({c.name for c in changes}, {name})
                watch.cancel()
                ui.destroy(name)

    def test_a_selection_made_with_the_mouse_is_noticed(self):
        ui = self.connect()
        props = dict(Left=10, Top=10, Width=150, Height=100)
        box = ui.create("TListBox", props, Items=["zero", "one", "two"])
        watch, changes = self.watch(ui, box)
        ui.on_click(box, lambda click: None)
        click_widget(props, 10, 24)  # the second entry
        run_until(ui, lambda: changes)
        self.assertEqual(changes, [Change(box, 1, -1)])

    def test_changes_the_program_makes_are_noticed_with_their_types(self):
        ui = self.connect()
        cases = [
            # class, properties, watched, the change, value before, value after
            ("TEdit", dict(Text="a"), None, dict(Text="b c"), "a", "b c"),
            ("TComboBox", dict(Text="x", Items=["x", "y"]), None, dict(Text="y"), "x", "y"),
            ("TMemo", dict(Lines=["one"]), None, dict(Lines=["one", "two"]), ["one"], ["one", "two"]),
            ("TListBox", dict(Items=["a", "b"]), None, dict(ItemIndex=1), -1, 1),
            ("TScrollBar", dict(Max=100), None, dict(Position=30), 0, 30),
            ("TCheckBox", dict(Caption="c"), "Checked", dict(Checked=True), "0", "1"),
            ("TButton", dict(Caption="b"), ("Caption", "Width"), dict(Width=90), ("b", "75"), ("b", "90")),
        ]
        for cls, props, prop, change, before, after in cases:
            with self.subTest(cls=cls):
                name = ui.create(cls, props, Left=10, Top=10)
                watch, changes = self.watch(ui, name, prop=prop, interval=0.05)
                ui.process_events(0.15)
                self.assertEqual(changes, [])  # the first read is the starting point
                ui.set(name, change)
                run_until(ui, lambda: changes)
                self.assertEqual(changes, [Change(name, after, before)])
                watch.cancel()
                ui.destroy(name)

    def test_the_window_and_a_widget_without_default_need_a_property(self):
        ui = self.connect()
        button = ui.create("TButton", Left=1)
        for name in (button, "Form1"):
            with self.subTest(name=name), self.assertRaisesRegex(ValueError, "with prop="):
                tobrel_watch.on_change(ui, name, print)
        watch = tobrel_watch.on_change(ui, "Form1", print, prop="ClientWidth")
        self.assertEqual(watch.value, "320")

    def test_a_watch_ends_when_its_widget_is_destroyed(self):
        ui = self.connect()
        edit = ui.create("TEdit", Left=1)
        watch, changes = self.watch(ui, edit, interval=0.05)
        ui.destroy(edit)
        ui.process_events(0.2)
        self.assertFalse(watch.active)
        # A widget destroyed by another client is found missing by the next read.
        edit = ui.create("TEdit", Left=1)
        watch, changes = self.watch(ui, edit, interval=0.05)
        support.send_from_another_client(self.server, "destroy %s {}" % edit)
        run_until(ui, lambda: not watch.active)
        self.assertEqual(changes, [])

    def test_clicks_during_polls_are_all_kept(self):
        ui = self.connect()
        props = dict(Caption="Go", Left=10, Top=60)
        button = ui.create("TButton", props)
        edit = ui.create("TEdit", Left=10, Top=10)
        polls = []
        watch = tobrel_watch.on_change(ui, edit, print, interval=0.01)
        ui.every(0.01, lambda: polls.append(1))
        clicks = []
        ui.on_click(button, clicks.append)
        for _ in range(5):
            self.later(0, click_widget, props)  # while the loop polls
            run_until(ui, lambda n=len(clicks) + 1: len(clicks) >= n)
        ui.process_events(0.3)
        self.assertEqual(clicks, [tobrel.Click(button)] * 5)
        self.assertTrue(watch.active)
        self.assertGreater(len(polls), 10)

    def test_the_default_interval_costs_four_round_trips_a_second(self):
        ui = self.connect()
        edit = ui.create("TEdit", Left=1)
        tobrel_watch.on_change(ui, edit, print)
        log_before = self.server.log().count("get: " + edit)
        started = time.monotonic()
        ui.process_events(2.0)
        elapsed = time.monotonic() - started
        polls = self.server.log().count("get: " + edit) - log_before
        # 4 a second; bounded generously, so that a busy machine passes, and
        # a loop that spins or never polls does not.
        self.assertGreaterEqual(polls, 2)
        self.assertLessEqual(polls, 4 * elapsed + 2)

    def test_a_failing_change_handler_is_named_in_the_report(self):
        ui = self.connect()
        edit = ui.create("TEdit", Left=1, Text="")

        def on_text(change):
            raise RuntimeError("handler failed")

        tobrel_watch.on_change(ui, edit, on_text, interval=0.05)
        support.send_from_another_client(self.server, "set %s Text=new" % edit)
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            ui.process_events(0.5)
        self.assertIn("on_text (change handler of %s); the event loop goes on" % edit, err.getvalue())


if __name__ == "__main__":
    import unittest
    unittest.main()
