#!/usr/bin/env python3
"""A to-do list behind a password, spoken to the server in JSON lines.

With the server running (build/tobrel &):

    python3 examples/python/locked_todo.py [password]

The password (by default "sesame") is typed into a password edit, which shows
stars; Return or "Unlock" opens the list, a wrong one brings up the server's
message dialog, and the keyboard is back in the edit afterwards. Then a task
is typed (any text: quotes, braces and equals signs too), Return or "Add"
puts it on the list, and the line under the list follows the typing as it
happens, from the server's change events; "Remove" takes the selected task
off once a question dialog is answered Yes.

It starts with a clean window: whatever an earlier program left on it (one
that crashed, say) is removed first. Ends when the window is closed; with a
server that sends close events, the close button asks first.
"""

import pathlib
import sys

# The client module beside the examples in the repository; an installed
# package has it where python3 looks anyway.
CLIENT = pathlib.Path(__file__).resolve().parents[2] / "clients" / "python"
if (CLIENT / "tobrel.py").is_file():
    sys.path.insert(0, str(CLIENT))

import tobrel  # noqa: E402
import tobrel_dialogs as dialogs  # noqa: E402
import tobrel_watch  # noqa: E402

# Where the widgets stand in the 320 x 240 window.
PASSWORD_LABEL = dict(Left=10, Top=14)
PASSWORD = dict(Left=80, Top=10, Width=130)
UNLOCK = dict(Left=220, Top=8, Width=90)
TASK = dict(Left=10, Top=10, Width=200)
ADD = dict(Left=220, Top=8, Width=90)
LIST = dict(Left=10, Top=45, Width=200, Height=150)
REMOVE = dict(Left=220, Top=45, Width=90)
STATUS = dict(Left=10, Top=205, Width=300)


class LockedTodo:
    def __init__(self, ui: tobrel.Client, password: str):
        self.ui = ui
        self.password = password
        self.tasks = []
        ui.set("Form1", Caption="To do, locked")
        self.lock = [ui.create("TLabel", Caption="Password:", **PASSWORD_LABEL)]
        self.secret = ui.create("TEdit", Text="", PasswordChar="*", **PASSWORD)
        self.unlock = ui.create("TButton", Caption="Unlock", **UNLOCK)
        self.lock += [self.secret, self.unlock]
        ui.on_event("return", self.secret, self.on_unlock)
        ui.on_click(self.unlock, self.on_unlock)
        if "close" in ui.features:
            ui.on_close(self.on_close)
        ui.focus(self.secret)

    def on_unlock(self, _) -> None:
        if self.ui.get(self.secret, "Text")["Text"] != self.password:
            self.ui.set(self.secret, Text="")
            print("wrong password", flush=True)
            dialogs.message(self.ui, "That is not the password.", "Wrong password")
            return
        for name in self.lock:
            self.ui.destroy(name)
        self.ui.set("Form1", Caption="To do")
        self.task = self.ui.create("TEdit", Text="", **TASK)
        self.add = self.ui.create("TButton", Caption="Add", **ADD)
        self.list = self.ui.create("TListBox", **LIST)
        self.remove = self.ui.create("TButton", Caption="Remove", **REMOVE)
        self.status = self.ui.create("TLabel", Caption="Nothing to do", **STATUS)
        tobrel_watch.on_change(self.ui, self.task, self.on_typing)
        self.ui.on_event("return", self.task, self.on_add)
        self.ui.on_click(self.add, self.on_add)
        self.ui.on_click(self.remove, self.on_remove)
        self.ui.focus(self.task)
        print("unlocked", flush=True)

    def on_close(self, _) -> None:
        left = self.summary().replace("Nothing", "nothing")
        if dialogs.confirm(self.ui, "Close the list? %s." % left, "Close"):
            self.ui.quit()

    def on_typing(self, change: tobrel_watch.Change) -> None:
        text = change.value.strip()
        self.ui.set(self.status, Caption='Return adds "%s"' % text if text else self.summary())

    def summary(self) -> str:
        n = len(self.tasks)
        return "%d task%s to do" % (n, "" if n == 1 else "s") if n else "Nothing to do"

    def show(self) -> None:
        self.ui.set(self.list, Items=self.tasks)
        self.ui.set(self.status, Caption=self.summary())
        # What the list box holds now, read back from the server.
        print("list:", " | ".join(self.ui.get_list(self.list, "Items")), flush=True)

    def on_add(self, _) -> None:
        task = self.ui.get(self.task, "Text")["Text"].strip()
        if not task:
            return
        self.tasks.append(task)
        self.ui.set(self.task, Text="")
        print("added:", task, flush=True)
        self.show()

    def on_remove(self, _) -> None:
        index = self.ui.get(self.list, "ItemIndex")["ItemIndex"]
        if not 0 <= index < len(self.tasks):
            return
        if not dialogs.confirm(self.ui, "Remove \u201c%s\u201d?" % self.tasks[index], "Remove"):
            return
        print("removed:", self.tasks.pop(index), flush=True)
        self.show()


def main() -> int:
    try:
        ui = tobrel.Client(protocol="json")
    except tobrel.TobrelError as e:
        print("locked_todo.py:", e, file=sys.stderr)
        return 1
    with ui:
        print("cleared", ui.reset(), flush=True)
        window = LockedTodo(ui, sys.argv[1] if len(sys.argv) > 1 else "sesame")
        print("ready", flush=True)
        ui.run()  # until the window closes
    print("window closed; left to do:", " | ".join(window.tasks) or "nothing", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
