"""The client's texts without a server: comma-text both ways, the quoting of
property lists (checked against the server's own grammar), the list values,
and the sorting of received bytes into replies and click notifications."""

import json
import re
import unittest

import support  # puts the client module on the path
import tobrel
from tobrel import Click


class CommaTextTest(unittest.TestCase):
    ENCODED = [
        ([], ""),
        ([""], '""'),
        (["", ""], ","),
        (["a", "", "b"], "a,,b"),
        (["a", ""], "a,"),
        (["Caption=Press me", "Left=10"], '"Caption=Press me",Left=10'),
        (['say "hi"'], '"say ""hi"""'),
        (["a,b"], '"a,b"'),
        (["x=1", "y="], "x=1,y="),
        ([" lead", "trail "], '" lead","trail "'),
        (['"'], '""""'),
        (['Lines.CommaText="line one",two'], '"Lines.CommaText=""line one"",two"'),
        (["line\r\nbreak"], '"line\r\nbreak"'),
        (["tab\there"], '"tab\there"'),
        (["nul\x00"], '"nul\x00"'),
        (["semi;colon", "equals=sign", "del\x7f", "gr\u00fc\u00dfe"], "semi;colon,equals=sign,del\x7f,gr\u00fc\u00dfe"),
    ]

    DECODED = [
        ("", []),
        ("   ", []),
        ('""', [""]),
        (",", ["", ""]),
        (",,", ["", "", ""]),
        ("a,b", ["a", "b"]),
        ("a , b", ["a", "b"]),
        ("a b", ["a", "b"]),
        ("a,,b", ["a", "", "b"]),
        ("a,", ["a", ""]),
        (",a", ["", "a"]),
        ('"a b",c', ["a b", "c"]),
        ('"a""b"', ['a"b']),
        ('"ab"cd,e', ["ab", "cd", "e"]),
        ('ab"cd', ['ab"cd']),
        ('"abc', ["abc"]),
        ('a,"",b', ["a", "", "b"]),
        ("a;b", ["a;b"]),
        ("a\tb\r\nc", ["a", "b", "c"]),
        ('"Lines.CommaText=""line one"",two"', ['Lines.CommaText="line one",two']),
    ]

    ROUND_TRIP = [
        [],
        [""],
        ["", ""],
        ["", "a"],
        ["a", ""],
        ["a", "", "b"],
        ["", "", "x", ""],
        [" lead", "trail ", " both "],
        ['"', '""', 'a"b', '"quoted"'],
        ["a,b", ",", ",,"],
        ["cr\rlf\n", "\r\n", "x\r\ny"],
        ["\x00", "a\x00b"],
        ["=", "k=v", "\u00e9t\u00e9", "\x7f"],
        ['Caption="Press me",Left=10', "nested"],
    ]

    def test_encoding_matches_the_servers(self):
        for items, text in self.ENCODED:
            with self.subTest(items=items):
                self.assertEqual(tobrel.encode_comma_text(items), text)

    def test_decoding_matches_the_servers(self):
        for text, items in self.DECODED:
            with self.subTest(text=text):
                self.assertEqual(tobrel.decode_comma_text(text), items)

    def test_decoding_gives_back_what_was_encoded(self):
        for items in self.ROUND_TRIP:
            with self.subTest(items=items):
                self.assertEqual(tobrel.decode_comma_text(tobrel.encode_comma_text(items)), items)

    def test_an_encoded_list_inside_an_encoded_list(self):
        # A get reply of a list property: the list's comma-text is the value of
        # an item that is itself encoded.
        inner = ["line one", 'a "b"', ""]
        reply = tobrel.encode_comma_text(["Lines.CommaText=" + tobrel.encode_comma_text(inner), "Left=3"])
        item, left = tobrel.decode_comma_text(reply)
        self.assertEqual(left, "Left=3")
        self.assertEqual(tobrel.decode_comma_text(item[len("Lines.CommaText="):]), inner)


