"""Prints how the real program copes with a long text pasted into Edit1, under an X server of
its own, driven by xdotool as a person would: the time the paste takes to be handled and drawn,
the time from the click on the button to the error box being mapped, how fast the program
answers the window manager's ping while the box is open and while the long text sits in the
focused Edit1, and the CPU share it then uses. A short text is measured beside the long ones as
the baseline. A measurement, not a test: medians over fresh programs, one per run.

A second table shows how each box copes with a long line without blanks: the paste, one key
typed at its end, and (for Memo1, with 2 and 3 in the input boxes) a click on the button, each
timed until the program answers again. A step that has no answer within two minutes shows as
"-" and ends that run.

Usage: paste_timing.py [--edits=SIZES] [--edits-only] FORMULA_BINARY XPROBE_BINARY
                       [RUNS_1MB [OTHER_BINARY...]]
Other builds of the program, given after the number of runs, are measured in the same run,
size by size after the first, for a comparison side by side. SIZES is a comma-separated list of
character counts for the second table, with k or m for thousands or millions (default
300k,1m,10m); --edits-only leaves out the first table.
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "hardening"))
from harness import BUTTON1, EDIT1, EDIT2, MEMO1, TITLE, Program, Workspace, wait_until  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def text_of(size):
    digits = (b"0123456789" * (size // 10 + 1))[:size]
    return digits[: size // 2] + b"x" + digits[size // 2 + 1:]


def one_run(ws, binary, size):
    program = Program(ws, binary, log="paste-%d.log" % size)
    holder = ws.hold_clipboard(text_of(size))
    program.click(EDIT1)
    program.key("ctrl+v")
    paste_ms = program.settle()
    ws.release(holder)

    waiter = ws.await_map(TITLE, 300000)
    clicked = time.time()
    program.click(BUTTON1)
    window, mapped = waiter.result()
    to_box = mapped - clicked
    box_pings = [ws.ping(window, 60000) for _ in range(3)]
    program.key("Return")
    wait_until(60, lambda: not program.error_boxes())

    # The focus back in Edit1, where the caret blinks: pings at spread moments, and the CPU
    # share over a few seconds.
    program.click(EDIT1)
    program.settle()
    focused_pings = []
    for _ in range(6):
        focused_pings.append(ws.ping(program.window, 60000))
        time.sleep(0.3)
    start = cpu_ticks(program.pid)
    time.sleep(5)
    cpu_share = (cpu_ticks(program.pid) - start) / TICKS / 5
    program.close()
    return paste_ms, to_box, max(box_pings), focused_pings, cpu_share


EDIT_BOXES = (("Memo1", MEMO1), ("Edit1", EDIT1), ("Edit2", EDIT2))
NO_ANSWER_MS = 120000


def edit_run(ws, binary, size, box, point):
    """Paste, one typed key and, for Memo1, a click, each in ms until the program answers again;
    None for a step without an answer in time (the steps after it are not run)."""
    program = Program(ws, binary, log="edit-%s-%d.log" % (box, size))
    times = [None, None, None]
    try:
        if box == "Memo1":
            program.type("2")
            program.key("Tab")
            program.type("3")
        holder = ws.hold_clipboard((b"0123456789" * (size // 10 + 1))[:size])
        program.click(point)
        program.settle()
        program.key("ctrl+v")
        times[0] = program.settle()
        ws.release(holder)
        if times[0] is None:
            return times
        program.key("End")
        if program.settle() is None:
            return times
        program.type("7")
        times[1] = program.settle()
        if times[1] is None or box != "Memo1":
            return times
        program.click(BUTTON1)
        times[2] = program.settle()
        return times
    finally:
        if program.process.poll() is None:
            program.process.kill()
            program.process.wait()


def parse_size(text):
    factor = {"k": 1000, "m": 1000000}.get(text[-1].lower(), 1)
    return int(text[:-1] if factor > 1 else text) * factor


def edits_table(ws, binaries, sizes):
    print("\n%-6s %9s %5s %10s %10s %10s   (one long line without blanks)" % (
        "box", "chars", "build", "paste ms", "key ms", "click ms"))

    def shown(value):
        return "%10.0f" % value if value is not None else "%10s" % "-"

    for size in sizes:
        for box, point in EDIT_BOXES:
            for number, path in enumerate(binaries):
                paste, key, click = edit_run(ws, path, size, box, point)
                print("%-6s %9d %5d %s %s %s" % (box, size, number, shown(paste), shown(key),
                                                  shown(click) if box == "Memo1" else
                                                  "%10s" % ""), flush=True)


def main():
    args = sys.argv[1:]
    sizes = [300000, 1000000, 10000000]
    edits_only = False
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option.startswith("--edits="):
            sizes = [parse_size(part) for part in option.split("=", 1)[1].split(",") if part]
        elif option == "--edits-only":
            edits_only = True
        else:
            raise SystemExit("unknown option " + option)
    binary, xprobe = args[0], args[1]
    runs_1mb = int(args[2]) if len(args) > 2 else 5
    binaries = [binary] + args[3:]
    plan = [(1 << 10, "1 KB", runs_1mb), (1 << 20, "1 MB", runs_1mb),
            (10 << 20, "10 MB", max(1, runs_1mb // 2))]
    ws = Workspace(xprobe)
    try:
        ws.start_xvfb()
        if len(binaries) > 1:
            for number, path in enumerate(binaries):
                print("build %d: %s" % (number, path))
        if edits_only:
            edits_table(ws, binaries, sizes)
            return 0
        print("%-6s %5s %4s %10s %15s %16s %22s %10s" % (
            "text", "build", "runs", "paste ms", "click to box s", "box ping max ms",
            "Edit1 ping med/max ms", "CPU Edit1"))
        for size, label, runs in plan:
            for number, path in enumerate(binaries):
                rows = [one_run(ws, path, size) for _ in range(runs)]
                focused = [ping for row in rows for ping in row[3] if ping is not None]
                print("%-6s %5d %4d %10.0f %15.3f %16.1f %14.1f / %5.1f %9.0f%%" % (
                    label, number, runs, statistics.median(r[0] for r in rows),
                    statistics.median(r[1] for r in rows), max(r[2] for r in rows),
                    statistics.median(focused), max(focused),
                    100 * statistics.median(r[4] for r in rows)), flush=True)
        edits_table(ws, binaries, sizes)
    finally:
        ws.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
