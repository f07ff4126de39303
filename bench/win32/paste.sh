#!/usr/bin/env bash
# Paste benchmark of the Windows program under wine: a text of N characters is put on the
# clipboard and pasted into Edit1 with the message Ctrl+V sends (WM_PASTE), RUNS times for each N;
# prints the milliseconds the paste took and those until the box was repainted, each run and the
# medians. KIND is digits (0123456789 repeated) or letters
# (1234567x repeated). Runs in the build's wine prefix on an X server of that prefix's own; it
# never fails.
#
# Usage: paste.sh BUILD_DIR KIND N... [RUNS=3 in the environment]

set -uo pipefail

build=${1:?usage: paste.sh BUILD_DIR KIND N...}
kind=${2:?usage: paste.sh BUILD_DIR KIND N...}
shift 2
runs=${RUNS:-3}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$build" && pwd)
run=("$here/../../tools/wine-run.sh" "$build/wineprefix")
driver=$build/tests/win32/formula_driver.exe
formula=$build/ui/formula.exe
case $kind in
digits) unit=0123456789 ;;
letters) unit=1234567x ;;
*) echo "paste.sh: KIND is digits or letters" >&2; exit 2 ;;
esac

"${run[@]}" --start >/dev/null
"${run[@]}" "$formula" </dev/null >/dev/null 2>&1 &
formula_pid=$!
coproc DRIVER { "${run[@]}" "$driver" serve 2>/dev/null; }
ask() { # fields...: one command to the driver; its answer in $answer
    local IFS=$'\t'
    printf '%s\n' "$*" >&"${DRIVER[1]}"
    IFS= read -r answer <&"${DRIVER[0]}"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ask wait-window 20000
if [[ $answer != ok* ]]; then
    echo "paste.sh: the window did not come: $answer"
    kill "$formula_pid" 2>/dev/null
    exit 0
fi
for n in "$@"; do
    pasted=()
    painted=()
    for ((r = 0; r < runs; r++)); do
        ask set-text 101 ""
        ask paste-clipboard "repeat:$((n / ${#unit})):$unit"
        ask paste 101 900000
        if [[ $answer != ok* ]]; then
            echo "$kind $n run $r: $answer"
            continue
        fi
        IFS=$'\t' read -r _ p i <<<"$answer"
        ask length 101
        echo "$kind $n run $r: paste $p ms, painted after $i ms, Edit1 holds ${answer#ok$'\t'}"
        pasted+=("$p")
        painted+=("$i")
    done
    ((${#pasted[@]})) && echo "$kind $n median: paste $(printf '%s\n' "${pasted[@]}" | median) ms," \
        "painted after $(printf '%s\n' "${painted[@]}" | median) ms"
done
ask set-text 101 ""
ask syscommand-close
exec {DRIVER[1]}>&-
wait "$formula_pid" 2>/dev/null
