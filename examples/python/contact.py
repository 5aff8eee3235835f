#!/usr/bin/env python3
"""A contact form in the Tobrel window, with no pixel written by hand: laid
out in a grid (tobrel_layout), checked while the user types (tobrel_watch)
and confirmed in a dialog inside the window (tobrel_dialogs).

With the server running (build/tobrel &):

    python3 examples/python/contact.py

Fill in a name, an e-mail address and a message. The line under the message
says what is still missing, and "Send" is enabled once nothing is. Send asks
for confirmation, prints the message (`sent: NAME <MAIL>: TEXT`), thanks the
user and empties the form; "Clear" empties it after asking. The fields
follow the window's width, the message its height. Ends when the window is
closed.
"""

import pathlib
import re
import sys

# The client module beside the examples in the repository; an installed
# package has it where python3 looks anyway.
CLIENT = pathlib.Path(__file__).resolve().parents[2] / "clients" / "python"
if (CLIENT / "tobrel.py").is_file():
    sys.path.insert(0, str(CLIENT))

import tobrel  # noqa: E402
import tobrel_dialogs as dialogs  # noqa: E402
import tobrel_layout as tl  # noqa: E402
import tobrel_watch  # noqa: E402

MAIL = re.compile(r"[^@\s]+@[^@\s]+\.[^@\s]+")


class ContactForm:
    def __init__(self, ui: tobrel.Client):
        self.ui = ui
        ui.set("Form1", Caption="Contact us")
        name_label = ui.create("TLabel", Caption="Name")
        self.name = ui.create("TEdit", Text="")
        mail_label = ui.create("TLabel", Caption="E-mail")
        self.mail = ui.create("TEdit", Text="")
        text_label = ui.create("TLabel", Caption="Message")
        self.text = ui.create("TMemo", Lines=[])
        self.hint = ui.create("TLabel", Caption="")
        self.clear = ui.create("TButton", Caption="Clear")
        self.send = ui.create("TButton", Caption="Send", Enabled=False)

        # Labels on the left, as wide as the widest; the fields take the rest
        # of the width, the message the rest of the height.
        self.layout = tl.Layout(ui, tl.Grid([
            [name_label, tl.Cell(self.name, halign="fill")],
            [mail_label, tl.Cell(self.mail, halign="fill")],
            [tl.Cell(text_label, valign="start"), tl.Cell(self.text, halign="fill", valign="fill")],
            [None, self.hint],
            [None, tl.Row(tl.Space(grow=1), self.clear, self.send)],
        ], margin=10, spacing=(8, 6), valign="center", column_grow=[0, 1], row_grow=[0, 0, 1]))
        self.layout.apply()
        self.layout.follow_window()

        self.fields = {self.name: "", self.mail: "", self.text: []}
        for field in self.fields:
            tobrel_watch.on_change(ui, field, self.on_field)
        ui.on_click(self.send, self.on_send)
        ui.on_click(self.clear, self.on_clear)
        self.show_problem()

    def problem(self) -> str:
        if not self.fields[self.name].strip():
            return "Please give your name."
        if not MAIL.fullmatch(self.fields[self.mail].strip()):
            return "The e-mail address is not complete."
        if not "".join(self.fields[self.text]).strip():
            return "What would you like to tell us?"
        return ""

    def show_problem(self) -> None:
        problem = self.problem()
        self.ui.set(self.hint, Caption=problem or "Ready to send.")
        self.ui.set(self.send, Enabled=not problem)

    def on_field(self, change: tobrel_watch.Change) -> None:
        self.fields[change.name] = change.value
        self.show_problem()

    def on_send(self, click: tobrel.Click) -> None:
        # The watches' values may be a poll behind what was typed last: the
        # message goes out as the fields hold it now.
        self.fields = {self.name: self.ui.get(self.name, "Text")["Text"],
                       self.mail: self.ui.get(self.mail, "Text")["Text"],
                       self.text: self.ui.get_list(self.text, "Lines")}
        if self.problem():
            self.show_problem()
            return
        name = self.fields[self.name].strip()
        if not dialogs.confirm(self.ui, "Send your message, %s?" % name, title="Send"):
            print("not sent", flush=True)
            return
        lines = [line.strip() for line in self.fields[self.text] if line.strip()]
        print("sent: %s <%s>: %s" % (name, self.fields[self.mail].strip(), " / ".join(lines)), flush=True)
        dialogs.message(self.ui, "Thank you, %s!\nWe will write back soon." % name)
        self.empty()

    def on_clear(self, click: tobrel.Click) -> None:
        if dialogs.confirm(self.ui, "Clear the whole form?", title="Clear"):
            self.empty()
            print("cleared", flush=True)

    def empty(self) -> None:
        self.ui.set(self.name, Text="")
        self.ui.set(self.mail, Text="")
        self.ui.set(self.text, Lines=[])
        self.fields = {self.name: "", self.mail: "", self.text: []}
        self.show_problem()


def main() -> int:
    try:
        ui = tobrel.Client()
    except tobrel.TobrelError as e:
        print("contact.py:", e, file=sys.stderr)
        return 1
    with ui:
        ContactForm(ui)
        print("ready", flush=True)
        ui.run()  # until the window closes
    print("window closed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
