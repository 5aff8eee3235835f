#!/usr/bin/env python3
"""The smallest useful Tobrel client: a label and a button that counts.

With the server running (build/tobrel &):

    python3 examples/python/hello.py

Click "Click me" to count; close the window or click "Quit" to end.
"""

import pathlib
import sys

# The client module beside the examples in the repository; an installed
# package has it where python3 looks anyway.
CLIENT = pathlib.Path(__file__).resolve().parents[2] / "clients" / "python"
if (CLIENT / "tobrel.py").is_file():
    sys.path.insert(0, str(CLIENT))

import tobrel  # noqa: E402


def main() -> int:
    try:
        ui = tobrel.Client()
    except tobrel.TobrelError as e:
        print("hello.py:", e, file=sys.stderr)
        return 1
    with ui:
        ui.set("Form1", Caption="Hello")
        label = ui.create("TLabel", Caption="Hello from Python", Left=20, Top=20, Width=250)
        button = ui.create("TButton", Caption="Click me", Left=20, Top=50, Width=100)
        quit_button = ui.create("TButton", Caption="Quit", Left=130, Top=50, Width=100)
        count = 0

        @ui.on_click(button)
        def counted(click):
            nonlocal count
            count += 1
            ui.set(label, Caption="Clicked %d time%s" % (count, "" if count == 1 else "s"))
            print("clicked", count, flush=True)

        @ui.on_click(quit_button)
        def leave(click):
            ui.quit()

        print("ready", flush=True)
        ui.run()  # until the window closes
    print("bye after %d clicks" % count, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
