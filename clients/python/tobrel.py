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
from replies even when they arrive in one piece.

Everything here is in the standard library. A Client is not thread-safe; use
it from one thread.
"""

from __future__ import annotations

import collections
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
    "ValueNotExpressible",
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
]

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 1500
GREETING = "Tobrel Ready"
FAREWELL = "exit"
EXITING = "Tobrel Exiting"
NOT_FOUND = "Error: Widget name not found"
UNREGISTERED = "Unregistered component"
UNSUPPORTED = "Unsupported command"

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


class ValueNotExpressible(TobrelError, ValueError):
    """A name or value cannot be written in an instruction at all."""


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


def _items_of(props: Optional[Mapping[str, Value]], kwargs: Mapping[str, Value],
              substitute: bool = False) -> List[tuple]:
    """(name, value text) pairs of the properties given to create or set; a
    list value goes to Name.CommaText. With `substitute`, look-alikes stand in
    for what a value or a list entry cannot hold."""
    merged: Dict[str, Value] = {}
    if props:
        merged.update(props)
    merged.update(kwargs)
    items = []
    for name, value in merged.items():
        check_name(name)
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
# Click notifications


class Click(NamedTuple):
    """A click the user made (or a check box whose state a `set` changed).

    `value` is None for widgets whose notification carries none; for a combo
    box it is its text, for a memo its selected text, for a list box its item
    index as text (see `index`).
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
        fixed = re.compile(rb"(?:Widget destroyed|" + not_found + rb")\r\n")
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
    letter case; the server refuses a name that is no identifier)."""
    name = None
    for item in split_string(props, ","):
        parts = split_string(item, "=")
        if len(parts) == 2 and parts[0].upper() == "NAME" and _IDENT_TEXT.fullmatch(parts[1]):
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
                # A name without value may run straight into the next text; one
                # with a value is followed by a blank (or this read ends).
                if self.kinds[name] != _PLAIN and following not in (b"", b" "):
                    continue
                if best is None or len(raw) > len(best.encode(_ENCODING, _ERRORS)):
                    best = name
        return best


# ---------------------------------------------------------------------------
# The client


Handler = Callable[[Click], None]

_HANDLER_ERRORS = ("print", "raise")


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

    Raises ServerNotRunning when nothing listens, Timeout when the connection
    does not complete, NotCurrentClient when no greeting comes.
    """

    def __init__(self, host: str = DEFAULT_HOST, port: int = DEFAULT_PORT, timeout: float = 5.0,
                 quiet: float = 1.0, wait: float = 0.0, *, handler_errors: str = "print",
                 substitute: bool = False):
        if handler_errors not in _HANDLER_ERRORS:
            raise ValueError("handler_errors must be one of %s, not %r" % (", ".join(_HANDLER_ERRORS), handler_errors))
        self.host, self.port, self.timeout, self.quiet = host, port, timeout, quiet
        self.handler_errors = handler_errors
        self.substitute = substitute
        self._in = _Incoming()
        self._handlers: Dict[Optional[str], List[Handler]] = {}
        self._stop = False
        self._sock: Optional[socket.socket] = None
        self._connect(wait)
        try:
            self._greeting()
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
        ConnectionLost when the connection ends.
        """
        if self._sock is None:
            raise ConnectionLost("the connection is closed")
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
        """Keeps track of widget names, so that their clicks can be told apart."""
        tokens = split_instruction(_trim_instruction(instruction))
        if kind == "create" and reply != UNREGISTERED:
            self._in.kinds[reply] = _kind_of_class(tokens[1])
            target = reply
        elif kind == "set" and reply == "OK":
            target = tokens[1]
        else:
            return
        new_name = _new_name(tokens[2])
        if new_name:
            self._in.kinds[new_name] = self._in.kinds.get(target, _PLAIN)

    def _check(self, reply: Optional[str], instruction: str) -> str:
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
        """
        check_name(cls)
        items = _items_of(props, kwargs, self.substitute)
        # A widget is shown and reports clicks only if its property list is
        # applied in full, and an empty list is not: Tag is ignored by the server.
        token = property_token(items) if items else "Tag=0"
        instruction = "create %s %s" % (cls, token)
        name = self._check(self.send(instruction), instruction)
        # The server names the widget first and then applies the properties,
        # so a Name among them is the name it ends up with.
        return _new_name(split_instruction(instruction)[2]) or name

    def set(self, name: str, props: Optional[Mapping[str, Value]] = None, **kwargs: Value) -> None:
        """Sets properties of a widget (or of the window, "Form1").

        The server acknowledges the widget before it writes anything, so a
        value that the property refuses (text for a number) goes unreported
        to the client; the server shows an error box instead.
        """
        check_name(name)
        items = _items_of(props, kwargs, self.substitute)
        instruction = "set %s %s" % (name, property_token(items))
        reply = self._check(self.send(instruction), instruction)
        if reply != "OK":
            raise ProtocolError("unexpected reply %r to %r" % (reply, instruction))

    def get(self, name: str, *props: str) -> Dict[str, Optional[str]]:
        """Reads properties: {"Caption": "Go", "Left": "10"}.

        Values are texts as the server sends them (numbers in decimal, truth
        values 1 or 0, empty for properties it does not read). A dotted name
        other than X.CommaText comes back with the value None. Raises NoReply
        when an item names no property, WidgetNotFound for a wrong name.
        """
        check_name(name)
        instruction = "get %s %s" % (name, _name_list(props))
        reply = self._check(self.send(instruction), instruction)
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
        dotted = prop if "." in prop else prop + ".CommaText"
        value = self.get(name, dotted)[dotted]
        return decode_comma_text(value or "")

    def destroy(self, name: str) -> None:
        """Destroys a widget."""
        check_name(name)
        instruction = "destroy %s {}" % name
        self._check(self.send(instruction), instruction)

    def quit(self) -> None:
        """Ends the server: it answers, closes its window and the connection."""
        reply = self.send("quit")
        if reply != EXITING:
            raise ProtocolError("unexpected reply %r to quit" % reply)
        deadline = time.monotonic() + self.timeout
        while not self._in.eof and self._fill(deadline):
            pass
        self.close()

    # -- clicks -------------------------------------------------------------

    def on_click(self, name: Optional[str], fn: Optional[Handler] = None):
        """Calls fn(click) for every click on the widget `name` (None: on any
        widget) while `run` or `process_events` runs. Usable as a decorator:
        @client.on_click("Button1")."""
        def register(f: Handler) -> Handler:
            self._handlers.setdefault(name, []).append(f)
            return f
        return register(fn) if fn is not None else register

    def _take(self, names: Optional[Iterable[str]]) -> Optional[Click]:
        wanted = None if names is None else set(names)
        for i, click in enumerate(self._in.events):
            if wanted is None or click.name in wanted:
                del self._in.events[i]
                return click
        return None

    def wait_click(self, timeout: Optional[float] = None, names: Optional[Iterable[str]] = None) -> Click:
        """The next click (on one of `names`, if given; others stay queued).
        timeout None waits without end. Raises Timeout, or ConnectionLost
        when the server goes away first."""
        names = None if names is None else list(names)
        deadline = None if timeout is None else time.monotonic() + timeout
        while True:
            click = self._take(names)
            if click is not None:
                return click
            if self._in.eof or self._sock is None:
                raise self._lost("while waiting for a click")
            if not self._fill(deadline) and deadline is not None and time.monotonic() >= deadline:
                raise Timeout("no click within %g s" % timeout)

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
        clicks = list(self._in.events)
        self._in.events.clear()
        return clicks

    def _dispatch(self, click: Click) -> None:
        """Calls the handlers of a click, those of its widget first, then those
        for every widget, each in the order they were registered. A handler
        that fails is reported (see `handler_errors`) and the others still run;
        a lost connection ends the dispatch as it ends the event loop."""
        for fn in self._handlers.get(click.name, []) + self._handlers.get(None, []):
            try:
                fn(click)
            except ConnectionLost:
                raise
            except Exception:
                if self.handler_errors == "raise":
                    raise
                self._report_handler_failure(fn, click)

    @staticmethod
    def _report_handler_failure(fn: Handler, click: Click) -> None:
        what = getattr(fn, "__qualname__", None) or repr(fn)
        print("tobrel: the click handler %s failed on %s; the event loop goes on"
              % (what, "click " + click.name if click.value is None else "click %s %s" % click),
              file=sys.stderr)
        traceback.print_exc(file=sys.stderr)
        sys.stderr.flush()

    def process_events(self, timeout: float = 0.0) -> int:
        """Calls the handlers for the clicks that arrive within `timeout`
        seconds (0: those already there); returns how many clicks came."""
        count = 0
        deadline = time.monotonic() + timeout
        while True:
            click = self._take(None)
            if click is not None:
                self._dispatch(click)
                count += 1
                continue
            if self._sock is None or self._in.eof or not self._fill(deadline):
                return count

    def run(self) -> None:
        """Calls the handlers for every click until `stop` is called or the
        server closes its window. Handlers may send instructions. A handler
        that raises has its traceback printed on standard error and the loop
        goes on (with handler_errors="raise", the exception leaves `run`)."""
        self._stop = False
        while not self._stop:
            try:
                self._dispatch(self.wait_click())
            except ConnectionLost as e:
                if e.farewell:
                    return
                raise

    def stop(self) -> None:
        """Makes `run` return after the current handler."""
        self._stop = True
