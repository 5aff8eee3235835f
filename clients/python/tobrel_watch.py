"""Change notifications for the Tobrel client: by the server's change events,
or by polling.

A client that speaks JSON lines hears that an edit's text, a list box's
selection, a scroll bar's position or a check box's state changed from the
server itself: a watch asks for the widget's change events and hands their
values to its handler. A text-protocol client hears clicks only, so there a
watch reads the property every `interval` seconds with `get` and calls its
handler when the value differs from the one it read before (so do watches of
other properties, or of several at once, in JSON lines too)::

    import tobrel, tobrel_watch

    ui = tobrel.Client()
    edit = ui.create("TEdit", Left=10, Top=10)
    tobrel_watch.on_change(ui, edit, lambda change: print("now:", change.value))
    ui.run()

Both kinds run their handlers in the client's event loop (`run`,
`process_events`). Polling costs one `get` per watched widget per interval; a
click that arrives while a read waits for its reply is kept for its handlers,
as it is at any other time.
"""

from __future__ import annotations

from typing import Callable, NamedTuple, Optional, Sequence, Tuple, Union

import tobrel

__all__ = ["Change", "Watch", "EventWatch", "on_change", "DEFAULT_INTERVAL", "WATCHED", "EVENTS"]

# A quarter of a second: typing shows up while the user still looks at it,
# at four round trips a second per watched widget.
DEFAULT_INTERVAL = 0.25

# What a watch reads when no property is named, by class: the property that
# holds what the user types or chooses, as the widget catalogue says it (the
# class's declaration in the server). Below, how its text becomes the value
# handed to the handler.
WATCHED = {name: entry["watched"] for name, entry in tobrel._CATALOGUE.items() if entry.get("watched")}
# What the server's change events carry besides, in JSON lines: a check box's
# State (a text client cannot read it).
EVENTS = dict(WATCHED, TCheckBox="State")
_LISTS = {"Lines", "Items"}
_NUMBERS = {"ItemIndex", "Position"}


class Change(NamedTuple):
    """A change a watch noticed. `value` and `previous` are texts as `get`
    returns them, except that ItemIndex and Position are numbers, and Lines
    and Items (watched alone) lists of their entries. With several
    properties, both are tuples."""

    name: str
    value: object
    previous: object


Handler = Callable[[Change], None]


class Watch:
    """One widget's properties, read every `interval` seconds. Made by
    `on_change`; `cancel()` ends it. A watch also ends by itself when its
    widget is destroyed (through this client, or found missing by a read)."""

    def __init__(self, ui: tobrel.Client, name: str, handler: Handler, props: Tuple[str, ...],
                 interval: float):
        self.ui = ui
        self.name = name
        self.handler = handler
        self.props = props
        self.known = name in ui.classes  # else made by another client: only a read tells it is gone
        self.value = self._read()
        self.timer = ui.every(interval, self.poll)
        what = getattr(handler, "__qualname__", None) or repr(handler)
        self.timer.name = "%s (change handler of %s)" % (what, name)

    @property
    def active(self) -> bool:
        return self.timer.active

    def cancel(self) -> None:
        self.timer.cancel()

    def _read(self) -> object:
        if len(self.props) == 1 and self.props[0] in _LISTS:
            return self.ui.get_list(self.name, self.props[0])
        texts = self.ui.get(self.name, *self.props)
        values = tuple(int(texts[p]) if p in _NUMBERS else texts[p] for p in self.props)
        return values[0] if len(values) == 1 else values

    def poll(self) -> None:
        """One read; calls the handler if the value changed since the last."""
        if self.known and self.name not in self.ui.classes:
            self.cancel()  # destroyed (or renamed) through this client
            return
        try:
            value = self._read()
        except tobrel.WidgetNotFound:
            self.cancel()
            return
        if value != self.value:
            previous, self.value = self.value, value
            self.handler(Change(self.name, value, previous))


class EventWatch:
    """One widget's change events (JSON lines), made by `on_change` in place
    of a Watch: the handler gets each new value as the event carries it,
    typed as a get reads it (texts, a list's entries, numbers, a check box's
    State by name). `cancel()` ends it."""

    def __init__(self, ui: tobrel.Client, name: str, handler: Handler, prop: str):
        self.ui = ui
        self.name = name
        self.handler = handler
        self.props = (prop,)
        self.known = name in ui.classes
        self._active = True
        self.value = ui.get_list(name, prop) if prop in _LISTS else ui.get(name, prop)[prop]
        ui.on_event("change", name, self._changed)

    @property
    def active(self) -> bool:
        if self._active and self.known and self.name not in self.ui.classes:
            self.cancel()  # destroyed (or renamed) through this client
        return self._active

    def cancel(self) -> None:
        if self._active:
            self._active = False
            self.ui.remove_handler("change", self.name, self._changed)

    def _changed(self, event: tobrel.Event) -> None:
        if not self.active or event.prop != self.props[0] or event.value == self.value:
            return
        previous, self.value = self.value, event.value
        self.handler(Change(self.name, event.value, previous))


def on_change(ui: tobrel.Client, name: str, handler: Handler, interval: float = DEFAULT_INTERVAL,
              prop: Optional[Union[str, Sequence[str]]] = None) -> Union[Watch, EventWatch]:
    """Calls handler(Change) whenever the widget's watched property changes,
    as read every `interval` seconds while the event loop runs.

    Without `prop`, the property follows the widget's class: an edit's and a
    combo box's Text, a memo's Lines, a list box's ItemIndex, a scroll bar's
    Position (and in JSON lines a check box's State). `prop` names another
    property, or several (a tuple), of any widget or of Form1. The first read
    happens here, so the value it finds counts as the starting point and
    raises what `get` raises.

    In JSON lines the watch of a class's own property goes by the server's
    change events (an EventWatch; `interval` does not apply); the others,
    and every watch in the text protocol, poll.
    """
    cls = ui.classes.get(name)
    watched = EVENTS if ui.protocol == "json" else WATCHED
    if prop is None:
        if cls not in watched:
            raise ValueError("%s is a %s; a watch reads %s by itself, and anything else with prop=..."
                             % (name, cls or "widget of a class this client does not know",
                                ", ".join("%s's %s" % item for item in watched.items())))
        props: Tuple[str, ...] = (watched[cls],)
    else:
        props = (prop,) if isinstance(prop, str) else tuple(prop)
        if not props:
            raise ValueError("prop names no property")
    if ui.protocol == "json" and cls in EVENTS and props == (EVENTS[cls],):
        return EventWatch(ui, name, handler, props[0])
    return Watch(ui, name, handler, props, interval)
