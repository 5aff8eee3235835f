"""Client for the Tobrel GUI server.

Tobrel owns one window and builds widgets in it on request. A client talks to
it over TCP (127.0.0.1:1500) in instructions of three words, a command, a
widget and a property list::

    import tobrel

    with tobrel.Client() as ui:
        label = ui.create("TLabel", Caption="Hello, world", Left=10, Top=10)
        button = ui.create("TButton", Caption="Close", Left=10, Top=40)
        ui.wait_click(names=[button])
        ui.quit()

The wire has no framing: the server takes each read of the connection as one
instruction and sends its replies and click notifications back to back, the
notifications without any line end. This module keeps to one instruction at a
time, waits for each outcome before the next, and separates notifications
from replies even when they arrive in one piece. Before it sends, it checks
classes, property names and values against the server's widget catalogue
(generated into this file), because the server acknowledges an instruction
before it acts on it and shows its mistakes only to the user of the window.

A server that offers it is spoken to in its JSON-lines mode instead (see
`Client`'s `protocol`): one JSON request per line, each answered by its own
reply line, values typed (numbers, truth values, lists, enumerations by name),
texts with any character, errors raised from the server's error replies, and
events (clicks, changes, Return, the answers of dialogs) that the client asks
for. The same calls work in both; what differs is said where it does.

Everything here is in the standard library. A Client is not thread-safe; use
it from one thread.
"""

from __future__ import annotations

import collections
import difflib
import functools
import json
import os
import re
import select
import socket
import sys
import time
import traceback
from typing import Callable, Dict, Iterable, Iterator, List, Mapping, NamedTuple, Optional, Sequence, Union

__all__ = [
    "Client",
    "Click",
    "Event",
    "WidgetEntry",
    "Timer",
    "TobrelError",
    "ServerNotRunning",
    "ConnectionLost",
    "Timeout",
    "NotCurrentClient",
    "ReplyError",
    "WidgetNotFound",
    "UnregisteredComponent",
    "UnsupportedCommand",
    "NoReply",
    "ProtocolError",
    "CheckError",
    "MalformedInstruction",
    "ValueNotExpressible",
    "UnknownClass",
    "UnknownProperty",
    "InvalidValue",
    "RequestError",
    "WrongProtocol",
    "encode_comma_text",
    "decode_comma_text",
    "split_instruction",
    "split_string",
    "quote_value",
    "list_value",
    "look_alike",
    "from_look_alike",
    "property_token",
    "DEFAULT_PORT",
    "GREETING",
    "PROTOCOLS",
]

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 1500
GREETING = "Tobrel Ready"
FAREWELL = "exit"
EXITING = "Tobrel Exiting"
NOT_FOUND = "Error: Widget name not found"
DESTROYED = "Widget destroyed"
UNREGISTERED = "Unregistered component"
UNSUPPORTED = "Unsupported command"

# The protocols a Client can speak: "auto" asks for JSON lines and goes on in
# text when the server does not offer them, "json" insists, "text" does not
# ask. TOBREL_PROTOCOL in the environment chooses for a Client that is given
# none, so that a program written for the text protocol can keep it unchanged.
PROTOCOLS = ("auto", "json", "text")
PROTOCOL_VARIABLE = "TOBREL_PROTOCOL"
OPT_IN = b"tobrel protocol json\n"
_JSON_GREETING = b'{"protocol"'

# The server reads at most 262,144 bytes at a time, but a write that large
# travels in several TCP segments and may be read in pieces, each of which the
# server would take as an instruction of its own. Below one loopback segment an
# instruction always arrives whole.
MAX_INSTRUCTION = 65000

_ENCODING = "utf-8"
_ERRORS = "surrogateescape"  # arbitrary bytes survive the round trip through str


# ---------------------------------------------------------------------------
# Errors


class TobrelError(Exception):
    """Base of every error this module raises."""


class ServerNotRunning(TobrelError, ConnectionError):
    """Nothing accepts connections at the address (the server is not started)."""


class ConnectionLost(TobrelError, ConnectionError):
    """The connection ended. `farewell` is true when the server said "exit"
    first, i.e. its window was closed in the normal way."""

    def __init__(self, message: str, farewell: bool = False):
        super().__init__(message)
        self.farewell = farewell


class Timeout(TobrelError, TimeoutError):
    """An awaited reply or click did not come in time."""


class NotCurrentClient(TobrelError):
    """Connected, but no greeting came: another client was connected first, and
    the server sends everything, this client's replies included, to that one."""


class ReplyError(TobrelError):
    """The server answered with one of its error replies (kept in `reply`)."""

    def __init__(self, message: str, reply: str):
        super().__init__(message)
        self.reply = reply


class WidgetNotFound(ReplyError):
    """"Error: Widget name not found"."""


class UnregisteredComponent(ReplyError):
    """"Unregistered component": no widget class of that name."""


class UnsupportedCommand(ReplyError):
    """"Unsupported command"."""


class NoReply(TobrelError):
    """An instruction that should have been answered got no reply. For `get`
    this means that an item names no property of the widget."""


class ProtocolError(TobrelError):
    """The server sent something that does not fit the instruction."""


class CheckError(TobrelError, ValueError):
    """The client refused an instruction before sending it: nothing was sent."""


class MalformedInstruction(CheckError):
    """An instruction that the server cannot read as meant: a create, set or
    get of more than three words (blanks outside braces), which it answers
    with nothing at all, or a create or set with a property item that is not
    name=value (an empty list among them), where it stops."""


class ValueNotExpressible(CheckError):
    """A name or value cannot be written in an instruction at all."""


class UnknownClass(CheckError, UnregisteredComponent):
    """`create` names a class that the server does not create. The message
    offers the nearest class names; `reply` is what the server would answer."""

    def __init__(self, message: str):
        super().__init__(message, UNREGISTERED)


class UnknownProperty(CheckError, NoReply):
    """A property name that the widget's class does not have (the message
    offers the nearest names). For `set` the server would stop at it and show
    its error box; for `get` it would not reply, hence also a NoReply."""


class InvalidValue(CheckError):
    """A value that the property cannot take: text for a number, a number out
    of the property's range, anything but 0 and 1 for a truth value, a list
    for a property that holds none, a widget name that is no identifier or is
    taken."""


class WrongProtocol(TobrelError):
    """An operation that the connection's protocol does not have: focus,
    reset, list_widgets, watches and the server's dialogs on a connection that
    speaks the text protocol; send on one that speaks JSON lines; and
    protocol="json" with a server that does not offer JSON lines."""


class RequestError(ReplyError):
    """The server's error reply to a JSON request. `code` is its error code
    (UnknownProperty, OutOfRange, ...), the message its text, `prop` the
    property it concerns (or None), `applied` the properties a failed set
    wrote before it ([] for none), `reply` the reply line.

    Each code raises a class that is also the error the text protocol raises
    for the same mistake, so one except clause serves both: UnknownClass,
    UnknownProperty, InvalidValue (WrongType, OutOfRange, UnknownValue,
    InvalidName, DuplicateName, Refused), WidgetNotFound (UnknownWidget),
    UnsupportedCommand (UnknownOp), ProtocolError (InvalidJson, LineTooLong,
    MissingField); the others (TooManyWidgets, NotFocusable, NotAContainer,
    ReplyTooLarge) are RequestErrors only."""

    def __init__(self, error: Mapping, reply: str):
        message = error.get("message") or "error %s" % error.get("code")
        Exception.__init__(self, message)
        self.reply = reply
        self.code: str = error.get("code") or ""
        self.prop: Optional[str] = error.get("prop")
        self.applied: List[str] = list(error.get("applied") or [])


_ERROR_BASES = {
    "UnknownClass": UnknownClass, "UnknownProperty": UnknownProperty,
    "WrongType": InvalidValue, "OutOfRange": InvalidValue, "UnknownValue": InvalidValue,
    "InvalidName": InvalidValue, "DuplicateName": InvalidValue, "Refused": InvalidValue,
    "UnknownWidget": WidgetNotFound, "UnknownOp": UnsupportedCommand,
    "InvalidJson": ProtocolError, "LineTooLong": ProtocolError, "MissingField": ProtocolError,
}
_REQUEST_ERRORS = {code: type(code + "Error", (RequestError, base), {"__module__": __name__})
                   for code, base in _ERROR_BASES.items()}


def _request_error(error: Mapping, reply: str) -> RequestError:
    return _REQUEST_ERRORS.get(error.get("code"), RequestError)(error, reply)


# ---------------------------------------------------------------------------
# Comma-text: the server's one-line encoding of a list of strings, used for
# get replies and for the values of list properties (Items, Lines).


def _is_white(ch: str) -> bool:
    return ord(ch) <= 32


def encode_comma_text(items: Iterable[str]) -> str:
    """Encodes a list as comma-text, byte for byte as the server does.

    An item holding a blank, a control character, a double quote or a comma is
    put between double quotes with its quotes doubled; the others go as they
    are. An empty list gives "", a list of one empty item gives '""'.
    """
    items = list(items)
    parts = []
    for item in items:
        if any(_is_white(c) or c in '",' for c in item):
            parts.append('"' + item.replace('"', '""') + '"')
        else:
            parts.append(item)
    text = ",".join(parts)
    if not text and len(items) == 1:
        return '""'
    return text


def decode_comma_text(text: str) -> List[str]:
    """Decodes comma-text into its list, by the server's rules.

    Outside double quotes, commas and white space (every character up to the
    blank) both end an item; white space around a comma is ignored; a quote
    opens a quoted item in which a doubled quote stands for one quote.
    """
    items: List[str] = []
    i, n, first = 0, len(text), True
    while i < n:
        if not first and text[i] == ",":
            i += 1
        while i < n and _is_white(text[i]):
            i += 1
        if i >= n:
            if not first:
                items.append("")
        elif text[i] == '"':
            i += 1
            piece = []
            while i < n:
                if text[i] == '"':
                    if i + 1 < n and text[i + 1] == '"':
                        piece.append('"')
                        i += 2
                        continue
                    break
                piece.append(text[i])
                i += 1
            items.append("".join(piece))
            i += 1  # past the closing quote
        else:
            j = i
            while j < n and text[j] != "," and not _is_white(text[j]):
                j += 1
            items.append(text[i:j])
            i = j
        while i < n and _is_white(text[i]):
            i += 1
        first = False
    return items


# ---------------------------------------------------------------------------
# The server's grammar, so that the client knows what an instruction will be
# taken for before it sends it.


def split_instruction(text: str) -> List[str]:
    """Cuts an instruction into tokens at blanks, as the server does: double
    quotes and braces protect blanks; quotes stay in the token, braces vanish."""
    tokens, current, quoted, braced = [], [], False, False
    for ch in text:
        if ch == '"':
            current.append(ch)
            quoted = not quoted
        elif ch == "{":
            braced = True
        elif ch == "}":
            braced = False
        elif ch == " " and not quoted and not braced:
            tokens.append("".join(current))
            current = []
        else:
            current.append(ch)
    tokens.append("".join(current))
    return tokens


def split_string(text: str, separator: str) -> List[str]:
    """Cuts a text at a separator, as the server does for property lists:
    double quotes protect separators and are dropped."""
    pieces, current, quoted = [], [], False
    for ch in text:
        if ch == '"' and separator != '"':
            quoted = not quoted
        elif ch == separator and not quoted:
            pieces.append("".join(current))
            current = []
        else:
            current.append(ch)
    pieces.append("".join(current))
    return pieces


def _trim_instruction(text: str) -> str:
    """The server drops trailing characters up to the blank."""
    end = len(text)
    while end and _is_white(text[end - 1]):
        end -= 1
    return text[:end]


# ---------------------------------------------------------------------------
# Writing property lists


Value = Union[str, int, bool, Sequence[str]]

_FORBIDDEN_IN_VALUE = '"={}'
_FORBIDDEN_IN_NAME = ' ,="{}'

