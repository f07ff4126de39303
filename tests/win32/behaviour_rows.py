#!/usr/bin/env python3
"""Writes the behaviour table's rows as one program's player reads them: one line per item,
fields separated by tabs, texts written with the Windows driver's escapes (\\\\ \\t \\n \\r \\0 and
\\xHH for the other control characters; every other character as UTF-8).

    behaviour_rows.py TABLE FORM_DESIGN PROGRAM

Lines:
    design  NAME KIND LEFT TOP WIDTH HEIGHT TEXT      each control of the window's definition
    row     NAME LOCALE TEXT_SIZE SKIP WHY            SKIP: why the program leaves the row out
    step    KIND ARGUMENT TIMES                       a step; ARGUMENT "FROM TO" for selectMessage
    check   WHAT FIELD...                             an expectation, where it stands in the row
    end

The program's own expectations (a row's "platforms" entry) replace the row's named ones; WHY
then says why. A row or expectation the player does not know makes this script fail, so that a
new kind of row is never passed over silently.
"""

import json
import sys

STEPS = {"click", "doubleClick", "type", "paste", "key", "clipboard", "selectMessage",
         "clickBeforeLoad"}


def escaped(text):
    named = {"\\": "\\\\", "\t": "\\t", "\n": "\\n", "\r": "\\r", "\0": "\\0"}
    out = []
    for c in text:
        if c in named:
            out.append(named[c])
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append("\\x%02X" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def line(*fields):
    print("\t".join(str(f) for f in fields))


def checks(expect):
    for what, value in expect.items():
        if what in ("Edit1", "Edit2", "Memo1"):
            line("check", "text", what, escaped(value))
        elif what in ("firstLine", "shown", "firstLineReplacedBy", "clipboard", "announced"):
            line("check", what, escaped(value))
        elif what in ("focus", "selectionEmpty", "errorBoxes", "layout"):
            line("check", what, value)
        elif what == "selection":
            for control, (start, end) in value.items():
                line("check", "selection", control, start, end)
        elif what == "errorBox":
            if value is None:
                line("check", "errorBox", "none")
            else:
                line("check", "errorBox", escaped(value["caption"]), escaped(value["text"]),
                     value["focus"])
        elif what == "accessible":
            for control, seen in value.items():
                line("check", "accessible", control, escaped(seen["name"]), seen["role"])
        else:
            sys.exit("behaviour_rows.py: unknown expectation %r" % what)


def main():
    table_path, design_path, program = sys.argv[1:4]
    with open(table_path, encoding="utf-8") as f:
        table = json.load(f)
    try:
        with open(design_path, encoding="utf-8") as f:
            design = json.load(f)
    except FileNotFoundError:
        design = {"controls": []}
    for control in design["controls"]:
        box = control["box"]
        line("design", control["name"], control["kind"], box["left"], box["top"], box["width"],
             box["height"], escaped(control["text"]))
    for row in table["rows"]:
        own = row.get("platforms", {}).get(program, {})
        expect = dict(row.get("expect", {}))
        expect.update(own.get("expect", {}))
        line("row", escaped(row["name"]), row.get("locale", "C.UTF-8"),
             row.get("textSize", "default"), escaped(own.get("skip", "")),
             escaped(own.get("why", "")))
        for step in row["steps"]:
            if "expect" in step:
                checks(step["expect"])
                continue
            kinds = [k for k in step if k in STEPS]
            if len(kinds) != 1:
                sys.exit("behaviour_rows.py: a step of %r is not one known action" % row["name"])
            kind = kinds[0]
            argument = step[kind]
            if kind == "selectMessage":
                argument = "%d %d" % tuple(argument)
            elif kind == "clickBeforeLoad":
                argument = json.dumps(argument, ensure_ascii=False)
            line("step", kind, escaped(argument), step.get("times", 1))
        checks(expect)
        line("end")


if __name__ == "__main__":
    main()
