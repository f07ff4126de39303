#!/usr/bin/env bash
# The X servers the tests start for themselves, from the shell helper (tools/lib/xvfb.sh) and from
# the hardening tests' Python harness: two started together get displays of their own, and a
# server keeps running unchanged when its last client leaves. An X server that resets then drops
# every client connecting in that moment ("could not connect to display"), which a test meets
# when its program starts right after a short-lived tool such as xdotool; the reset also clears
# the root window's properties, which is what this test looks at.
#
# Usage: x_servers.sh

set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
# shellcheck source=tools/lib/checks.sh
source "$source_dir/tools/lib/checks.sh"

for tool in Xvfb xprop python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed, so the test X servers were not tried"
        exit 77
    fi
done

passed=0
failed=0
work=$(mktemp -d "${TMPDIR:-/tmp}/formula-x-servers.XXXXXX") || exit 1
pids=()
finish() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
    echo "x servers: $passed passed, $failed failed"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

# A property set on the root window by one client that then leaves, read by the next.
survives_last_client() { # what display
    local what=$1 display=$2 value
    if ! DISPLAY=$display xprop -root -f _FORMULA_MARK 8s -set _FORMULA_MARK "$what"; then
        fail "$what: a client connects to $display"
        return
    fi
    value=$(DISPLAY=$display xprop -root _FORMULA_MARK 2>&1)
    if [[ $value == "_FORMULA_MARK(STRING) = \"$what\"" ]]; then
        pass "$what: the server on $display keeps its state when its last client leaves"
    else
        fail "$what: the server on $display reset when its last client left: $value"
    fi
}

# The shell helper, twice at once, each in a subshell of its own that reports its display.
# shellcheck source=tools/lib/xvfb.sh
source "$source_dir/tools/lib/xvfb.sh"
for n in 1 2; do
    mkdir "$work/shell-$n"
    (
        trap 'stop_xvfb; exit 0' TERM
        start_xvfb "$work/shell-$n" || exit 1
        echo "$DISPLAY" >"$work/shell-$n/display"
        # Keeps the server until the test ends this subshell.
        wait "$XVFB_PID"
    ) &
    pids+=($!)
done
for n in 1 2; do
    for _ in $(seq 100); do
        [[ -s $work/shell-$n/display ]] && break
        sleep 0.1
    done
done
shell_1=$(cat "$work/shell-1/display" 2>/dev/null)
shell_2=$(cat "$work/shell-2/display" 2>/dev/null)
if [[ -n $shell_1 && -n $shell_2 && $shell_1 != "$shell_2" ]]; then
    pass "start_xvfb started together twice: displays $shell_1 and $shell_2"
else
    fail "start_xvfb started together twice: displays '$shell_1' and '$shell_2'"
fi
[[ -n $shell_1 ]] && survives_last_client "start_xvfb" "$shell_1"

# The hardening harness: its workspace's server, kept until a line on standard input.
mkfifo "$work/harness-in"
harness_code='
import sys
sys.path.insert(0, sys.argv[1])
from harness import Workspace
ws = Workspace(None)
try:
    ws.start_xvfb()
    print(ws.env["DISPLAY"], flush=True)
    sys.stdin.readline()
finally:
    ws.close()
'
python3 -c "$harness_code" "$source_dir/tests/hardening" <"$work/harness-in" \
    >"$work/harness-display" 2>&1 &
harness_pid=$!
pids+=("$harness_pid")
exec 7>"$work/harness-in"
for _ in $(seq 100); do
    [[ -s $work/harness-display ]] && break
    sleep 0.1
done
harness_display=$(head -n 1 "$work/harness-display")
if [[ $harness_display =~ ^:[0-9]+$ ]]; then
    survives_last_client "the hardening harness" "$harness_display"
else
    fail "the hardening harness started no X server: $(cat "$work/harness-display")"
fi
echo >&7
exec 7>&-
wait "$harness_pid"
((failed == 0))
