#!/usr/bin/env python3
"""Writes into tobrel.py the part of the widget catalogue that its checks go
by, taken from docs/widgets.json (which the server's own catalogue writes).

    python3 clients/python/gen_catalogue.py           rewrite the block
    python3 clients/python/gen_catalogue.py --check   exit 1 when it is stale

The block stands between two marker lines in tobrel.py, so that the module
stays one file that users can copy next to their program. Per class it holds
whether `create` makes one, the name the window answers to (Form1), the
property a watch reads by itself (tobrel_watch), and the property names by
access group; integer properties whose range is not the
32-bit one carry it as Name:min..max.
"""

import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
MODULE = HERE / "tobrel.py"
CATALOGUE = HERE.parents[1] / "docs" / "widgets.json"
BEGIN = "# BEGIN CATALOGUE: generated from docs/widgets.json by gen_catalogue.py; do not edit by hand\n"
END = "# END CATALOGUE\n"

GROUPS = ("integer", "boolean", "text", "list", "none", "event")
INT32 = (-2 ** 31, 2 ** 31 - 1)
WIDTH = 110


def _wrapped(key: str, words: list) -> list:
    """`"key": "w1 w2 ...",` in lines of at most WIDTH characters, continued
    by implicit concatenation of string literals; each continuation begins
    with the blank that separates it from the word before."""
    head = '        "%s": ' % key
    lines = [head + '"' + words[0]]
    for word in words[1:]:
        if len(lines[-1]) + len(word) + 3 > WIDTH:  # blank, word, closing quote and comma
            lines[-1] += '"'
            lines.append(" " * len(head) + '" ' + word)
        else:
            lines[-1] += " " + word
    lines[-1] += '",'
    return [line + "\n" for line in lines]


def _word(prop: dict) -> str:
    if prop["access"] == "integer" and (prop["min"], prop["max"]) != INT32:
        return "%s:%d..%d" % (prop["name"], prop["min"], prop["max"])
    return prop["name"]


def render(catalogue: dict) -> str:
    """The block, marker lines included, for the parsed widgets.json."""
    if catalogue.get("format") != 1:
        raise SystemExit("gen_catalogue: widgets.json of format %r; this generator reads format 1"
                         % catalogue.get("format"))
    out = [BEGIN, "_CATALOGUE = {\n"]
    for cls in catalogue["classes"]:
        out.append('    "%s": {\n' % cls["name"])
        out.append('        "creatable": %s,\n' % bool(cls["creatable"]))
        if cls.get("addressedAs"):
            out.append('        "addressed_as": "%s",\n' % cls["addressedAs"])
        if cls.get("watched"):
            out.append('        "watched": "%s",\n' % cls["watched"])
        unknown = {p["access"] for p in cls["properties"]} - set(GROUPS)
        if unknown:
            raise SystemExit("gen_catalogue: %s has properties of unknown access %s" % (cls["name"], sorted(unknown)))
        for group in GROUPS:
            words = [_word(p) for p in cls["properties"] if p["access"] == group]
            if words:
                out += _wrapped(group, words)
        out.append("    },\n")
    out.append("}\n")
    out.append(END)
    return "".join(out)


def current_block(module_text: str) -> str:
    """The block as it stands in the module text."""
    start = module_text.index(BEGIN)
    end = module_text.index(END, start) + len(END)
    return module_text[start:end]


def main(argv: list) -> int:
    wanted = render(json.loads(CATALOGUE.read_text(encoding="utf-8")))
    text = MODULE.read_text(encoding="utf-8")
    block = current_block(text)
    if argv[1:] == ["--check"]:
        if block != wanted:
            print("gen_catalogue: the catalogue in %s is not that of %s; run %s"
                  % (MODULE, CATALOGUE, pathlib.Path(__file__).name), file=sys.stderr)
            return 1
        return 0
    if argv[1:]:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if block != wanted:
        MODULE.write_text(text.replace(block, wanted), encoding="utf-8")
        print("wrote %s" % MODULE)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
