#!/usr/bin/env bash
# Start-up benchmark of the Windows program under wine against bare_window.exe, a bare Win32
# window with the same controls and pictures, side by side in one run under an Xvfb of its own
# (no window manager, so that the root window sees the program's own map) and a private wine
# prefix in the build tree. Each run, in turn for the two programs and in alternating order:
#   - the time from exec of wine to the mapping of the window "Функция", taken by map_watch
#     (built here from bench/map_watch.cpp), which waits for the MapNotify event on the root window,
#     and the CPU time that the process's threads had used by then;
#   - over the next IDLE seconds of idling: CPU time of the program's process (utime + stime of
#     /proc/PID/stat in clock ticks, and schedstat nanoseconds of all threads), its context
#     switches, and the CPU time of the prefix's wineserver, which a program that wakes up keeps
#     busy as well. The focus is in Edit1 then, whose blinking caret wakes the program; so the
#     switches are counted once more over IDLE seconds with the focus on the button (two Tabs
#     through formula_driver), where nothing should wake it.
# Then the sizes of formula.exe (as built and stripped) and the DLLs it imports. One warm-up run of
# each comes first and is not counted. Prints each run, the medians and the ratios formula /
# bare; it never fails.
#
# Usage: startup.sh BUILD_DIR [RUNS]   (BUILD_DIR: build/windows; RUNS defaults to 7; IDLE=5)

set -uo pipefail

build=${1:?usage: startup.sh BUILD_DIR [RUNS]}
runs=${2:-7}
idle=${IDLE:-5}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"
build=$(cd "$build" && pwd)

driver=$build/tests/win32/formula_driver.exe
declare -A program=(
    [formula]=$build/ui/formula.exe
    [bare]=$build/bench/win32/bare_window.exe
)
for binary in "${program[@]}"; do
    if [[ ! -f $binary ]]; then
        echo "startup.sh: $binary is missing; build the windows preset first"
        exit 0
    fi
