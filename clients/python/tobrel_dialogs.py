"""Message, confirm and ask dialogs, and file, folder and colour dialogs.

A client that speaks JSON lines to a server that offers dialogs (its
`features` have "dialog") gets the server's own: window-modal Qt dialogs
over the form, with the keyboard focus in them, and afterwards back on the
widget that had it. Only they choose files, folders and colours
(open_file, save_file, choose_directory, choose_color); elsewhere those
raise tobrel.WrongProtocol.

Otherwise (the text protocol, or a server without them) message, confirm
and ask are made of ordinary widgets put over the form: a group box with a label, an edit where an answer is
typed, and OK and Cancel buttons. While one is up, the form's other widgets
are disabled (Enabled=0); each gets back the state it had when the dialog
closes, also when the dialog ends by an exception::

    import tobrel, tobrel_dialogs as dialogs

    ui = tobrel.Client()
    if dialogs.confirm(ui, "Delete all tasks?"):
        ...
    name = dialogs.ask(ui, "Your name?", "Ada")   # None when cancelled

Either kind holds the program as input() holds a terminal program: until it
closes, no click handler, timer or change watch runs (so none of them can
enable what the dialog disabled). Clicks on other widgets, those that can
still be clicked (the window's background, a static text), wait in the
queue for their handlers; changes are noticed by the first poll after. Return presses OK and Escape presses
Cancel (or a message's OK) through the buttons' Default and Cancel, as they
do in the server's dialogs.
"""

from __future__ import annotations

import itertools
import time
from typing import List, Optional, Sequence

import tobrel
import tobrel_layout as tl

__all__ = ["Dialog", "message", "confirm", "ask", "open_file", "save_file", "choose_directory", "choose_color",
           "native", "PREFIX"]

# The dialog's widgets are named PREFIX + a number + their part
# (TobrelDialog1Button1). Every dialog takes a number of its own, one no
# widget the client knows uses, so that a click meant for a dialog that has
# closed never answers the next one.
PREFIX = "TobrelDialog"
_numbers = itertools.count(1)

# The group box is filled with the form's own colour (the system colour
# clBtnFace) so that the widgets underneath do not show through it.
BOX_COLOR = -0x7FFFFFF1  # clBtnFace, 0x8000000F as a signed 32-bit number
BUTTON_WIDTH = 75
EDIT_WIDTH = 220
PADDING = 10
SPACING = 10


