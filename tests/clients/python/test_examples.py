"""The example programs against the real server, with the user's part played
by xdotool: clicks on the widgets where the examples put them, and typing."""

import os
import subprocess
import sys
import time

import support
from support import REPO, Program, ServerTestCase, click_at, placed, type_text

EXAMPLES = REPO / "examples"
sys.path.insert(0, str(EXAMPLES / "python"))

import locked_todo  # noqa: E402  (for its layout)
import todo  # noqa: E402


def inside(props, dx=8, dy=8):
    return props["Left"] + dx, props["Top"] + dy


class ExampleTestCase(ServerTestCase):
    PROTOCOL = None  # the client's choice in the example (None: the text protocol of these tests)

    def start(self, *argv):
        env = None if self.PROTOCOL is None else dict(os.environ, TOBREL_PROTOCOL=self.PROTOCOL)
        program = Program(list(argv), env=env)
        self.addCleanup(program.kill)
        return program

    def assert_ends(self, program, code=0):
        got, rest = program.finish()
        self.assertEqual(got, code, "output: %r; stderr: %r" % (program.seen, program.stderr))
        return rest


class HelloShellTest(ExampleTestCase):
    HELLO = dict(Left=20, Top=60)  # as hello.sh places its buttons
    BYE = dict(Left=120, Top=60)

    def test_hello_counts_clicks_and_bye_ends_the_server(self):
        program = self.start("bash", str(EXAMPLES / "shell" / "hello.sh"))
        program.wait_line("waiting for clicks")
        for count in (1, 2):
            click_at(*inside(self.HELLO))
            program.wait_line("> set Label1 {Caption=Hello %d times}" % count)
            self.assertEqual(program.wait_line("<"), "< OK")
        click_at(*inside(self.BYE))
        program.wait_line("clicked: Button3")
        self.assertEqual(program.wait_line("<"), "< Tobrel Exiting")
        self.assert_ends(program)
        self.assertEqual(program.seen[:3], ["< Tobrel Ready", "> set Form1 Caption=Hello", "< OK"])
        self.assertIn("< Label1", program.seen)
        self.assertEqual(self.server.wait_exit(5), 0)

    def test_without_server(self):
        self.server.stop()
        program = self.start("bash", str(EXAMPLES / "shell" / "hello.sh"))
        self.assert_ends(program, 1)
        self.assertIn("no Tobrel server", program.stderr)


class AskShellTest(ExampleTestCase):
    EDIT = dict(Left=10, Top=40)  # as ask.sh places them
    OK = dict(Left=10, Top=80)

    def ask(self, question):
        program = self.start("bash", str(EXAMPLES / "shell" / "ask.sh"), question)
        self.server.wait_log("Received: create TButton {Caption=OK,Left=10,Top=80}")
        time.sleep(0.2)
        return program

    def answered(self, question, answer):
        program = self.ask(question)
        self.assertIn("properties[0]: Caption=%s" % question, self.server.log())
        click_at(*inside(self.EDIT))
        if answer:
            type_text(answer)
        click_at(*inside(self.OK))
        self.assertEqual(self.assert_ends(program), [answer])
        self.assertEqual(self.server.wait_exit(5), 0)

    def test_prints_the_answer_typed_when_ok_is_clicked(self):
        self.answered("Your name, please?", 'Ada "Countess" Lovelace, 1815')

    def test_an_empty_answer_is_an_empty_line(self):
        self.answered("Anything?", "")

    def test_closing_the_window_gives_no_answer(self):
        program = self.ask("Still there?")
        support.quit_from_another_client()
        self.assertEqual(self.assert_ends(program, 1), [])
        self.assertIn("without an answer", program.stderr)

    def test_a_question_that_cannot_be_shown_is_refused(self):
        for question in ['say "hi"', "a=b", "{x}"]:
            with self.subTest(question=question):
                program = self.start("bash", str(EXAMPLES / "shell" / "ask.sh"), question)
                self.assert_ends(program, 2)
        self.assertNotIn("Connection to client", self.server.log())


class HelloPythonTest(ExampleTestCase):
    BUTTON = dict(Left=20, Top=50)  # as hello.py places them
    QUIT = dict(Left=130, Top=50)

    def test_counts_clicks_until_quit(self):
        program = self.start(sys.executable, str(EXAMPLES / "python" / "hello.py"))
        program.wait_line("ready")
        for count in (1, 2, 3):
            click_at(*inside(self.BUTTON))
            self.assertEqual(program.wait_line("clicked"), "clicked %d" % count)
        click_at(*inside(self.QUIT))
        self.assertEqual(self.assert_ends(program), ["bye after 3 clicks"])
        self.assertEqual(self.server.wait_exit(5), 0)
        caption = '"Clicked 3 times"' if self.PROTOCOL == "auto" else "Clicked 3 times"
        self.assertIn("properties[0]: Caption=" + caption, self.server.log())


class HelloPythonJsonTest(HelloPythonTest):
    PROTOCOL = "auto"  # as a user runs it: JSON lines, which the server offers


