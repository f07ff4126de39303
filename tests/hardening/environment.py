"""The real program in a bad environment.

Without any display it must print exactly one line on standard error and end with exit code 1,
never by a signal (an abort or a crash would be 134 or 139 from a shell). In every other bad
environment here it must start, compute and end with exit code 0 when its window is closed with
Alt+F4 (under openbox, as on a desktop):

- LC_ALL or LANG naming a locale that is not installed: the separator is ".", although Qt reads
  the name as a language with a comma;
- made locales (localedef, LOCPATH) whose decimal symbol is two characters (then ".") or one
  character of two bytes (kept whole);
- no XDG_RUNTIME_DIR, or one that is not private;
- a read-only home, for a user that is not root (root is not held back by permissions);
- standard input, output and error closed;
- no window manager at all: the window takes the input focus itself, and what is typed at once
  reaches it.

Usage: environment.py FORMULA_BINARY XPROBE_BINARY
"""

import os
import pwd
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import CAPTION, MEMO1, Program, Results, Workspace, wait_until  # noqa: E402

RESULT_2_3 = "6.48074069840786"

# Locales whose decimal symbol is a comma; one that is not installed here names a missing locale
# that Qt still reads as a language with a comma.
COMMA_LOCALES = ["fr_FR.UTF-8", "it_IT.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8"]


def installed_locales():
    out = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, check=True).stdout.decode()
    return {name.lower().replace("utf-8", "utf8") for name in out.split()}


def missing_locale():
    installed = installed_locales()
    for name in COMMA_LOCALES:
        if name.lower().replace("utf-8", "utf8") not in installed:
            return name
    return "zz_ZZ.UTF-8"