# Look-alikes for characters that a list entry cannot hold.
_LOOK_ALIKES = {
    " ": "\u00a0",  # no-break space
    ",": "\u201a",  # single low-9 quotation mark
    '"': "\u201d",  # right double quotation mark
    "=": "\uff1d",  # fullwidth equals sign
    "{": "\uff5b",  # fullwidth left curly bracket
    "}": "\uff5d",  # fullwidth right curly bracket
}


def _describe(ch: str) -> str:
    names = {" ": "a blank", ",": "a comma", '"': "a double quote", "=": "an equals sign",
             "{": "a brace", "}": "a brace"}
    return names.get(ch, "the control character %r" % ch)


def check_name(name: str) -> str:
    """A property name as it may stand in a list: not empty, and free of the
    characters that separate or quote (blank, comma, equals sign, double quote,
    braces, control characters)."""
    if not isinstance(name, str) or not name:
        raise ValueNotExpressible("a property name must be a non-empty text, not %r" % (name,))
    for ch in name:
        if ch in _FORBIDDEN_IN_NAME or _is_white(ch):
            raise ValueNotExpressible("property name %r holds %s" % (name, _describe(ch)))
    return name


def _value_text(value: Value) -> str:
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return value
    raise TypeError("a property value must be a text, a number or a truth value, not %r" % (value,))


def _value_cannot_hold(ch: str) -> bool:
    """A value keeps blanks, control characters and (quoted) commas."""
    return ch in _FORBIDDEN_IN_VALUE


def _entry_cannot_hold(ch: str) -> bool:
    """A list entry is split at blanks, control characters and commas as well."""
    return ch in _FORBIDDEN_IN_VALUE or ch == "," or _is_white(ch)


def _substitute(text: str, cannot_hold: Callable[[str], bool]) -> str:
    """Replaces the characters that the position cannot hold by look-alikes;
    control characters by a no-break space."""
    return "".join(_LOOK_ALIKES.get(ch, _LOOK_ALIKES[" "]) if cannot_hold(ch) else ch for ch in text)


def quote_value(value: Value, substitute: bool = False) -> str:
    """The text that carries a value in a name=value item.

    Numbers become decimal text and truth values 1 or 0. A value with a comma
    is put between double quotes, which the server removes again; blanks need
    no quoting here, `property_token` puts braces around the whole list. A
    value holding a double quote, an equals sign or a brace cannot reach the
    server and raises ValueNotExpressible; with `substitute` those characters
    (and only those) are written as look-alikes instead (see `look_alike`).
    """
    text = _value_text(value)
    if substitute:
        text = _substitute(text, _value_cannot_hold)
    for ch in text:
        if _value_cannot_hold(ch):
            raise ValueNotExpressible(
                "value %r holds %s; a property value can never hold a double quote, an equals sign or a brace "
                "(substitute=True writes look-alikes)" % (text, _describe(ch)))
    if "," in text:
        return '"' + text + '"'
    return text


def look_alike(text: str) -> str:
    """Replaces every character that a list entry cannot hold by one that looks
    the same on screen: a blank by a no-break space, a comma by a low
    quotation mark, and so on; other control characters by a no-break space."""
    return _substitute(text, _entry_cannot_hold)


def from_look_alike(text: str) -> str:
    """Undoes `look_alike` (for texts that held none of the look-alikes
    before)."""
    back = {v: k for k, v in _LOOK_ALIKES.items()}
    return "".join(back.get(ch, ch) for ch in text)


def list_value(entries: Iterable[str], substitute: bool = False) -> str:
    """The value of a `Name.CommaText=value` item that gives a list property
    exactly these entries.

    The server decodes such a value as comma-text after it has removed every
    double quote, so blanks and commas always separate entries there: an entry
    can hold neither, nor any control character, double quote, equals sign or
    brace. Such entries raise ValueNotExpressible, or with `substitute` are
    written with look-alike characters (see `look_alike`). Empty entries are
    fine among others, but a list of one empty entry cannot be written.
    """
    entries = list(entries)
    for entry in entries:
        if not isinstance(entry, str):
            raise TypeError("list entries must be texts, not %r" % (entry,))
    if substitute:
        entries = [look_alike(e) for e in entries]
    for entry in entries:
        for ch in entry:
            if _entry_cannot_hold(ch):
                raise ValueNotExpressible(
                    "list entry %r holds %s; list entries can hold no blank, comma, control character, "
                    "double quote, equals sign or brace (substitute=True writes look-alikes)"
                    % (entry, _describe(ch)))
    if entries == [""]:
        raise ValueNotExpressible("a list of one empty entry cannot be written; an empty list can")
    return ",".join(entries)


def _merged(props: Optional[Mapping[str, Value]], kwargs: Mapping[str, Value]) -> Dict[str, Value]:
    """The properties given to create or set as a mapping and as keywords;
    ValueNotExpressible for a name that no instruction can hold."""
    merged = _merged_json(props, kwargs)
    for name in merged:
        check_name(name)
    return merged


def _merged_json(props: Optional[Mapping[str, Value]], kwargs: Mapping[str, Value]) -> Dict[str, Value]:
    """The properties given as a mapping and as keywords, as they are: a
    JSON request holds any name."""
    merged: Dict[str, Value] = {}
    if props:
        merged.update(props)
    merged.update(kwargs)
    return merged


_DECIMAL = re.compile(r"[+-]?[0-9]+")


def _json_props(entry: Optional["_Class"], props: Mapping[str, Value]) -> Dict[str, object]:
    """The props object of a JSON create or set. A list or tuple is an
    array; X.CommaText=text is X as the list that comma-text stands for; and
    for a widget whose class the client knows, a number's or truth value's
    text form (Left="10", Visible=1) is the number or truth value, as the
    text protocol takes them."""
    values: Dict[str, object] = {}
    for name, value in props.items():
        base, dot, suffix = name.partition(".")
        if dot and suffix == "CommaText":
            name = base
            if isinstance(value, str):
                value = decode_comma_text(value)
        if isinstance(value, tuple):
            value = list(value)
        prop = entry.find(name) if entry is not None else None
        if prop is not None and not isinstance(value, bool):
            if prop.access == "boolean" and isinstance(value, (int, str)) and value in (0, 1, "0", "1"):
                value = value in (1, "1")
            elif prop.access == "integer" and isinstance(value, str) and _DECIMAL.fullmatch(value.strip()):
                value = int(value)
        values[name] = value
    return values


def _items_of(props: Optional[Mapping[str, Value]], kwargs: Mapping[str, Value],
              substitute: bool = False) -> List[tuple]:
    """(name, value text) pairs of the properties given to create or set; a
    list value goes to Name.CommaText. With `substitute`, look-alikes stand in
    for what a value or a list entry cannot hold."""
    items = []
    for name, value in _merged(props, kwargs).items():
        if isinstance(value, (list, tuple)):
            if "." not in name:
                name = name + ".CommaText"
            items.append((name, list_value(value, substitute)))
        else:
            text = _value_text(value)
            items.append((name, _substitute(text, _value_cannot_hold) if substitute else text))
    return items


def property_token(items: Iterable[tuple]) -> str:
    """The property token for (name, value) pairs: `name=value` items joined by
    commas, values quoted by `quote_value`, and the whole token in braces when
    it holds a blank or ends in white space (which the server would trim)."""
    parts = []
    for name, value in items:
        parts.append(check_name(name) + "=" + quote_value(value))
    if not parts:
        raise ValueError("no properties given")
    token = ",".join(parts)
    if " " in token or _is_white(token[-1]):
        token = "{" + token + "}"
    return token


def _name_list(names: Iterable[str]) -> str:
    names = [check_name(n) for n in names]
    if not names:
        raise ValueError("no property names given")
    return ",".join(names)


# ---------------------------------------------------------------------------
# Checks before sending, by the server's widget catalogue: a class that
# `create` does not know, a property that the class does not have, or a value
# that the property cannot take would stop the instruction on the server
# after its reply, with an error box in front of the user, or be dropped
# without a word. The client refuses them instead and sends nothing.

_INT32 = (-2 ** 31, 2 ** 31 - 1)
_ASCII_UPPER = str.maketrans("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ")
# The window's own components besides the widgets; a widget cannot take their names.
_FORM_COMPONENTS = ("Server",)


def _fold(name: str) -> str:
    """Class and property names match with ASCII letter case ignored (and no
    other folding)."""
    return name.translate(_ASCII_UPPER)


class _Property(NamedTuple):
    name: str
    access: str  # integer, boolean, text, list, none or event
    low: int = _INT32[0]
    high: int = _INT32[1]


class _Class(NamedTuple):
    name: str
    creatable: bool
    properties: Dict[str, _Property]  # by folded name

    def find(self, name: str) -> Optional[_Property]:
        return self.properties.get(_fold(name))


@functools.lru_cache(maxsize=None)
def _classes() -> Dict[str, _Class]:
    """The catalogue below as class tables, by folded class name."""
    tables = {}
    for cls, groups in _CATALOGUE.items():
        props = {}
        for access, words in groups.items():
            if access in ("creatable", "addressed_as"):
                continue
            for word in words.split():
                name, _, span = word.partition(":")
                low, high = (int(n) for n in span.split("..")) if span else _INT32
                props[_fold(name)] = _Property(name, access, low, high)
        tables[_fold(cls)] = _Class(cls, groups["creatable"], props)
    return tables


@functools.lru_cache(maxsize=None)
def _addressed_classes() -> Dict[str, str]:
    """Widget tokens that name a class's one instance ({"Form1": "TForm1"})."""
    return {groups["addressed_as"]: cls for cls, groups in _CATALOGUE.items() if "addressed_as" in groups}


def _nearest(word: str, names: Iterable[str]) -> str:
    """"; did you mean 'A'?" with the names closest to word, or ""."""
    key = _fold(word)
    scored = sorted(((difflib.SequenceMatcher(None, key, _fold(n)).ratio(), n) for n in set(names)),
                    key=lambda pair: (-pair[0], pair[1]))
    best = scored[0][0] if scored else 0.0
    # At most three, and only those about as close as the closest one.
    quoted = ["'%s'" % name for ratio, name in scored[:3] if ratio >= max(0.6, best - 0.05)]
    if not quoted:
        return ""
    if len(quoted) == 1:
        return "; did you mean %s?" % quoted[0]
    return "; did you mean %s or %s?" % (", ".join(quoted[:-1]), quoted[-1])


def _creatable_class(cls: str) -> _Class:
    """The class `create` makes for the name, or UnknownClass."""
    entry = _classes().get(_fold(cls))
    if entry is not None and entry.creatable:
        return entry
    creatable = [c.name for c in _classes().values() if c.creatable]
    if entry is None:
        raise UnknownClass("there is no widget class '%s'%s" % (cls, _nearest(cls, creatable)))
    window = [token for token, name in _addressed_classes().items() if name == entry.name]
    if window:
        raise UnknownClass("'%s' is the class of the window itself, which is there once, as %s"
                           % (entry.name, window[0]))
    raise UnknownClass("'%s' is no control, so the server creates none%s" % (entry.name, _nearest(cls, creatable)))


def _property(entry: _Class, name: str) -> _Property:
    prop = entry.find(name)
    if prop is None:
        raise UnknownProperty("%s has no property '%s'%s"
                              % (entry.name, name, _nearest(name, (p.name for p in entry.properties.values()))))
    return prop


def _list_property(entry: _Class, name: str, writing: bool) -> _Property:
    """The list property that a dotted name such as Items.CommaText reaches.
    The server takes a name with one full stop as property and suffix, and
    does something only with the suffix CommaText of a list property."""
    parts = name.split(".")
    if len(parts) != 2:
        raise UnknownProperty("%s has no property '%s' (a dotted name is a list property and CommaText, "
                              "such as Items.CommaText)" % (entry.name, name))
    prop = _property(entry, parts[0])
    if writing and prop.access != "list":
        raise InvalidValue("%s's %s holds no list, so %s reaches nothing" % (entry.name, prop.name, name))
    if writing and parts[1] != "CommaText":
        raise UnknownProperty("%s's %s is written as %s.CommaText, not as '%s'"
                              % (entry.name, prop.name, parts[0], name))
    return prop