class GrammarTest(unittest.TestCase):
    """The client's model of the server's splitting, which tells it what an
    instruction will be taken for."""

    INSTRUCTIONS = [
        ("create TButton Caption=OK", ["create", "TButton", "Caption=OK"]),
        ("set Label1 {Caption=Hello World,Left=10}", ["set", "Label1", "Caption=Hello World,Left=10"]),
        ('set Label1 Caption="Hello World"', ["set", "Label1", 'Caption="Hello World"']),
        ("destroy Button1 {}", ["destroy", "Button1", ""]),
        ("get  Button1 Caption", ["get", "", "Button1", "Caption"]),
        ("set Edit1 {Text=a{b}c d}", ["set", "Edit1", "Text=abc", "d"]),
        ("", [""]),
        ('set Edit1 Text="{x}"', ["set", "Edit1", 'Text="x"']),
        ("create TButton {Caption=OK", ["create", "TButton", "Caption=OK"]),
        ("create\tTButton x", ["create\tTButton", "x"]),
    ]

    SPLITS = [
        ("Caption=Hello World,Left=10", ",", ["Caption=Hello World", "Left=10"]),
        ('Caption="Red, green",Left=10', ",", ["Caption=Red, green", "Left=10"]),
        ("a,,b,", ",", ["a", "", "b", ""]),
        ("", ",", [""]),
        ("Left=10", "=", ["Left", "10"]),
        ("Text=a=b", "=", ["Text", "a", "b"]),
        ("Items.CommaText", ".", ["Items", "CommaText"]),
    ]

    def test_instructions_split_into_tokens(self):
        for text, tokens in self.INSTRUCTIONS:
            with self.subTest(text=text):
                self.assertEqual(tobrel.split_instruction(text), tokens)

    def test_texts_split_at_a_separator(self):
        for text, sep, pieces in self.SPLITS:
            with self.subTest(text=text, sep=sep):
                self.assertEqual(tobrel.split_string(text, sep), pieces)


def server_reads(instruction):
    """The (name, value) pairs the server takes from a create or set: trim,
    three tokens, items at commas, name and value at the equals sign."""
    text = tobrel._trim_instruction(instruction)
    tokens = tobrel.split_instruction(text)
    assert len(tokens) == 3, tokens
    pairs = []
    for item in tobrel.split_string(tokens[2], ","):
        parts = tobrel.split_string(item, "=")
        assert len(parts) == 2, parts
        pairs.append(tuple(parts))
    return pairs


class QuotingTest(unittest.TestCase):
    VALUES = [
        # value given, text in the item, token in braces
        ("Go", "Go", False),
        ("", "", False),
        (10, "10", False),
        (-16, "-16", False),
        (True, "1", False),
        (False, "0", False),
        ("Press me", "Press me", True),
        ("Red, green", '"Red, green"', True),
        ("a,b", '"a,b"', False),
        ("tab\tinside", "tab\tinside", False),
        ("ends in tab\t", "ends in tab\t", True),
        ("line\r\n", "line\r\n", True),
        (" lead", " lead", True),
        ("\u00fcber;semi", "\u00fcber;semi", False),
    ]

    def test_values_are_written_so_that_the_server_reads_them_back(self):
        for value, text, braced in self.VALUES:
            with self.subTest(value=value):
                self.assertEqual(tobrel.quote_value(value), text)
                token = tobrel.property_token([("Caption", value)])
                self.assertEqual(token.startswith("{"), braced, token)
                expected = tobrel._value_text(value)
                self.assertEqual(server_reads("set Label1 " + token), [("Caption", expected)])

    def test_several_items_survive_together(self):
        items = [("Caption", "Hello, big world"), ("Left", "10"), ("Hint", "a b"), ("Text", "x,y ")]
        token = tobrel.property_token(items)
        self.assertEqual(server_reads("create TButton " + token), items)

    def test_values_that_cannot_be_written_are_refused(self):
        for value in ['say "hi"', "a=b", "{x}", "x}", "{"]:
            with self.subTest(value=value):
                with self.assertRaises(tobrel.ValueNotExpressible) as caught:
                    tobrel.quote_value(value)
                self.assertIsInstance(caught.exception, ValueError)
                self.assertIn(repr(value), str(caught.exception))

    def test_names_that_cannot_be_written_are_refused(self):
        for name in ["", "Cap tion", "a,b", "a=b", 'a"', "{a}", "tab\t"]:
            with self.subTest(name=name):
                with self.assertRaises(tobrel.ValueNotExpressible):
                    tobrel.property_token([(name, "x")])

    def test_other_value_types_are_refused(self):
        for value in [1.5, None, b"bytes"]:
            with self.subTest(value=value):
                with self.assertRaises(TypeError):
                    tobrel.quote_value(value)

    def test_an_empty_list_of_items_is_refused(self):
        with self.assertRaises(ValueError):
            tobrel.property_token([])