class Dialog:
    """A dialog over the form: `text` in a label, an edit holding `edit`
    when that is not None, and one button per caption of `buttons`. Return
    presses the button numbered `default`, Escape the one numbered `cancel`
    (None: none). `title` is the group box's caption; `password` shows the
    edit's text as stars (JSON lines only).

    Use it as a context manager, or call open() and close() yourself::

        with Dialog(ui, "Save changes?", buttons=("Save", "Discard", "Cancel"), cancel=2) as d:
            choice = d.wait()          # 0, 1 or 2
    """

    def __init__(self, ui: tobrel.Client, text: str, *, title: str = "", buttons: Sequence[str] = ("OK",),
                 default: Optional[int] = 0, cancel: Optional[int] = None, edit: Optional[str] = None,
                 password: bool = False):
        if not buttons:
            raise ValueError("a dialog needs at least one button")
        for index in (default, cancel):
            if index is not None and not 0 <= index < len(buttons):
                raise ValueError("button number %r is none of the %d buttons" % (index, len(buttons)))
        self.ui = ui
        self.text, self.title, self.captions = text, title, list(buttons)
        self.default, self.cancel, self.initial = default, cancel, edit
        self.password = password
        self.box = self.label = self.edit = ""
        self.shown: Optional[str] = None
        self.buttons: List[str] = []
        self.created: List[str] = []
        self.disabled: List[str] = []  # the widgets this dialog disabled, to enable again
        self.is_open = False

    # -- opening ------------------------------------------------------------

    def _free_prefix(self) -> str:
        taken = set(self.ui.widgets) | set(self.ui.classes)
        taken = {name.upper() for name in taken}  # the server compares names without letter case
        while True:
            prefix = "%s%d" % (PREFIX, next(_numbers))
            if not any(name.startswith(prefix.upper()) for name in taken):
                return prefix

    def _create(self, cls: str, name: str, **props) -> str:
        # Texts shown in the dialog are written with look-alikes where the
        # protocol cannot carry a character (a double quote, an equals sign).
        saved, self.ui.substitute = self.ui.substitute, True
        try:
            created = self.ui.create(cls, Name=name, **props)
        finally:
            self.ui.substitute = saved
        self.created.append(created)
        return created

    def open(self) -> "Dialog":
        """Puts the dialog up in the middle of the window and disables the
        form's other widgets."""
        if self.is_open:
            return self
        others = [name for name in self.ui.classes if name != "Form1"]
        prefix = self._free_prefix()
        self.buttons, self.created, self.disabled = [], [], []
        self.is_open = True
        try:
            # The box first: a widget created later stands in front of it.
            self.box = self._create("TGroupBox", prefix + "Box", Caption=self.title, Visible=False,
                                    Color=BOX_COLOR)
            self.label = self._create("TLabel", prefix + "Text", Caption=self.text)
            if self.initial is not None:
                hidden = {"PasswordChar": "*"} if self.password else {}
                self.edit = self._create("TEdit", prefix + "Edit", Text=self.initial, **hidden)
                self.shown = self.ui.get(self.edit, "Text")["Text"]  # with look-alikes, if any
            for i, caption in enumerate(self.captions):
                keys = {key: True for key, index in (("Default", self.default), ("Cancel", self.cancel))
                        if index == i}
                self.buttons.append(self._create("TButton", "%sButton%d" % (prefix, i + 1), Caption=caption,
                                                 **keys))
            self._place()
            self.ui.set(self.box, Visible=True)
            self._disable(others)
        except BaseException:
            self.close()
            raise
        return self

    def _place(self) -> None:
        parts: List[tl.Item] = [self.label]
        if self.edit:
            parts.append(tl.Cell(self.edit, width=EDIT_WIDTH, halign="fill"))
        parts.append(tl.Row(tl.Space(grow=1), *(tl.Cell(b, width=BUTTON_WIDTH) for b in self.buttons),
                            spacing=SPACING // 2 + 1))
        layout = tl.Layout(self.ui, tl.Group(self.box, tl.Column(*parts, spacing=SPACING), padding=PADDING))
        width, height = layout.size()
        window = self.ui.get("Form1", "ClientWidth", "ClientHeight")
        left = max(0, (int(window["ClientWidth"]) - width) // 2)
        top = max(0, (int(window["ClientHeight"]) - height) // 2)
        layout.apply((left, top, width, height), measure=False)

    def _disable(self, names: Sequence[str]) -> None:
        """Disables those of the widgets that are enabled, remembering them."""
        for name in names:
            try:
                enabled = self.ui.get(name, "Enabled")["Enabled"]
            except (tobrel.NoReply, tobrel.WidgetNotFound):
                continue  # a class without Enabled (TStaticText), or gone meanwhile
            if enabled in ("1", True):  # the text protocol's and JSON lines' truth
                self.ui.set(name, Enabled=False)
                self.disabled.append(name)

    # -- waiting ------------------------------------------------------------

    def wait(self, timeout: Optional[float] = None) -> int:
        """Waits for a click on one of the buttons and returns its number.
        Clicks on the dialog's other parts are passed over; clicks on other
        widgets stay queued. Raises Timeout after `timeout` seconds (None:
        never), ConnectionLost when the window closes."""
        if not self.is_open:
            raise RuntimeError("the dialog is not open")
        mine = [n for n in [self.box, self.label, self.edit] + self.buttons if n]
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            left = None if deadline is None else max(0.0, deadline - time.monotonic())
            click = self.ui.wait_click(left, names=mine)
            if click.name in self.buttons:
                return self.buttons.index(click.name)

    def answer(self) -> str:
        """What the edit holds: as typed, or the starting text exactly as
        given when it was left as it was shown."""
        text = self.ui.get(self.edit, "Text")["Text"] or ""
        return self.initial if text == self.shown and self.initial is not None else text

    # -- closing ------------------------------------------------------------

    def close(self) -> None:
        """Removes the dialog and enables what it disabled. When the window
        has closed there is nothing left to do."""
        if not self.is_open:
            return
        self.is_open = False
        if self.ui.closed:
            return
        try:
            try:
                for name in self.disabled:
                    if name in self.ui.classes:  # not destroyed meanwhile
                        self.ui.set(name, Enabled=True)
            finally:
                for name in reversed(self.created):
                    if name in self.ui.classes:
                        self.ui.destroy(name)
                self._drop_clicks()
        except tobrel.ConnectionLost:
            pass  # the window closed meanwhile: nothing is left to restore
        finally:
            self.disabled, self.created = [], []

    def _drop_clicks(self) -> None:
        """Takes the clicks on the dialog's widgets out of the queue (a second
        click on OK made before the first was handled). Every click on them
        has arrived once their destroy was answered."""
        while True:
            try:
                self.ui.wait_click(0, names=self.created)
            except tobrel.Timeout:
                return

    def __enter__(self) -> "Dialog":
        return self.open()

    def __exit__(self, kind, error, trace) -> None:
        if error is None:
            self.close()
            return
        try:
            self.close()
        except tobrel.TobrelError:
            pass  # the exception that ended the dialog is the one to see


def native(ui: tobrel.Client) -> bool:
    """Whether the client's dialogs are the server's own."""
    return ui.protocol == "json" and "dialog" in ui.features


def _only_native(ui: tobrel.Client, what: str) -> None:
    if not native(ui):
        raise tobrel.WrongProtocol("%s needs the server's own dialogs, which a client has in JSON lines with a "
                                   "server that offers them" % what)


def message(ui: tobrel.Client, text: str, title: str = "") -> None:
    """Shows `text` with an OK button until it is pressed (or Return or
    Escape)."""
    if native(ui):
        ui.dialog("message", text, title)
        return
    with Dialog(ui, text, title=title, buttons=("OK",), default=0, cancel=0) as dialog:
        dialog.wait()


def confirm(ui: tobrel.Client, text: str, title: str = "") -> bool:
    """Asks `text` with OK and Cancel (the server's own: Yes and No); True
    for OK (or Return), False for Cancel (or Escape)."""
    if native(ui):
        return ui.dialog("question", text, title) == "yes"
    with Dialog(ui, text, title=title, buttons=("OK", "Cancel"), default=0, cancel=1) as dialog:
        return dialog.wait() == 0


def ask(ui: tobrel.Client, text: str, default: str = "", title: str = "", password: bool = False) -> Optional[str]:
    """Asks `text` with an edit that starts with `default`; the edit's text
    for OK (or Return), None for Cancel (or Escape). With `password` the
    edit shows what is typed as dots or stars (JSON lines only)."""
    if native(ui):
        echo = {"echo": "password"} if password else {}
        answer = ui.dialog("input", text, title, value=default, **echo)
        return answer if isinstance(answer, str) else None
    if password and ui.protocol != "json":
        raise tobrel.WrongProtocol("a password edit needs JSON lines: the text protocol cannot set PasswordChar")
    with Dialog(ui, text, title=title, buttons=("OK", "Cancel"), default=0, cancel=1, edit=default,
                password=password) as dialog:
        if dialog.wait() != 0:
            return None
        return dialog.answer()


def _file_fields(directory: Optional[str], filter: Optional[str]) -> dict:
    fields = {}
    if directory is not None:
        fields["directory"] = directory
    if filter is not None:
        fields["filter"] = filter
    return fields


def open_file(ui: tobrel.Client, title: str = "", directory: Optional[str] = None, filter: Optional[str] = None,
              multiple: bool = False):
    """Lets the user choose a file to open (several with `multiple`): its
    path, or the list of paths with `multiple`; None when cancelled.
    `directory` is where it starts, `filter` Qt's name filter, such as
    "Texts (*.txt);;All files (*)"."""
    _only_native(ui, "open_file")
    fields = _file_fields(directory, filter)
    if multiple:
        fields["multiple"] = True
    paths = ui.dialog("open", "", title, **fields)
    if not isinstance(paths, list):
        return None
    return paths if multiple else (paths[0] if paths else None)


def save_file(ui: tobrel.Client, title: str = "", directory: Optional[str] = None,
              filter: Optional[str] = None) -> Optional[str]:
    """Lets the user choose where to save: the path, or None when cancelled."""
    _only_native(ui, "save_file")
    path = ui.dialog("save", "", title, **_file_fields(directory, filter))
    return path if isinstance(path, str) else None


def choose_directory(ui: tobrel.Client, title: str = "", directory: Optional[str] = None) -> Optional[str]:
    """Lets the user choose a folder: its path, or None when cancelled."""
    _only_native(ui, "choose_directory")
    path = ui.dialog("directory", "", title, **_file_fields(directory, None))
    return path if isinstance(path, str) else None


def choose_color(ui: tobrel.Client, title: str = "", color: Optional[str] = None) -> Optional[str]:
    """Lets the user choose a colour, starting at `color` ("#rrggbb"): the
    colour chosen as "#rrggbb", or None when cancelled."""
    _only_native(ui, "choose_color")
    fields = {} if color is None else {"color": color}
    answer = ui.dialog("color", "", title, **fields)
    return answer if isinstance(answer, str) else None