class TodoTest(ExampleTestCase):
    def add(self, program, task):
        click_at(*inside(todo.EDIT))
        type_text(task)
        click_at(*inside(todo.ADD))
        self.assertEqual(program.wait_line("added:"), "added: " + task)
        return program.wait_line("list:")

    def test_adds_and_removes_tasks(self):
        program = self.start(sys.executable, str(EXAMPLES / "python" / "todo.py"))
        program.wait_line("ready")
        self.assertEqual(self.add(program, "buy milk"), "list: buy milk")
        self.assertEqual(self.add(program, "call mom, later"), "list: buy milk | call mom, later")
        self.assertEqual(self.add(program, "water plants"), "list: buy milk | call mom, later | water plants")
        click_at(*inside(todo.LIST, 10, 24))  # the second entry
        click_at(*inside(todo.REMOVE))
        self.assertEqual(program.wait_line("removed:"), "removed: call mom, later")
        self.assertEqual(program.wait_line("list:"), "list: buy milk | water plants")
        # An empty edit adds nothing.
        click_at(*inside(todo.ADD))
        support.quit_from_another_client()
        self.assertEqual(self.assert_ends(program), ["window closed; left to do: buy milk | water plants"])
        self.assertEqual(self.server.wait_exit(5), 0)
        self.assertEqual("speaks JSON lines" in self.server.log(), self.PROTOCOL == "auto")
        # The entries as they are in JSON lines, with look-alikes in text.
        entry = "call mom, later" if self.PROTOCOL == "auto" else "call\u00a0mom\u201a\u00a0later"
        self.assertIn(entry, self.server.log())


class TodoJsonTest(TodoTest):
    PROTOCOL = "auto"


class ContactTest(ExampleTestCase):
    # The widgets in the order contact.py creates them.
    NAME, MAIL, TEXT, HINT, CLEAR, SEND = "Edit2", "Edit4", "Memo6", "Label7", "Button8", "Button9"

    def click(self, name, dx=8, dy=8):
        click_at(*inside(placed(self.server, name), dx, dy))

    def answer(self, dialog, button):
        """Clicks a button of the program's dialog number `dialog` (1 is OK)."""
        self.click("TobrelDialog%dButton%d" % (dialog, button))

    def press(self, dialog, key):
        """Presses a key in the program's dialog number `dialog` once it has
        disabled the form (Send is the last widget it disables)."""
        deadline = time.monotonic() + 5
        while True:
            log = self.server.log()
            start = log.find("Name=TobrelDialog%dBox," % dialog)
            if start >= 0 and "Received: set %s Enabled=0" % self.SEND in log[start:]:
                break
            self.assertLess(time.monotonic(), deadline, "dialog %d did not come\n%s" % (dialog, self.server.describe()))
            time.sleep(0.02)
        subprocess.run(["xdotool", "key", key], check=True, timeout=5)

    def fill(self, name, mail, text):
        for field, typed in ((self.NAME, name), (self.MAIL, mail), (self.TEXT, text)):
            self.click(field)
            type_text(typed)

    def test_sends_what_was_typed_once_confirmed(self):
        program = self.start(sys.executable, str(EXAMPLES / "python" / "contact.py"))
        program.wait_line("ready")
        self.assertIn("properties[0]: Caption=Please give your name.", self.server.log())
        self.click(self.SEND)  # disabled: nothing happens
        self.fill("Ada Lovelace", "ada@example", "Hello there")
        self.server.wait_log("Caption=The e-mail address is not complete.")
        self.click(self.MAIL, 150)
        type_text(".org")
        self.server.wait_log("Received: set %s Enabled=1" % self.SEND)
        self.assertIn('Caption=Ready to send.', self.server.log())
        self.click(self.SEND)
        self.answer(1, 1)  # OK
        self.assertEqual(program.wait_line("sent:"), "sent: Ada Lovelace <ada@example.org>: Hello there")
        self.press(2, "Return")  # the thanks
        self.server.wait_log("Received: set %s Lines.CommaText=" % self.TEXT)
        # Clear, but cancelled with Escape; then cleared.
        before_filling = len(self.server.log())
        self.fill("B", "b@c.de", "x")
        # Send enabled again by this filling (dialogs enabled it before, too).
        self.server.wait_log("Received: set %s Enabled=1" % self.SEND, since=before_filling)
        self.click(self.CLEAR)
        self.press(3, "Escape")  # nothing printed
        self.server.wait_log("Received: destroy TobrelDialog3Box")
        self.click(self.CLEAR)
        self.answer(4, 1)
        self.assertEqual(program.wait_line("cleared"), "cleared")
        support.quit_from_another_client()
        self.assertEqual(self.assert_ends(program), ["window closed"])
        self.assertEqual(program.seen, ["ready", "sent: Ada Lovelace <ada@example.org>: Hello there",
                                        "cleared", "window closed"])
        self.assertEqual(self.server.wait_exit(5), 0)