class ListValueTest(unittest.TestCase):
    LISTS = [
        ([], ""),
        (["red", "green", "blue"], "red,green,blue"),
        (["a", "", "b"], "a,,b"),
        (["", ""], ","),
        (["", "x"], ",x"),
        (["\u00e9t\u00e9", "semi;colon"], "\u00e9t\u00e9,semi;colon"),
    ]

    def test_lists_reach_the_property_entry_by_entry(self):
        for entries, value in self.LISTS:
            with self.subTest(entries=entries):
                self.assertEqual(tobrel.list_value(entries), value)
                token = tobrel.property_token([("Items.CommaText", value)])
                (name, got), = server_reads("set ListBox1 " + token)
                self.assertEqual(name, "Items.CommaText")
                self.assertEqual(tobrel.decode_comma_text(got), entries)

    def test_entries_that_cannot_be_written_are_refused(self):
        for entries in [["a b"], ["a,b"], ['a"'], ["a=b"], ["{"], ["tab\t"], [""]]:
            with self.subTest(entries=entries):
                with self.assertRaises(tobrel.ValueNotExpressible):
                    tobrel.list_value(entries)

    def test_look_alikes_stand_in_for_what_cannot_be_written(self):
        entries = ["buy milk", "call mom, later", 'say "hi"', "a=b {c}", "tab\there"]
        value = tobrel.list_value(entries, substitute=True)
        token = tobrel.property_token([("Items.CommaText", value)])
        (_, got), = server_reads("set ListBox1 " + token)
        shown = tobrel.decode_comma_text(got)
        self.assertEqual(len(shown), len(entries))
        self.assertEqual([tobrel.from_look_alike(e) for e in shown],
                         ["buy milk", "call mom, later", 'say "hi"', "a=b {c}", "tab here"])

    def test_substitution_replaces_only_what_the_position_cannot_hold(self):
        text = 'say "hi", a=b {c}\tend'
        items = tobrel._items_of({"Caption": text, "Items": [text, "plain"]}, {}, substitute=True)
        token = tobrel.property_token(items)
        (_, caption), (_, entries) = server_reads("set ListBox1 " + token)
        # A value keeps its blanks, comma and tab; a list entry cannot.
        self.assertEqual(caption, "say \u201dhi\u201d, a\uff1db \uff5bc\uff5d\tend")
        self.assertEqual(tobrel.decode_comma_text(entries),
                         ["say\u00a0\u201dhi\u201d\u201a\u00a0a\uff1db\u00a0\uff5bc\uff5d\u00a0end", "plain"])
        self.assertEqual(tobrel.from_look_alike(caption), 'say "hi", a=b {c}\tend')
        # Without the switch nothing is changed: such values are refused.
        with self.assertRaises(tobrel.ValueNotExpressible):
            tobrel.property_token(tobrel._items_of({"Caption": text}, {}))

    def test_the_readme_lists_every_look_alike(self):
        readme = (support.REPO / "clients" / "python" / "README.md").read_text(encoding="utf-8")
        listed = {}
        for row in re.findall(r"^  \| (.+?) \| U\+([0-9A-F]{4}) ", readme, re.M):
            first, code = row
            char = " " if first == "blank" else re.match(r"`(.)`", first).group(1) if first[0] == "`" else None
            listed[char] = chr(int(code, 16))
        control = listed.pop(None)
        self.assertEqual(listed, tobrel._LOOK_ALIKES)
        self.assertEqual(tobrel.look_alike("\t\r\n\x00"), control * 4)

    def test_a_list_given_as_a_value_fills_the_list_property(self):
        self.assertEqual(tobrel._items_of({"Items": ["a", "b"]}, {}), [("Items.CommaText", "a,b")])
        self.assertEqual(tobrel._items_of(None, {"Lines": ("x",), "Left": 3}),
                         [("Lines.CommaText", "x"), ("Left", "3")])


