"""Hostile texts pasted into Edit1 of the real program under an X server of the test's own.

Each text is put on the clipboard by xclip and pasted with Ctrl+V, then the button is clicked.
Every one must give exactly the conversion error, with the text as it stands in Edit1 shown
literally (never read as rich text, never as a format), under the caption "formula"; after the
box is closed Edit1 must hold the whole text, the output box its former result, and the window
the focus. The box's text is read through the accessibility bus, as a screen reader reads it.

Then a 1 MB and a 10 MB paste, in a program without the accessibility bridge (its traffic would
distort the times): the time from the click to the box being mapped is printed, the program
must go on answering the window manager's ping, and Edit1 must give back every byte.

Usage: hostile_input.py FORMULA_BINARY XPROBE_BINARY
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (BUTTON1, EDIT1, EDIT2, MEMO1, TITLE, Program, Results,  # noqa: E402
                     Workspace, accessible_box, conversion_error, digest, wait_until)

RESULT_2_3 = "6.48074069840786"


def hostile_texts():
    """(name, clipboard bytes, clipboard target, the text Edit1 then holds)."""
    cases = [
        ("a tab before a digit", "\t5"),
        ("a tab between digits", "1\t2"),
        ("the control character 0x01", "\x015"),
        ("escape and bell", "\x1b[31m7\x07"),
        ("a right-to-left mark before the digits", "\u200f123"),
        ("a right-to-left override", "\u202e12345\u202c"),
        ("an Arabic letter mark and Hebrew", "\u061c\u05d0\u05d1 5"),
        ("three blanks", "   "),
        ("one blank", " "),
        ("printf directives", "%s%n%x"),
        ("printf directives around a number", "%d12%s%p%%"),
        ("Qt's argument markers", "%1%2%L1"),
        ("an image tag", "<img src=/etc/passwd>"),
        ("an image tag with a file URL", "<img src=\"file:///etc/hostname\">"),
        ("bold markup", "<b>bold</b>"),
        ("a whole document", "<!DOCTYPE html><html><body><h1>5</h1></body></html>"),
        ("an entity", "&lt;b&gt;5&amp;"),
        ("apostrophes", "'5'"),
        ("a backslash escape", "\\n5\\x41"),
        ("a Cyrillic letter like x", "\u0445" + "10"),
        ("a no-break space then 5", "\u00a05"),
        ("a zero-width space inside", "1\u200b2"),
        ("a combining mark on a digit", "5\u0301"),
        ("an emoji outside the basic plane", "\U0001f600" + "1"),
    ]
    table = [(name, text.encode("utf-8"), "UTF8_STRING", text) for name, text in cases]
    # Invalid UTF-8 on the clipboard: Qt decodes each byte that is not part of a whole sequence
    # to one U+FFFD, also each byte of a sequence cut short.
    table += [
        ("invalid UTF-8: a lone 0xFF", b"12\xff34", "UTF8_STRING", "12\ufffd34"),
        ("invalid UTF-8: a lone continuation byte", b"\x805", "UTF8_STRING", "\ufffd5"),
        ("invalid UTF-8: a cut sequence at the end", b"5\xe2\x82", "UTF8_STRING", "5\ufffd\ufffd"),
        ("invalid UTF-8: an overlong slash", b"\xc0\xaf5", "UTF8_STRING", "\ufffd\ufffd5"),
        # Offered only as STRING the bytes are Latin-1 and arrive as those letters.
        ("Latin-1 bytes offered as STRING", b"5\xe9\xff", "STRING", "5\u00e9\u00ff"),
    ]
    return table


def newline_texts():
    """Texts with line breaks: QLineEdit takes the pasted text whole, the breaks included (it
    only draws them as blanks), so they reach the conversion and the message unchanged."""
    return [
        ("a line feed between digits", b"1\n2", "1\n2"),
        ("a trailing line feed", b"42\n", "42\n"),
        ("carriage return and line feed", b"7\r\n8", "7\r\n8"),
    ]


def paste_into_edit1(ws, program, data, target):
    holder = ws.hold_clipboard(data, target)
    program.click(EDIT1)
    program.key("ctrl+a", "ctrl+v")
    program.settle()
    ws.release(holder)


def click_and_read_box(ws, program, results, name, timeout_ms=60000):
    """Clicks the button and returns (box window, seconds from the click to its map, what the
    accessibility bus reads in it or None when not asked)."""
    waiter = ws.await_map(TITLE, timeout_ms)
    clicked = time.time()
    program.click(BUTTON1)
    mapped = waiter.result()
    if not results.check("%s: an error box was mapped" % name, mapped is not None):
        return None, None
    window, at = mapped
    return window, at - clicked


def close_box(ws, program, results, name):
    program.key("Return")
    gone = wait_until(30, lambda: not program.error_boxes())
    results.check("%s: Return closes the box" % name, gone)
    back = wait_until(10, lambda: ws.focused_window() == program.window)
    results.check("%s: the window has the focus again" % name, back)


DIRECTIONAL_CONTROLS = "\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u200e\u200f\u061c"


def laid_out(message):
    """The text of the error box's view for a message."""
    message = message.replace("\r\n", "\n")
    return "".join("\u2060" if c in DIRECTIONAL_CONTROLS else c for c in message)


