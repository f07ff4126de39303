"""Driving the real program from outside, for the hardening tests.

An X server of the test's own (Xvfb), a private D-Bus session with the accessibility bus (so the
error box's text can be read the way a screen reader reads it), and the program itself, driven
with plain `xdotool` key and pointer events and read back through the clipboard (`xclip`).
`xprobe` (built beside these scripts) answers whether the program still handles events (the
window manager's ping) and when a window is mapped.
"""

import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Client coordinates (at 96 dpi) of points inside the controls of the window definition.
EDIT1 = (108, 106)
EDIT2 = (212, 106)
BUTTON1 = (160, 164)
MEMO1 = (160, 212)

CAPTION = "Функция"
TITLE = "formula"


def conversion_error(text):
    """The text the error box shows for a rejected input text."""
    return "'" + text + "' is not a valid integer value."


def digest(data):
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogatepass")
    return "%d bytes, sha256 %s" % (len(data), hashlib.sha256(data).hexdigest()[:16])


class Results:
    """Counts checks and prints one line per check, and the closing line."""

    def __init__(self):
        self.passed = 0
        self.failed = 0
        sys.stdout.reconfigure(errors="backslashreplace")

    def check(self, what, condition, detail=""):
        if condition:
            self.passed += 1
            print("ok   " + what, flush=True)
        else:
            self.failed += 1
            print("FAIL " + what + (": " + detail if detail else ""), flush=True)
        return condition

    def expect(self, what, expected, actual):
        if expected == actual:
            return self.check("%s: %s" % (what, shorten(actual)), True)
        return self.check(what, False, "expected %s, got %s" % (shorten(expected), shorten(actual)))

    def note(self, text):
        print("     " + text, flush=True)

    def finish(self, name):
        print("%s: %d passed, %d failed" % (name, self.passed, self.failed), flush=True)
        return 0 if self.failed == 0 else 1


def shorten(value, limit=160):
    text = repr(value) if not isinstance(value, (int, float)) else str(value)
    if len(text) > limit:
        return text[: limit - 40] + " ... " + text[-30:] + " (%s)" % digest(value)
    return text


def wait_until(seconds, predicate, step=0.05):
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return value
        time.sleep(step)


