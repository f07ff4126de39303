#!/usr/bin/env python3
"""Writes the single-file variant of the page: formula.html with its stylesheet, the calculation's
WebAssembly module (as base64), its script (the page's modules as link_modules.py links them into
one) and its pictures inlined, so that it opens from a double click, where browsers refuse to
fetch a page's files from the disk.

    inline_page.py HTTP/formula.html FORMULA_CALC.wasm OUTPUT.html
"""
import base64
import pathlib
import re
import sys

from link_modules import checked_text, fail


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
    replace_once(r'function FetchCalculation\(\) \{\n.*?\n\}\n',
                 'function FetchCalculation() {\n'
                 f'    var text = atob("{wasm}");\n'
                 '    var bytes = new Uint8Array(text.length);\n'
                 '    for (var i = 0; i < text.length; ++i)\n'
                 '        bytes[i] = text.charCodeAt(i);\n'
                 '    return Promise.resolve(bytes);\n'
                 '}\n')
    # From the disk the page is neither installed nor kept by a service worker.
    replace_once(r'<link rel="manifest" href="formula\.webmanifest">\n', "")
    replace_once(r'<link rel="stylesheet" href="formula\.css">',
                 "<style>\n" + checked_text(page_dir / "formula.css") + "</style>")
    replace_once(r'<script src="formula\.js"[^>]*></script>',
                 "<script>\n" + checked_text(page_dir / "formula.js") + "</script>")
    # Every picture: the icon, and each src and srcset entry.
    page = re.sub(r'\b([\w@]+\.png)\b', lambda m: data_url(m.group(1)), page)
    pathlib.Path(output_path).write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