def check_hostile_texts(ws, binary, results):
    program = Program(ws, binary, accessible=True, log="accessible.log")
    program.enter("2", "3")
    results.expect("2 and 3 before the hostile texts", RESULT_2_3.encode(),
                   program.read_box(MEMO1))

    for name, data, target, text in hostile_texts() + [
            (n, d, "UTF8_STRING", t) for n, d, t in newline_texts()]:
        paste_into_edit1(ws, program, data, target)
        window, _ = click_and_read_box(ws, program, results, name)
        if window is None:
            continue
        results.expect("%s: box caption" % name, TITLE, ws.window_name(window))
        results.expect("%s: box caption, legacy property" % name, TITLE,
                       ws.xdotool("getwindowname", window))
        box = accessible_box(ws, program.pid)
        if results.check("%s: the box is readable" % name, box is not None):
            # The box's view is plain text: a carriage return and line feed are one line break
            # there, read back as a line feed.
            # Directional controls are laid out as word joiners, which reorder nothing.
            results.expect("%s: box text" % name, [laid_out(conversion_error(text))],
                           box["texts"])
            results.expect("%s: no other text" % name, [], box["labels"])
        close_box(ws, program, results, name)
        results.expect("%s: Edit1 keeps the text" % name,
                       text.encode("utf-8", "surrogatepass"), program.read_box(EDIT1))
        results.expect("%s: Edit2 unchanged" % name, b"3", program.read_box(EDIT2))
        results.expect("%s: Memo1 unchanged" % name, RESULT_2_3.encode(),
                       program.read_box(MEMO1))
    check_nul_inside(ws, program, results)
    check_long_text_shown_whole(ws, program, results)
    code = program.close()
    results.expect("accessible program: exit code after SIGTERM", 0, code)


def check_nul_inside(ws, program, results):
    """A NUL byte inside the pasted text stays in Edit1 and is rejected like any control
    character. (Qt's clipboard drops a NUL at the very end, the X convention for C strings, so
    only an inner one reaches the box.) D-Bus strings end at a NUL, so the accessibility bus
    shows the message only up to it."""
    name = "a NUL between digits"
    paste_into_edit1(ws, program, b"1\x002", "UTF8_STRING")
    window, _ = click_and_read_box(ws, program, results, name)
    if window is None:
        return
    results.expect("%s: box caption" % name, TITLE, ws.window_name(window))
    box = accessible_box(ws, program.pid)
    results.expect("%s: box text up to the NUL" % name, ["'1"], box and box["texts"])
    close_box(ws, program, results, name)
    results.expect("%s: Edit1 keeps the text" % name, b"1\x002", program.read_box(EDIT1))
    results.expect("%s: Memo1 unchanged" % name, RESULT_2_3.encode(), program.read_box(MEMO1))


def check_long_text_shown_whole(ws, program, results):
    """A text too long for the box: the box's view holds the whole message, and the box has
    nothing else to read."""
    name = "1 MB, read in the box"
    data = long_text(1 << 20)
    message = conversion_error(data.decode())
    paste_into_edit1(ws, program, data, "UTF8_STRING")
    window, _ = click_and_read_box(ws, program, results, name)
    if window is None:
        return
    box = accessible_box(ws, program.pid)
    if results.check("%s: the box is readable" % name, box is not None):
        results.expect("%s: caption" % name, TITLE, box["caption"])
        results.expect("%s: the box's view holds the whole message" % name, [digest(message)],
                       [digest(text) for text in box["texts"]])
        results.expect("%s: no other text" % name, [], box["labels"])
    close_box(ws, program, results, name)
    results.expect("%s: Edit1 keeps the text" % name, digest(data),
                   digest(program.read_box(EDIT1) or b""))


def long_text(size):
    """size bytes of digits with one letter in the middle, so the text is rejected wherever the
    conversion would stop."""
    digits = (b"0123456789" * (size // 10 + 1))[:size]
    return digits[: size // 2] + b"x" + digits[size // 2 + 1:]


def check_long_pastes(ws, binary, results):
    program = Program(ws, binary, log="long.log")
    program.enter("2", "3")
    for size, label in ((1 << 20, "1 MB"), (10 << 20, "10 MB")):
        data = long_text(size)
        holder = ws.hold_clipboard(data)
        program.click(EDIT1)
        program.key("ctrl+a", "ctrl+v")
        settled = program.settle()
        ws.release(holder)
        results.check("%s: the paste is taken" % label, settled is not None)
        results.note("%s: paste handled and drawn after %.0f ms" % (label, settled or -1))
        window, seconds = click_and_read_box(ws, program, results, label, 120000)
        if window is None:
            continue
        results.note("%s: click to error box mapped: %.3f s" % (label, seconds))
        results.expect("%s: box caption" % label, TITLE, ws.window_name(window))
        pings = [ws.ping(window, 30000) for _ in range(3)]
        results.check("%s: the program answers pings while the box is open" % label,
                      None not in pings, "pings %s" % pings)
        results.note("%s: ping round trips with the box open: %s ms" % (label, pings))
        close_box(ws, program, results, label)
        back = program.read_box(EDIT1)
        results.expect("%s: Edit1 gives back the whole text" % label, digest(data),
                       digest(back or b""))
        pings = [ws.ping(program.window, 30000) for _ in range(3)]
        results.check("%s: the program answers pings with the text in focused Edit1" % label,
                      None not in pings, "pings %s" % pings)
        results.note("%s: ping round trips, focus in Edit1: %s ms" % (label, pings))
    results.expect("long texts: Edit2 unchanged", b"3", program.read_box(EDIT2))
    results.expect("long texts: Memo1 unchanged", RESULT_2_3.encode(), program.read_box(MEMO1))
    code = program.close()
    results.expect("long texts: exit code after SIGTERM", 0, code)


def main():
    binary, xprobe = sys.argv[1], sys.argv[2]
    results = Results()
    ws = Workspace(xprobe)
    try:
        ws.start_xvfb()
        ws.start_dbus()
        check_hostile_texts(ws, binary, results)
        check_long_pastes(ws, binary, results)
    finally:
        ws.close()
    return results.finish("hostile input")


if __name__ == "__main__":
    sys.exit(main())