def _digit(byte: int) -> int:
    """The value of a digit in any base up to 36; 99 for no digit."""
    if 0x30 <= byte <= 0x39:
        return byte - 0x30
    if 0x41 <= byte <= 0x5A:
        return byte - 0x41 + 10
    if 0x61 <= byte <= 0x7A:
        return byte - 0x61 + 10
    return 99


def _read_integer(text: str) -> Optional[int]:
    """The number the server reads from an integer value, before it keeps the
    low 32 bits; None for a value it refuses. Its syntax: at most 255 bytes;
    blanks and tabs; an optional sign; an optional base prefix ($, x, X, 0x,
    0X for 16, % for 2, & for 8); one or more digits of that base and nothing
    after them, except that a NUL after a digit ends the value. Base 10 stays
    within 64 signed bits, the other bases within 64 unsigned bits."""
    data = text.encode(_ENCODING, _ERRORS)
    if not data or len(data) > 255:
        return None
    pos, end = 0, len(data)
    while pos < end and data[pos] in b" \t":
        pos += 1
    negative = False
    if pos < end and data[pos] in b"+-":
        negative = data[pos] == ord("-")
        pos += 1
    base = 10
    if pos < end:
        if data[pos] in b"$xX":
            base, pos = 16, pos + 1
        elif data[pos:pos + 2] in (b"0x", b"0X"):
            base, pos = 16, pos + 2
        elif data[pos] == ord("%"):
            base, pos = 2, pos + 1
        elif data[pos] == ord("&"):
            base, pos = 8, pos + 1
    limit = 2 ** 64 - 1 if base != 10 else 2 ** 63 if negative else 2 ** 63 - 1
    magnitude, digits = 0, 0
    for byte in data[pos:]:
        if byte == 0 and digits:
            break
        digit = _digit(byte)
        if digit >= base:
            return None
        magnitude = magnitude * base + digit
        if magnitude > limit:
            return None
        digits += 1
    if not digits:
        return None
    return -magnitude if negative else magnitude


def _str_to_int(text: str) -> int:
    """What the server writes for an integer value: the low 32 bits of the
    number read, as a signed number. Raises ValueError for a refused value,
    with the server's message."""
    number = _read_integer(text)
    if number is None:
        raise ValueError('"%s" is an invalid integer' % text)
    low = number & 0xFFFFFFFF
    return low - 2 ** 32 if low >= 2 ** 31 else low


def _check_value(entry: _Class, prop: _Property, value: Value) -> None:
    """Raises InvalidValue when the property cannot take the value. Values of
    other types are left to the writing, which refuses them."""
    what = "%s's %s" % (entry.name, prop.name)
    if prop.access == "list":
        if not isinstance(value, (list, tuple)):
            raise InvalidValue("%s holds a list: give it a list of entries, not %r (or a comma-text as %s.CommaText)"
                               % (what, value, prop.name))
        return
    if isinstance(value, (list, tuple)):
        raise InvalidValue("%s holds no list, so it cannot take %r; list properties such as Items and Lines do"
                           % (what, value))
    if prop.access == "integer" and isinstance(value, (int, str)):
        number = value if isinstance(value, int) else _read_integer(value)
        if number is None:
            raise InvalidValue("%s takes a whole number (decimal, or $ or 0x hexadecimal, %% binary, & octal, "
                               "with an optional sign), which %r is not" % (what, value))
        if not prop.low <= number <= prop.high:
            raise InvalidValue("%s takes a number from %d to %d, not %d (the server would store another one)"
                               % (what, prop.low, prop.high, number))
    elif prop.access == "boolean" and isinstance(value, (int, str)):
        if value not in (0, 1, "0", "1"):
            raise InvalidValue("%s takes 0, 1, True or False, not %r" % (what, value))


def _check_new_name(value: Value, taken: Iterable[str]) -> None:
    """A Name the server would refuse with its error box: no identifier, or a
    name that another component of the window bears (letter case ignored)."""
    if isinstance(value, bool) or not isinstance(value, (str, int)) or value == "":
        return
    value = str(value)
    if not _IDENT_TEXT.fullmatch(value):
        raise InvalidValue("%r is no widget name: a letter or underscore first, then letters, digits and "
                           "underscores" % value)
    for name in list(taken) + list(_FORM_COMPONENTS):
        if _fold(name) == _fold(value):
            raise InvalidValue("the name %r is taken: another component of the window is %s" % (value, name))


def _check_properties(entry: _Class, props: Mapping[str, Value], taken: Iterable[str]) -> None:
    """Checks the properties of a create or set on a widget of the class;
    `taken` are the names of the window's other widgets."""
    for name, value in props.items():
        if "." in name:  # no property name holds a full stop
            _list_property(entry, name, writing=True)
            continue
        prop = _property(entry, name)
        _check_value(entry, prop, value)
        if prop.name == "Name":
            _check_new_name(value, taken)


def _check_form(instruction: str) -> None:
    """Raises MalformedInstruction for a create, set or get that the server
    cannot read as meant, whatever the widget: more than three words, or (for
    create and set) an item that is not name=value."""
    text = _trim_instruction(instruction)
    tokens = split_instruction(text)
    if tokens[0] not in ("create", "set", "get"):
        return
    if len(tokens) > 3:
        message = ("the server would see %d words, not 3, and answer nothing; braces keep the blanks of a "
                   "property list" % len(tokens))
        if "{" not in text and "}" not in text:
            message += ": {%s}" % " ".join(tokens[2:])
        raise MalformedInstruction(message)
    if len(tokens) < 3 or tokens[0] == "get":
        return
    if tokens[2] == "":
        raise MalformedInstruction("the property list is empty: the server stops at its one empty item; "
                                   "give at least one name=value")
    for item in split_string(tokens[2], ","):
        if item == "":
            raise MalformedInstruction("the property list holds an empty item (two commas in a row, or one at an "
                                       "end): the server stops at it")
        parts = split_string(item, "=")
        if len(parts) == 1:
            raise MalformedInstruction("the item '%s' is not name=value: the server stops at it" % item)
        if len(parts) > 2:
            raise MalformedInstruction("the item '%s' is not name=value (a value cannot hold '='): the server "
                                       "stops at it" % item)


def _check_reads(entry: _Class, names: Iterable[str]) -> None:
    """Checks the names of a get: each must name a property, or be a dotted
    name whose first part does (which the server answers)."""
    for name in names:
        if entry.find(name) is None:
            if "." in name:
                _list_property(entry, name, writing=False)
            else:
                _property(entry, name)


