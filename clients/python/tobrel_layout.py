"""Rows, columns and grids for the Tobrel client: positions and sizes worked
out from the widgets' own sizes instead of written in pixels.

A layout is a tree of Row, Column, Grid and Group nodes whose leaves are
widget names (or Cell for a widget with options, Space for a gap). Layout
binds a tree to a client and an area of the window; `apply()` reads the
widgets' sizes with `get`, works out every widget's Left, Top, Width and
Height, and sets those that changed::

    import tobrel, tobrel_layout as tl

    ui = tobrel.Client()
    name = ui.create("TEdit")
    ok = ui.create("TButton", Caption="OK")
    layout = tl.Layout(ui, tl.Column(tl.Row(tl.Cell(name, grow=1), ok, align="center"),
                                     margin=10))
    layout.apply()               # again after captions change
    layout.follow_window()       # and whenever the window's client size changes

Sizes: a widget's size along a direction is the one it has on the server
(the server decides it for auto-sized widgets such as labels), unless a Cell
gives it; a widget that grows or fills gets more, never less. What the layout
set itself does not count as the widget's own size the next time: a widget
keeps the size it was found with until the server (a new caption of an
auto-sized label) or the program (a set of Width) gives it another one.
Nothing shrinks below that size; a layout larger than its area runs over the
area's right and bottom edges.
"""

from __future__ import annotations

from typing import Dict, Iterable, List, Optional, Sequence, Tuple, Union

import tobrel
import tobrel_watch

__all__ = ["Cell", "Space", "Row", "Column", "Grid", "Group", "Layout", "ALIGNS", "Geometry"]

ALIGNS = ("start", "center", "end", "fill")

Geometry = Tuple[int, int, int, int]  # Left, Top, Width, Height
_GEOMETRY = ("Left", "Top", "Width", "Height")
Sizes = Dict[str, Tuple[int, int]]


def _check_align(align: Optional[str]) -> Optional[str]:
    if align is not None and align not in ALIGNS:
        raise ValueError("align must be one of %s, not %r" % (", ".join(ALIGNS), align))
    return align


def _check_grow(grow: int) -> int:
    if not isinstance(grow, int) or isinstance(grow, bool) or grow < 0:
        raise ValueError("grow is a whole number of at least 0, not %r" % (grow,))
    return grow


def _margins(margin: Union[int, Sequence[int]]) -> Tuple[int, int, int, int]:
    """left, top, right, bottom from one number or four."""
    if isinstance(margin, int):
        return (margin,) * 4
    values = tuple(margin)
    if len(values) != 4:
        raise ValueError("margin is one number or four (left, top, right, bottom), not %r" % (margin,))
    return values  # type: ignore[return-value]


def _aligned(start: int, slot: int, size: int, align: str) -> Tuple[int, int]:
    """Position and size of an item of `size` in a slot along one direction."""
    if align == "fill":
        return start, max(slot, size)
    if align == "center":
        return start + max(0, slot - size) // 2, size
    if align == "end":
        return start + max(0, slot - size), size
    return start, size


def _shares(extra: int, weights: Sequence[int]) -> List[int]:
    """Splits extra pixels by weights, in whole pixels that add up."""
    total = sum(weights)
    if extra <= 0 or total == 0:
        return [0] * len(weights)
    shares, given, running = [], 0, 0
    for weight in weights:
        running += weight
        share = extra * running // total - given
        shares.append(share)
        given += share
    return shares


class _Node:
    """A part of a layout: it tells its preferred size and places itself in
    the slot its parent gives it."""

    grow = 0
    halign: Optional[str] = None
    valign: Optional[str] = None

    def widgets(self) -> Iterable["Cell"]:
        return ()

    def preferred(self, sizes: Sizes) -> Tuple[int, int]:
        raise NotImplementedError

    def place(self, x: int, y: int, width: int, height: int, sizes: Sizes, out: Dict[str, Geometry],
              halign: str = "start", valign: str = "start") -> None:
        """Places the node in the slot; a widget stands in it by `halign` and
        `valign` unless its Cell says otherwise (other nodes fill the slot)."""
        raise NotImplementedError


