"""Rows, columns and grids against the real server: where a grid puts a
form's widgets, a label that grows with its new caption, a window resized
by xdotool, and the sharing rules on widgets of known size."""

import subprocess

from support import ServerTestCase  # first: it puts clients/python on the path
from test_watch import geometry, run_until

import tobrel_layout as tl


def sizes(ui, *names):
    """Each widget's own Width and Height, as read before any layout."""
    return {n: (int(g["Width"]), int(g["Height"])) for n, g in ((n, ui.get(n, "Width", "Height")) for n in names)}


class GridTest(ServerTestCase):
    def form(self, ui):
        """The form of the README's grid example: two labelled edits and OK."""
        names = dict(name_label=ui.create("TLabel", Caption="Name"), name=ui.create("TEdit", Text=""),
                     mail_label=ui.create("TLabel", Caption="E-mail address"), mail=ui.create("TEdit", Text=""),
                     ok=ui.create("TButton", Caption="OK"))
        grid = tl.Grid([[names["name_label"], tl.Cell(names["name"], halign="fill")],
                        [names["mail_label"], tl.Cell(names["mail"], halign="fill")],
                        [None, tl.Cell(names["ok"], halign="end")]],
                       margin=10, spacing=(8, 6), valign="center", column_grow=[0, 1])
        return names, grid

    def test_a_grid_places_a_form_where_the_rules_say(self):
        ui = self.connect()
        n, grid = self.form(ui)
        own = sizes(ui, *n.values())
        placed = tl.Layout(ui, grid).apply()
        # Column 0 is as wide as the wider label; column 1 takes the rest of
        # the 320-pixel window inside the margins; rows are as high as their
        # highest widget, and the labels stand in the middle of theirs.
        col0 = max(own[n["name_label"]][0], own[n["mail_label"]][0])
        col1_left, col1_width = 10 + col0 + 8, 320 - 10 - (10 + col0 + 8)
        row_heights = [max(own[n["name_label"]][1], own[n["name"]][1]),
                       max(own[n["mail_label"]][1], own[n["mail"]][1]), own[n["ok"]][1]]
        tops = [10, 10 + row_heights[0] + 6, 10 + row_heights[0] + 6 + row_heights[1] + 6]
        expected = {
            n["name_label"]: (10, tops[0] + (row_heights[0] - own[n["name_label"]][1]) // 2) + own[n["name_label"]],
            n["name"]: (col1_left, tops[0], col1_width, own[n["name"]][1]),
            n["mail_label"]: (10, tops[1] + (row_heights[1] - own[n["mail_label"]][1]) // 2) + own[n["mail_label"]],
            n["mail"]: (col1_left, tops[1], col1_width, own[n["mail"]][1]),
            n["ok"]: (320 - 10 - own[n["ok"]][0], tops[2]) + own[n["ok"]],
        }
        self.assertEqual(placed, expected)
        for name, (left, top, width, height) in expected.items():
            with self.subTest(widget=name):
                self.assertEqual(geometry(ui, name), dict(Left=left, Top=top, Width=width, Height=height))

    def test_a_longer_caption_moves_the_neighbours_on_the_next_apply(self):
        ui = self.connect()
        n, grid = self.form(ui)
        layout = tl.Layout(ui, grid)
        before = layout.apply()
        ui.set(n["name_label"], Caption="Your full name, please")  # the server widens the label
        wider = int(ui.get(n["name_label"], "Width")["Width"])
        after = layout.apply()
        self.assertEqual(after[n["name"]][0], 10 + wider + 8)
        self.assertEqual(after[n["name"]][0] + after[n["name"]][2], 310)  # still reaches the right margin
        self.assertEqual(after[n["ok"]], before[n["ok"]])
        # Nothing else changed, so nothing is sent again.
        sets = self.server.log().count("set: ")
        layout.apply()
        self.assertEqual(self.server.log().count("set: "), sets)

    def test_the_layout_follows_the_window_size_and_back(self):
        ui = self.connect()
        n, grid = self.form(ui)
        layout = tl.Layout(ui, grid)
        first = layout.apply()
        layout.follow_window(interval=0.05)
        window = subprocess.run(["xdotool", "search", "--name", "^Form1$"], capture_output=True, text=True,
                                check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowsize", window, "500", "300"], check=True)
        run_until(ui, lambda: geometry(ui, n["ok"])["Left"] == 500 - 10 - first[n["ok"]][2])
        self.assertEqual(geometry(ui, n["name"])["Width"], first[n["name"]][2] + 180)
        # Smaller again: the edits go back to what they were, not the width the layout gave them.
        subprocess.run(["xdotool", "windowsize", window, "320", "240"], check=True)
        run_until(ui, lambda: geometry(ui, n["ok"])["Left"] == first[n["ok"]][0])
        self.assertEqual(layout.apply(), first)


class LineTest(ServerTestCase):
    """Rows and columns on buttons, whose own size (75 x 25) the server keeps."""

    def buttons(self, ui, count):
        return [ui.create("TButton", Caption=str(i)) for i in range(count)]

    def test_spare_room_and_alignment(self):
        ui = self.connect()
        a, b, c = self.buttons(ui, 3)
        area = (0, 0, 320, 100)
        cases = [
            # layout, where a, b and c end up (Left, Top, Width, Height)
            ("row, nothing grows", tl.Row(a, b, c, spacing=5, margin=10),
             [(10, 10, 75, 25), (90, 10, 75, 25), (170, 10, 75, 25)]),
            ("row, shares 1:2 of 65 spare pixels", tl.Row(tl.Cell(a, grow=1), tl.Cell(b, grow=2), c, spacing=5,
                                                           margin=10),
             [(10, 10, 96, 25), (111, 10, 119, 25), (235, 10, 75, 25)]),
            ("row, a space pushes to the end", tl.Row(tl.Space(grow=1), a, b, margin=(0, 0, 5, 5)),
             [(159, 0, 75, 25), (240, 0, 75, 25), None]),
            ("row, across: center, end, fill", tl.Row(tl.Cell(a, valign="center"), tl.Cell(b, valign="end"),
                                                      tl.Cell(c, valign="fill")),
             [(0, 37, 75, 25), (81, 75, 75, 25), (162, 0, 75, 100)]),
            ("column, fill across and grow along", tl.Column(a, tl.Cell(b, grow=1), c, align="fill"),
             [(0, 0, 320, 25), (0, 31, 320, 38), (0, 75, 320, 25)]),
            ("nested", tl.Column(tl.Row(a, b, spacing=0), c, spacing=0),
             [(0, 0, 75, 25), (75, 0, 75, 25), (0, 25, 75, 25)]),
        ]
        for what, root, expected in cases:
            with self.subTest(what):
                for name in (a, b, c):
                    ui.set(name, Left=0, Top=0, Width=75, Height=25)  # what an earlier layout set is undone
                placed = tl.Layout(ui, root).apply(area)
                self.assertEqual([placed.get(name) for name in (a, b, c)], expected)

    def test_set_sizes_count_and_layout_sizes_do_not(self):
        ui = self.connect()
        a, b = self.buttons(ui, 2)
        layout = tl.Layout(ui, tl.Row(tl.Cell(a, grow=1), b, spacing=0))
        self.assertEqual(layout.apply((0, 0, 200, 50))[b], (125, 0, 75, 25))
        self.assertEqual(layout.apply((0, 0, 160, 50))[a], (0, 0, 85, 25))  # a shrinks back towards 75
        ui.set(b, Width=100)  # the program gives b another size of its own
        self.assertEqual(layout.apply((0, 0, 160, 50)), {a: (0, 0, 75, 25), b: (75, 0, 100, 25)})
        self.assertEqual(layout.size(), (175, 25))

    def test_widgets_in_a_group_box(self):
        ui = self.connect()
        box = ui.create("TGroupBox", Caption="Options")
        a, b = self.buttons(ui, 2)
        box_size = ui.get(box, "Width", "Height", "ClientWidth", "ClientHeight")
        side = (int(box_size["Width"]) - int(box_size["ClientWidth"])) // 2
        top = int(box_size["Height"]) - int(box_size["ClientHeight"]) - side
        placed = tl.Layout(ui, tl.Column(tl.Group(box, tl.Row(a, b), padding=4), margin=10)).apply()
        self.assertEqual(placed[a][:2], (10 + side + 4, 10 + top + 4))
        self.assertEqual(placed[box], (10, 10, 300, top + 4 + 25 + 4 + side))

    def test_mistakes_are_refused(self):
        ui = self.connect()
        a, = self.buttons(ui, 1)
        for make, error in [
            (lambda: tl.Layout(ui, tl.Row(a, a)), "more than once"),
            (lambda: tl.Row(a, align="middle"), "align must be one of"),
            (lambda: tl.Cell(a, grow=-1), "grow is a whole number"),
            (lambda: tl.Row(a, 5), "a layout item is"),
            (lambda: tl.Grid([[a]], spacing=(1, 2, 3)), "one number or two"),
            (lambda: tl.Row(a, margin=(1, 2)), "one number or four"),
        ]:
            with self.subTest(error=error), self.assertRaisesRegex((ValueError, TypeError), error):
                make()


if __name__ == "__main__":
    import unittest
    unittest.main()
