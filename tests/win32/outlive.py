#!/usr/bin/env python3
"""Checks that nothing the Windows build or a test run under wine starts outlives it.

Builds a small Windows project with the project's toolchain, wine fixture and GoogleTest listing
(tests/win32/outlive/) in WORK, on no display, as a new user's first build would: the listing
runs its program under wine at build time. Then starts its test run and cancels it half-way, each
way a run can end early. After the build and after each cancelled run, no process started from
WORK may still run: no wine server or service of its prefix, no X server, no test program.

Usage: outlive.py SOURCE_DIR WORK CMAKE CTEST
"""
import os
import signal
import subprocess
import sys
import time

source, work, cmake, ctest = sys.argv[1:5]
work = os.path.abspath(work)
tree = os.path.join(work, "tree")
failures = []


def leftovers():
    """The processes, other than this one, that run in WORK or carry a wine prefix in it. Only
    those under this process's root directory count: another system in a chroot on the same
    machine may run the same test under the same paths."""
    found = []
    root = os.stat("/")
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            theirs = os.stat(f"/proc/{entry}/root")
            if (theirs.st_dev, theirs.st_ino) != (root.st_dev, root.st_ino):
                continue
            cwd = os.readlink(f"/proc/{entry}/cwd")
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        prefix = b"WINEPREFIX=" + work.encode()
        if (cwd + "/").startswith(work + "/") or any(v.startswith(prefix) for v in environ) \
                or work in command:
            found.append(f"{entry} {command}")
    return found


def expect_nothing_left(what, within=15.0):
    deadline = time.monotonic() + within
    while (left := leftovers()) and time.monotonic() < deadline:
        time.sleep(0.25)
    if left:
        failures.append(f"{what}: still running after {within:.0f} s:\n    " + "\n    ".join(left))
        print(f"FAIL {what}:\n    " + "\n    ".join(left))
    else:
        print(f"ok   {what}: nothing left")


# As on a machine without a desktop: the programs get the prefix's own X server.
environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
environment["LC_ALL"] = "C.UTF-8"

os.makedirs(work, exist_ok=True)
if not os.path.exists(os.path.join(tree, "CMakeCache.txt")):
    subprocess.run([cmake, "-S", os.path.join(source, "tests/win32/outlive"), "-B", tree,
                    "-G", "Unix Makefiles",
                    f"--toolchain={os.path.join(source, 'cmake/mingw-w64-x86_64.cmake')}",
                    f"-DFORMULA_SOURCE_DIR={source}"],
                   env=environment, check=True, stdout=subprocess.DEVNULL, cwd=work)
# A new program, so that the build lists its cases again.
for name in ("outlive.exe", "outlive[1]_tests.cmake"):
    if os.path.exists(os.path.join(tree, name)):
        os.remove(os.path.join(tree, name))
build = subprocess.run([cmake, "--build", tree], env=environment, cwd=work,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
if build.returncode != 0:
    print(build.stdout)
    sys.exit("the small Windows build failed")
expect_nothing_left("after the build and its listing of the test cases")

# Each way a test run ends early: Ctrl+C at a terminal reaches the run's whole process group;
# a killed CI job or a closed terminal may reach ctest alone.
cancellations = [
    ("Ctrl+C: SIGINT to the test run's process group", True, signal.SIGINT),
    ("SIGTERM to ctest alone", False, signal.SIGTERM),
    ("SIGKILL to ctest alone", False, signal.SIGKILL),
]
for what, group, sig in cancellations:
    for name in os.listdir(tree):
        if name.endswith(".running"):
            os.remove(os.path.join(tree, name))
    run = subprocess.Popen([ctest, "--test-dir", tree, "-j", "3", "--timeout", "200"],
                           env=environment, cwd=work, start_new_session=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    deadline = time.monotonic() + 120
    while not any(n.endswith(".running") for n in os.listdir(tree)):
        if time.monotonic() > deadline or run.poll() is not None:
            break
        time.sleep(0.1)
    if run.poll() is not None or not any(n.endswith(".running") for n in os.listdir(tree)):
        failures.append(f"{what}: the test run did not reach its slow cases")
        run.kill()
        run.wait()
        continue
    if group:
        os.killpg(run.pid, sig)
    else:
        os.kill(run.pid, sig)
    try:
        run.wait(timeout=60)
    except subprocess.TimeoutExpired:
        failures.append(f"{what}: ctest still runs 60 s later")
        os.killpg(run.pid, signal.SIGKILL)
        run.wait()
    expect_nothing_left(f"after a test run cancelled half-way by {what}")

if failures:
    sys.exit(f"{len(failures)} check(s) failed")
