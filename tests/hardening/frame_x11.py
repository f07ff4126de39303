"""The application frame of the real program under Xvfb and openbox, as a desktop shows it.

- The error box stays out of the window list: it carries _NET_WM_STATE_SKIP_TASKBAR and
  _NET_WM_STATE_SKIP_PAGER and is transient for the main window.
- A Hebrew text and binary junk pasted into Edit1 give their box, and the program writes
  nothing on standard error or output meanwhile. Read through the accessibility bus, the
  Hebrew message reads left to right: its full stop stands right of its opening apostrophe. A
  screenshot of that box is left in the artefact directory.
- A 200-digit text and a text of 5,000 characters open their box; screenshots of both are left
  in the artefact directory (the long word wrapped, the long text scrolled in the box).
- Started under a name that begins with a full stop, the box's caption is empty; started under
  a name with a byte that is not UTF-8 in a UTF-8 locale, the byte reads as U+FFFD and the rule
  cuts and lower-cases the rest. The window class stays the desktop entry's or the title.
- Under a memory limit that keeps Qt from starting a thread, the program ends with exit code 1
  and one line on standard error instead of waiting for ever; with a session bus that never
  answers, SIGTERM still ends it.

Usage: frame_x11.py FORMULA_BINARY XPROBE_BINARY ARTIFACT_DIR
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (BUTTON1, EDIT1, TITLE, Program, Results, Workspace,  # noqa: E402
                     accessible, conversion_error, wait_until)

HEBREW = "שלום עולם 12"
# Control and Latin-1 characters, and letters of scripts that the fonts found by fallback cannot
# shape (Devanagari, Tamil, Telugu, Malayalam, Syriac, Thaana, Khmer, N'Ko).
JUNK = ("".join(chr(c) for c in range(1, 0x100) if c not in (0x0a, 0x0d))
        + "\u0915\u093f \u0b95 \u0c15 \u0d15 \u0710 \u0780 \u1780 \u07ca")


def prop(ws, window, name):
    out = ws.run(["xprop", "-id", str(window), name]).stdout.decode("utf-8", "replace")
    return out.split(" = ", 1)[1].strip() if " = " in out else out.strip()


def window_id(text):
    return int(text, 0)


def text_property(ws, window, name):
    """The text of a window's text property, or None when the window has none."""
    value = prop(ws, window, name)
    if len(value) >= 2 and value[0] == value[-1] == '"':
        return value[1:-1]
    return "" if value == "" else None


def paste_into_edit1(ws, program, text):
    holder = ws.hold_clipboard(text.encode("utf-8"))
    program.click(EDIT1)
    program.key("ctrl+a", "ctrl+v")
    program.settle()
    ws.release(holder)


def open_box(ws, program, results, name, title=TITLE):
    """Clicks the button; returns the box's window id once it is mapped, or None."""
    before = set(program.windows())
    program.click(BUTTON1)
    boxes = wait_until(30, lambda: [w for w in program.windows()
                                    if w not in before and w != program.window])
    results.check("%s: the error box is mapped" % name, bool(boxes))
    if boxes:
        # Mapped and drawn: the program has answered a ping after the map.
        program.settle(boxes[0])
    return boxes[0] if boxes else None


def close_box(ws, program, results, name):
    program.key("Return")
    results.check("%s: Return closes the box" % name,
                  wait_until(30, lambda: program.windows() == [program.window]))


def check_box_on_desktop(ws, binary, artifacts, results):
    program = Program(ws, binary, accessible=True, log="desktop.log")
    # Edit1 has the focus after the start.
    program.type("abc")
    box = open_box(ws, program, results, "window list")
    if box:
        states = prop(ws, box, "_NET_WM_STATE")
        results.check("window list: the box skips the taskbar", "_NET_WM_STATE_SKIP_TASKBAR"
                      in states, states)
        results.check("window list: the box skips the pager", "_NET_WM_STATE_SKIP_PAGER"
                      in states, states)
        results.check("window list: the box is modal", "_NET_WM_STATE_MODAL" in states, states)
        transient = prop(ws, box, "WM_TRANSIENT_FOR")
        results.check("window list: the box is transient for the main window",
                      "window id # " in transient
                      and window_id(transient.split("# ")[1]) == window_id(program.window),
                      "%s, main window %s" % (transient, hex(int(program.window))))
        results.expect("window list: box caption", TITLE, text_property(ws, box, "_NET_WM_NAME"))
        close_box(ws, program, results, "window list")

    for name, text in (("Hebrew", HEBREW), ("binary junk", JUNK)):
        paste_into_edit1(ws, program, text)
        box = open_box(ws, program, results, name)
        if box and name == "Hebrew":
            shot = os.path.join(artifacts, "rtl-box.png")
            ws.run(["import", "-window", str(box), shot])
            results.check("Hebrew: screenshot of the box", os.path.exists(shot), shot)
            results.note("screenshot: " + shot)
            # Read as a screen reader places the characters: the opening apostrophe at the left
            # end, the full stop at the right end.
            ends = accessible(ws, program.pid, [["box-ends", 20]])
            if results.check("Hebrew: the box's text is readable", ends is not None):
                first, last, count = ends[0]
                results.expect("Hebrew: characters in the box",
                               len(conversion_error(HEBREW)), count)
                results.check("Hebrew: the full stop stands right of the opening apostrophe",
                              last > first, "apostrophe at x=%d, full stop at x=%d"
                              % (first, last))
                results.note("apostrophe at x=%d, full stop at x=%d" % (first, last))
        close_box(ws, program, results, name)

    digits = "1" * 200
    paste_into_edit1(ws, program, digits + "x")
    box = open_box(ws, program, results, "200 digits")
    if box:
        shot = os.path.join(artifacts, "long-word-box.png")
        ws.run(["import", "-window", str(box), shot])
        results.note("screenshot: " + shot)
        close_box(ws, program, results, "200 digits")

    paste_into_edit1(ws, program, "1234567 x " * 500)
    box = open_box(ws, program, results, "5,000 characters")
    if box:
        shot = os.path.join(artifacts, "long-text-box.png")
        ws.run(["import", "-window", str(box), shot])
        results.note("screenshot: " + shot)
        close_box(ws, program, results, "5,000 characters")

    code = program.close_with_alt_f4()
    results.expect("desktop: exit code after Alt+F4", 0, code)
    results.expect("desktop: nothing on standard error or output", "", program.output())


