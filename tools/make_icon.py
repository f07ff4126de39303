#!/usr/bin/env python3
"""Builds the Windows program's icon, resources/win32/formula.ico, from the icon pictures in
resources/icons/ (drawn by tools/typeset), with ImageMagick's convert for the pixels:

  32 x 32, 16 colours (4 bits per pixel, a palette, a 1-bit transparency mask), from formula.png;
  16 x 16, 24 x 24 and 48 x 48 with 32 bits per pixel (alpha), from formula-<size>.png;
  256 x 256 with 32 bits per pixel, the PNG formula-256.png stored as it is.

The 16-colour image comes first, as the one every version of Windows can show.

  tools/make_icon.py                  write resources/win32/formula.ico
  tools/make_icon.py --check [ICO]    exit 1 unless ICO (default: the committed icon) is what
                                      this tool writes now
"""
import pathlib
import struct
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICONS = ROOT / "resources" / "icons"
OUTPUT = ROOT / "resources" / "win32" / "formula.ico"


def convert(*arguments):
    return subprocess.run(["convert", *map(str, arguments)], check=True, stdout=subprocess.PIPE).stdout


def rgba(png, size):
    data = convert(png, "-depth", "8", "RGBA:-")
    if len(data) != size * size * 4:
        sys.exit(f"{png} is not {size} x {size}")
    return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


def mask_rows(pixels, size):
    """The AND mask, bottom row first: 1 where the pixel is transparent; rows padded to 32 bits."""
    stride = (size + 31) // 32 * 4
    out = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if pixels[y * size + x][3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def header(size, bits, colours=0):
    # A BITMAPINFOHEADER of an icon image: the height counts the colour image and the mask.
    return struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, 0, 0, 0, colours, 0)


def sixteen_colours(png, size):
    pixels = rgba(png, size)
    # Transparent pixels are black in the colour image, so that the mask alone decides them.
    flat = convert(png, "-background", "black", "-alpha", "remove", "-dither", "None",
                   "-colors", "16", "-depth", "8", "RGB:-")
    colours = [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]
    colours = [(0, 0, 0) if pixels[i][3] < 128 else c for i, c in enumerate(colours)]
    palette = sorted(set(colours))
    if len(palette) > 16:
        sys.exit(f"{png}: {len(palette)} colours after quantising to 16")
    palette += [(0, 0, 0)] * (16 - len(palette))
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    stride = (size * 4 + 31) // 32 * 4
    image = bytearray()
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            value = index[colours[y * size + x]]
            row[x // 2] |= value << (4 if x % 2 == 0 else 0)
        image += row
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header(size, 4, 16) + table + bytes(image) + mask_rows(pixels, size), 16, 4


def true_colour(png, size):
    pixels = rgba(png, size)
    image = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixels[y * size + x]
            image += bytes((b, g, r, a))
    return header(size, 32) + bytes(image) + mask_rows(pixels, size), 0, 32


def png_image(png, size):
    rgba(png, size)  # checks the size
    return png.read_bytes(), 0, 32


def build():
    images = [
        (32, sixteen_colours(ICONS / "formula.png", 32)),
        (16, true_colour(ICONS / "formula-16.png", 16)),
        (24, true_colour(ICONS / "formula-24.png", 24)),
        (48, true_colour(ICONS / "formula-48.png", 48)),
        (256, png_image(ICONS / "formula-256.png", 256)),
    ]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, (data, colours, bits) in images:
        dimension = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    for _, (data, _, _) in images:
        out += data
    return bytes(out)


def main():
    icon = build()
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        target = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else OUTPUT
        if target.read_bytes() != icon:
            print(f"{target} is not what tools/make_icon.py makes: run it and commit the result")
            return 1
        print(f"{target} is up to date")
        return 0
    OUTPUT.write_bytes(icon)
    print(f"wrote {OUTPUT} ({len(icon)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