class IncomingTest(unittest.TestCase):
    """Received bytes sorted into the awaited reply, clicks and strays. Each
    case gives the reads as they came, the instruction being answered (or
    none) and the widgets the client knows."""

    KNOWN = {"Button1": "plain", "CheckBox2": "plain", "ListBox3": "index", "ComboBox4": "text",
             "Memo5": "text"}

    CASES = [
        # name, reads, instruction, reply, clicks, strays
        ("reply alone", [b"OK\r\n"], "set Button1 Left=1", "OK", [], []),
        ("reply in two reads", [b"O", b"K\r\n"], "set Button1 Left=1", "OK", [], []),
        ("notification right after the reply", [b"OK\r\nclick CheckBox2"], "set CheckBox2 Checked=1",
         "OK", [Click("CheckBox2")], []),
        ("notification right in front of the reply", [b"click Button1OK\r\n"], "set Button1 Caption=x",
         "OK", [Click("Button1")], []),
        ("list box index in front of a get reply", [b"click ListBox3 0Caption=x\r\n"], "get Button1 Caption",
         "Caption=x", [Click("ListBox3", "0")], []),
        ("no selection in a list box", [b"click ListBox3 -1OK\r\n"], "set Button1 Left=1",
         "OK", [Click("ListBox3", "-1")], []),
        ("combo box text in front of a get reply", [b"click ComboBox4 ComboBox4Caption=x\r\n"],
         "get Button1 Caption", "Caption=x", [Click("ComboBox4", "ComboBox4")], []),
        ("empty combo box text in front of a quoted reply", [b'click ComboBox4 "Caption=Press me"\r\n'],
         "get Button1 Caption", "\"Caption=Press me\"", [Click("ComboBox4", "")], []),
        ("combo box text with blanks, reply in the next read", [b"click ComboBox4 two words", b"OK\r\n"],
         "set Button1 Left=1", "OK", [Click("ComboBox4", "two words")], []),
        ("memo selection over lines", [b"click Memo5 one\r\ntwo"], None, None,
         [Click("Memo5", "one\r\ntwo")], []),
        ("clicks joined", [b"click Button1click Button1click ComboBox4 a b"], None, None,
         [Click("Button1"), Click("Button1"), Click("ComboBox4", "a b")], []),
        ("unknown widget before a fixed reply", [b"click Other7OK\r\n"], "set Button1 Left=1",
         "OK", [Click("Other7")], []),
        ("unknown widget with a value", [b"click Other7 some text"], None, None,
         [Click("Other7", "some text")], []),
        ("a longer name than a known one", [b"click Button12"], None, None, [Click("Button12")], []),
        ("a longer name than a known one before a reply", [b"click Button12OK\r\n"], "set Button1 Left=1",
         "OK", [Click("Button12")], []),
        ("a longer name than a known one before a known one", [b"click Button1_click Button1"], None, None,
         [Click("Button1_"), Click("Button1")], []),
        ("create reply after a notification", [b"click Button1Button6\r\n"], "create TButton Left=1",
         "Button6", [Click("Button1")], []),
        ("create reply after an unknown notification", [b"click Label9Label10\r\n"], "create TLabel Left=1",
         "Label10", [Click("Label9")], []),
        ("line end inside quotes of a get reply", [b'"Lines.CommaText=""a"",""b\r\nc""",Left=1\r\nclick Button1'],
         "get Memo5 Lines.CommaText,Left", '"Lines.CommaText=""a"",""b\r\nc""",Left=1', [Click("Button1")], []),
        ("the greeting for another client is no reply", [b"Tobrel Ready\r\n", b"OK\r\n"], "set Button1 Left=1",
         "OK", [], ["Tobrel Ready"]),
        ("a late reply is no reply to this instruction", [b"Left=1\r\nWidget destroyed\r\n"],
         "destroy Button1 {}", "Widget destroyed", [], ["Left=1"]),
        ("a reply with nothing awaited", [b"OK\r\n"], None, None, [], ["OK"]),
        ("not-found reply to get", [b"Error: Widget name not found\r\n"], "get Nope Caption",
         "Error: Widget name not found", [], []),
        ("unknown command", [b"click Button1Unsupported command\r\n"], "Set Button1 Left=1",
         "Unsupported command", [Click("Button1")], []),
        ("an instruction that gets no reply takes any line", [b"OK\r\n"], "set Button1", "OK", [], []),
    ]

    def feed(self, reads, instruction):
        incoming = tobrel._Incoming()
        incoming.kinds.update(self.KNOWN)
        incoming.expect = tobrel._expectation(instruction) if instruction else None
        for data in reads:
            incoming.feed(data)
        return incoming

    def test_reads_sort_into_reply_clicks_and_strays(self):
        for name, reads, instruction, reply, clicks, strays in self.CASES:
            with self.subTest(name):
                incoming = self.feed(reads, instruction)
                self.assertEqual(incoming.reply, reply)
                self.assertEqual(list(incoming.events), clicks)
                self.assertEqual(incoming.strays, strays)
                self.assertEqual(bytes(incoming.buf), b"")

    def test_the_farewell_is_recognised(self):
        for name, reads, instruction, reply, clicks in [
            ("after the answer to quit", [b"Tobrel Exiting\r\nexit"], "quit", "Tobrel Exiting", []),
            ("alone", [b"exit"], None, None, []),
            ("right after a click", [b"click Button1exit"], None, None, [Click("Button1")]),
            ("while a reply is awaited", [b"exit"], "set Button1 Left=1", None, []),
        ]:
            with self.subTest(name):
                incoming = self.feed(reads, instruction)
                incoming.end()
                self.assertTrue(incoming.farewell)
                self.assertEqual(incoming.reply, reply)
                self.assertEqual(list(incoming.events), clicks)
                self.assertEqual(incoming.strays, [])

    def test_an_ending_without_farewell_is_no_farewell(self):
        incoming = self.feed([b"click Button1"], None)
        incoming.end()
        self.assertFalse(incoming.farewell)
        self.assertEqual(list(incoming.events), [Click("Button1")])

    def test_an_unfinished_reply_waits_for_the_rest(self):
        incoming = self.feed([b'"Caption=a\r\n'], "get Button1 Caption")
        self.assertIsNone(incoming.reply)
        incoming.feed(b'b"\r\n')
        self.assertEqual(incoming.reply, '"Caption=a\r\nb"')

    def test_what_a_reply_must_look_like(self):
        cases = [
            ("quit", True, [b"Tobrel Exiting\r\n"], [b"OK\r\n"]),
            ("  quit", True, [b"Unsupported command\r\n"], [b"Tobrel Exiting\r\n"]),
            ("quit \r\n", True, [b"Tobrel Exiting\r\n"], []),
            ("create TButton Left=1", True, [b"Button1\r\n", b"Unregistered component\r\n"], [b"OK\r\n"]),
            ("set Button1 Left=1", True, [b"OK\r\n", b"Error: Widget name not found\r\n"], [b"Button1\r\n"]),
            ("destroy Button1 {}", True, [b"Widget destroyed\r\n"], [b"OK\r\n"]),
            ("get Button1 Caption,Left", False, [b"Caption=x,Left=1\r\n", b'"Caption=a b",Left=1\r\n'],
             [b"Left=1\r\n"]),
            ("SET Button1 Left=1", True, [b"Unsupported command\r\n"], [b"OK\r\n"]),
            ("destroy Button1", False, [b"anything\r\n"], [b"Tobrel Ready\r\n"]),
        ]
        for instruction, must, good, bad in cases:
            with self.subTest(instruction=instruction):
                expect = tobrel._expectation(instruction)
                self.assertEqual(expect.must, must)
                for line in good:
                    self.assertTrue(expect.accepts(line), line)
                for line in bad:
                    self.assertFalse(expect.accepts(line), line)