def check_titles(ws, binary, results):
    names = [
        # file name, locale, box caption, window class
        (".hidden", "C.UTF-8", "", ('".hidden"', '"formula"')),
        (b"\xc4RGER.EXE", "de_DE.UTF-8", "\ufffdrger", None),
        ("CALC.EXE", "C.UTF-8", "Calc", ('"CALC.EXE"', '"Calc"')),
    ]
    for index, (name, locale, caption, wm_class) in enumerate(names):
        directory = os.path.join(ws.dir, "title-%d" % index).encode()
        os.mkdir(directory)
        path = os.path.join(directory, name if isinstance(name, bytes) else name.encode())
        shutil.copy(binary, path)
        label = repr(name)
        env = dict(ws.env, LC_ALL=locale)
        program = Program(ws, path, env=env, log="title-%d.log" % index)
        if wm_class:
            results.expect("%s: window class" % label, ", ".join(wm_class),
                           prop(ws, program.window, "WM_CLASS"))
        program.type("abc")
        box = open_box(ws, program, results, label)
        if box:
            results.expect("%s: box caption" % label, caption,
                           text_property(ws, box, "_NET_WM_NAME"))
            results.expect("%s: box caption, legacy property" % label, caption,
                           text_property(ws, box, "WM_NAME"))
            close_box(ws, program, results, label)
        results.expect("%s: exit code after Alt+F4" % label, 0, program.close_with_alt_f4())


def run_bounded(ws, argv, env, seconds):
    """Runs argv; returns (exit code or None when it still ran after seconds, stderr lines)."""
    process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = process.communicate(timeout=seconds)
        return process.returncode, err.decode("utf-8", "replace").splitlines(), out
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        return None, err.decode("utf-8", "replace").splitlines(), out


def check_memory_limit(ws, binary, results):
    env = dict(ws.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    if "ASAN_OPTIONS" in env:
        # AddressSanitizer reserves terabytes of shadow address space at start-up, so under a
        # limit of 100 MB it is the sanitizer that fails, before the program runs at all.
        results.note("ulimit -v: not run under AddressSanitizer, which cannot start under it")
        return
    for limit in (100000,):
        name = "ulimit -v %d" % limit
        code, lines, out = run_bounded(
            ws, ["bash", "-c", 'ulimit -v %d && exec "$0"' % limit, binary], env, 30)
        results.expect("%s: exit code (None: still running after 30 s)" % name, 1, code)
        results.expect("%s: lines on standard error" % name, 1, len(lines))
        results.check("%s: the line names the program and the cause" % name,
                      len(lines) == 1 and lines[0].startswith("formula: cannot start: "),
                      repr(lines))
        results.expect("%s: standard output" % name, b"", out)
        for line in lines:
            results.note(line)


def check_sigterm_with_stuck_bus(ws, binary, results):
    """A session bus that takes the connection and never answers: the program's start-up waits
    for it (the accessibility bridge opens the bus), and SIGTERM must still end it."""
    path = os.path.join(ws.runtime, "stuck-bus")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)
    try:
        env = dict(ws.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + path)
        process = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(2)
        running = process.poll() is None
        results.note("stuck session bus: %s after 2 s" % ("still starting" if running
                                                          else "ended"))
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
            code = process.returncode
        except subprocess.TimeoutExpired:
            code = None
            process.kill()
            process.wait()
        results.expect("stuck session bus: exit code after SIGTERM (None: still running 5 s "
                       "later)", 0, code)
    finally:
        listener.close()


def main():
    binary, xprobe, artifacts = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(artifacts, exist_ok=True)
    results = Results()
    ws = Workspace(xprobe)
    try:
        ws.start_xvfb()
        ws.start_openbox()
        ws.start_dbus()
        check_box_on_desktop(ws, binary, artifacts, results)
        check_titles(ws, binary, results)
        check_memory_limit(ws, binary, results)
        check_sigterm_with_stuck_bus(ws, binary, results)
    finally:
        ws.close()
    return results.finish("frame on X11")


if __name__ == "__main__":
    sys.exit(main())
