#!/usr/bin/env python3
"""A to-do list in the Tobrel window: type a task, "Add" puts it on the list;
select a task and "Remove" takes it off.

With the server running (build/tobrel &):

    python3 examples/python/todo.py

The list lives here in the client; the list box shows it. Over JSON lines the
entries go as they are; in the text protocol list box entries travel as
comma-text, where blanks and commas always separate entries, so they are
shown with look-alike characters there (a no-break space for a blank, a low
quotation mark for a comma). Ends when the window is closed.
"""

import pathlib
import sys

# The client module beside the examples in the repository; an installed
# package has it where python3 looks anyway.
CLIENT = pathlib.Path(__file__).resolve().parents[2] / "clients" / "python"
if (CLIENT / "tobrel.py").is_file():
    sys.path.insert(0, str(CLIENT))

import tobrel  # noqa: E402

# Where the widgets stand in the 320 x 240 window.
EDIT = dict(Left=10, Top=10, Width=200)
ADD = dict(Left=220, Top=8, Width=90)
LIST = dict(Left=10, Top=45, Width=200, Height=150)
REMOVE = dict(Left=220, Top=45, Width=90)
STATUS = dict(Left=10, Top=205, Width=300)


class TodoWindow:
    def __init__(self, ui: tobrel.Client):
        self.ui = ui
        self.tasks = []
        ui.set("Form1", Caption="To do")
        self.edit = ui.create("TEdit", Text="", **EDIT)
        self.add = ui.create("TButton", Caption="Add", **ADD)
        self.list = ui.create("TListBox", **LIST)
        self.remove = ui.create("TButton", Caption="Remove", **REMOVE)
        self.status = ui.create("TLabel", Caption="Nothing to do", **STATUS)
        ui.on_click(self.add, self.on_add)
        ui.on_click(self.remove, self.on_remove)

    def show(self) -> None:
        if self.ui.protocol == "json":
            self.ui.set(self.list, Items=self.tasks)
        else:
            self.ui.set(self.list, {"Items.CommaText": tobrel.list_value(self.tasks, substitute=True)})
        n = len(self.tasks)
        self.ui.set(self.status, Caption="%d task%s to do" % (n, "" if n == 1 else "s") if n else "Nothing to do")
        # What the list box holds now, read back from the server.
        shown = [tobrel.from_look_alike(e) for e in self.ui.get_list(self.list, "Items")]
        print("list:", " | ".join(shown), flush=True)

    def on_add(self, click: tobrel.Click) -> None:
        task = (self.ui.get(self.edit, "Text")["Text"] or "").strip()
        if not task:
            return
        self.tasks.append(task)
        self.ui.set(self.edit, Text="")
        print("added:", task, flush=True)
        self.show()

    def on_remove(self, click: tobrel.Click) -> None:
        index = int(self.ui.get(self.list, "ItemIndex")["ItemIndex"])
        if not 0 <= index < len(self.tasks):
            return
        print("removed:", self.tasks.pop(index), flush=True)
        self.show()


def main() -> int:
    try:
        ui = tobrel.Client()
    except tobrel.TobrelError as e:
        print("todo.py:", e, file=sys.stderr)
        return 1
    with ui:
        window = TodoWindow(ui)
        print("ready", flush=True)
        ui.run()  # until the window closes
    print("window closed; left to do:", " | ".join(window.tasks) or "nothing", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
