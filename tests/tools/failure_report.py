#!/usr/bin/env python3
"""Prints what the failed tests of ctest runs left, for a reader who has nothing but the log of
the run: for each JUnit file (ctest --output-junit FILE) written after MARK, every failed test's
name, the checks of its output that failed (lines that begin with "FAIL"), its last lines, and the
folders of logs and screenshots it named (lines "artefacts: PATH").

Usage: failure_report.py MARK JUNIT_FILE...   (files that do not exist or are older are passed over)
"""

import os
import sys
import xml.etree.ElementTree as ET

LAST_LINES = 40
MAX_FAILED_CHECKS = 100


def failed_cases(path):
    root = ET.parse(path).getroot()
    for case in root.iter("testcase"):
        if case.get("status") == "fail" or case.find("failure") is not None \
                or case.find("error") is not None:
            yield case


def report(case):
    name = case.get("name")
    output = (case.findtext("system-out") or "").splitlines()
    checks = [line for line in output if line.startswith("FAIL")]
    artefacts = [line.split(":", 1)[1].strip() for line in output if line.startswith("artefacts:")]
    print("--- %s failed" % name)
    if checks:
        print("checks that failed (%d):" % len(checks))
        for line in checks[:MAX_FAILED_CHECKS]:
            print("  " + line)
        if len(checks) > MAX_FAILED_CHECKS:
            print("  ... and %d more" % (len(checks) - MAX_FAILED_CHECKS))
    print("its last %d lines of output:" % min(LAST_LINES, len(output)))
    for line in output[-LAST_LINES:]:
        print("  " + line)
    for path in artefacts:
        print("artefacts: %s" % path)


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__.strip())
    mark = os.stat(arguments[0]).st_mtime_ns
    failures = 0
    for path in arguments[1:]:
        if not os.path.exists(path) or os.stat(path).st_mtime_ns < mark:
            continue
        cases = list(failed_cases(path))
        if cases:
            print("failed tests in %s:" % path)
        for case in cases:
            report(case)
        failures += len(cases)
    if failures == 0:
        print("no failed test in the ctest results of this stage")


if __name__ == "__main__":
    main(sys.argv[1:])
