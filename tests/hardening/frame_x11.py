"""The application frame of the real program under Xvfb and openbox, as a desktop shows it.

- The error box stays out of the window list: it carries _NET_WM_STATE_SKIP_TASKBAR and
  _NET_WM_STATE_SKIP_PAGER and is transient for the main window.
- A Hebrew text and binary junk pasted into Edit1 give their box, and the program writes
  nothing on standard error or output meanwhile. Read through the accessibility bus, the
  Hebrew message reads left to right: its full stop stands right of its opening apostrophe. A
  screenshot of that box is left in the artefact directory.
- A 200-digit text and texts of 5,000 and 25,000 characters open their box; screenshots are left
  in the artefact directory (the long word wrapped, the long texts scrolled in the box, their
  lines broken between words).
- Started through a symbolic link, by its path or found along PATH, the title is the link's
  name's; a made-up name, or the name of another program, leaves the executable's.
- Started under a name that begins with a full stop, the box's caption is empty; started under
  a name with a byte that is not UTF-8 in a UTF-8 locale, the byte reads as U+FFFD and the rule
  cuts and lower-cases the rest. The window class stays the desktop entry's or the title.
- Under address-space and stack limits around the program's need (a table of them, at 96 and
  144 dpi and at two and three times the size), it ends at once with exit code 1 and one line
  on standard error, or runs as always, also for a message of 100,000 characters; a text too
  large for the memory left is shown by the last-resort report, never by a crash.
  With a session bus that never answers, SIGTERM still ends it.
- Under each locale (C, Latin-1, UTF-8, an 8-bit Russian one, one not installed) and without a
  runtime directory, it writes nothing on standard error, and the legacy WM_NAME property reads
  as the caption.

Usage: frame_x11.py FORMULA_BINARY XPROBE_BINARY ARTIFACT_DIR
"""