done
for tool in wine flock Xvfb c++; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed"; exit 0; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/formula-win32-startup.XXXXXX")
# A prefix of its own, made, started and stopped by tools/wine-run.sh as the tests' prefixes are.
export WINEPREFIX=$build/bench/win32/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINESERVER
wine_run=$here/../../tools/wine-run.sh
# Debian's /usr/bin/wine looks for the 32-bit loader first; only the 64-bit one is needed.
wine=$(command -v wine)
[[ -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64 && export WINELOADER=$wine
finish() {
    "$wine_run" "$WINEPREFIX" --stop 2>/dev/null
    stop_xvfb
    rm -rf "$work"
}
trap finish EXIT

timer=$work/map_watch
if ! c++ -std=c++20 -O2 -o "$timer" "$here/../map_watch.cpp" -lxcb 2>"$work/cc.log"; then
    echo "startup.sh: cannot build map_watch (needs libxcb1-dev):"
    cat "$work/cc.log"
    exit 0
fi
if ! start_xvfb "$work"; then
    echo "startup.sh: Xvfb did not start"
    exit 0
fi
"$wine_run" "$WINEPREFIX" --stop 2>/dev/null
if ! "$wine_run" "$WINEPREFIX" --start; then
    echo "startup.sh: tools/wine-run.sh could not start wine"
    exit 0
fi
"$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Sans Serif' /t REG_SZ \
    /d 'DejaVu Sans' /f </dev/null >/dev/null 2>&1
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f \
    </dev/null >/dev/null 2>&1
# The wineserver of this prefix: the one whose socket directory this prefix's device and inode name.
prefix_server() {
    local pid dir
    # Its working directory is .../server-DEVICE-INODE of the prefix, both in hexadecimal.
    dir=server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")
    for pid in $(pgrep wineserver); do
        [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == */"$dir" ]] && { echo "$pid"; return; }
    done
}
server_pid=$(prefix_server)
ticks_per_second=$(getconf CLK_TCK)

thread_sums() { # pid: on-CPU nanoseconds, voluntary and involuntary switches of all threads
    local task ns rest voluntary=0 involuntary=0 total_ns=0 key value
    for task in /proc/"$1"/task/*; do
        read -r ns rest <"$task/schedstat" 2>/dev/null || continue
        total_ns=$((total_ns + ns))
        while read -r key value; do
            case $key in
            voluntary_ctxt_switches:) voluntary=$((voluntary + value)) ;;
            nonvoluntary_ctxt_switches:) involuntary=$((involuntary + value)) ;;
            esac
        done <"$task/status"
    done
    echo "$total_ns $voluntary $involuntary"
}
cpu_ticks() { # pid: utime + stime in clock ticks
    local stat fields
    read -r stat <"/proc/$1/stat" 2>/dev/null || { echo 0; return; }
    # shellcheck disable=SC2206 # the fields after "(comm) " are blank-separated numbers
    fields=(${stat##*) })
    echo $((fields[11] + fields[12]))
}

declare -A results
measure() { # name run
    local name=$1 line pid map start_cpu i
    rm -f "$work/timer.out"
    env LANG=C.UTF-8 LC_ALL=C.UTF-8 "$timer" --caption "Функция" "$wine" "${program[$name]}" \
        >"$work/timer.out" 2>/dev/null </dev/null &
    local timer_pid=$!
    for ((i = 0; i < 600; i++)); do
        [[ -s $work/timer.out ]] && break
        sleep 0.05
    done
    read -r pid map start_cpu <"$work/timer.out" || { echo "  $name run $2: no answer"; return; }
    if [[ $map == -1* ]]; then
        echo "  $name run $2: the window did not appear"
        kill "$pid" 2>/dev/null
        wait "$timer_pid" 2>/dev/null
        return
    fi
    # Let the start-up's own work end before the idle interval.
    sleep 1
    local t0 s0 w0 t1 s1 w1
    t0=$(cpu_ticks "$pid")
    s0=$(thread_sums "$pid")
    w0=$(cpu_ticks "${server_pid:-0}")
    sleep "$idle"
    t1=$(cpu_ticks "$pid")
    s1=$(thread_sums "$pid")
    w1=$(cpu_ticks "${server_pid:-0}")
    local quiet=-
    if [[ -f $driver ]] && "$wine" "$driver" keys tab tab </dev/null >/dev/null 2>&1 &&
        [[ $(env LANG=C.UTF-8 LC_ALL=C.UTF-8 "$wine" "$driver" focus </dev/null 2>/dev/null | cut -f2) == 103 ]]; then
        local q0 q1 qv0 qi0 qv1 qi1
        sleep 1
        q0=$(thread_sums "$pid")
        sleep "$idle"
        q1=$(thread_sums "$pid")
        read -r _ qv0 qi0 <<<"$q0"
        read -r _ qv1 qi1 <<<"$q1"
        quiet=$((qv1 - qv0 + qi1 - qi0))
    fi
    kill "$pid" 2>/dev/null
    wait "$timer_pid" 2>/dev/null
    local ns0 v0 i0 ns1 v1 i1
    read -r ns0 v0 i0 <<<"$s0"
    read -r ns1 v1 i1 <<<"$s1"
    local idle_ms
    idle_ms=$(awk -v a="$ns0" -v b="$ns1" 'BEGIN { printf "%.2f", (b - a) / 1e6 }')
    [[ $2 == warm-up ]] && return
    results[$name.map]+=" $map"
    results[$name.start_cpu]+=" $start_cpu"
    results[$name.ticks]+=" $((t1 - t0))"
    results[$name.idle_ms]+=" $idle_ms"
    results[$name.switches]+=" $((v1 - v0 + i1 - i0))"
    results[$name.server]+=" $((w1 - w0))"
    [[ $quiet != - ]] && results[$name.quiet]+=" $quiet"
    printf '  %-8s run %2s  map %8.2f ms (CPU %7.2f ms)  idle: %s ticks, %s ms, %s switches; wineserver %s ticks; focus on the button: %s switches\n' \
        "$name" "$2" "$map" "$start_cpu" "$((t1 - t0))" "$idle_ms" "$((v1 - v0 + i1 - i0))" "$((w1 - w0))" "$quiet"
}

median() { # values...
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Windows start-up benchmark under $(wine --version 2>/dev/null) on DISPLAY $DISPLAY (Xvfb, no window manager), LC_ALL=C.UTF-8"
echo "  formula: ${program[formula]}"
echo "  bare:    ${program[bare]}"
echo "  $runs runs each, interleaved; idle figures over $idle s, 1 s after the map; clock ticks 1/$ticks_per_second s"
echo "  wineserver of the prefix: pid ${server_pid:-unknown}"
measure formula warm-up
measure bare warm-up
for ((run = 1; run <= runs; run++)); do
    if ((run % 2)); then order=(formula bare); else order=(bare formula); fi
    for name in "${order[@]}"; do measure "$name" "$run"; done
done

echo
printf '%-40s %12s %12s %8s\n' "median of $runs runs" formula bare ratio
for row in "map:exec of wine to window mapped (ms)" "start_cpu:CPU used until mapped (ms)" \
    "ticks:idle CPU, utime+stime (ticks)" "idle_ms:idle CPU, schedstat (ms)" \
    "switches:idle context switches" "server:wineserver CPU while idle (ticks)" \
    "quiet:idle switches, focus on the button"; do
    key=${row%%:*}
    # shellcheck disable=SC2086 # the lists are blank-separated numbers
    ours=$(median ${results[formula.$key]:-0})
    # shellcheck disable=SC2086
    bare=$(median ${results[bare.$key]:-0})
    ratio=$(awk -v a="$ours" -v b="$bare" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }')
    printf '%-40s %12s %12s %8s\n' "${row#*:}" "$ours" "$bare" "$ratio"
done
echo "Goal: start-up within 1.1 x bare; idle CPU indistinguishable from zero."

echo
strip=x86_64-w64-mingw32-strip
objdump=x86_64-w64-mingw32-objdump
for name in formula bare; do
    file=${program[$name]}
    size=$(stat -c %s "$file")
    stripped=-
    if command -v "$strip" >/dev/null && "$strip" -o "$work/stripped.exe" "$file" 2>/dev/null; then
        stripped=$(stat -c %s "$work/stripped.exe")
    fi
    printf '%-8s %s: %s bytes as built, %s stripped\n' "$name" "$(basename "$file")" "$size" "$stripped"
done
if command -v "$objdump" >/dev/null; then
    echo "formula.exe imports: $("$objdump" -p "${program[formula]}" | awk '/DLL Name:/ { printf "%s ", $3 }')"
fi
