#!/usr/bin/env python3
"""Reads the JUnit file of a ctest run (ctest --output-junit FILE) and lists every test that did
not run, skipped or disabled, with the lines of its output that say why. Exits 1 when the file
holds no test at all, or when a test did not run that tests/tools/allowed_skips.txt does not allow
on this machine; exits 0 otherwise.

Usage: check_skips.py JUNIT_FILE [ALLOW_LIST]
"""

import os
import platform
import re
import sys
import xml.etree.ElementTree as ET

REASON = re.compile(r"skip", re.IGNORECASE)


def allowed_skips(path):
    """Lines "MACHINE TEST REASON": MACHINE is a `uname -m` value or *, TEST a ctest name."""
    allowed = {}
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 2)
            if len(fields) < 3:
                sys.exit("%s:%d: expected MACHINE TEST REASON" % (path, number))
            machine, test, reason = fields
            if machine in ("*", platform.machine()):
                allowed[test] = reason
    return allowed


def why(case):
    """The lines of a test's output that speak of skipping, or its last line."""
    output = (case.findtext("system-out") or "").splitlines()
    lines = [line for line in output if REASON.search(line)]
    # GoogleTest prints the message of GTEST_SKIP on the line after "Skipped".
    for index, line in enumerate(output[:-1]):
        if line.rstrip().endswith("Skipped") and output[index + 1] not in lines:
            lines.append(output[index + 1])
    return lines or output[-1:] or ["(no output)"]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    junit = sys.argv[1]
    allow_list = sys.argv[2] if len(sys.argv) == 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "allowed_skips.txt")
    allowed = allowed_skips(allow_list)
    cases = ET.parse(junit).getroot().iter("testcase")
    ran = 0
    refused = []
    for case in cases:
        status = case.get("status")
        if status not in ("notrun", "disabled"):
            ran += 1
            continue
        name = case.get("name")
        verdict = "allowed: " + allowed[name] if name in allowed else "NOT ALLOWED"
        print("skipped test %s (%s)" % (name, verdict))
        for line in why(case):
            print("    " + line)
        if name not in allowed:
            refused.append(name)
    if ran == 0:
        print("check_skips: no test ran")
        return 1
    if refused:
        print("check_skips: %d tests did not run that were meant to: %s (allowed skips are "
              "listed in %s)" % (len(refused), ", ".join(refused), allow_list))
        return 1
    print("check_skips: %d tests ran, none was skipped that was meant to run" % ran)
    return 0


if __name__ == "__main__":
    sys.exit(main())