import os
import shutil
import signal
import socket
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (BUTTON1, CAPTION, EDIT1, TITLE, Program, Results, Workspace,  # noqa: E402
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
        # What the box asks of the window manager for its title bar (Motif hints: flags,
        # functions, decorations): close, and no minimize or maximize. Openbox draws its
        # minimize and maximize buttons on every window all the same.
        hints = [int(v, 0) for v in prop(ws, box, "_MOTIF_WM_HINTS").split(", ")]
        results.check("title bar: the box asks for a close function", len(hints) == 5
                      and hints[0] & 1 and hints[1] & 0x20, repr(hints))
        results.check("title bar: the box asks for no minimize or maximize function",
                      len(hints) == 5 and not hints[1] & (0x08 | 0x10), repr(hints))
        results.check("title bar: the box asks for no minimize or maximize button",
                      len(hints) == 5 and hints[0] & 2 and not hints[2] & (0x20 | 0x40),
                      repr(hints))
        # Its size is fixed: moving and closing are all it asks for, with no resize handles.
        results.check("title bar: the box asks to be moved and closed only",
                      len(hints) == 5 and hints[1] == 0x04 | 0x20, repr(hints))
        results.check("title bar: the box asks for no resize handles",
                      len(hints) == 5 and not hints[2] & 0x04, repr(hints))
        shot = os.path.join(artifacts, "short-box.png")
        ws.run(["import", "-frame", "-window", str(box), shot])
        results.note("screenshot: " + shot)
        close_box(ws, program, results, "window list")

    shots = {"Hebrew": "rtl-box.png", "right-to-left override": "override-box.png",
             "unclosed right-to-left isolate": "isolate-box.png"}
    for name, text in (("Hebrew", HEBREW), ("binary junk", JUNK),
                       ("right-to-left override", "\u202Eabc"),
                       ("unclosed right-to-left isolate", "\u2067abc \u05d0")):
        paste_into_edit1(ws, program, text)
        box = open_box(ws, program, results, name)
        if box and name in shots:
            shot = os.path.join(artifacts, shots[name])
            ws.run(["import", "-window", str(box), shot])
            results.check("%s: screenshot of the box" % name, os.path.exists(shot), shot)
            results.note("screenshot: " + shot)
            # Read as a screen reader places the characters: the opening apostrophe at the left
            # end, the full stop at the right end.
            ends = accessible(ws, program.pid, [["box-ends", 20]])
            if results.check("%s: the box's text is readable" % name, ends is not None):
                first, last, count = ends[0]
                results.expect("%s: characters in the box" % name,
                               len(conversion_error(text)), count)
                results.check("%s: the full stop stands right of the opening apostrophe" % name,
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

    for name, text, shot in (("5,000 characters", "1234567 x " * 500, "long-text-box.png"),
                             ("25,000 characters", "wrapped words " * 1786,
                              "long-words-box.png")):
        paste_into_edit1(ws, program, text)
        box = open_box(ws, program, results, name)
        if box:
            shot = os.path.join(artifacts, shot)
            ws.run(["import", "-window", str(box), shot])
            results.note("screenshot: " + shot)
            close_box(ws, program, results, name)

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


def check_started_names(ws, binary, results):
    """The title comes from the name the program was started by when that name leads to the
    program: a symbolic link's own name, by its path or found along PATH. A name that the
    starting process made up, or one that leads to another file, leaves the executable's."""
    directory = os.path.join(ws.dir, "links")
    os.mkdir(directory)
    for name in ("MyCalc", ".hidden"):
        os.symlink(os.path.abspath(binary), os.path.join(directory, name))
    on_path = dict(ws.env, PATH=directory + os.pathsep + ws.env.get("PATH", ""))
    cases = [
        # what, the command words that start the program as $0, environment, caption, class
        ("a link named MyCalc", ["bash", "-c", 'exec "%s/MyCalc"' % directory], ws.env,
         "Mycalc", '"MyCalc", "Mycalc"'),
        ("a link named .hidden", ["bash", "-c", 'exec "%s/.hidden"' % directory], ws.env,
         "", '".hidden", "formula"'),
        ("MyCalc found along PATH", ["bash", "-c", "exec MyCalc"], on_path, "Mycalc",
         '"MyCalc", "Mycalc"'),
        ("a made-up name", ["bash", "-c", 'exec -a "Trusted Bank" "$0"'], ws.env, TITLE, None),
        ("the name of another program", ["bash", "-c", 'exec -a ls "$0"'], on_path, TITLE,
         None),
        ("the path of another program", ["bash", "-c", 'exec -a /bin/sh "$0"'], ws.env, TITLE,
         None),
    ]
    for index, (what, prefix, env, caption, wm_class) in enumerate(cases):
        program = Program(ws, binary, env=env, log="started-%d.log" % index, prefix=prefix)
        if wm_class:
            results.expect("%s: window class" % what, wm_class, prop(ws, program.window, "WM_CLASS"))
        program.type("abc")
        box = open_box(ws, program, results, what)
        if box:
            results.expect("%s: box caption" % what, caption,
                           text_property(ws, box, "_NET_WM_NAME"))
            close_box(ws, program, results, what)
        results.expect("%s: exit code after Alt+F4" % what, 0, program.close_with_alt_f4())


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


# Address-space limits in kB around the program's own need (about 118,000 kB at 96 dpi once it
# has shown an error box, 120,000 at 144 dpi and at twice the size, 124,000 at three times):
# below its start-up check, where Qt's threads cannot start, where Qt's libraries and the ones
# beneath them ran out inside (a crash or an abort before), and above, where it runs.
MEMORY_LIMITS = (100000, 104000, 104600, 104800, 105000, 105200, 105400, 105600, 105800, 106000,
                 106500, 107000, 107500, 108000, 108500, 109000, 110000, 115000, 118000, 120000,
                 124000, 131071, 131072, 140000)
# What the program needs at the least, as it says when it refuses to start.
NEEDED_ADDRESS_SPACE = 131072
# Stack limits in kB: where the glyph rasterizer overflowed it (64 kB at 96 dpi, 96 kB at 144),
# below the program's need and above.
STACK_LIMITS = (64, 96, 128, 255, 256, 512)
NEEDED_STACK = 256
# The densities and sizes, each with the limits tried there besides the whole table at 96 dpi.
SCALES = (("144 dpi", {"QT_FONT_DPI": "144"}, MEMORY_LIMITS[-7:], STACK_LIMITS),
          ("twice the size", {"QT_SCALE_FACTOR": "2"}, MEMORY_LIMITS[-7:], (128, 256)),
          ("three times the size", {"QT_SCALE_FACTOR": "3"}, MEMORY_LIMITS[-7:], (128, 256)))


def start_limited(ws, binary, env, limit, option="-v"):
    """Starts binary under a limit (ulimit's option); returns the process and its stderr log."""
    log = os.path.join(ws.dir, "limit%s-%d.err" % (option, limit))
    process = subprocess.Popen(["bash", "-c", 'ulimit %s %d && exec "$0"' % (option, limit),
                                binary], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=open(log, "wb"),
                               start_new_session=True)
    return process, log


def main_window(ws, process):
    found = [w for w in ws.xdotool("search", "--all", "--onlyvisible", "--pid",
                                   process.pid).split() if ws.window_name(w) == CAPTION]
    return found[0] if found else None


def finish_limited(process, log, seconds):
    """Waits for the process; returns (exit code or None when still running, stderr lines,
    stdout)."""
    try:
        out, _ = process.communicate(timeout=seconds)
        code = process.returncode
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, _ = process.communicate()
        code = None
    with open(log, "rb") as err:
        return code, err.read().decode("utf-8", "replace").splitlines(), out


def run_limited(ws, binary, env, results, name, limit, option, needed, text="abc"):
    """Starts the program under one limit: below needed it must end at once with exit code 1
    and one line that names it and the cause; at or above it must run as always: text typed into
    Edit1 and the button pressed by keys open the error box, Return closes it, and the end of
    the session ends the program with exit code 0, silently. A text is pasted instead of typed
    when it is bytes."""
    process, log = start_limited(ws, binary, env, limit, option)
    window = wait_until(30, lambda: process.poll() is not None or main_window(ws, process))
    if window is True or process.poll() is not None:
        code, lines, out = finish_limited(process, log, 30)
        results.check("%s: the program runs (the limit is at least %d kB) or ends at once"
                      % (name, needed), limit < needed, "exit code %s, %r" % (code, lines))
        results.expect("%s: exit code" % name, 1, code)
        results.check("%s: one line on standard error, naming the program and the cause"
                      % name, len(lines) == 1 and lines[0].startswith("formula: cannot start: "),
                      repr(lines))
        results.expect("%s: standard output" % name, b"", out)
        results.note("%s: %s" % (name, lines[0] if lines else ""))
        return
    results.check("%s: the window opens only where the limit is at least %d kB"
                  % (name, needed), limit >= needed)
    if not window:
        results.check("%s: the window opens or the program ends within 30 s" % name, False)
        finish_limited(process, log, 0)
        return
    ws.xdotool("windowactivate", "--sync", window)
    # Edit1 has the focus; Tab, Tab reaches the button wherever the scale put it.
    holder = None
    if isinstance(text, bytes):
        holder = ws.hold_clipboard(text)
        ws.xdotool("key", "ctrl+v")
    else:
        ws.xdotool("type", text)
    ws.run([ws.xprobe, "ping", str(window), "60000"], timeout=70)
    if holder:
        ws.release(holder)
    ws.xdotool("key", "Tab", "Tab", "space")
    boxes = wait_until(60, lambda: process.poll() is not None or [
        w for w in ws.xdotool("search", "--all", "--onlyvisible", "--pid",
                              process.pid).split() if w != window])
    results.check("%s: the error box opens" % name, boxes is not True and bool(boxes))
    ws.xdotool("key", "Return")
    wait_until(30, lambda: process.poll() is not None or main_window(ws, process) and len(
        ws.xdotool("search", "--all", "--onlyvisible", "--pid", process.pid).split()) == 1)
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    code, lines, out = finish_limited(process, log, 30)
    results.expect("%s: exit code at the session's end" % name, 0, code)
    results.expect("%s: standard error" % name, [], lines)
    results.expect("%s: standard output" % name, b"", out)


def check_memory_limit(ws, binary, results):
    """Under each address-space and stack limit, at 96 and 144 dpi and at two and three times
    the size, the program either ends at once with one line or runs as always (run_limited).
    A message of 100,000 characters, under a limit just above the need, still gets its box."""
    env = dict(ws.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    if "ASAN_OPTIONS" in env:
        # AddressSanitizer reserves terabytes of shadow address space at start-up, so under a
        # limit of 100 MB it is the sanitizer that fails, before the program runs at all.
        results.note("ulimit -v: not run under AddressSanitizer, which cannot start under it")
        return
    for limit in MEMORY_LIMITS:
        run_limited(ws, binary, env, results, "ulimit -v %d" % limit, limit, "-v",
                    NEEDED_ADDRESS_SPACE)
    for limit in STACK_LIMITS:
        run_limited(ws, binary, env, results, "ulimit -s %d" % limit, limit, "-s", NEEDED_STACK)
    for scale, variables, memory_limits, stack_limits in SCALES:
        scaled = dict(env, **variables)
        for limit in memory_limits:
            run_limited(ws, binary, scaled, results, "%s, ulimit -v %d" % (scale, limit), limit,
                        "-v", NEEDED_ADDRESS_SPACE)
        for limit in stack_limits:
            run_limited(ws, binary, scaled, results, "%s, ulimit -s %d" % (scale, limit), limit,
                        "-s", NEEDED_STACK)
    words = b"wrapped words " * 7143
    for scale, variables in (("96 dpi", {}), ("144 dpi", {"QT_FONT_DPI": "144"})):
        for limit in (131072, 140000):
            run_limited(ws, binary, dict(env, **variables), results,
                        "%s, ulimit -v %d, 100,000 characters" % (scale, limit), limit, "-v",
                        NEEDED_ADDRESS_SPACE, words)


def check_memory_limit_in_loop(ws, binary, results):
    """A text too large for the memory left, pasted into Edit1 and converted: the allocation that
    fails is the conversion's, in the program's own code, so the last-resort report shows it in
    its box, and the program goes on and ends normally. (An allocation that fails inside Qt's
    code, which ends the program with the line "cannot go on", is made to happen every time by
    the test build formula_out_of_memory, which qt.tst_startup runs, also under the sanitizers.)"""
    env = dict(ws.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    if "ASAN_OPTIONS" in env:
        results.note("ulimit -v, 16 MB pasted: not run under AddressSanitizer, which cannot start "
                     "under a limit; qt.tst_startup runs out of memory there instead")
        return
    name = "ulimit -v 140000, 16 MB pasted"
    program = Program(ws, binary, env=env, log="limit-paste.log",
                      prefix=["bash", "-c", 'ulimit -v 140000 && exec "$0"'])
    holder = ws.hold_clipboard(b"1234567 x " * 1600000)
    program.click(EDIT1)
    program.key("ctrl+a", "ctrl+v")
    wait_until(60, lambda: not program.alive() or program.settle() is not None)
    results.check("%s: the program still runs after the paste" % name, program.alive())
    if program.alive():
        program.click(BUTTON1)
        wait_until(60, lambda: not program.alive() or len(program.windows()) > 1)
    if program.alive():
        boxes = program.windows()
        results.check("%s: a box shows the failure" % name, len(boxes) > 1, repr(boxes))
        program.key("Return")
        wait_until(30, lambda: not program.alive() or len(program.windows()) == 1)
    ws.release(holder)
    code = program.close()
    lines = program.output().splitlines()
    results.expect("%s: exit code at the session's end" % name, 0, code)
    results.check("%s: standard error holds the last-resort report" % name,
                  len(lines) == 2 and lines[0].startswith("Exception std::bad_alloc in module "
                                                          "formula at "), repr(lines))
    results.note("%s: exit code %s, %r" % (name, code, lines[:2]))


def check_locales(ws, binary, results):
    """Under each locale, one that is not installed and a session without a runtime directory
    among them, the program writes nothing on standard error, and the main window's legacy
    caption property reads as the caption: read in a UTF-8 locale, and in the 8-bit Russian one
    in its own encoding."""
    locales = os.path.join(ws.dir, "locales")
    os.mkdir(locales)
    # An 8-bit Russian locale of the test's own, where localedef can make one.
    made = subprocess.run(["localedef", "-f", "KOI8-R", "-i", "ru_RU",
                           os.path.join(locales, "ru_RU.KOI8-R")], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0
    cases = [  # what, LC_ALL, variables set (None: XDG_RUNTIME_DIR unset)
        ("C", "C", {}), ("Latin-1", "de_DE.ISO-8859-1", {}), ("C.UTF-8", "C.UTF-8", {}),
        ("ru_RU.UTF-8", "ru_RU.UTF-8", {}), ("a locale not installed", "xx_XX.UTF-8", {}),
        ("no runtime directory", "C.UTF-8", None)]
    if made:
        cases.append(("ru_RU.KOI8-R", "ru_RU.KOI8-R", {"LOCPATH": locales}))
    else:
        results.note("localedef could not make ru_RU.KOI8-R: not tried")
    for index, (name, locale, extra) in enumerate(cases):
        env = dict(ws.env, LC_ALL=locale)
        if extra is None:
            env.pop("XDG_RUNTIME_DIR", None)
        else:
            env.update(extra)
        program = Program(ws, binary, env=env, log="locale-%d.log" % index)
        if not extra:
            results.expect("%s: legacy caption read in C.UTF-8" % name, CAPTION,
                           text_property(ws, program.window, "WM_NAME"))
        else:
            # The caption in the locale's own character set, which a reader in that locale
            # decodes.
            read = subprocess.run(["xprop", "-id", str(program.window), "WM_NAME"],
                                  env=dict(ws.env, LC_ALL=locale, LOCPATH=locales),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, timeout=30).stdout
            results.check("%s: legacy caption read in KOI8-R" % name,
                          CAPTION.encode("koi8-r") in read, repr(read))
        program.type("abc")
        box = open_box(ws, program, results, name)
        if box:
            close_box(ws, program, results, name)
        results.expect("%s: exit code after Alt+F4" % name, 0, program.close_with_alt_f4())
        results.expect("%s: nothing on standard error or output" % name, "", program.output())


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
        # The signal comes once the program has connected to the bus and waits for its answer.
        listener.settimeout(20)
        try:
            connection = listener.accept()[0]
        except socket.timeout:
            connection = None
        running = process.poll() is None
        results.note("stuck session bus: %s, %s" % (
            "connected" if connection else "not connected within 20 s",
            "still starting" if running else "ended"))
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
        if connection:
            connection.close()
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
        check_started_names(ws, binary, results)
        check_memory_limit(ws, binary, results)
        check_memory_limit_in_loop(ws, binary, results)
        check_locales(ws, binary, results)
        check_sigterm_with_stuck_bus(ws, binary, results)
    finally:
        ws.close()
    return results.finish("frame on X11")


if __name__ == "__main__":
    sys.exit(main())