class Workspace:
    """A temporary directory, an Xvfb display and, on request, a D-Bus session; all stopped again
    by close(), only the processes this object started."""

    def __init__(self, xprobe):
        self.xprobe = xprobe
        self.dir = tempfile.mkdtemp(prefix="formula-hardening.")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home)
        self.processes = []
        self.env = dict(os.environ)
        for name in ("LANGUAGE", "QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_QPA_PLATFORM",
                     "WAYLAND_DISPLAY", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                     "LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.home, LC_ALL="C.UTF-8")

    def spawn(self, argv, **kwargs):
        kwargs.setdefault("env", self.env)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(argv, **kwargs)
        self.processes.append(process)
        return process

    def start_xvfb(self):
        """An X server on a display no other server uses. It does not reset when its last client
        leaves (-noreset): a reset drops the clients that connect in that moment, such as the
        program started right after a short xdotool call."""
        read, write = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                   stderr=open(os.path.join(self.dir, "xvfb.log"), "w"))
        os.close(write)
        with os.fdopen(read) as displayfd:
            number = displayfd.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def start_dbus(self):
        """A private session bus with the accessibility bus started on it, so that a program
        started afterwards exports its widgets to assistive technology."""
        process = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        address = process.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20,
                       check=True)

    def start_openbox(self):
        """A window manager with its stock key bindings, for Alt+F4."""
        config = os.path.join(self.dir, "config")
        os.makedirs(config, exist_ok=True)
        self.spawn(["openbox", "--sm-disable"], env=dict(self.env, XDG_CONFIG_HOME=config),
                   stdout=subprocess.DEVNULL,
                   stderr=open(os.path.join(self.dir, "openbox.log"), "w"))
        managed = wait_until(10, lambda: "window id" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout.decode())
        if not managed:
            raise RuntimeError("openbox did not start")

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    # X tools, run against this workspace's display.
    def run(self, argv, timeout=30, **kwargs):
        return subprocess.run(argv, env=self.env, stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                              **kwargs)

    def xdotool(self, *args, timeout=60):
        return self.run(["xdotool", *map(str, args)], timeout=timeout).stdout.decode().strip()

    def window_name(self, window):
        out = self.run(["xprop", "-id", str(window), "_NET_WM_NAME"]).stdout.decode()
        # _NET_WM_NAME(UTF8_STRING) = "formula"
        return out.split(" = ", 1)[1].strip().strip('"') if " = " in out else None

    def focused_window(self):
        return self.xdotool("getwindowfocus")

    def ping(self, window, timeout_ms=10000):
        """Round trip of the window manager's ping in milliseconds, or None without an answer."""
        result = self.run([self.xprobe, "ping", str(window), str(timeout_ms)],
                          timeout=timeout_ms / 1000 + 10)
        return float(result.stdout) if result.returncode == 0 else None

    def await_map(self, name, timeout_ms):
        """Starts listening for the map of a top-level window named name; returns an object
        whose result() gives (window, wall-clock time of the map) or None."""
        process = subprocess.Popen([self.xprobe, "await-map", name, str(timeout_ms)],
                                   env=self.env, stdout=subprocess.PIPE)
        if process.stdout.readline().strip() != b"ready":
            raise RuntimeError("xprobe did not start")

        class Waiter:
            def result(self):
                out, _ = process.communicate(timeout=timeout_ms / 1000 + 10)
                if process.returncode != 0:
                    return None
                window, at = out.split()
                return window.decode(), float(at)

        return Waiter()

    # The clipboard.
    def hold_clipboard(self, data, target="UTF8_STRING"):
        """Puts bytes on the clipboard, offered as target, by an xclip that stays the owner until
        the program takes the clipboard over; returns that process."""
        path = os.path.join(self.dir, "clipboard.in")
        with open(path, "wb") as out:
            out.write(data)
        holder = self.spawn(["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i",
                             path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(5, lambda: self.clipboard(target) == data)
        return holder

    def clipboard(self, target="UTF8_STRING", timeout=30):
        try:
            result = self.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                              timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        return result.stdout if result.returncode == 0 else None

    def release(self, holder):
        if holder.poll() is None:
            holder.terminate()
        holder.wait()


class Program:
    """The program under test, started in a workspace, with its window found."""

    def __init__(self, workspace, binary, env=None, accessible=False, log="program.log",
                 prefix=()):
        """Starts binary with env (the workspace's by default), its output in log in the
        workspace, behind the command words of prefix (which must exec the program, so that it
        keeps the process id)."""
        self.ws = workspace
        env = dict(workspace.env if env is None else env)
        env.setdefault("QT_QPA_PLATFORM", "xcb")
        if accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.log = os.path.join(workspace.dir, log)
        self.process = workspace.spawn([*prefix, binary], env=env, stdout=open(self.log, "wb"),
                                       stderr=subprocess.STDOUT)
        self.pid = self.process.pid
        # Found by _NET_WM_NAME: the legacy WM_NAME is in the C library's character set, which is
        # not UTF-8 when the locale is missing.
        self.window = None
        windows = wait_until(30, lambda: self.process.poll() is None and [
            w for w in self.windows() if workspace.window_name(w) == CAPTION])
        if not windows:
            state = ("running, windows %s" % [(w, workspace.window_name(w)) for w in
                                              self.windows()]
                     if self.process.poll() is None else "exit code %s" % self.process.poll())
            raise RuntimeError("no window %r appeared within 30 s (%s; output %r)"
                               % (CAPTION, state, self.output()[-500:]))
        self.window = windows[0]
        workspace.xdotool("windowfocus", "--sync", self.window)

    def windows(self):
        return self.ws.xdotool("search", "--all", "--onlyvisible", "--pid", self.pid).split()

    def error_boxes(self):
        return [w for w in self.windows() if w != self.window and self.ws.window_name(w) == TITLE]

    def click(self, point):
        self.ws.xdotool("mousemove", "--window", self.window, point[0], point[1], "click", "1")

    def key(self, *keys):
        self.ws.xdotool("key", *keys)

    def type(self, text):
        self.ws.xdotool("type", text)

    def enter(self, x, y):
        """Types x into Edit1 (which has the focus after the start), y into Edit2, and presses
        the button with Return."""
        self.type(x)
        self.key("Tab")
        self.type(y)
        self.key("Tab", "Return")

    def settle(self, window=None):
        """Waits until the program has handled what was sent to it so far: a ping that it
        answers comes after the events queued before it. Returns the wait in milliseconds."""
        started = time.monotonic()
        for _ in range(2):
            if self.ws.ping(window or self.window, 120000) is None:
                return None
        return (time.monotonic() - started) * 1000

    def read_box(self, point):
        """Clicks into the box at point, selects all, copies, and returns the clipboard's bytes.
        A stand-in owner holds the clipboard first, so a copy that did not happen cannot read as
        an earlier copy."""
        sentinel = b"clipboard-not-written-by-the-program"
        holder = self.ws.hold_clipboard(sentinel)
        self.click(point)
        self.key("ctrl+a", "ctrl+c")
        self.settle()
        data = wait_until(60, lambda: (lambda d: d if d not in (None, sentinel) else None)(
            self.ws.clipboard()))
        self.ws.release(holder)
        return data

    def alive(self):
        return self.process.poll() is None

    def output(self):
        with open(self.log, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def close_with_alt_f4(self):
        """Activates the window and presses Alt+F4 (a window manager must run); returns the exit
        code, or None when the program is still running 10 s later."""
        self.ws.xdotool("windowactivate", "--sync", self.window)
        self.key("alt+F4")
        try:
            return self.process.wait(10)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        """Ends the program with SIGTERM (the session's end, exit code 0) and returns its exit
        code."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_driver.py")


def accessible(workspace, pid, steps, timeout=60):
    """Runs atspi_driver.py's steps against the program with process id pid; returns the list of
    their results, or None when a step failed."""
    result = workspace.run([sys.executable, DRIVER, str(pid), json.dumps(steps)],
                           timeout=timeout)
    if result.returncode != 0:
        print("     accessibility: " + result.stderr.decode(errors="replace").strip(),
              flush=True)
        return None
    return json.loads(result.stdout)


def accessible_box(workspace, pid, timeout=20):
    """Reads the open error box of the program with process id pid through the accessibility
    bus: {"caption": its caption, "labels": the texts of its shown labels that are not empty,
    "texts": the whole texts of its shown text boxes (the message's view)}, or None without a
    box."""
    results = accessible(workspace, pid, [["box", timeout]], timeout + 40)
    return results[0] if results else None