# BEGIN CATALOGUE: generated from docs/widgets.json by gen_catalogue.py; do not edit by hand
_CATALOGUE = {
    "TScrollBar": {
        "creatable": True,
        "watched": "Position",
        "integer": "Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext LargeChange:0..65535"
                   " Left Max Min PageSize Position SmallChange:0..65535 TabOrder:-32768..32767 Top Width",
        "boolean": "Enabled ParentBidiMode ParentShowHint ShowHint TabStop Visible",
        "text": "HelpKeyword Hint Name",
        "none": "Align AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors BidiMode"
                " BorderSpacing Constraints DragKind DragMode HelpType Kind PopupMenu Tag",
        "event": "OnChange OnContextPopup OnDragDrop OnDragOver OnEndDrag OnEnter OnExit OnKeyDown"
                 " OnKeyPress OnKeyUp OnScroll OnStartDrag OnUTF8KeyPress",
    },
    "TGroupBox": {
        "creatable": True,
        "integer": "ClientHeight ClientWidth Color Cursor:-32768..32767 DragCursor:-32768..32767 Height"
                   " HelpContext Left TabOrder:-32768..32767 Top Width",
        "boolean": "AutoSize DockSite Enabled ParentBidiMode ParentColor ParentFont ParentShowHint ShowHint"
                   " TabStop Visible",
        "text": "Caption HelpKeyword Hint Name",
        "none": "Align AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors BidiMode"
                " BorderSpacing ChildSizing Constraints DragKind DragMode Font HelpType PopupMenu Tag",
        "event": "OnChangeBounds OnClick OnContextPopup OnDblClick OnDockDrop OnDockOver OnDragDrop"
                 " OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnGetSiteInfo OnKeyDown OnKeyPress OnKeyUp"
                 " OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown"
                 " OnMouseWheelUp OnResize OnStartDock OnStartDrag OnUTF8KeyPress OnUnDock",
    },
    "TComboBox": {
        "creatable": True,
        "watched": "Text",
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 DropDownCount Height HelpContext"
                   " ItemHeight ItemIndex ItemWidth Left MaxLength TabOrder:-32768..32767 Top Width",
        "boolean": "ArrowKeysTraverseList AutoComplete AutoDropDown AutoSelect AutoSize Enabled"
                   " ParentBidiMode ParentColor ParentFont ParentShowHint ReadOnly ShowHint Sorted TabStop"
                   " Visible",
        "text": "HelpKeyword Hint Name Text",
        "list": "Items",
        "none": "Align AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors"
                " AutoCompleteText BidiMode BorderSpacing BorderStyle CharCase Constraints DragKind DragMode"
                " Font HelpType PopupMenu Style Tag",
        "event": "OnChange OnChangeBounds OnClick OnCloseUp OnContextPopup OnDblClick OnDragDrop OnDragOver"
                 " OnDrawItem OnDropDown OnEditingDone OnEndDrag OnEnter OnExit OnGetItems OnKeyDown"
                 " OnKeyPress OnKeyUp OnMeasureItem OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove"
                 " OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnSelect OnStartDrag"
                 " OnUTF8KeyPress",
    },
    "TListBox": {
        "creatable": True,
        "watched": "ItemIndex",
        "integer": "Color Columns Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext"
                   " ItemHeight ItemIndex Left ScrollWidth TabOrder:-32768..32767 Top TopIndex Width",
        "boolean": "ClickOnSelChange Enabled ExtendedSelect IntegralHeight MultiSelect ParentBidiMode"
                   " ParentColor ParentFont ParentShowHint ShowHint Sorted TabStop Visible",
        "text": "HelpKeyword Hint Name",
        "list": "Items",
        "none": "Align AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors BidiMode"
                " BorderSpacing BorderStyle Constraints DragKind DragMode Font HelpType PopupMenu Style Tag",
        "event": "OnChangeBounds OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnDrawItem"
                 " OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMeasureItem OnMouseDown"
                 " OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown"
                 " OnMouseWheelUp OnResize OnSelectionChange OnShowHint OnStartDrag OnUTF8KeyPress",
    },
    "TEdit": {
        "creatable": True,
        "watched": "Text",
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left MaxLength"
                   " TabOrder:-32768..32767 TextHintFontColor Top Width",
        "boolean": "AutoSelect AutoSize Enabled HideSelection NumbersOnly ParentBidiMode ParentColor"
                   " ParentFont ParentShowHint ReadOnly ShowHint TabStop Visible",
        "text": "HelpKeyword Hint Name Text TextHint",
        "none": "Action Align Alignment AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop"
                " Anchors BidiMode BorderSpacing BorderStyle CharCase Constraints DragKind DragMode EchoMode"
                " Font HelpType PasswordChar PopupMenu Tag TextHintFontStyle",
        "event": "OnChange OnChangeBounds OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver"
                 " OnEditingDone OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown"
                 " OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown"
                 " OnMouseWheelUp OnResize OnStartDrag OnUTF8KeyPress",
    },
    "TMemo": {
        "creatable": True,
        "watched": "Lines",
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left MaxLength"
                   " TabOrder:-32768..32767 Top Width",
        "boolean": "Enabled HideSelection ParentBidiMode ParentColor ParentFont ParentShowHint ReadOnly"
                   " ShowHint TabStop Visible WantReturns WantTabs WordWrap",
        "text": "HelpKeyword Hint Name",
        "list": "Lines",
        "none": "Align Alignment AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors"
                " BidiMode BorderSpacing BorderStyle CharCase Constraints DragKind DragMode Font HelpType"
                " PopupMenu ScrollBars Tag",
        "event": "OnChange OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEditingDone OnEndDrag"
                 " OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave"
                 " OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnStartDrag"
                 " OnUTF8KeyPress",
    },
    "TStaticText": {
        "creatable": True,
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left"
                   " TabOrder:-32768..32767 Top Width",
        "boolean": "AutoSize ParentBidiMode ParentColor ParentFont ShowAccelChar ShowHint TabStop"
                   " Transparent Visible",
        "text": "Caption HelpKeyword Hint Name",
        "none": "Align Alignment AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors"
                " BidiMode BorderSpacing BorderStyle Constraints DragKind DragMode FocusControl Font"
                " HelpType Tag",
        "event": "OnChangeBounds OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDrag"
                 " OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown"
                 " OnMouseWheelUp OnResize OnStartDrag",
    },
    "TButton": {
        "creatable": True,
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left ModalResult"
                   " TabOrder:-32768..32767 Top Width",
        "boolean": "AutoSize Cancel Default Enabled ParentBidiMode ParentFont ParentShowHint ShowHint"
                   " TabStop Visible",
        "text": "Caption HelpKeyword Hint Name",
        "none": "Action Align AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors BidiMode"
                " BorderSpacing Constraints DragKind DragMode Font HelpType PopupMenu Tag",
        "event": "OnChangeBounds OnClick OnContextPopup OnDragDrop OnDragOver OnEndDrag OnEnter OnExit"
                 " OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp"
                 " OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnResize OnStartDrag OnUTF8KeyPress",
    },
    "TCheckBox": {
        "creatable": True,
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left"
                   " TabOrder:-32768..32767 Top Width",
        "boolean": "AllowGrayed AutoSize Checked Enabled ParentBidiMode ParentColor ParentFont"
                   " ParentShowHint ShowHint TabStop Visible",
        "text": "Caption HelpKeyword Hint Name",
        "none": "Action Align Alignment AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop"
                " Anchors BidiMode BorderSpacing Constraints DragKind DragMode Font HelpType PopupMenu State"
                " Tag",
        "event": "OnChange OnChangeBounds OnClick OnContextPopup OnDragDrop OnDragOver OnEditingDone"
                 " OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter"
                 " OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnResize"
                 " OnStartDrag OnUTF8KeyPress",
    },
    "TToggleBox": {
        "creatable": True,
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left"
                   " TabOrder:-32768..32767 Top Width",
        "boolean": "AllowGrayed AutoSize Checked Enabled ParentBidiMode ParentFont ParentShowHint ShowHint"
                   " TabStop Visible",
        "text": "Caption HelpKeyword Hint Name",
        "none": "Align AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors BidiMode"
                " BorderSpacing Constraints DragKind DragMode Font HelpType PopupMenu State Tag",
        "event": "OnChange OnClick OnDragDrop OnDragOver OnEndDrag OnEnter OnExit OnMouseDown OnMouseEnter"
                 " OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp"
                 " OnStartDrag",
    },
    "TRadioButton": {
        "creatable": True,
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left"
                   " TabOrder:-32768..32767 Top Width",
        "boolean": "AutoSize Checked Enabled ParentBidiMode ParentColor ParentFont ParentShowHint ShowHint"
                   " TabStop Visible",
        "text": "Caption HelpKeyword Hint Name",
        "none": "Align Alignment AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors"
                " BidiMode BorderSpacing Constraints DragKind DragMode Font HelpType PopupMenu Tag",
        "event": "OnChange OnChangeBounds OnClick OnContextPopup OnDragDrop OnDragOver OnEndDrag OnEnter"
                 " OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove"
                 " OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnResize OnStartDrag",
    },
    "TLabel": {
        "creatable": True,
        "integer": "Color Cursor:-32768..32767 DragCursor:-32768..32767 Height HelpContext Left Top Width",
        "boolean": "AutoSize Enabled OptimalFill ParentBidiMode ParentColor ParentFont ParentShowHint"
                   " ShowAccelChar ShowHint Transparent Visible WordWrap",
        "text": "Caption HelpKeyword Hint Name",
        "none": "Align Alignment AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop Anchors"
                " BidiMode BorderSpacing Constraints DragKind DragMode FocusControl Font HelpType Layout"
                " PopupMenu Tag",
        "event": "OnChangeBounds OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEndDrag"
                 " OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown"
                 " OnMouseWheelUp OnResize OnStartDrag",
    },
    "TForm1": {
        "creatable": False,
        "addressed_as": "Form1",
        "integer": "AlphaBlendValue:0..255 BorderWidth ClientHeight ClientWidth Color Cursor:-32768..32767"
                   " Height HelpContext Left PixelsPerInch Top Width",
        "boolean": "AllowDropFiles AlphaBlend AutoScroll AutoSize DockSite Enabled KeyPreview ParentBiDiMode"
                   " ParentFont ShowHint UseDockManager Visible",
        "text": "Caption HelpFile HelpKeyword Hint LCLVersion Name SessionProperties",
        "none": "Action ActiveControl Align AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop"
                " Anchors BiDiMode BorderIcons BorderStyle ChildSizing Constraints DefaultMonitor DragKind"
                " DragMode Font FormStyle HelpType HorzScrollBar Icon Menu PopupMenu PopupMode PopupParent"
                " Position ShowInTaskBar Tag VertScrollBar WindowState",
        "event": "OnActivate OnChangeBounds OnClick OnClose OnCloseQuery OnContextPopup OnCreate OnDblClick"
                 " OnDeactivate OnDestroy OnDockDrop OnDockOver OnDragDrop OnDragOver OnDropFiles OnEndDock"
                 " OnGetSiteInfo OnHelp OnHide OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter"
                 " OnMouseLeave OnMouseMove OnMouseUp OnMouseWheel OnMouseWheelDown OnMouseWheelUp OnPaint"
                 " OnResize OnShortCut OnShow OnShowHint OnStartDock OnUTF8KeyPress OnUnDock"
                 " OnWindowStateChange",
    },
    "TCustomScrollBar": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TWinControl": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TControl": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TLCLComponent": {
        "creatable": False,
        "text": "Name",
        "none": "Tag",
    },
    "TComponent": {
        "creatable": False,
        "text": "Name",
        "none": "Tag",
    },
    "TPersistent": {
        "creatable": False,
    },
    "TCustomGroupBox": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomComboBox": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomListBox": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomEdit": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomMemo": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomStaticText": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomButton": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TButtonControl": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomCheckBox": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TCustomLabel": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
    "TGraphicControl": {
        "creatable": True,
        "integer": "Cursor:-32768..32767 Height HelpContext Left Top Width",
        "text": "HelpKeyword Hint Name",
        "none": "AnchorSideBottom AnchorSideLeft AnchorSideRight AnchorSideTop HelpType Tag",
    },
}
# END CATALOGUE


# ---------------------------------------------------------------------------
# Click notifications


class Click(NamedTuple):
    """A click the user made (or a check box whose state a `set` changed).

    `value` is None for widgets whose notification carries none; for a combo
    box it is its text, for a memo its selected text, for a list box its item
    index as text (see `index`). In JSON lines a click carries no value: the
    change events do.
    """

    name: str
    value: Optional[str] = None

    @property
    def index(self) -> Optional[int]:
        """A list box's selected item index (-1 for none), else None."""
        if self.value is None:
            return None
        try:
            return int(self.value)
        except ValueError:
            return None


class Event(NamedTuple):
    """An event line of the JSON-lines mode other than a click: `kind` is
    change, dblclick, return, close, dialog or exit; `name` the widget's name;
    `prop` and `value` a change's property and new value (typed as a get
    reads it); `fields` the whole line as read (a dialog's `dialog` and
    `answer` among them)."""

    kind: str
    name: str
    prop: Optional[str] = None
    value: object = None
    fields: Mapping = {}


class WidgetEntry(NamedTuple):
    """A widget on the window, as `list_widgets` reads them."""

    name: str
    cls: str


# What a widget's notification carries, by class (the server tests the class
# itself, so TCustomComboBox and the like carry nothing).
_PLAIN, _INDEX, _TEXT = "plain", "index", "text"
_KIND_OF_CLASS = {"TCOMBOBOX": _TEXT, "TLISTBOX": _INDEX, "TMEMO": _TEXT}


def _kind_of_class(cls: str) -> str:
    return _KIND_OF_CLASS.get(cls.upper(), _PLAIN)


# ---------------------------------------------------------------------------
# What an instruction will be answered with


_CRLF = b"\r\n"
_CLICK = b"click "
_IDENT = re.compile(rb"[A-Za-z_][A-Za-z0-9_]*")
_INDEX_VALUE = re.compile(rb" -?[0-9]+")
_NAME_GOES_ON = {bytes([c]) for c in b"0123456789_"}
_IDENT_TEXT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


class _Expect:
    """The reply an instruction can get.

    `must`: a reply always comes; otherwise the wait is the short quiet time.
    `accepts(text)`: whether a received line (CR LF included) is this reply.
    `find(buf, pos, end)`: where this reply begins; used to find where a
    notification, which has no line end, stops when a reply follows it at once.
    """

    def __init__(self, kind: str, must: bool, accept: re.Pattern, start: Optional[re.Pattern] = None,
                 quoted: bool = False):
        self.kind = kind
        self.must = must
        self._accept = accept
        self._start = start
        self.quoted = quoted  # the reply is comma-text: line ends inside quotes do not end it

    def accepts(self, line: bytes) -> bool:
        return self._accept.fullmatch(line) is not None

    def find(self, buf: bytes, pos: int, end: int) -> int:
        """Where this reply begins first in buf[pos:end], or -1."""
        m = self._start.search(buf, pos, end) if self._start is not None else None
        return m.start() if m else -1


def _any_line() -> re.Pattern:
    # Any line except the greeting, which only says that another client connected.
    return re.compile(rb"(?!Tobrel Ready\r\n$)(?s:.*)\r\n")


def _expectation(instruction: str) -> _Expect:
    text = _trim_instruction(instruction)
    if text == "quit":
        exiting = re.compile(re.escape(EXITING.encode()) + rb"\r\n")
        return _Expect("quit", True, exiting, exiting)
    tokens = split_instruction(text)
    if len(tokens) != 3:
        return _Expect("none", False, _any_line())
    command, widget, props = tokens
    raw = lambda s: re.escape(s.encode(_ENCODING, _ERRORS))  # noqa: E731
    not_found = raw(NOT_FOUND)
    if command == "create":
        # A new widget's name ends in the number that makes it unique.
        accept = re.compile(rb"(?:[A-Za-z_][A-Za-z0-9_]*[0-9]|" + raw(UNREGISTERED) + rb")\r\n")
        start = re.compile(rb"(?:" + raw(widget[1:]) + rb"[0-9]+|" + raw(UNREGISTERED) + rb")\r\n")
        return _Expect("create", True, accept, start)
    if command == "set":
        fixed = re.compile(rb"(?:OK|" + not_found + rb")\r\n")
        return _Expect("set", True, fixed, fixed)
    if command == "destroy":
        fixed = re.compile(rb"(?:" + raw(DESTROYED) + rb"|" + not_found + rb")\r\n")
        return _Expect("destroy", True, fixed, fixed)
    if command == "get":
        first = raw(split_string(props, ",")[0])
        accept = re.compile(rb"(?:" + not_found + rb"|\"?" + first + rb"(?s:.*))\r\n")
        start = re.compile(rb"(?:" + not_found + rb"\r\n|\"?" + first + rb"(?:=|,|\r\n))")
        return _Expect("get", False, accept, start, quoted=True)
    fixed = re.compile(raw(UNSUPPORTED) + rb"\r\n")
    return _Expect("other", True, fixed, fixed)


