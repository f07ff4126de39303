"""The real program as a native Wayland client of weston's headless back end.

The program runs with QT_QPA_PLATFORM=wayland and no DISPLAY, and libwayland logs its protocol
requests (WAYLAND_DEBUG=client). The log must show its top-level surface titled "Функция" with
the app id that the desktop entry's file name gives. The headless back end has no input
devices, so the program is driven through the accessibility bus instead, as assistive tools
drive it: it must compute, and show and close its error box (a second top-level titled
"formula"), leaving the window as it was. SIGTERM, as at the end of a session, ends it with
exit code 0.

Usage: wayland.py FORMULA_BINARY DESKTOP_ENTRY
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import CAPTION, TITLE, Results, Workspace, accessible, wait_until  # noqa: E402


def toplevels(log_path):
    """The xdg_toplevel objects the client asked for, in order: {"id", "title", "app_id",
    "destroyed"}."""
    with open(log_path, encoding="utf-8", errors="replace") as log:
        text = log.read()
    found = {}
    for match in re.finditer(r"-> xdg_toplevel@(\d+)\.(set_title|set_app_id|destroy)\((.*)\)",
                             text):
        number, request, argument = match.groups()
        entry = found.setdefault(number, {"id": number, "title": None, "app_id": None,
                                          "destroyed": False})
        if request == "destroy":
            entry["destroyed"] = True
        else:
            entry["title" if request == "set_title" else "app_id"] = argument.strip('"')
    return list(found.values())


def first_frame_geometry(log_path):
    """The window geometry (width, height) that the client last set before it attached its first
    buffer, the size its window is first seen at; None before the first attach."""
    with open(log_path, encoding="utf-8", errors="replace") as log:
        text = log.read()
    attach = re.search(r"-> wl_surface@\d+\.attach\(wl_buffer", text)
    if not attach:
        return None
    sizes = re.findall(r"-> xdg_surface@\d+\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)",
                       text[: attach.start()])
    return tuple(map(int, sizes[-1])) if sizes else ()


def binds(log_path, interface):
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return re.search(r'-> wl_registry@\d+\.bind\(\d+, "%s"' % interface, log.read())


def main():
    binary, desktop_entry = sys.argv[1], sys.argv[2]
    app_id = os.path.basename(desktop_entry)[: -len(".desktop")]
    results = Results()
    ws = Workspace(None)
    try:
        ws.start_dbus()
        socket = "formula-test-%d" % os.getpid()
        ws.spawn(["weston", "--backend=headless-backend.so", "--socket=" + socket,
                  "--idle-time=0"], stdout=open(os.path.join(ws.dir, "weston.log"), "w"),
                 stderr=subprocess.STDOUT)
        if not results.check("weston's headless back end runs",
                             wait_until(15, lambda: os.path.exists(
                                 os.path.join(ws.runtime, socket)))):
            return results.finish("wayland")

        env = dict(ws.env, QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=socket,
                   WAYLAND_DEBUG="client", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("DISPLAY", None)
        # Under the sanitizers: full stacks, so that leaks inside the Wayland and EGL libraries
        # that Qt loads (and unloads before the leak check) can be told apart from ours.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        log = os.path.join(ws.dir, "wayland-client.log")
        program = ws.spawn([binary], env=env, stdout=subprocess.DEVNULL,
                           stderr=open(log, "w"))
        main_window = wait_until(20, lambda: [t for t in toplevels(log)
                                              if t["title"] and t["app_id"]])
        if not results.check("the program asks for a top-level surface", main_window):
            return results.finish("wayland")
        results.check("it binds xdg_wm_base, the desktop shell", binds(log, "xdg_wm_base"))
        results.expect("its top-level's title", CAPTION, main_window[0]["title"])
        results.expect("its top-level's app id, the desktop entry's name", app_id,
                       main_window[0]["app_id"])
        # Qt draws the decorations itself here: with them the window is 356 x 327 from its first
        # frame on.
        results.expect("the outer size of the first frame, decorations included", (356, 327),
                       wait_until(10, lambda: first_frame_geometry(log)))
        with open("/proc/%d/maps" % program.pid) as maps:
            libraries = maps.read()
        results.check("Qt's Wayland platform plugin is loaded", "libqwayland" in libraries)
        results.check("Qt's X11 platform plugin is not loaded", "libqxcb" not in libraries)

        steps = [["set", "X =", "2"], ["set", "Y =", "3"], ["press", "Вычислить"]]
        results.check("Edit1, Edit2 and the button are reachable",
                      accessible(ws, program.pid, steps) is not None)
        shown = wait_until(10, lambda: (accessible(ws, program.pid, [["read", "Результат"]])
                                        or [None])[0] == "6.48074069840786")
        results.check("2 and 3 give 6.48074069840786 in the output box", shown)

        steps = [["set", "X =", "<b>2</b>"], ["press", "Вычислить"], ["box", 20]]
        answer = accessible(ws, program.pid, steps)
        box = answer[2] if answer else None
        if results.check("a rejected text opens the error box", box is not None):
            results.expect("the box's caption", TITLE, box["caption"])
            results.expect("the box's text", ["'<b>2</b>' is not a valid integer value."],
                           box["texts"])
        boxes = [t for t in toplevels(log) if t["title"] == TITLE]
        results.check("the box is a second top-level titled %r" % TITLE, len(boxes) == 1)
        results.check("OK closes the box",
                      accessible(ws, program.pid, [["press", "OK"]]) is not None
                      and wait_until(10, lambda: all(t["destroyed"] for t in toplevels(log)
                                                     if t["title"] == TITLE)))
        after = accessible(ws, program.pid, [["read", "X ="], ["read", "Y ="],
                                             ["read", "Результат"], ["top-levels"]])
        results.expect("the window after the box", [
            "<b>2</b>", "3", "6.48074069840786", [["frame", CAPTION]]], after)

        program.terminate()
        try:
            code = program.wait(20)
        except subprocess.TimeoutExpired:
            code = None
        results.expect("exit code after SIGTERM", 0, code)
        results.check("the main top-level is destroyed on the way out",
                      all(t["destroyed"] for t in toplevels(log)))
    finally:
        ws.close()
    return results.finish("wayland")


if __name__ == "__main__":
    sys.exit(main())
