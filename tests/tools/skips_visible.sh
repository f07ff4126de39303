#!/usr/bin/env bash
# Runs a Qt Test program (or a script that runs one) and passes its exit code on, except that a
# run that failed nothing but skipped a check ends with 77. Qt Test counts a skip as a pass; the
# tests registered through formula_add_test take 77 as their SKIP_RETURN_CODE, so ctest shows
# such a run as "Skipped", and tests/tools/check_skips.py can fail a run in which a test skipped
# unless that skip is allowed.
#
# Usage: skips_visible.sh PROGRAM [ARGUMENTS...]

set -u

log=$(mktemp "${TMPDIR:-/tmp}/formula-test.XXXXXX") || exit 1
child=
stop_child() {
    [[ -n $child ]] && kill "$child" 2>/dev/null
}
trap stop_child TERM INT HUP
trap 'rm -f "$log"' EXIT

"$@" >"$log" 2>&1 &
child=$!
status=0
# A trapped signal ends `wait` early; wait again until the program itself has ended.
while :; do
    wait "$child"
    status=$?
    kill -0 "$child" 2>/dev/null || break
done
cat "$log"

if ((status == 0)); then
    skips=$(grep -c '^SKIP   : ' "$log")
    if ((skips > 0)); then
        echo "skipped: $skips checks did not run; the SKIP lines above say which and why"
        exit 77
    fi
fi
exit "$status"