class Cell(_Node):
    """A widget in a layout, with options: a fixed `width` or `height`
    (instead of the one read from the server), `grow` (its share of the
    spare room along a Row or Column), and how it stands in its slot across
    (`halign`, `valign`: "start", "center", "end" or "fill"; by default as
    the enclosing node's `align`, and "fill" along a Row's or Column's own
    direction, so that a growing widget widens)."""

    def __init__(self, widget: str, *, width: Optional[int] = None, height: Optional[int] = None, grow: int = 0,
                 halign: Optional[str] = None, valign: Optional[str] = None):
        tobrel.check_name(widget)
        self.widget = widget
        self.width, self.height = width, height
        self.grow = _check_grow(grow)
        self.halign, self.valign = _check_align(halign), _check_align(valign)

    def widgets(self) -> Iterable["Cell"]:
        return (self,)

    def preferred(self, sizes: Sizes) -> Tuple[int, int]:
        return sizes[self.widget]

    def place(self, x, y, width, height, sizes, out, halign="start", valign="start") -> None:
        w, h = sizes[self.widget]
        left, w = _aligned(x, width, w, self.halign or halign)
        top, h = _aligned(y, height, h, self.valign or valign)
        out[self.widget] = (left, top, w, h)


class Space(_Node):
    """Empty room of at least `width` by `height` pixels; with `grow` it
    takes a share of the spare room (Space(grow=1) before buttons pushes
    them to the end of a Row)."""

    def __init__(self, width: int = 0, height: int = 0, *, grow: int = 0):
        self.width, self.height = width, height
        self.grow = _check_grow(grow)

    def preferred(self, sizes: Sizes) -> Tuple[int, int]:
        return self.width, self.height

    def place(self, x, y, width, height, sizes, out, halign="start", valign="start") -> None:
        pass


Item = Union[str, _Node, None]


def _node(item: Item) -> _Node:
    if isinstance(item, _Node):
        return item
    if isinstance(item, str):
        return Cell(item)
    raise TypeError("a layout item is a widget name, a Cell, a Space or a Row, Column, Grid or Group, not %r"
                    % (item,))


class _Line(_Node):
    """Row and Column: items side by side along one direction."""

    horizontal = True

    def __init__(self, *items: Item, spacing: int = 6, margin: Union[int, Sequence[int]] = 0,
                 align: str = "start", grow: int = 0):
        self.items = [_node(item) for item in items]
        self.spacing = spacing
        self.margin = _margins(margin)
        self.align = _check_align(align)
        self.grow = _check_grow(grow)

    def widgets(self) -> Iterable[Cell]:
        for item in self.items:
            yield from item.widgets()

    def _along(self, size: Tuple[int, int]) -> int:
        return size[0] if self.horizontal else size[1]

    def _across(self, size: Tuple[int, int]) -> int:
        return size[1] if self.horizontal else size[0]

    def preferred(self, sizes: Sizes) -> Tuple[int, int]:
        left, top, right, bottom = self.margin
        prefs = [item.preferred(sizes) for item in self.items]
        along = sum(self._along(p) for p in prefs) + self.spacing * max(0, len(prefs) - 1)
        across = max((self._across(p) for p in prefs), default=0)
        if self.horizontal:
            return left + along + right, top + across + bottom
        return left + across + right, top + along + bottom

    def place(self, x, y, width, height, sizes, out, halign="start", valign="start") -> None:
        left, top, right, bottom = self.margin
        x, y = x + left, y + top
        width, height = max(0, width - left - right), max(0, height - top - bottom)
        prefs = [self._along(item.preferred(sizes)) for item in self.items]
        room = width if self.horizontal else height
        used = sum(prefs) + self.spacing * max(0, len(prefs) - 1)
        extra = _shares(room - used, [item.grow for item in self.items])
        pos = x if self.horizontal else y
        # Along the line a widget fills its slot, which is its own size unless it grows.
        for item, pref, more in zip(self.items, prefs, extra):
            slot = pref + more
            if self.horizontal:
                item.place(pos, y, slot, height, sizes, out, "fill", self.align)
            else:
                item.place(x, pos, width, slot, sizes, out, self.align, "fill")
            pos += slot + self.spacing


class Row(_Line):
    """Items from left to right, `spacing` pixels apart, inside `margin`
    (one number, or left, top, right, bottom). `align` stands the items in
    the row's height: "start" (top), "center", "end" (bottom) or "fill".
    Spare width goes to the items with `grow`, by their shares; without
    any, it stays at the right end. `grow` of the row itself counts in an
    enclosing Row or Column."""

    horizontal = True


class Column(_Line):
    """Items from top to bottom; as Row, with `align` across the width
    ("start" is the left edge) and spare height going to the items with
    `grow`."""

    horizontal = False


