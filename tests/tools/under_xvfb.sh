#!/usr/bin/env bash
# Runs a program against an X server of its own: Xvfb picks a display number that no other
# server uses and reports it once it accepts connections (-displayfd), so runs in parallel never
# meet on one display. Without Xvfb the run ends with 77, which ctest shows as "Skipped" and CI
# fails (tests/tools/check_skips.py).
#
# Usage: under_xvfb.sh PROGRAM [ARGUMENTS...]

set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"

if ! command -v Xvfb >/dev/null; then
    echo "skipped: Xvfb is not installed (Debian package xvfb), so the run under a real X server did not happen"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/formula-xvfb.XXXXXX") || exit 1
child=
finish() {
    [[ -n $child ]] && kill "$child" 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

if ! start_xvfb "$work"; then
    echo "under_xvfb: Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
fi
echo "under_xvfb: DISPLAY=$DISPLAY"
"$@" &
child=$!
wait "$child"
status=$?
child=
exit "$status"
