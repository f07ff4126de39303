#!/usr/bin/env python3
"""Writes the page's service worker: service_worker.js with the names of the files it keeps and a
hash of their contents, so that every change of a file makes a new worker, which browsers take
for a new version of the page.

    write_service_worker.py TEMPLATE HTTP_DIR OUTPUT FILE...
"""
import hashlib
import json
import pathlib
import sys


def main(template_path, http_dir, output_path, *files):
    digest = hashlib.sha256()
    for name in sorted(files):
        data = (pathlib.Path(http_dir) / name).read_bytes()
        digest.update(f"{name}\0{len(data)}\0".encode("utf-8"))
        digest.update(data)
    worker = pathlib.Path(template_path).read_text(encoding="utf-8")
    for line, value in (("const kFiles = [];", f"const kFiles = {json.dumps(sorted(files))};"),
                        ('const kVersion = "";', f'const kVersion = "{digest.hexdigest()[:16]}";')):
        if worker.count(line) != 1:
            sys.exit(f"write_service_worker.py: {template_path} holds {line!r} {worker.count(line)} times")
        worker = worker.replace(line, value)
    pathlib.Path(output_path).write_text(worker, encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