def _new_name(props: str) -> Optional[str]:
    """The last valid Name=... of a property token (property names ignore
    letter case; the server refuses a name that is no identifier), "" when
    that item takes the name away, None when there is none."""
    name = None
    for item in split_string(props, ","):
        parts = split_string(item, "=")
        if len(parts) == 2 and _fold(parts[0]) == "NAME" and (parts[1] == "" or _IDENT_TEXT.fullmatch(parts[1])):
            name = parts[1]
    return name


def _line_end(buf: bytes, start: int, quoted: bool) -> int:
    """The index just past the first CR LF from start on (outside double quotes
    when quoted), or -1."""
    if not quoted:
        i = buf.find(_CRLF, start)
        return -1 if i < 0 else i + 2
    inside = False
    i, n = start, len(buf)
    while i < n:
        c = buf[i]
        if c == 0x22:
            inside = not inside
        elif c == 0x0D and not inside and i + 1 < n and buf[i + 1] == 0x0A:
            return i + 2
        i += 1
    return -1


def _text(data: bytes) -> str:
    return data.decode(_ENCODING, _ERRORS)


# ---------------------------------------------------------------------------
# The incoming stream


class _Incoming:
    """Sorts received bytes into the reply awaited, click notifications, the
    farewell and stray texts.

    Every text the server sends leaves it in one write, so a notification never
    reaches past the end of the read that brought its beginning; the reads are
    remembered as marks in the buffer. Within one read a notification stops at
    the end of the widget's name (for widgets whose class is known and whose
    notification carries no value), after a list box's index, at the beginning
    of the awaited reply, or at the next "click " of a known widget.
    """

    def __init__(self) -> None:
        self.buf = bytearray()
        self.marks: List[int] = []  # offsets in buf where a read ended
        self.kinds: Dict[str, str] = {"Form1": _PLAIN}
        self.expect: Optional[_Expect] = None
        self.reply: Optional[str] = None
        self.events: collections.deque = collections.deque()
        self.strays: List[str] = []
        self.farewell = False
        self.eof = False

    def feed(self, data: bytes) -> None:
        if data:
            self.buf += data
            self.marks.append(len(self.buf))
        self.parse()

    def end(self) -> None:
        self.eof = True
        self.parse()
        if self.buf:  # an unfinished text when the connection ended
            rest = bytes(self.buf)
            if rest.endswith(FAREWELL.encode()):
                self.farewell = True
                rest = rest[: -len(FAREWELL)]
            if rest:
                self._stray(rest)
            self._consume(len(self.buf))

    def _consume(self, n: int) -> None:
        del self.buf[:n]
        self.marks = [m - n for m in self.marks if m - n > 0]

    def _read_end(self) -> int:
        return self.marks[0] if self.marks else len(self.buf)

    def _awaiting(self) -> Optional[_Expect]:
        return self.expect if self.reply is None else None

    def parse(self) -> None:
        while self.buf and self._step():
            pass

    def _step(self) -> bool:
        buf = bytes(self.buf)
        if buf.startswith(_CLICK):
            self._notification(buf)
            return True
        expect = self._awaiting()
        if buf.startswith(FAREWELL.encode()) and (expect is None or expect.kind != "create"):
            self.farewell = True
            self._consume(len(FAREWELL))
            return True
        end = _line_end(buf, 0, quoted=True if expect is None else expect.quoted)
        if end < 0:
            if len(buf) > self._read_end() and buf.startswith(_CLICK, self._read_end()):
                # an unfinished piece followed by a notification in a later read
                self._stray(buf[: self._read_end()])
                self._consume(self._read_end())
                return True
            return False
        line = buf[:end]
        if expect is not None and expect.accepts(line):
            self.reply = _text(line[:-2])
        else:
            self._stray(line[:-2])
        self._consume(end)
        return True

    def _stray(self, data: bytes) -> None:
        self.strays.append(_text(data))
        del self.strays[:-100]  # the latest are enough to tell what went astray

    def _notification(self, buf: bytes) -> None:
        limit = self._read_end()
        start = len(_CLICK)
        # The next notification of a known widget, or the awaited reply, ends this one.
        expect = self._awaiting()
        if expect is not None:
            pos = expect.find(buf, start + 1, limit)
            if pos >= 0:
                limit = pos
        pos = buf.find(_CLICK, start + 1, limit)
        while pos >= 0:
            if self._known_name_at(buf, pos + len(_CLICK), limit):
                limit = pos
                break
            pos = buf.find(_CLICK, pos + 1, limit)
        name = self._known_name_at(buf, start, limit)
        if name is not None:
            kind = self.kinds[name]
        else:
            m = _IDENT.match(buf, start, limit)
            name = _text(m.group()) if m else ""
            kind = None
        after = start + len(name.encode(_ENCODING, _ERRORS))
        value: Optional[str] = None
        if kind == _PLAIN:
            end = after
        elif kind == _INDEX:
            m = _INDEX_VALUE.match(buf, after, limit)
            if m:
                value = _text(m.group()[1:])
                end = m.end()
            else:
                end = after
        elif buf.startswith(b" ", after) and after < limit:
            value = _text(buf[after + 1: limit])
            end = limit
        else:
            end = after if kind is None else limit
        self.events.append(Click(name, value))
        self._consume(end)

    def _known_name_at(self, buf: bytes, pos: int, limit: int) -> Optional[str]:
        best = None
        for name in self.kinds:
            raw = name.encode(_ENCODING, _ERRORS)
            if buf.startswith(raw, pos) and pos + len(raw) <= limit:
                following = buf[pos + len(raw): pos + len(raw) + 1]
                # A name without value may run straight into the next text, but
                # no text begins with a digit or underscore: those make a longer
                # name (Button12 is no Button1). One with a value is followed by
                # a blank (or this read ends).
                if self.kinds[name] == _PLAIN and following in _NAME_GOES_ON:
                    continue
                if self.kinds[name] != _PLAIN and following not in (b"", b" "):
                    continue
                if best is None or len(raw) > len(best.encode(_ENCODING, _ERRORS)):
                    best = name
        return best


# ---------------------------------------------------------------------------
# The incoming stream of a JSON-lines connection


class _JsonIncoming:
    """Sorts the lines of a JSON-lines connection into replies, by their id,
    and events, in the order they came; the same fields as _Incoming where
    the client reads them (kinds, events, strays, farewell, eof)."""

    def __init__(self, kinds: Dict[str, str]) -> None:
        self.buf = bytearray()
        self.kinds = kinds
        self.replies: Dict[object, tuple] = {}  # id -> (reply object, line)
        self.pending: List[int] = []  # ids of the requests sent and not answered, in order
        self.unawaited: set = set()  # ids whose replies came too late for their wait
        self.events: collections.deque = collections.deque()
        self.strays: List[str] = []
        self.farewell = False
        self.eof = False

    def feed(self, data: bytes) -> None:
        self.buf += data
        while True:
            end = self.buf.find(b"\n")
            if end < 0:
                return
            line = bytes(self.buf[:end])
            del self.buf[: end + 1]
            self._line(line[:-1] if line.endswith(b"\r") else line)

    def end(self) -> None:
        self.eof = True
        if self.buf:  # an unfinished line when the connection ended
            self._stray(bytes(self.buf))
            self.buf.clear()

    def _stray(self, data: bytes) -> None:
        self.strays.append(_text(data))
        del self.strays[:-100]

    def _line(self, line: bytes) -> None:
        text = line.decode(_ENCODING, "replace")
        try:
            obj = json.loads(text)
        except ValueError:
            obj = None
        if not isinstance(obj, dict):
            self._stray(line)
        elif "event" in obj:
            self._event(obj)
        elif "id" in obj and ("ok" in obj or "error" in obj):
            rid = obj["id"]
            if rid not in self.pending and self.pending:
                rid = self.pending[0]  # a line the server could not read as a request: "id": null
            if rid in self.pending:
                self.pending.remove(rid)
            if rid in self.unawaited:
                self.unawaited.discard(rid)
            else:
                self.replies[rid] = (obj, text)
        else:
            self._stray(line)

    def _event(self, obj: dict) -> None:
        kind, name = obj.get("event"), obj.get("name")
        if not isinstance(kind, str) or not isinstance(name, str):
            self._stray(json.dumps(obj).encode())
            return
        if kind == "exit":
            self.farewell = True
        if kind == "click":
            self.events.append(Click(name))
        else:
            value = obj.get("value", obj.get("answer"))
            self.events.append(Event(kind, name, obj.get("prop"), value, obj))


# ---------------------------------------------------------------------------
# The client


Handler = Callable[[Click], None]
EventHandler = Callable[[Event], None]

_HANDLER_ERRORS = ("print", "raise")


class Timer:
    """A function that the event loop calls every `interval` seconds; made by
    `Client.every`.

    The calls keep to the interval from the first one on, measured from when
    each was due, so that a slow call does not shift the later ones; calls
    that fell due while the program was busy elsewhere are made once, not
    caught up. A timer is never called again while its previous call is
    still running (for instance while it waits for a dialog). `name` says
    which function it is in the report of a failing call.
    """

    def __init__(self, interval: float, fn: Callable[[], None], name: str):
        self.interval = interval
        self.fn = fn
        self.name = name
        self.due = time.monotonic() + interval
        self.active = True
        self.running = False

    def cancel(self) -> None:
        """No further calls (the current one, if any, finishes)."""
        self.active = False

    def __repr__(self) -> str:
        return "Timer(%g, %s%s)" % (self.interval, self.name, "" if self.active else ", cancelled")


