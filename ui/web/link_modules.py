#!/usr/bin/env python3
"""Links the page's modules into the one classic script that the page runs at the end of its body:
a browser fetches and starts one file sooner than a graph of seven small ones (firefox some 30 ms
sooner). A deferred module that has arrived before the first frame runs, with the document's end
and its load event, before chromium draws that frame; a script at the end of the body runs as the
parser reaches it, and chromium draws the window before the parser's end (the window took keys some
3 ms sooner). The sources stay modules of their own, which the node tests import.

Each module's body runs once, in the order of its imports, inside a function of its own (so that
the modules' own top-level names stay apart), which returns what the module exports; an import
becomes a read of those names. The whole runs in strict mode, as modules do, inside one function,
so that it adds no global names. Only the forms the page's modules use are understood:
`import { a, b } from "./m.js";`, `import "./m.js";`, and `export` before a top-level function or
constant; anything else stops the build.

    link_modules.py SOURCE_DIR ENTRY.js OUTPUT.js
"""
import pathlib
import re
import sys

IMPORT = re.compile(r'^import (?:\{([\w\s,]*)\} from )?"\./([\w]+\.js)";\n', re.MULTILINE)
EXPORT = re.compile(r'^export (?:async )?(?:function|const|let) (\w+)', re.MULTILINE)


def fail(message):
    sys.exit(f"{pathlib.Path(sys.argv[0]).name}: {message}")


def checked_text(path):
    text = path.read_text(encoding="utf-8")
    if re.search(r"</(script|style)", text, re.IGNORECASE):
        fail(f"{path.name} holds a closing tag and cannot stand inside the page")
    return text


def linked_modules(page_dir, entry):
    """The page's modules as the body of one function."""
    done = {}  # file name -> the name of the constant holding its exports
    parts = []

    def link(name, importers):
        if name in done:
            return done[name]
        if name in importers:
            fail(f"{name} imports itself through {' -> '.join(importers)}")
        source = checked_text(page_dir / name)
        body = []
        at = 0
        for match in IMPORT.finditer(source):
            body.append(source[at:match.start()])
            holder = link(match.group(2), importers + [name])
            if match.group(1) is not None:
                names = [n.strip() for n in match.group(1).split(",") if n.strip()]
                body.append(f"const {{ {', '.join(names)} }} = {holder};\n")
            at = match.end()
        body.append(source[at:])
        body = "".join(body)
        exported = EXPORT.findall(body)
        body = EXPORT.sub(lambda m: m.group(0)[len("export "):], body)
        if re.search(r"^\s*(import|export)\b", body, re.MULTILINE):
            fail(f"{name}: an import or export of a form this script does not know")
        holder = "module_" + re.sub(r"\W", "_", name[:-len(".js")])
        parts.append(f"// {name}\nconst {holder} = (() => {{\n{body}return {{ {', '.join(exported)} }};\n}})();\n")
        done[name] = holder
        return holder

    link(entry, [])
    return "".join(parts)


def main(source_dir, entry, output_path):
    linked = linked_modules(pathlib.Path(source_dir), entry)
    pathlib.Path(output_path).write_text(
        "// The page's modules (ui/web), linked into one script by link_modules.py.\n"
        '(() => {\n"use strict";\n' + linked + "})();\n", encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
