"""Prints what the program does while its window stands idle: CPU time (utime + stime) and
context switches of the process and of each of its threads over a quiet period, under an X
server of its own. A measurement, not a test.

States measured, each after the window is mapped and has settled:
  start   as started: the focus in the empty Edit1, where Qt's caret blinks
  button  the focus on Button1, so no caret blinks
  long    the focus in Edit1 holding a pasted 1 MB text (each caret blink repaints the box)

Usage: idle.py FORMULA_BINARY XPROBE_BINARY [SECONDS] [STATE...]
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "tests", "hardening"))
from harness import EDIT1, Program, Workspace  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def stat_times(path):
    """utime + stime in clock ticks from a /proc stat file (fields 14 and 15, after the
    parenthesised name, which may hold blanks)."""
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def switches(path):
    counts = {}
    with open(path) as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                counts[key.split("_")[0]] = int(value)
    return counts["voluntary"], counts["nonvoluntary"]


def snapshot(pid):
    """{name: (ticks, voluntary, involuntary)} for each thread and for the process: its CPU time
    from its own stat file (all threads), its switches summed over the threads (its status file
    counts the main thread's only)."""
    taken = {}
    for tid in sorted(os.listdir("/proc/%d/task" % pid), key=int):
        base = "/proc/%d/task/%s/" % (pid, tid)
        try:
            with open(base + "comm") as comm:
                name = "%s %s" % (tid, comm.read().strip())
            taken[name] = (stat_times(base + "stat"), *switches(base + "status"))
        except FileNotFoundError:
            pass
    threads = list(taken.values())
    taken = {"process": (stat_times("/proc/%d/stat" % pid), sum(t[1] for t in threads),
                         sum(t[2] for t in threads)), **taken}
    return taken


def measure(program, seconds, label):
    program.settle()
    time.sleep(2)
    before = snapshot(program.pid)
    time.sleep(seconds)
    after = snapshot(program.pid)
    print("%s, %d s:" % (label, seconds))
    print("  %-28s %10s %12s %12s %14s" % ("", "CPU ms", "voluntary", "involuntary",
                                          "wake-ups / s"))
    for name, (ticks, voluntary, involuntary) in after.items():
        if name not in before:
            continue
        start = before[name]
        print("  %-28s %10.0f %12d %12d %14.2f" % (
            name, (ticks - start[0]) * 1000 / TICKS, voluntary - start[1],
            involuntary - start[2], (voluntary - start[1]) / seconds))
    print(flush=True)


def main():
    binary, xprobe = sys.argv[1], sys.argv[2]
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    states = sys.argv[4:] or ["start", "button", "long"]
    ws = Workspace(xprobe)
    try:
        ws.start_xvfb()
        print("CPU time in ms (clock tick %.0f ms); voluntary switches are wake-ups from waits"
              % (1000 / TICKS))
        print()
        for state in states:
            program = Program(ws, binary, log="idle-%s.log" % state)
            if state == "start":
                measure(program, seconds, "as started, focus in the empty Edit1")
            elif state == "button":
                program.key("Tab", "Tab")
                measure(program, seconds, "focus on Button1")
            elif state == "long":
                holder = ws.hold_clipboard(b"1" * (1 << 20))
                program.click(EDIT1)
                program.key("ctrl+v")
                program.settle()
                ws.release(holder)
                measure(program, seconds, "focus in Edit1 holding 1 MB")
            program.close()
    finally:
        ws.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