class NewNameTest(unittest.TestCase):
    def test_the_name_a_property_list_gives(self):
        for props, name in [
            ("Caption=x", None),
            ("Name=OkButton", "OkButton"),
            ("{Caption=a b,name=Go}", "Go"),
            ("Name=One,NAME=Two", "Two"),
            ("Name=9lives", None),
            ("Name=", ""),  # the widget is left without a name
            ("Name=Go,Name=9lives", "Go"),  # the server stops at the refused one
            ('Name="a,b"', None),
        ]:
            with self.subTest(props=props):
                self.assertEqual(tobrel._new_name(tobrel.split_instruction("set X " + props)[2]), name)


def cpp_cases(kind):
    """The cases of the server's own StrToInt test, read from its source:
    (title, text, value) for kind "AcceptCase", (title, text) for
    "RejectCase". Understands what the table uses: string literals with C
    escapes (adjacent ones joined), std::string(count, 'c'),
    std::string("literal", length), +, integers, 0x hexadecimal, INT32_MIN."""
    source = (support.REPO / "tests" / "protocol" / "StrToIntTest.cpp").read_text(encoding="utf-8")
    token = re.compile(r'\s*(?:"((?:[^"\\]|\\.)*)"|\'(.)\'|(-?0x[0-9A-Fa-f]+|-?[0-9]+)|(INT32_MIN)|(std::string)|([(),+]))')
    escapes = {"t": 9, "r": 13, "n": 10, "\\": 92, '"': 34, "'": 39}

    def literal(body):
        out, i = bytearray(), 0
        while i < len(body):
            if body[i] != "\\":
                out += body[i].encode()
                i += 1
            elif body[i + 1] == "x":
                m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
                out.append(int(m.group(), 16))
                i += 2 + len(m.group())
            elif body[i + 1] in "01234567":
                m = re.match(r"[0-7]{1,3}", body[i + 1:])
                out.append(int(m.group(), 8))
                i += 1 + len(m.group())
            else:
                out.append(escapes[body[i + 1]])
                i += 2
        return bytes(out)

    def parse(text):
        tokens = [m for m in token.finditer(text)]
        values, pos = [], 0

        def term():
            nonlocal pos
            m = tokens[pos]
            pos += 1
            if m.group(1) is not None:
                data = literal(m.group(1))
                while pos < len(tokens) and tokens[pos].group(1) is not None:
                    data += literal(tokens[pos].group(1))
                    pos += 1
                return data
            if m.group(2) is not None:
                return m.group(2).encode()
            if m.group(3) is not None:
                return int(m.group(3), 0)
            if m.group(4) is not None:
                return -2 ** 31
            assert m.group(5) and tokens[pos].group(6) == "(", text
            pos += 1
            first = expr()
            assert tokens[pos].group(6) == ",", text
            pos += 1
            second = expr()
            assert tokens[pos].group(6) == ")", text
            pos += 1
            return second * first if isinstance(first, int) else first[:second]

        def expr():
            nonlocal pos
            value = term()
            while pos < len(tokens) and tokens[pos].group(6) == "+":
                pos += 1
                value += term()
            return value

        while pos < len(tokens):
            values.append(expr())
            if pos < len(tokens):
                assert tokens[pos].group(6) == ",", text
                pos += 1
        return values

    bodies = re.findall(kind + r"\{(.*?)\}(?=,\n|\)\);)", source, re.S)
    assert bodies and len(bodies) == source.count(kind + "{"), kind
    cases = []
    for body in bodies:
        title, text, *value = parse(body)
        cases.append((title.decode(), text.decode("utf-8", "surrogateescape"), *value))
    return cases


