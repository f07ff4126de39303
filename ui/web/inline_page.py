#!/usr/bin/env python3
"""Writes the single-file variant of the page: formula.html with its stylesheet, the calculation's
loader (built with the .wasm inside it), its module and its pictures inlined, so that it opens
from a double click, where browsers refuse to fetch a page's files from the disk.

    inline_page.py HTTP/formula.html INLINE_LOADER.js OUTPUT.html
"""
import base64
import pathlib
import re
import sys


def main(page_path, loader_path, output_path):
    page_dir = pathlib.Path(page_path).parent
    page = pathlib.Path(page_path).read_text(encoding="utf-8")

    def text_of(name):
        text = (page_dir / name).read_text(encoding="utf-8")
        if re.search(r"</(script|style)", text, re.IGNORECASE):
            sys.exit(f"{name} holds a closing tag and cannot stand inside the page")
        return text

    def data_url(name):
        return "data:image/png;base64," + base64.b64encode((page_dir / name).read_bytes()).decode("ascii")

    def replace_once(pattern, replacement):
        nonlocal page
        page, count = re.subn(pattern, lambda _: replacement, page)
        if count != 1:
            sys.exit(f"{page_path}: expected one match of {pattern!r}, found {count}")

    loader = pathlib.Path(loader_path).read_text(encoding="utf-8")
    if re.search(r"</script", loader, re.IGNORECASE):
        sys.exit("the loader holds a closing tag and cannot stand inside the page")
    # The .wasm is inside the loader: nothing to fetch ahead.
    replace_once(r'<link rel="preload" href="formula_calc\.wasm"[^>]*>\n', "")
    replace_once(r'<link rel="stylesheet" href="formula\.css">', "<style>\n" + text_of("formula.css") + "</style>")
    replace_once(r'<script src="formula_calc\.js" defer></script>', "<script>\n" + loader + "</script>")
    replace_once(r'<script type="module" src="formula\.js"[^>]*></script>',
                 '<script type="module">\n' + text_of("formula.js") + "</script>")
    # Every picture: the icon, and each src and srcset entry.
    page = re.sub(r'\b([\w@]+\.png)\b', lambda m: data_url(m.group(1)), page)
    pathlib.Path(output_path).write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