class Client:
    """One connection to the server.

    host, port: where the server listens (127.0.0.1:1500).
    timeout: the longest wait for the connection, the greeting and a reply.
    quiet: how long to wait for a reply that may not come (a get whose item
        names no property, an instruction that is not three words).
    wait: how long to keep trying while the connection is refused, for a
        server that is still starting; 0 tries once.
    handler_errors: what an exception in a click handler does: "print" (its
        traceback goes to standard error and the event loop goes on) or
        "raise" (it leaves `run` or `process_events`).
    substitute: write what a value or a list entry cannot hold with
        look-alike characters (see `look_alike`) instead of raising
        ValueNotExpressible.
    check: check create, set and get against the server's widget catalogue
        before sending, for the widgets whose class the client knows (those
        it created, and Form1): UnknownClass, UnknownProperty and InvalidValue
        say what the server would have stopped at. `send` checks only the
        form of an instruction, on any widget: MalformedInstruction.
    protocol: "auto" (the first thing sent asks for the JSON-lines mode,
        which is used when the server offers it; an older server answers
        that it does not know it and the text protocol goes on), "json"
        (WrongProtocol when the server does not offer it) or "text" (nothing
        is asked). None takes $TOBREL_PROTOCOL, else "auto". `protocol`
        then says what the connection speaks, "json" or "text"; `features`
        names what a JSON-lines server offers (operations, events, kinds of
        value) and is empty in text.

    In JSON lines, values come back typed (numbers, True and False, lists of
    texts, enumerations by name), texts hold any character (`substitute` is
    not needed), the server checks every request itself and its error
    replies raise RequestErrors (`check` does not apply), clicks come for the
    widgets this client created or waits for, and there is more: `focus`,
    `reset`, `list_widgets`, `watch` and `on_event`, `on_close`, `dialog`,
    `request` and `pipeline`.

    Raises ServerNotRunning when nothing listens, Timeout when the connection
    does not complete, NotCurrentClient when no greeting comes (a text
    connection only: any connection may speak JSON lines).
    """

    def __init__(self, host: str = DEFAULT_HOST, port: int = DEFAULT_PORT, timeout: float = 5.0,
                 quiet: float = 1.0, wait: float = 0.0, *, handler_errors: str = "print",
                 substitute: bool = False, check: bool = True, protocol: Optional[str] = None):
        if handler_errors not in _HANDLER_ERRORS:
            raise ValueError("handler_errors must be one of %s, not %r" % (", ".join(_HANDLER_ERRORS), handler_errors))
        if protocol is None:
            protocol = os.environ.get(PROTOCOL_VARIABLE) or "auto"
        if protocol not in PROTOCOLS:
            raise ValueError("protocol must be one of %s, not %r" % (", ".join(PROTOCOLS), protocol))
        self.host, self.port, self.timeout, self.quiet = host, port, timeout, quiet
        self.handler_errors = handler_errors
        self.substitute = substitute
        self.check = check
        self.protocol = "text"
        self.features: frozenset = frozenset()
        self.server_version: Optional[str] = None
        self._class_of: Dict[str, str] = dict(_addressed_classes())  # widget name -> catalogue class
        self._in: Union[_Incoming, _JsonIncoming] = _Incoming()
        self._handlers: Dict[Optional[str], List[Handler]] = {}
        self._event_handlers: Dict[tuple, List[EventHandler]] = {}  # (kind, name or None) -> handlers
        self._watched: Dict[str, set] = {}  # widget name -> the event kinds this connection watches
        self._ids = 0
        self._timers: List[Timer] = []
        self._stop = False
        self._sock: Optional[socket.socket] = None
        self._connect(wait)
        try:
            if protocol == "text":
                self._greeting()
            else:
                self._opt_in(protocol == "json")
        except BaseException:
            self.close()
            raise

    # -- connection ---------------------------------------------------------

    def _connect(self, wait: float) -> None:
        give_up = time.monotonic() + wait
        while True:
            try:
                sock = socket.create_connection((self.host, self.port), timeout=self.timeout)
                break
            except ConnectionRefusedError:
                if time.monotonic() >= give_up:
                    raise ServerNotRunning(
                        "no Tobrel server at %s:%d (connection refused); start it first" % (self.host, self.port)
                    ) from None
                time.sleep(0.05)
            except socket.timeout:
                raise Timeout("connecting to %s:%d took more than %g s" % (self.host, self.port, self.timeout)) \
                    from None
            except OSError as e:
                raise TobrelError("cannot connect to %s:%d: %s" % (self.host, self.port, e)) from e
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        sock.setblocking(False)
        self._sock = sock

    def _greeting(self) -> None:
        greeting = (GREETING + "\r\n").encode()
        deadline = time.monotonic() + self.timeout
        raw = bytearray()
        while len(raw) < len(greeting):
            if not greeting.startswith(bytes(raw)):
                raise ProtocolError("expected the greeting %r, received %r" % (GREETING, _text(bytes(raw))))
            data = self._recv(deadline)
            if data is None:
                raise NotCurrentClient(
                    "connected to %s:%d but no greeting came within %g s: another client is connected, "
                    "and the server sends everything to the client that connected first"
                    % (self.host, self.port, self.timeout))
            if data == b"":
                raise ConnectionLost("the server closed the connection before greeting")
            raw += data
        self._in.feed(bytes(raw[len(greeting):]))

    def _opt_in(self, insist: bool) -> None:
        """Asks for the JSON-lines mode as the connection's first bytes. The
        server's JSON greeting line says yes, after whatever it sent before
        (its text greeting, a click); a server without the mode greets and
        answers "Unsupported command", and the text protocol goes on."""
        self._write(OPT_IN)
        greeting = (GREETING + "\r\n").encode()
        unsupported = (UNSUPPORTED + "\r\n").encode()
        deadline = time.monotonic() + self.timeout
        raw = bytearray()
        while True:
            start = raw.find(_JSON_GREETING)
            end = raw.find(b"\n", start) if start >= 0 else -1
            if end >= 0:
                self._speak_json(bytes(raw[start:end]), bytes(raw[end + 1:]))
                return
            if start < 0 and raw.startswith(greeting) and unsupported in raw:
                if insist:
                    raise WrongProtocol("the server at %s:%d does not offer JSON lines (it answered %r)"
                                        % (self.host, self.port, UNSUPPORTED))
                rest = bytes(raw[len(greeting):]).replace(unsupported, b"", 1)
                self._in.feed(rest)
                return
            data = self._recv(deadline)
            if data is None:
                break
            if data == b"":
                raise ConnectionLost("the server closed the connection before greeting")
            raw += data
        if insist:
            raise WrongProtocol("the server at %s:%d gave no answer to %r within %g s"
                                % (self.host, self.port, OPT_IN.decode().strip(), self.timeout))
        if not raw:
            raise NotCurrentClient(
                "connected to %s:%d but no greeting came within %g s: another client is connected, and a "
                "server without JSON lines sends everything to the client that connected first"
                % (self.host, self.port, self.timeout))
        if not raw.startswith(greeting):
            raise ProtocolError("expected the greeting %r, received %r" % (GREETING, _text(bytes(raw))))
        self._in.feed(bytes(raw[len(greeting):]))

    def _speak_json(self, line: bytes, rest: bytes) -> None:
        try:
            greeting = json.loads(line.decode(_ENCODING))
        except ValueError:
            greeting = None
        if not isinstance(greeting, dict) or greeting.get("protocol") != "json":
            raise ProtocolError("expected the JSON greeting, received %r" % _text(line))
        self.protocol = "json"
        self.features = frozenset(f for f in greeting.get("features") or () if isinstance(f, str))
        self.server_version = greeting.get("server")
        self._in = _JsonIncoming(self._in.kinds)
        self._in.feed(rest)

    @property
    def _json(self) -> bool:
        return self.protocol == "json"

    def close(self) -> None:
        """Closes the connection (the server and its window stay)."""
        if self._sock is not None:
            try:
                self._sock.close()
            finally:
                self._sock = None

    def __enter__(self) -> "Client":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    @property
    def closed(self) -> bool:
        """True once the connection has ended or was closed."""
        return self._sock is None or self._in.eof

    @property
    def widgets(self) -> Dict[str, str]:
        """The widget names this client knows, with what their clicks carry
        ("plain", "index" or "text")."""
        return dict(self._in.kinds)

    @property
    def classes(self) -> Dict[str, str]:
        """The widget names whose class this client knows, with the class as
        the catalogue spells it ({"Form1": "TForm1", "Button1": "TButton"});
        the checks before sending go by it."""
        return dict(self._class_of)

    @property
    def strays(self) -> List[str]:
        """Texts that fitted no instruction (late replies, the greeting that
        another client's connection makes the server send here)."""
        return list(self._in.strays)

    def _recv(self, deadline: Optional[float]) -> Optional[bytes]:
        """One read: the bytes, b"" at the end of the connection, None when
        nothing came before the deadline (None: wait without end)."""
        if self._sock is None:
            return b""
        while True:
            left = None if deadline is None else max(0.0, deadline - time.monotonic())
            try:
                ready, _, _ = select.select([self._sock], [], [], left)
            except InterruptedError:
                continue
            if not ready:
                return None
            try:
                return self._sock.recv(262144)
            except (BlockingIOError, InterruptedError):
                continue
            except (ConnectionResetError, ConnectionAbortedError):
                return b""

    def _fill(self, deadline: Optional[float]) -> bool:
        """Reads once into the stream; False when nothing came in time."""
        if self._in.eof:
            return False
        data = self._recv(deadline)
        if data is None:
            return False
        if data == b"":
            self._in.end()
        else:
            self._in.feed(data)
        return True

    def _drain(self) -> None:
        while self._fill(time.monotonic()):
            pass

    def _lost(self, doing: str) -> ConnectionLost:
        self.close()
        if self._in.farewell:
            return ConnectionLost("the server closed its window (it said \"exit\") %s" % doing, farewell=True)
        return ConnectionLost("the server dropped the connection %s" % doing)

    def _write(self, data: bytes) -> None:
        assert self._sock is not None
        deadline = time.monotonic() + self.timeout
        view = memoryview(data)
        while view:
            try:
                n = self._sock.send(view)
                view = view[n:]
            except BlockingIOError:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([], [self._sock], [], left)[1]:
                    raise Timeout("the server took no data for %g s" % self.timeout) from None
            except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
                self._in.end()
                raise self._lost("while an instruction was sent") from None

    # -- instructions -------------------------------------------------------

    def send(self, instruction: str, timeout: Optional[float] = None) -> Optional[str]:
        """Sends one instruction and waits for its outcome.

        Returns the reply without its CR LF, error replies included, or None
        when no reply came within the quiet time for an instruction that may
        get none. Raises Timeout when a reply that always comes (create, set,
        destroy, an unknown command, quit) does not come in time, and
        ConnectionLost when the connection ends. With `check` on, raises
        MalformedInstruction (and sends nothing) for a create, set or get of
        more than three words, or a create or set with an item that is not
        name=value; the catalogue is not consulted.
        """
        if self._sock is None:
            raise ConnectionLost("the connection is closed")
        if self._json:
            raise WrongProtocol("send takes a text instruction, and this connection speaks JSON lines: "
                                "use request(op, ...), or Client(protocol=\"text\")")
        if self.check:
            _check_form(instruction)
        data = instruction.encode(_ENCODING, _ERRORS)
        if len(data) > MAX_INSTRUCTION:
            raise ValueError("instruction of %d bytes; at most %d arrive as one piece"
                             % (len(data), MAX_INSTRUCTION))
        self._drain()  # what came meanwhile belongs to no reply of this instruction
        if self._in.eof:
            raise self._lost("before the instruction was sent")
        expect = _expectation(instruction)
        wait = (self.timeout if timeout is None else timeout) if expect.must else self.quiet
        self._in.expect, self._in.reply = expect, None
        try:
            self._write(data)
            deadline = time.monotonic() + wait
            while self._in.reply is None and not self._in.eof:
                if not self._fill(deadline):
                    break
            reply = self._in.reply
        finally:
            self._in.expect, self._in.reply = None, None
        if reply is None:
            if self._in.eof:
                raise self._lost("while waiting for the reply to %r" % instruction)
            if expect.must:
                hint = ""
                if expect.kind == "create":
                    hint = (" (a server that names widgets by the class name and the number of widgets "
                            "refuses a name already taken, without reply)")
                raise Timeout("no reply to %r within %g s%s" % (instruction, wait, hint))
            return None
        self._note(expect.kind, instruction, reply)
        return reply

    def _note(self, kind: str, instruction: str, reply: str) -> None:
        """Keeps track of widget names and their classes, through creation,
        renaming and destruction: clicks are told apart by the names, and the
        checks go by the classes."""
        tokens = split_instruction(_trim_instruction(instruction))
        if kind == "create" and reply != UNREGISTERED:
            self._in.kinds[reply] = _kind_of_class(tokens[1])
            entry = _classes().get(_fold(tokens[1]))
            if entry is not None:
                self._class_of[reply] = entry.name
            target = reply
        elif kind == "set" and reply == "OK":
            target = tokens[1]
        elif kind == "destroy" and reply == DESTROYED:
            self._forget(tokens[1])
            return
        else:
            return
        new_name = _new_name(tokens[2])
        if new_name is None or new_name == target:
            return
        if new_name:
            self._in.kinds[new_name] = self._in.kinds.get(target, _PLAIN)
        cls = self._class_of.get(target)
        self._forget(target)
        if new_name and cls is not None and target not in _addressed_classes():
            self._class_of[new_name] = cls

    def _forget(self, name: str) -> None:
        """A widget name that no longer stands for a widget. Form1 always
        addresses the window, whatever the window is called."""
        if name in _addressed_classes():
            return
        self._class_of.pop(name, None)
        self._in.kinds.pop(name, None)
        self._watched.pop(name, None)

    def _known_class(self, name: str) -> Optional[_Class]:
        """The catalogue class of a widget name, when checks are on and the
        class is known."""
        cls = self._class_of.get(name) if self.check else None
        return None if cls is None else _classes()[_fold(cls)]

    def _other_widgets(self, name: Optional[str]) -> List[str]:
        return [n for n in self._class_of if n != name and n not in _addressed_classes()]

    def _raise_for_reply(self, reply: Optional[str], instruction: str) -> str:
        if reply is None:
            raise NoReply("no reply to %r: every item must name a property of the widget" % instruction)
        if reply == NOT_FOUND:
            raise WidgetNotFound("no widget named %r" % split_instruction(instruction)[1], reply)
        if reply == UNREGISTERED:
            raise UnregisteredComponent("no widget class %r" % split_instruction(instruction)[1], reply)
        if reply == UNSUPPORTED:
            raise UnsupportedCommand("the server does not know %r" % split_instruction(instruction)[0], reply)
        return reply

    def create(self, cls: str, props: Optional[Mapping[str, Value]] = None, **kwargs: Value) -> str:
        """Creates a widget of class `cls` (TButton, TEdit, TListBox, ...) with
        these properties and returns its name (Button1, Edit2, ...).

        Property values are texts, numbers or truth values; a list or tuple
        value fills a list property (Items, Lines) entry by entry. Names that
        are no Python identifiers may be given in `props`, e.g.
        {"Items.CommaText": "a,b"}. With Name among the properties, that name
        is returned.

        With `check` on, raises UnknownClass, UnknownProperty or InvalidValue
        (and sends nothing) for what the server would stop at.
        """
        if self._json:
            return self._json_create(cls, _merged_json(props, kwargs))
        check_name(cls)
        merged = _merged(props, kwargs)
        if self.check:
            _check_properties(_creatable_class(cls), merged, self._other_widgets(None))
        items = _items_of(merged, {}, self.substitute)
        # A widget is shown and reports clicks only if its property list is
        # applied in full, and an empty list is not: Tag is ignored by the server.
        token = property_token(items) if items else "Tag=0"
        instruction = "create %s %s" % (cls, token)
        name = self._raise_for_reply(self.send(instruction), instruction)
        # The server names the widget first and then applies the properties,
        # so a Name among them is the name it ends up with.
        return _new_name(split_instruction(instruction)[2]) or name

    def set(self, name: str, props: Optional[Mapping[str, Value]] = None, **kwargs: Value) -> None:
        """Sets properties of a widget (or of the window, "Form1").

        The server acknowledges the widget before it writes anything, so a
        value that the property refuses (text for a number) goes unreported
        to the client; the server shows an error box instead. With `check`
        on and the widget's class known, such a property or value raises
        UnknownProperty or InvalidValue here, and nothing is sent.
        """
        if self._json:
            self._json_set(name, _merged_json(props, kwargs))
            return
        check_name(name)
        merged = _merged(props, kwargs)
        entry = self._known_class(name)
        if entry is not None:
            _check_properties(entry, merged, self._other_widgets(name))
        items = _items_of(merged, {}, self.substitute)
        instruction = "set %s %s" % (name, property_token(items))
        reply = self._raise_for_reply(self.send(instruction), instruction)
        if reply != "OK":
            raise ProtocolError("unexpected reply %r to %r" % (reply, instruction))

    def get(self, name: str, *props: str) -> Dict[str, Optional[str]]:
        """Reads properties: {"Caption": "Go", "Left": "10"}.

        Values are texts as the server sends them (numbers in decimal, truth
        values 1 or 0, empty for properties it does not read). A dotted name
        other than X.CommaText comes back with the value None. Raises NoReply
        when an item names no property (UnknownProperty, before sending, when
        the widget's class is known), WidgetNotFound for a wrong name.
        """
        if self._json:
            return self._json_get(name, props)
        check_name(name)
        entry = self._known_class(name)
        if entry is not None:
            _check_reads(entry, props)
        instruction = "get %s %s" % (name, _name_list(props))
        reply = self._raise_for_reply(self.send(instruction), instruction)
        items = decode_comma_text(reply)
        if len(items) != len(props):
            raise ProtocolError("reply %r to %r holds %d items" % (reply, instruction, len(items)))
        result: Dict[str, Optional[str]] = {}
        for prop, item in zip(props, items):
            if item == prop:
                result[prop] = None
            elif item.startswith(prop + "="):
                result[prop] = item[len(prop) + 1:]
            else:
                raise ProtocolError("reply %r to %r: item %r is not %s" % (reply, instruction, item, prop))
        return result

    def get_list(self, name: str, prop: str) -> List[str]:
        """Reads a list property (Items, Lines) as its entries."""
        if self._json:
            value = self._json_get(name, (prop.split(".")[0],))
            return list(next(iter(value.values())) or [])
        dotted = prop if "." in prop else prop + ".CommaText"
        value = self.get(name, dotted)[dotted]
        return decode_comma_text(value or "")

    def destroy(self, name: str) -> None:
        """Destroys a widget."""
        if self._json:
            self.request("destroy", name=name)
            self._forget(name)
            return
        check_name(name)
        instruction = "destroy %s {}" % name
        self._raise_for_reply(self.send(instruction), instruction)

    def quit(self) -> None:
        """Ends the server: it answers, closes its window and the connection."""
        if self._json:
            self.request("quit")
            deadline = time.monotonic() + self.timeout
            while not self._in.eof and self._fill(deadline):
                pass
            self.close()
            return
        reply = self.send("quit")
        if reply != EXITING:
            raise ProtocolError("unexpected reply %r to quit" % reply)
        deadline = time.monotonic() + self.timeout
        while not self._in.eof and self._fill(deadline):
            pass
        self.close()

    # -- JSON lines ---------------------------------------------------------

    def request(self, op: str, timeout: Optional[float] = None, **fields: object) -> dict:
        """Sends one JSON-lines request, {"op": op, ...fields} with an id of
        its own, and returns the "ok" object of its reply; an error reply
        raises its RequestError (see there), a reply that does not come
        within `timeout` (None: the client's) Timeout. Fields that are
        Python keywords go as a mapping: request("create", **{"class":
        "TEdit"}). A JSON-lines connection only (WrongProtocol)."""
        rid = self._send_request(op, fields)
        return self._await_reply(rid, op, timeout)

    def pipeline(self, requests: Iterable[Mapping[str, object]],
                 timeout: Optional[float] = None) -> List[Union[dict, RequestError]]:
        """Sends several JSON-lines requests ({"op": "get", "name": ...}, ...)
        in one write, without waiting for each reply in turn, and returns
        their outcomes in order: the "ok" object of each reply, or the
        RequestError of an error reply (returned, not raised; each request
        stands on its own). These go as written: the client does not follow
        the names of widgets they create, rename or destroy, nor watch them
        for clicks. JSON lines only."""
        requests = [dict(r) for r in requests]
        if not requests:
            return []
        lines = [self._request_line(dict(r)) for r in requests]
        ids = [rid for rid, _ in lines]
        self._post(b"".join(data for _, data in lines), ids)
        outcomes: List[Union[dict, RequestError]] = []
        for rid, request in zip(ids, requests):
            try:
                outcomes.append(self._await_reply(rid, str(request.get("op")), timeout))
            except RequestError as e:
                outcomes.append(e)
        return outcomes

    def _request_line(self, request: Dict[str, object]) -> tuple:
        """(id, bytes) of a request line with an id of its own."""
        if self._sock is None:
            raise ConnectionLost("the connection is closed")
        if not self._json:
            raise WrongProtocol("%s is a request of the JSON-lines mode, and this connection speaks the text "
                                "protocol (the server does not offer JSON lines, or protocol=\"text\")"
                                % request.get("op"))
        self._ids += 1
        request.pop("id", None)
        line = json.dumps(dict({"id": self._ids}, **request), ensure_ascii=False, separators=(",", ":")) + "\n"
        try:
            return self._ids, line.encode(_ENCODING)
        except UnicodeEncodeError as e:
            raise ValueNotExpressible("a text holds %r, which UTF-8 cannot carry" % e.object[e.start:e.end]) \
                from None

    def _post(self, data: bytes, ids: List[int]) -> None:
        if self._in.eof:
            raise self._lost("before the request was sent")
        self._in.pending.extend(ids)
        self._write(data)

    def _send_request(self, op: str, fields: Mapping[str, object]) -> int:
        request: Dict[str, object] = {"op": op}
        request.update(fields)
        rid, data = self._request_line(request)
        self._post(data, [rid])
        return rid

    def _await_reply(self, rid: int, op: str, timeout: Optional[float]) -> dict:
        wait = self.timeout if timeout is None else timeout
        deadline = time.monotonic() + wait
        while rid not in self._in.replies:
            if self._in.eof:
                raise self._lost("while waiting for the reply to %s" % op)
            if not self._fill(deadline) and time.monotonic() >= deadline:
                self._in.unawaited.add(rid)  # should it come after all, it is dropped
                raise Timeout("no reply to the %s request within %g s" % (op, wait))
        obj, line = self._in.replies.pop(rid)
        if "error" in obj:
            error = obj["error"]
            raise _request_error(error if isinstance(error, dict) else {}, line)
        ok = obj.get("ok")
        return ok if isinstance(ok, dict) else {}

    def _json_create(self, cls: str, props: Dict[str, Value]) -> str:
        entry = _classes().get(_fold(cls))
        fields: Dict[str, object] = {"class": cls}
        if props:
            fields["props"] = _json_props(entry, props)
        name = self.request("create", **fields).get("name")
        if not isinstance(name, str):
            raise ProtocolError("the create reply names no widget: %r" % (name,))
        if name:
            self._in.kinds[name] = _kind_of_class(cls)
            if entry is not None:
                self._class_of[name] = entry.name
            self._watch_clicks([name])  # as a text client hears every click
        return name

    def _json_set(self, name: str, props: Dict[str, Value]) -> None:
        cls = self._class_of.get(name)
        values = _json_props(None if cls is None else _classes()[_fold(cls)], props)
        applied = list(values)
        try:
            self.request("set", name=name, props=values)
        except RequestError as e:
            applied = e.applied
            raise
        finally:
            renames = [values[p] for p in applied if _fold(p) == "NAME"]
            if renames and isinstance(renames[-1], str) and renames[-1] != name:
                self._renamed(name, renames[-1])

    def _renamed(self, name: str, new: str) -> None:
        """Moves what the client knows of a widget to its new name (the
        server keeps its watches)."""
        kind = self._in.kinds.get(name, _PLAIN)
        cls = self._class_of.get(name)
        watched = self._watched.get(name)
        self._forget(name)
        if not new or name in _addressed_classes():
            return
        self._in.kinds[new] = kind
        if cls is not None:
            self._class_of[new] = cls
        if watched:
            self._watched[new] = watched

    def _json_get(self, name: str, props: Sequence[str]) -> Dict[str, object]:
        suffix = ".CommaText"
        asked: List[str] = []
        for prop in props:
            base = prop[: -len(suffix)] if prop.endswith(suffix) else prop
            if base not in asked:
                asked.append(base)
        reply = self.request("get", name=name, props=asked)
        result: Dict[str, object] = {}
        for prop in props:
            base = prop[: -len(suffix)] if prop.endswith(suffix) else prop
            value = reply.get(base)
            if base not in reply:  # the server's spelling of the name
                value = next((v for k, v in reply.items() if _fold(k) == _fold(base)), None)
            if base != prop and isinstance(value, list):
                value = encode_comma_text(value)
            result[prop] = value
        return result

    def focus(self, name: str) -> None:
        """Gives the widget the keyboard focus (and activates the window), so
        that typed keys land in it; NotFocusable for the window and for a
        widget hidden, disabled or taking no focus. JSON lines only."""
        self.request("focus", name=name)

    def reset(self) -> int:
        """Destroys every widget on the window, this client's and any other's
        (those a crashed run left, for instance); returns how many. JSON
        lines only."""
        destroyed = self.request("reset").get("destroyed", 0)
        for name in set(self._class_of) | set(self._in.kinds) | set(self._watched):
            self._forget(name)
        return destroyed if isinstance(destroyed, int) else 0

    def list_widgets(self) -> List[WidgetEntry]:
        """The widgets on the window, whoever created them, in creation order:
        [WidgetEntry("Button1", "TButton"), ...]. JSON lines only."""
        return [WidgetEntry(w.get("name"), w.get("class")) for w in self.request("list").get("widgets", [])
                if isinstance(w, dict)]

    def watch(self, name: str, *kinds: str) -> None:
        """Asks for the widget's events of these kinds (click, change,
        dblclick, return; close for Form1): they arrive between replies and go
        to the handlers of `on_event` (clicks to those of `on_click`). A kind
        watched already is not asked again. JSON lines only."""
        new = [kind for kind in kinds if kind not in self._watched.get(name, ())]
        if new:
            self.request("watch", name=name, events=new)
            self._watched.setdefault(name, set()).update(new)

    def unwatch(self, name: str, *kinds: str) -> None:
        """No more events of these kinds from the widget. JSON lines only."""
        self.request("unwatch", name=name, events=list(kinds))
        self._watched.get(name, set()).difference_update(kinds)

    def _watch_clicks(self, names: Optional[Iterable[str]]) -> None:
        """In JSON lines, clicks come only from widgets watched for them:
        those named, or (None) every widget this client knows and the
        window, as a text client hears them all. The watches not asked yet
        go in one write, and their replies are awaited, so that a click
        made from then on is heard; a name that is no widget (one destroyed
        meanwhile) stays unwatched and raises nothing."""
        if not self._json or self.closed:
            return
        wanted = [name for name in (list(self._class_of) if names is None else names)
                  if "click" not in self._watched.get(name, ())]
        outcomes = self.pipeline([{"op": "watch", "name": name, "events": ["click"]} for name in wanted])
        for name, outcome in zip(wanted, outcomes):
            if not isinstance(outcome, RequestError):
                self._watched.setdefault(name, set()).add("click")

    def on_event(self, kind: str, name: Optional[str], fn: Optional[EventHandler] = None):
        """Calls fn(event) for every event of the kind (change, dblclick,
        return, close, exit) from the widget `name` while `run` or
        `process_events` runs, and watches the widget for it; with name None,
        for every widget watched for that kind. Usable as a decorator:
        @client.on_event("return", "Edit1"). JSON lines only."""
        def register(f: EventHandler) -> EventHandler:
            if name is not None and kind != "exit":
                self.watch(name, kind)
            elif not self._json:
                raise WrongProtocol("events other than clicks come in the JSON-lines mode only")
            self._event_handlers.setdefault((kind, name), []).append(f)
            return f
        return register(fn) if fn is not None else register

    def remove_handler(self, kind: str, name: Optional[str], fn: Callable) -> None:
        """Takes a handler of `on_event` (or, with kind "click", of `on_click`)
        off again; the watch stays."""
        handlers = self._handlers.get(name, []) if kind == "click" else self._event_handlers.get((kind, name), [])
        if fn in handlers:
            handlers.remove(fn)

    def on_close(self, fn: Optional[EventHandler] = None):
        """Calls fn(event) when the user closes the window, which then stays
        open: the program decides (quit() closes it). While this connection
        lasts the close button does nothing else. JSON lines, with a server
        whose `features` have "close"."""
        return self.on_event("close", "Form1", fn)

    def dialog(self, kind: str, text: str = "", title: str = "", timeout: Optional[float] = None,
               **fields: object) -> object:
        """Opens one of the server's own dialogs over the window and waits
        for its answer (JSON lines, with a server whose `features` have
        "dialog"). `kind` and the answer: message "ok"; question "yes", "no"
        or None; input the text or None (`value` the starting text); open a
        list of paths or None (`multiple`, `directory`, `filter`); save and
        directory a path or None; color "#rrggbb" or None (`color`). As
        long as it is open, no handler runs; events and clicks wait in the
        queue. Afterwards the widget that had the keyboard focus has it
        again. Raises Timeout after `timeout` seconds (None: never)."""
        focused = None
        if self._json:
            try:
                focused = self._json_get("Form1", ("ActiveControl",)).get("ActiveControl")
            except RequestError:
                pass
        request: Dict[str, object] = {"kind": kind, "title": title, "text": text}
        request.update(fields)
        number = self.request("dialog", **request).get("dialog")
        event = self._wait_event(lambda e: e.kind == "dialog" and e.fields.get("dialog") == number, timeout,
                                 "the answer of the %s dialog" % kind)
        if isinstance(focused, str) and focused:
            try:
                self.focus(focused)
            except RequestError:
                pass  # destroyed, hidden or disabled meanwhile
        return event.fields.get("answer")

    def _wait_event(self, match: Callable[[Event], bool], timeout: Optional[float], what: str) -> Event:
        """The first queued or arriving Event that matches; the others (and
        clicks) stay queued."""
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            for i, item in enumerate(self._in.events):
                if isinstance(item, Event) and match(item):
                    del self._in.events[i]
                    return item
            if self.closed:
                raise self._lost("while waiting for %s" % what)
            if not self._fill(deadline) and deadline is not None and time.monotonic() >= deadline:
                raise Timeout("%s did not come within %g s" % (what, timeout))

    def _dispatch_event(self, event: Event) -> None:
        for fn in self._event_handlers.get((event.kind, event.name), []) + \
                self._event_handlers.get((event.kind, None), []):
            what = getattr(fn, "__qualname__", None) or repr(fn)
            self._call(fn, (event,), "the %s handler %s failed on %s" % (event.kind, what, event.name))

    # -- clicks -------------------------------------------------------------

    def on_click(self, name: Optional[str], fn: Optional[Handler] = None):
        """Calls fn(click) for every click on the widget `name` (None: on any
        widget) while `run` or `process_events` runs. Usable as a decorator:
        @client.on_click("Button1"). In JSON lines the widget (None: every
        widget the client knows, and the window) is watched for clicks."""
        def register(f: Handler) -> Handler:
            self._watch_clicks(None if name is None else [name])
            self._handlers.setdefault(name, []).append(f)
            return f
        return register(fn) if fn is not None else register

    def _take(self, names: Optional[Iterable[str]]) -> Optional[Click]:
        wanted = None if names is None else set(names)
        for i, click in enumerate(self._in.events):
            if isinstance(click, Click) and (wanted is None or click.name in wanted):
                del self._in.events[i]
                return click
        return None

    def wait_click(self, timeout: Optional[float] = None, names: Optional[Iterable[str]] = None) -> Click:
        """The next click (on one of `names`, if given; others stay queued).
        timeout None waits without end; no handler and no timer is called
        meanwhile. Raises Timeout, or ConnectionLost when the server goes
        away first."""
        names = None if names is None else list(names)
        self._watch_clicks(names)
        deadline = None if timeout is None else time.monotonic() + timeout
        click = self._next_click(deadline, names, timers=False)
        if click is None:
            if self.closed:
                raise self._lost("while waiting for a click")
            raise Timeout("no click within %g s" % timeout)
        return click

    def events(self, timeout: Optional[float] = None) -> Iterator[Click]:
        """Yields clicks as they come. Ends when the server closes its window,
        or when no click came for `timeout` seconds (None: never); raises
        ConnectionLost when the connection drops without the farewell."""
        while True:
            try:
                yield self.wait_click(timeout)
            except Timeout:
                return
            except ConnectionLost as e:
                if e.farewell:
                    return
                raise

    def pending_clicks(self) -> List[Click]:
        """Takes the clicks that have arrived so far, without waiting."""
        if self._sock is not None and not self._in.eof:
            self._drain()
        clicks = [item for item in self._in.events if isinstance(item, Click)]
        events = [item for item in self._in.events if not isinstance(item, Click)]
        self._in.events.clear()
        self._in.events.extend(events)  # for the handlers of on_event
        return clicks

    def every(self, interval: float, fn: Callable[[], None]) -> Timer:
        """Calls fn() every `interval` seconds (the first time `interval` from
        now) while `run` or `process_events` runs, between clicks, never in
        the middle of an instruction. fn may send instructions; clicks that
        arrive meanwhile are kept for their handlers. Returns the Timer; its
        `cancel()` ends the calls."""
        if not isinstance(interval, (int, float)) or isinstance(interval, bool) or not interval > 0:
            raise ValueError("a timer's interval is a number of seconds above 0, not %r" % (interval,))
        timer = Timer(float(interval), fn, getattr(fn, "__qualname__", None) or repr(fn))
        self._timers.append(timer)
        return timer

    def _next_due(self) -> Optional[float]:
        dues = [t.due for t in self._timers if t.active and not t.running]
        return min(dues) if dues else None

    def _run_timers(self) -> None:
        """Calls the timers that are due, each once."""
        now = time.monotonic()
        for timer in list(self._timers):
            if not timer.active or timer.running or timer.due > now:
                continue
            timer.due += timer.interval
            if timer.due <= now:  # fell behind: go on from now, without a burst of calls
                timer.due = now + timer.interval
            timer.running = True
            try:
                self._call(timer.fn, (), "the timer " + timer.name)
            finally:
                timer.running = False
        self._timers = [t for t in self._timers if t.active]

    def _next_click(self, deadline: Optional[float], names: Optional[List[str]], timers: bool,
                    stoppable: bool = False) -> Optional[Click]:
        """The event loop, which every wait goes through: the next click (of
        `names`), with the due timers called first when `timers` is set.
        None at the deadline, at the end of the connection, and (when
        `stoppable`) once `stop` was called."""
        while True:
            if timers:
                self._run_timers()
            if stoppable and self._stop:
                return None
            if timers and self._in.events and isinstance(self._in.events[0], Event):
                self._dispatch_event(self._in.events.popleft())  # events and clicks in the order they came
                continue
            click = self._take(names)
            if click is not None:
                return click
            if self.closed:
                return None
            wake = deadline
            due = self._next_due() if timers else None
            if due is not None and (wake is None or due < wake):
                wake = due
            if not self._fill(wake) and deadline is not None and time.monotonic() >= deadline:
                return None

    def _dispatch(self, click: Click) -> None:
        """Calls the handlers of a click, those of its widget first, then those
        for every widget, each in the order they were registered. A handler
        that fails is reported (see `handler_errors`) and the others still run;
        a lost connection ends the dispatch as it ends the event loop."""
        for fn in self._handlers.get(click.name, []) + self._handlers.get(None, []):
            what = getattr(fn, "__qualname__", None) or repr(fn)
            self._call(fn, (click,), "the click handler %s failed on %s"
                       % (what, "click " + click.name if click.value is None else "click %s %s" % click))

    def _call(self, fn: Callable, args: tuple, failure: str) -> None:
        """Calls a handler or a timer by the rule of `handler_errors`; a lost
        connection always goes on to the caller."""
        try:
            fn(*args)
        except ConnectionLost:
            raise
        except Exception:
            if self.handler_errors == "raise":
                raise
            print("tobrel: %s; the event loop goes on" % failure, file=sys.stderr)
            traceback.print_exc(file=sys.stderr)
            sys.stderr.flush()

    def process_events(self, timeout: float = 0.0) -> int:
        """Calls the handlers for the clicks that arrive within `timeout`
        seconds (0: those already there), and the timers that fall due
        meanwhile; returns how many clicks came."""
        count = 0
        self._watch_clicks(None)
        deadline = time.monotonic() + timeout
        while True:
            click = self._next_click(deadline, None, timers=True)
            if click is None:
                return count
            self._dispatch(click)
            count += 1

    def run(self) -> None:
        """Calls the handlers for every click, and the timers, until `stop` is
        called or the server closes its window. Handlers may send
        instructions. A handler that raises has its traceback printed on
        standard error and the loop goes on (with handler_errors="raise", the
        exception leaves `run`)."""
        self._stop = False
        self._watch_clicks(None)
        while True:
            try:
                click = self._next_click(None, None, timers=True, stoppable=True)
                if click is None:
                    if self._stop:
                        return
                    raise self._lost("while waiting for a click")
                self._dispatch(click)
                if self._stop:
                    return
            except ConnectionLost as e:
                if e.farewell:
                    return
                raise

    def stop(self) -> None:
        """Makes `run` return after the current handler."""
        self._stop = True