class IntegerSyntaxTest(unittest.TestCase):
    """The client's copy of the server's integer syntax, against the cases of
    the server's own test."""

    def test_accepted_values_give_what_the_server_writes(self):
        cases = cpp_cases("AcceptCase")
        self.assertGreater(len(cases), 30)
        for title, text, value in cases:
            with self.subTest(title):
                self.assertEqual(tobrel._str_to_int(text), value)

    def test_refused_values_raise_the_servers_message(self):
        cases = cpp_cases("RejectCase")
        self.assertGreater(len(cases), 30)
        for title, text in cases:
            with self.subTest(title):
                self.assertIsNone(tobrel._read_integer(text))
                with self.assertRaises(ValueError) as caught:
                    tobrel._str_to_int(text)
                self.assertEqual(str(caught.exception), '"%s" is an invalid integer' % text)

    def test_the_number_read_is_the_one_before_the_low_32_bits(self):
        for text, number in [("4294967295", 4294967295), ("$FFFFFFFF", 4294967295), ("-$10", -16),
                             ("\t 12\x00x", 12), ("-9223372036854775808", -2 ** 63)]:
            with self.subTest(text=text):
                self.assertEqual(tobrel._read_integer(text), number)


class CatalogueTest(unittest.TestCase):
    def test_the_module_holds_the_catalogue_of_widgets_json(self):
        import gen_catalogue
        wanted = gen_catalogue.render(json.loads(gen_catalogue.CATALOGUE.read_text(encoding="utf-8")))
        block = gen_catalogue.current_block(gen_catalogue.MODULE.read_text(encoding="utf-8"))
        self.assertEqual(block, wanted, "docs/widgets.json changed: run python3 clients/python/gen_catalogue.py")


class ClickTest(unittest.TestCase):
    def test_a_list_box_click_gives_its_index(self):
        for click, index in [(Click("ListBox1", "3"), 3), (Click("ListBox1", "-1"), -1),
                             (Click("Button1"), None), (Click("ComboBox1", "text"), None)]:
            with self.subTest(click=click):
                self.assertEqual(click.index, index)


if __name__ == "__main__":
    unittest.main()
