#!/usr/bin/env bash
# Builds the whole program, window and tests included, with AddressSanitizer and
# UndefinedBehaviorSanitizer (LeakSanitizer with them) in build/asan-ui, and runs every test but
# the exhaustive ones under them: the calculation's tests, the Qt Test suites, the soak and the
# end-to-end test of the installed program. Exits non-zero when a test fails or any sanitizer
# report appears, also one from a child process whose output a test keeps (the installed
# program's logs of the end-to-end test), when the ctest arguments select no test, and when a
# test was skipped that tests/tools/allowed_skips.txt does not allow. Prints how long the build
# and the tests took.
#
# Usage: tests/sanitizers/run.sh [ctest arguments, e.g. -R soak]
# JOBS sets the parallel build and test jobs (default 2).

set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$source_dir/build/asan-ui
jobs=${JOBS:-2}
started=$SECONDS

cd "$source_dir"
cmake --preset asan -B "$build" -DFORMULA_BUILD_QT=ON >/dev/null
cmake --build "$build" -j "$jobs"
built=$SECONDS

# The sanitizer options are the asan test preset's: a report ends the process at once with exit
# code 23, which no part of the program uses, so a test that expects the program's own exit code
# 1 cannot mistake a report for it. They go through the environment, which ctest, xvfb-run,
# QProcess and the end-to-end script all pass on to the programs they start.

# The end-to-end test leaves each run's logs in a folder of its own: those of this run are the
# ones newer than this mark.
artifacts=$build/tests/qt/e2e/artifacts
mark=$build/sanitizers.started
touch "$mark"
status=0
junit=$build/ctest-junit.xml
rm -f "$junit"
ctest --preset asan --test-dir "$build" -j "$jobs" --output-junit "$junit" "$@" || status=$?
tested=$SECONDS

# Every test's whole output, and the logs of the programs the end-to-end test started.
logs=("$build/Testing/Temporary/LastTest.log")
shopt -s nullglob
if [[ -d $artifacts/runs ]]; then
    mapfile -t -O "${#logs[@]}" logs < <(find "$artifacts/runs" -name '*.log' -newer "$mark")
fi
pattern='ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer)'
if reports=$(grep -E -H -n "$pattern" "${logs[@]}"); then
    echo "sanitizer reports:"
    echo "$reports"
    status=1
else
    echo "sanitizers: no report in ${#logs[@]} logs"
fi

if [[ -s $junit ]]; then
    python3 "$source_dir/tests/tools/check_skips.py" "$junit" || status=1
else
    echo "sanitizers: ctest wrote no results"
    status=1
fi

echo "sanitizers: configure and build $((built - started)) s, tests $((tested - built)) s," \
    "in all $((tested - started)) s (jobs $jobs)"
exit "$status"