class ContactJsonTest(ContactTest):
    """contact.py as a user runs it, in JSON lines: the watches go by change
    events and the dialogs are the server's, answered by keys."""

    PROTOCOL = "auto"

    def enabled(self, name, since=0):
        self.server.wait_log('Received: {"id":', since=since)
        deadline = time.monotonic() + 10
        while not any('"op":"set","name":"%s","props":{"Enabled":true}' % name in line
                      for line in self.server.log()[since:].splitlines()):
            self.assertLess(time.monotonic(), deadline, "%s was not enabled\n%s" % (name, self.server.describe()))
            time.sleep(0.02)

    def test_sends_what_was_typed_once_confirmed(self):
        program = self.start(sys.executable, str(EXAMPLES / "python" / "contact.py"))
        program.wait_line("ready")
        self.assertIn("speaks JSON lines", self.server.log())
        self.fill("Ada Lovelace", "ada@example.org", "Hello there")
        self.enabled(self.SEND)
        self.click(self.SEND)
        support.wait_window_focus("Send")
        support.press_key("Return")  # Yes
        self.assertEqual(program.wait_line("sent:"), "sent: Ada Lovelace <ada@example.org>: Hello there")
        support.wait_window_focus("Message")  # the thanks
        support.press_key("Return")
        self.server.wait_log('"op":"set","name":"%s","props":{"Lines":[]}' % self.TEXT)
        # Clear, but answered No with Escape; then cleared.
        before_filling = len(self.server.log())
        self.fill("B", "b@c.de", "x")
        self.enabled(self.SEND, since=before_filling)
        self.click(self.CLEAR)
        support.wait_window_focus("Clear")
        support.press_key("Escape")
        self.click(self.CLEAR)
        support.wait_window_focus("Clear")
        support.press_key("Return")
        self.assertEqual(program.wait_line("cleared"), "cleared")
        support.quit_from_another_client()
        self.assertEqual(self.assert_ends(program), ["window closed"])
        self.assertEqual(program.seen, ["ready", "sent: Ada Lovelace <ada@example.org>: Hello there",
                                        "cleared", "window closed"])
        # The name field was read twice, by its watch at the start and by
        # Send: its changes came as events, not by polling.
        self.assertEqual(self.server.log().count('"op":"get","name":"Edit2","props":["Text"]}'), 2)


class LockedTodoTest(ExampleTestCase):
    """The JSON-lines example: a password edit, events, the server's dialogs
    and reset at the start."""

    def test_unlocks_adds_and_removes_tasks(self):
        leftover = self.connect(protocol="text")  # an earlier program's widget, left on the window
        leftover.create("TButton", Caption="left over", Left=150, Top=150)
        leftover.close()
        program = self.start(sys.executable, str(EXAMPLES / "python" / "locked_todo.py"))
        self.assertEqual(program.wait_line("cleared"), "cleared 1")
        program.wait_line("ready")
        self.assertIn('"PasswordChar":"*"', self.server.log())
        type_text("wrong")  # the password edit has the focus from the start
        support.press_key("Return")
        program.wait_line("wrong password")
        support.wait_window_focus("Wrong password")
        support.press_key("Return")
        type_text("sesame")  # in the password edit again, once the dialog has gone
        support.press_key("Return")
        program.wait_line("unlocked")
        type_text('buy "milk" = {2}')  # the task edit has the focus
        self.server.wait_log('Caption":"Return adds \\"buy \\"milk\\" = {2}\\""')
        support.press_key("Return")
        self.assertEqual(program.wait_line("added:"), 'added: buy "milk" = {2}')
        self.assertEqual(program.wait_line("list:"), 'list: buy "milk" = {2}')
        type_text("call mom, later")
        click_at(*inside(locked_todo.ADD))
        self.assertEqual(program.wait_line("list:"), 'list: buy "milk" = {2} | call mom, later')
        click_at(*inside(locked_todo.LIST, 10, 24))  # the second entry
        click_at(*inside(locked_todo.REMOVE))
        support.wait_window_focus("Remove")
        support.press_key("Return")  # Yes
        self.assertEqual(program.wait_line("removed:"), "removed: call mom, later")
        self.assertEqual(program.wait_line("list:"), 'list: buy "milk" = {2}')
        if '"events":["close"]' in self.server.log():  # the server offered close events
            # The close button asks first: No keeps the window (the focus
            # goes back to the form), Yes closes it.
            support.request_close("To do")
            support.wait_window_focus("Close")
            focused = self.server.log().count('"op":"focus"')
            support.press_key("Escape")
            self.server.wait_log('"op":"focus"', count=focused + 1)
            support.request_close("To do")
            support.wait_window_focus("Close")
            support.press_key("Return")
            self.assertIn("Close the list? 1 task to do.", self.server.log())
        else:
            support.quit_from_another_client()
        self.assertEqual(self.assert_ends(program), ['window closed; left to do: buy "milk" = {2}'])
        self.assertEqual(self.server.wait_exit(5), 0)

    def test_without_server(self):
        self.server.stop()
        program = self.start(sys.executable, str(EXAMPLES / "python" / "locked_todo.py"))
        self.assert_ends(program, 1)
        self.assertIn("no Tobrel server", program.stderr)


if __name__ == "__main__":
    import unittest
    unittest.main()