class Grid(_Node):
    """Widgets in rows and columns: `rows` is a list of rows, each a list of
    items (None for an empty cell). A column is as wide as its widest item,
    a row as high as its highest. `spacing` is one number or (between
    columns, between rows); `margin` as for Row. Spare width goes to the
    columns by `column_grow` (one share a column, missing ones 0), spare
    height to the rows by `row_grow`. An item stands in its cell by its
    Cell's halign and valign, by default by the grid's `halign` and
    `valign`."""

    def __init__(self, rows: Sequence[Sequence[Item]], *, spacing: Union[int, Sequence[int]] = 6,
                 margin: Union[int, Sequence[int]] = 0, halign: str = "start", valign: str = "start",
                 column_grow: Sequence[int] = (), row_grow: Sequence[int] = (), grow: int = 0):
        self.rows = [[None if item is None else _node(item) for item in row] for row in rows]
        self.columns = max((len(row) for row in self.rows), default=0)
        self.spacing = (spacing, spacing) if isinstance(spacing, int) else tuple(spacing)
        if len(self.spacing) != 2:
            raise ValueError("a grid's spacing is one number or two (columns, rows), not %r" % (spacing,))
        self.margin = _margins(margin)
        self.halign, self.valign = _check_align(halign), _check_align(valign)
        self.column_grow = [_check_grow(g) for g in column_grow]
        self.row_grow = [_check_grow(g) for g in row_grow]
        self.grow = _check_grow(grow)

    def widgets(self) -> Iterable[Cell]:
        for row in self.rows:
            for item in row:
                if item is not None:
                    yield from item.widgets()

    def _tracks(self, sizes: Sizes) -> Tuple[List[int], List[int]]:
        widths, heights = [0] * self.columns, [0] * len(self.rows)
        for r, row in enumerate(self.rows):
            for c, item in enumerate(row):
                if item is not None:
                    w, h = item.preferred(sizes)
                    widths[c], heights[r] = max(widths[c], w), max(heights[r], h)
        return widths, heights

    def preferred(self, sizes: Sizes) -> Tuple[int, int]:
        left, top, right, bottom = self.margin
        widths, heights = self._tracks(sizes)
        width = sum(widths) + self.spacing[0] * max(0, len(widths) - 1)
        height = sum(heights) + self.spacing[1] * max(0, len(heights) - 1)
        return left + width + right, top + height + bottom

    def place(self, x, y, width, height, sizes, out, halign="start", valign="start") -> None:
        left, top, right, bottom = self.margin
        widths, heights = self._tracks(sizes)
        pref_w, pref_h = self.preferred(sizes)
        weights = lambda grow, n: [grow[i] if i < len(grow) else 0 for i in range(n)]  # noqa: E731
        widths = [w + more for w, more in zip(widths, _shares(width - pref_w, weights(self.column_grow, self.columns)))]
        heights = [h + more for h, more in zip(heights, _shares(height - pref_h, weights(self.row_grow, len(heights))))]
        top_of_row = y + top
        for r, row in enumerate(self.rows):
            left_of_column = x + left
            for c in range(self.columns):
                item = row[c] if c < len(row) else None
                if item is not None:
                    item.place(left_of_column, top_of_row, widths[c], heights[r], sizes, out, self.halign, self.valign)
                left_of_column += widths[c] + self.spacing[0]
            top_of_row += heights[r] + self.spacing[1]


class Group(_Node):
    """A group box around a part of a layout: the box is sized to hold
    `content` inside its frame and caption, with `padding` pixels around it.
    Widgets only look as if they stood in the box (the server puts every
    widget on the window), so the box must have been created before them,
    or it covers them."""

    def __init__(self, box: str, content: Item, *, padding: int = 6, grow: int = 0):
        self.box = Cell(box)
        self.content = _node(content)
        self.padding = padding
        self.grow = _check_grow(grow)
        self.insets = (0, 0, 0, 0)  # the frame and caption: left, top, right, bottom; read by Layout

    def widgets(self) -> Iterable[Cell]:
        yield self.box
        yield from self.content.widgets()

    def _edges(self) -> Tuple[int, int, int, int]:
        p = self.padding
        left, top, right, bottom = self.insets
        return left + p, top + p, right + p, bottom + p

    def preferred(self, sizes: Sizes) -> Tuple[int, int]:
        left, top, right, bottom = self._edges()
        w, h = self.content.preferred(sizes)
        return left + w + right, top + h + bottom

    def place(self, x, y, width, height, sizes, out, halign="start", valign="start") -> None:
        out[self.box.widget] = (x, y, width, height)
        left, top, right, bottom = self._edges()
        self.content.place(x + left, y + top, max(0, width - left - right), max(0, height - top - bottom),
                           sizes, out)