def make_locales(directory):
    """Makes in directory, from the German locale, xx_XX.UTF-8 with the one character U+066B
    (two bytes in UTF-8) as its decimal symbol and yy_YY.UTF-8 with the two characters ",,"
    (localedef refuses two characters, so the two bytes of U+066B are patched afterwards)."""
    source = os.path.join(directory, "arabic-separator")
    with open("/usr/share/i18n/locales/de_DE") as original, open(source, "w") as out:
        for line in original:
            if line.split() and line.split()[0] == "decimal_point":
                line = 'decimal_point "<U066B>"\n'
            out.write(line)
    one = os.path.join(directory, "xx_XX.UTF-8")
    subprocess.run(["localedef", "-i", source, "-f", "UTF-8", one], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    two = os.path.join(directory, "yy_YY.UTF-8")
    shutil.copytree(one, two)
    numeric = os.path.join(two, "LC_NUMERIC")
    with open(numeric, "rb") as data:
        content = data.read()
    if b"\xd9\xab" not in content:
        raise RuntimeError("the made locale has no U+066B in LC_NUMERIC")
    with open(numeric, "wb") as data:
        data.write(content.replace(b"\xd9\xab", b",,", 1))


def check_without_display(ws, binary, results):
    empty = os.path.join(ws.dir, "empty-runtime")
    os.mkdir(empty, 0o700)
    base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": ws.home,
            "LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": empty}
    # A display name no server uses: neither its socket nor its lock file exists. The search starts
    # at a random number far above those that servers pick for themselves.
    start = random.randrange(1000, 31000)
    free_display = next(":%d" % n for n in range(start, start + 1000)
                        if not os.path.exists("/tmp/.X11-unix/X%d" % n)
                        and not os.path.exists("/tmp/.X%d-lock" % n))
    cases = [
        ("DISPLAY and WAYLAND_DISPLAY unset", {}),
        ("DISPLAY naming a display without a server", {"DISPLAY": free_display}),
        ("WAYLAND_DISPLAY naming no compositor", {"WAYLAND_DISPLAY": "no-such-compositor"}),
        ("the xcb platform asked for without DISPLAY", {"QT_QPA_PLATFORM": "xcb"}),
        ("the wayland platform asked for without a compositor", {"QT_QPA_PLATFORM": "wayland"}),
        ("a wayland session without a compositor",
         {"XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": "wayland-0"}),
    ]
    for index, (name, extra) in enumerate(cases):
        # A directory of its own, to see that no core file is left.
        cwd = os.path.join(ws.dir, "no-display-%d" % index)
        os.mkdir(cwd)
        result = subprocess.run([binary], env=dict(base, **extra), cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        lines = result.stderr.decode("utf-8", "replace").splitlines()
        results.expect("no display, %s: exit code" % name, 1, result.returncode)
        results.expect("no display, %s: lines on standard error" % name, 1, len(lines))
        results.check("no display, %s: the line names the program and the display" % name,
                      len(lines) == 1 and lines[0].startswith("formula: cannot open a display"),
                      repr(lines))
        results.expect("no display, %s: standard output" % name, b"", result.stdout)
        results.expect("no display, %s: no core file" % name, [], os.listdir(cwd))
        if lines:
            results.note(lines[0])
    # Closed streams and no display: nothing to print to, still exit code 1.
    result = subprocess.run(["bash", "-c", 'exec "$0" <&- >&- 2>&-', binary], env=base,
                            timeout=60)
    results.expect("no display, standard streams closed: exit code", 1, result.returncode)


def nobody_dirs(ws):
    """A read-only home and a private runtime directory owned by the user nobody."""
    nobody = pwd.getpwnam("nobody")
    os.chmod(ws.dir, 0o755)
    home = os.path.join(ws.dir, "nobody-home")
    runtime = os.path.join(ws.dir, "nobody-runtime")
    for path, mode in ((home, 0o555), (runtime, 0o700)):
        os.mkdir(path)
        os.chown(path, nobody.pw_uid, nobody.pw_gid)
        os.chmod(path, mode)
    return home, runtime


def readable_by_nobody(ws, env):
    """Points the sanitizer options of env at copies, in the workspace, of the suppression files
    they name: the user nobody cannot read them where the source tree is private (a clone in
    root's home), and a sanitizer that cannot read its suppressions ends the program."""
    for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
        if name not in env:
            continue
        options = []
        for option in env[name].split(":"):
            key, _, value = option.partition("=")
            if key == "suppressions" and value:
                copy = os.path.join(ws.dir, name.lower() + ".supp")
                shutil.copyfile(value, copy)
                os.chmod(copy, 0o644)
                option = "suppressions=" + copy
            options.append(option)
        env[name] = ":".join(options)


def check_with_display(ws, binary, results):
    locales = os.path.join(ws.dir, "locales")
    os.mkdir(locales)
    make_locales(locales)
    missing = missing_locale()
    readonly_root_home = os.path.join(ws.dir, "readonly-home")
    os.mkdir(readonly_root_home, 0o555)
    # Only root can run the program as another user; there a read-only home really is one.
    as_root = os.geteuid() == 0
    nobody_home, nobody_runtime = nobody_dirs(ws) if as_root else (None, None)
    not_private = os.path.join(ws.dir, "shared-runtime")
    os.mkdir(not_private)
    os.chmod(not_private, 0o777)

    base = dict(ws.env)
    base.pop("LC_ALL", None)
    as_nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
    closed = ["bash", "-c", 'exec "$0" <&- >&- 2>&-']
    cases = [
        # name, environment changes (None removes), command prefix, expected result
        ("German locale, for comparison", {"LC_ALL": "de_DE.UTF-8"}, (), "6,48074069840786"),
        ("LC_ALL=%s, not installed" % missing, {"LC_ALL": missing}, (), RESULT_2_3),
        ("LANG=%s, not installed" % missing, {"LANG": missing}, (), RESULT_2_3),
        ("a made locale with the decimal symbol ',,'",
         {"LOCPATH": locales, "LC_ALL": "yy_YY.UTF-8"}, (), RESULT_2_3),
        ("a made locale with the decimal symbol U+066B",
         {"LOCPATH": locales, "LC_ALL": "xx_XX.UTF-8"}, (), "6\u066b48074069840786"),
        ("XDG_RUNTIME_DIR unset", {"XDG_RUNTIME_DIR": None, "LC_ALL": "C.UTF-8"}, (),
         RESULT_2_3),
        ("XDG_RUNTIME_DIR not private", {"XDG_RUNTIME_DIR": not_private, "LC_ALL": "C.UTF-8"},
         (), RESULT_2_3),
        ("read-only home, as root", {"HOME": readonly_root_home, "LC_ALL": "C.UTF-8"}, (),
         RESULT_2_3),
        ("read-only home, as nobody",
         {"HOME": nobody_home, "XDG_RUNTIME_DIR": nobody_runtime, "LC_ALL": "C.UTF-8"},
         as_nobody, RESULT_2_3),
        ("read-only home and no XDG_RUNTIME_DIR, as nobody",
         {"HOME": nobody_home, "XDG_RUNTIME_DIR": None, "LC_ALL": "C.UTF-8"}, as_nobody,
         RESULT_2_3),
        ("standard streams closed", {"LC_ALL": "C.UTF-8"}, closed, RESULT_2_3),
        ("standard streams closed and XDG_RUNTIME_DIR unset",
         {"XDG_RUNTIME_DIR": None, "LC_ALL": "C.UTF-8"}, closed, RESULT_2_3),
    ]
    if not as_root:
        results.note("not root: the runs as the user nobody are left out")
        cases = [case for case in cases if case[2] is not as_nobody]
    for index, (name, changes, prefix, expected) in enumerate(cases):
        env = dict(base)
        for key, value in changes.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        if prefix is as_nobody:
            readable_by_nobody(ws, env)
        try:
            program = Program(ws, binary, env=env, prefix=prefix, log="env-%d.log" % index)
        except RuntimeError as error:
            results.check("%s: the window opens" % name, False, str(error))
            continue
        results.check("%s: the window opens" % name, True)
        if prefix is as_nobody:
            results.expect("%s: runs as nobody" % name, pwd.getpwnam("nobody").pw_uid,
                           os.stat("/proc/%d" % program.pid).st_uid)
        program.enter("2", "3")
        results.expect("%s: 2 and 3" % name, expected.encode(), program.read_box(MEMO1))
        code = program.close_with_alt_f4()
        results.expect("%s: exit code after Alt+F4" % name, 0, code)
        if code is None:
            program.close()
        for line in program.output().splitlines():
            results.note("stderr: " + line)


def check_without_window_manager(xprobe, binary, results):
    """With no window manager nothing gives a mapped window the input focus: the program takes it
    itself, so that what is typed as soon as the window is there reaches Edit1."""
    ws = Workspace(xprobe)
    try:
        ws.start_xvfb()
        # The pointer away from where the window opens: the server's default focus follows it.
        ws.xdotool("mousemove", 1200, 1000)
        process = ws.spawn([binary], env=dict(ws.env, QT_QPA_PLATFORM="xcb"),
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        windows = wait_until(30, lambda: process.poll() is None and [
            w for w in ws.xdotool("search", "--all", "--onlyvisible", "--pid",
                                  process.pid).split() if ws.window_name(w) == CAPTION])
        if not results.check("no window manager: the window opens", bool(windows),
                             "exit code %s" % process.poll()):
            if process.poll() is None:
                process.kill()
            process.wait()
            for line in process.stderr.read().decode("utf-8", "replace").splitlines()[-20:]:
                results.note("stderr: " + line)
            return
        window = windows[0]
        # The focus comes with the window's first expose, within moments of its map; a person
        # starts typing after that.
        focused = wait_until(10, lambda: ws.focused_window() == window)
        results.check("no window manager: the window takes the input focus", focused,
                      "focus on %s, window %s" % (ws.focused_window(), window))
        ws.xdotool("type", "2")
        ws.xdotool("key", "Tab")
        ws.xdotool("type", "3")
        ws.xdotool("key", "Tab", "Return")
        ws.ping(window)
        sentinel = b"clipboard-not-written-by-the-program"
        holder = ws.hold_clipboard(sentinel)
        ws.xdotool("mousemove", "--window", window, MEMO1[0], MEMO1[1], "click", "1")
        ws.xdotool("key", "ctrl+a", "ctrl+c")
        ws.ping(window)
        copied = wait_until(10, lambda: (lambda d: d if d not in (None, sentinel) else None)(
            ws.clipboard()))
        ws.release(holder)
        results.expect("no window manager: what was typed at once computed the result",
                       RESULT_2_3.encode(), copied)
        process.terminate()
        results.expect("no window manager: exit code after SIGTERM", 0, process.wait(20))
        results.expect("no window manager: standard error", b"", process.stderr.read())
    finally:
        ws.close()


def main():
    binary, xprobe = sys.argv[1], sys.argv[2]
    results = Results()
    ws = Workspace(xprobe)
    try:
        check_without_display(ws, binary, results)
        ws.start_xvfb()
        ws.start_openbox()
        check_with_display(ws, binary, results)
    finally:
        ws.close()
    check_without_window_manager(xprobe, binary, results)
    return results.finish("bad environment")


if __name__ == "__main__":
    sys.exit(main())
