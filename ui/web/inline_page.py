#!/usr/bin/env python3
"""Writes the single-file variant of the page: formula.html with its stylesheet, the calculation's
WebAssembly module (as base64, compiled from there), its modules and its pictures inlined, so that
it opens from a double click, where browsers refuse to fetch a page's files from the disk.

The modules become one module script: each module's body runs once, in the order of its imports,
inside a function of its own (so that the modules' own top-level names stay apart), which returns
what the module exports; an import becomes a read of those names. Only the forms the page's
modules use are understood: `import { a, b } from "./m.js";`, `import "./m.js";`, and `export`
before a top-level function or constant; anything else stops the build.

    inline_page.py HTTP/formula.html FORMULA_CALC.wasm OUTPUT.html
"""
import base64
import pathlib
import re
import sys

IMPORT = re.compile(r'^import (?:\{([\w\s,]*)\} from )?"\./([\w]+\.js)";\n', re.MULTILINE)
EXPORT = re.compile(r'^export (?:async )?(?:function|const|let) (\w+)', re.MULTILINE)


def fail(message):
    sys.exit(f"inline_page.py: {message}")


def checked_text(path):
    text = path.read_text(encoding="utf-8")
    if re.search(r"</(script|style)", text, re.IGNORECASE):
        fail(f"{path.name} holds a closing tag and cannot stand inside the page")
    return text


def linked_modules(page_dir, entry):
    """The page's modules as the body of one module script."""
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


def main(page_path, wasm_path, output_path):
    page_dir = pathlib.Path(page_path).parent
    page = pathlib.Path(page_path).read_text(encoding="utf-8")

    def data_url(name):
        return "data:image/png;base64," + base64.b64encode((page_dir / name).read_bytes()).decode("ascii")

    def replace_once(pattern, replacement):
        nonlocal page
        page, count = re.subn(pattern, lambda _: replacement, page, flags=re.DOTALL)
        if count != 1:
            fail(f"{page_path}: expected one match of {pattern!r}, found {count}")

    wasm = base64.b64encode(pathlib.Path(wasm_path).read_bytes()).decode("ascii")
    replace_once(r'function CompileCalculation\(\) \{\n.*?\n\}\n',
                 'function CompileCalculation() {\n'
                 f'    var text = atob("{wasm}");\n'
                 '    var bytes = new Uint8Array(text.length);\n'
                 '    for (var i = 0; i < text.length; ++i)\n'
                 '        bytes[i] = text.charCodeAt(i);\n'
                 '    return WebAssembly.compile(bytes);\n'
                 '}\n')
    # From the disk the page is neither installed nor kept by a service worker.
    replace_once(r'<link rel="manifest" href="formula\.webmanifest">\n', "")
    # Nothing to fetch ahead: the modules are inside the page.
    page, count = re.subn(r'<link rel="modulepreload" href="\w+\.js">\n', "", page)
    if count == 0:
        fail("no modulepreload links")
    replace_once(r'<link rel="stylesheet" href="formula\.css">',
                 "<style>\n" + checked_text(page_dir / "formula.css") + "</style>")
    replace_once(r'<script type="module" src="formula\.js"[^>]*></script>',
                 '<script type="module">\n' + linked_modules(page_dir, "formula.js") + "</script>")
    # Every picture: the icon, and each src and srcset entry.
    page = re.sub(r'\b([\w@]+\.png)\b', lambda m: data_url(m.group(1)), page)
    pathlib.Path(output_path).write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