def _groups(node: _Node) -> Iterable[Group]:
    if isinstance(node, Group):
        yield node
        yield from _groups(node.content)
    elif isinstance(node, _Line):
        for item in node.items:
            yield from _groups(item)
    elif isinstance(node, Grid):
        for row in node.rows:
            for item in row:
                if item is not None:
                    yield from _groups(item)


class Layout:
    """A layout tree bound to a client and to an area of the window: from
    `left`, `top`, `width` by `height` pixels of the window's client area
    (width and height by default the rest of the client area, as Form1's
    ClientWidth and ClientHeight say at each `apply`)."""

    def __init__(self, ui: tobrel.Client, root: Item, *, left: int = 0, top: int = 0,
                 width: Optional[int] = None, height: Optional[int] = None):
        self.ui = ui
        self.root = _node(root)
        seen = set()
        for cell in self.root.widgets():
            if cell.widget in seen:
                raise ValueError("%s stands in the layout more than once" % cell.widget)
            seen.add(cell.widget)
        self.left, self.top, self.width, self.height = left, top, width, height
        self._own: Dict[str, List[int]] = {}  # widget -> its own width and height
        self._set: Dict[str, Geometry] = {}  # widget -> what this layout set last
        self.window_watch: Optional[tobrel_watch.Watch] = None
        self.now: Dict[str, Geometry] = {}  # what each widget had at the last reading
        self._sizes: Optional[Sizes] = None

    def _measure(self) -> Sizes:
        """Every widget's size, from its Cell or else its own; keeps what each
        widget has now in `self.now`."""
        sizes: Sizes = {}
        self.now = {}
        boxes = {g.box.widget: g for g in _groups(self.root)}
        for cell in self.root.widgets():
            name = cell.widget
            extra = ("ClientWidth", "ClientHeight") if name in boxes else ()
            got = {p: int(v) for p, v in self.ui.get(name, *_GEOMETRY, *extra).items()}
            self.now[name] = tuple(got[p] for p in _GEOMETRY)  # type: ignore[assignment]
            if name in boxes:
                side = max(0, (got["Width"] - got["ClientWidth"]) // 2)
                boxes[name].insets = (side, max(0, got["Height"] - got["ClientHeight"] - side), side, side)
            own = self._own.setdefault(name, [0, 0])
            last = self._set.get(name)
            for i, prop in enumerate(("Width", "Height")):
                # What this layout set is not the widget's own size; anything else is.
                if last is None or got[prop] != last[2 + i]:
                    own[i] = got[prop]
            sizes[name] = (cell.width if cell.width is not None else own[0],
                           cell.height if cell.height is not None else own[1])
        return sizes

    def _area(self) -> Geometry:
        width, height = self.width, self.height
        if width is None or height is None:
            got = self.ui.get("Form1", "ClientWidth", "ClientHeight")
            if width is None:
                width = max(0, int(got["ClientWidth"]) - self.left)
            if height is None:
                height = max(0, int(got["ClientHeight"]) - self.top)
        return self.left, self.top, width, height

    def size(self) -> Tuple[int, int]:
        """The width and height the layout needs (reads the widgets' sizes)."""
        self._sizes = self._measure()
        return self.root.preferred(self._sizes)

    def apply(self, area: Optional[Geometry] = None, measure: bool = True) -> Dict[str, Geometry]:
        """Reads the sizes, places every widget and sets the Left, Top, Width
        and Height that differ from the widget's; returns what every widget
        got. `area` (left, top, width, height) overrides the bound one for
        this once. measure=False takes the sizes that `size()` read just
        before (to place a layout by its own size without reading twice)."""
        sizes = self._measure() if measure or self._sizes is None else self._sizes
        self._sizes = None
        x, y, width, height = area if area is not None else self._area()
        placed: Dict[str, Geometry] = {}
        self.root.place(x, y, width, height, sizes, placed)
        for name, geometry in placed.items():
            props = {p: v for p, v, now in zip(_GEOMETRY, geometry, self.now[name]) if v != now}
            if props:
                self.ui.set(name, **props)
            self._set[name] = geometry
        return placed

    def follow_window(self, interval: float = 0.5) -> tobrel_watch.Watch:
        """Applies the layout again whenever the window's client size changes,
        as a watch on Form1's ClientWidth and ClientHeight read every
        `interval` seconds while the client's event loop runs."""
        if self.window_watch is None or not self.window_watch.active:
            self.window_watch = tobrel_watch.on_change(self.ui, "Form1", lambda change: self.apply(), interval,
                                                       prop=("ClientWidth", "ClientHeight"))
        return self.window_watch
