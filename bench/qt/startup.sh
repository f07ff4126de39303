#!/usr/bin/env bash
# Start-up benchmark of the desktop program against a bare Qt window with the same controls
# (bare_window), side by side in one run under an Xvfb of its own. Each run, in turn for the two
# programs and in alternating order, measures:
#   - the time from exec to the mapping of the window, taken by map_watch, which waits for the
#     MapNotify event on the root window (no polling, so the measurement costs the programs
#     nothing while they start), and the CPU time that the program's threads had used by then
#     (/proc/PID/task/*/schedstat), which other load on the machine disturbs less;
#   - RSS, PSS and USS (private clean + dirty) from /proc/PID/smaps_rollup, SETTLE seconds after
#     the window was mapped; PSS and USS change with the other processes that map the same
#     libraries at the time (other Qt programs), RSS does not;
#   - over the next IDLE seconds of idling: CPU time (utime + stime of /proc/PID/stat, in clock
#     ticks, and the nanoseconds that /proc/PID/task/*/schedstat count for all threads) and
#     context switches (voluntary and involuntary, all threads, from /proc/PID/task/*/status).
# One warm-up run of each comes first and is not counted. Prints each run, the medians and the
# ratios program / bare; it never fails a build.
#
# Usage: startup.sh BUILD_DIR [RUNS]   (RUNS defaults to 7; IDLE=10 SETTLE=1 in the environment)

set -uo pipefail

build=${1:?usage: startup.sh BUILD_DIR [RUNS]}
runs=${2:-7}
idle=${IDLE:-10}
settle=${SETTLE:-1}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"

declare -A program=(
    [formula]=$build/ui/formula
    [bare]=$build/bench/qt/bare_window
)
timer=$build/bench/map_watch
for binary in "${program[@]}" "$timer"; do
    if [[ ! -x $binary ]]; then
        echo "startup.sh: $binary is missing; build the targets formula, bare_window and map_watch"
        exit 0
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/formula-startup.XXXXXX")
finish() {
    stop_xvfb
    rm -rf "$work"
}
trap finish EXIT
if ! start_xvfb "$work"; then
    echo "startup.sh: Xvfb did not start"
    exit 0
fi
mkdir -m 700 "$work/runtime"
ticks_per_second=$(getconf CLK_TCK)

# The sums over all threads of the process: on-CPU nanoseconds, voluntary and involuntary
# context switches; and the number of threads.
thread_sums() { # pid
    local task ns rest voluntary=0 involuntary=0 total_ns=0 threads=0 key value
    for task in /proc/"$1"/task/*; do
        read -r ns rest <"$task/schedstat" || continue
        total_ns=$((total_ns + ns))
        threads=$((threads + 1))
        while read -r key value; do
            case $key in
            voluntary_ctxt_switches:) voluntary=$((voluntary + value)) ;;
            nonvoluntary_ctxt_switches:) involuntary=$((involuntary + value)) ;;
            esac
        done <"$task/status"
    done
    echo "$total_ns $voluntary $involuntary $threads"
}

# utime + stime of the whole process, in clock ticks.
cpu_ticks() { # pid
    local stat fields
    read -r stat <"/proc/$1/stat"
    # shellcheck disable=SC2206 # the fields after "(comm) " are blank-separated numbers
    fields=(${stat##*) })
    echo $((fields[11] + fields[12]))
}

declare -A results

# One start of NAME; appends its figures to results unless COUNT is "warm-up".
measure() { # name count
    local name=$1 pid map start_ns rss pss uss ticks0 ticks1 ns0 vol0 invol0 ns1 vol1 invol1 threads
    coproc TIMER {
        exec env -u LANGUAGE -u QT_SCALE_FACTOR -u QT_FONT_DPI LC_ALL=C.UTF-8 LANG=C.UTF-8 \
            QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
            "$timer" "${program[$name]}" 2>>"$work/$name.log"
    }
    # shellcheck disable=SC2153 # coproc sets TIMER_PID
    local timer_pid=$TIMER_PID
    if ! read -r -t 60 pid map _ <&"${TIMER[0]}" || [[ $map == -1* ]]; then
        echo "  $name: no window mapped (see $work/$name.log)"
        [[ -n ${pid-} ]] && kill "$pid" 2>/dev/null
        wait "$timer_pid" 2>/dev/null
        return
    fi
    read -r start_ns _ < <(thread_sums "$pid")
    sleep "$settle"
    read -r rss pss uss < <(awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_/ { u += $2 }
        END { print r, p, u }' "/proc/$pid/smaps_rollup")
    if [[ $2 != warm-up ]]; then
        ticks0=$(cpu_ticks "$pid")
        read -r ns0 vol0 invol0 threads < <(thread_sums "$pid")
        sleep "$idle"
        ticks1=$(cpu_ticks "$pid")
        read -r ns1 vol1 invol1 threads < <(thread_sums "$pid")
    fi
    kill "$pid"
    wait "$timer_pid" 2>/dev/null
    [[ $2 == warm-up ]] && return

    local start_ms idle_ms
    start_ms=$(awk -v ns="$start_ns" 'BEGIN { printf "%.2f", ns / 1e6 }')
    idle_ms=$(awk -v ns="$((ns1 - ns0))" 'BEGIN { printf "%.3f", ns / 1e6 }')
    results[$name.map]+=" $map"
    results[$name.start_cpu]+=" $start_ms"
    results[$name.rss]+=" $rss"
    results[$name.pss]+=" $pss"
    results[$name.uss]+=" $uss"
    results[$name.ticks]+=" $((ticks1 - ticks0))"
    results[$name.cpu_ms]+=" $idle_ms"
    results[$name.voluntary]+=" $((vol1 - vol0))"
    results[$name.involuntary]+=" $((invol1 - invol0))"
    results[$name.threads]+=" $threads"
    printf '  %-8s run %2s  map %6.2f ms (CPU %6.2f ms)  RSS %s  PSS %s  USS %s KiB  ' \
        "$name" "$2" "$map" "$start_ms" "$rss" "$pss" "$uss"
    printf 'idle: %s ticks, %s ms, ' "$((ticks1 - ticks0))" "$idle_ms"
    printf '%s+%s switches, %s threads\n' "$((vol1 - vol0))" "$((invol1 - invol0))" "$threads"
}

median() { # values...
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Start-up benchmark on DISPLAY $DISPLAY (Xvfb 1280x1024x24, no window manager), LC_ALL=C.UTF-8"
echo "  formula: ${program[formula]}"
echo "  bare:    ${program[bare]}"
echo "  $runs runs each, interleaved; memory $settle s after the map; idle figures over $idle s"
echo "  clock ticks: 1/$ticks_per_second s"
measure formula warm-up
measure bare warm-up
for ((run = 1; run <= runs; run++)); do
    if ((run % 2)); then order=(formula bare); else order=(bare formula); fi
    for name in "${order[@]}"; do measure "$name" "$run"; done
done

echo
printf '%-34s %12s %12s %8s\n' "median of $runs runs" formula bare ratio
for row in "map:exec to window mapped (ms)" "start_cpu:CPU used until mapped (ms)" "rss:RSS (KiB)" "pss:PSS (KiB)" "uss:USS (KiB)" \
    "ticks:idle CPU, utime+stime (ticks)" "cpu_ms:idle CPU, schedstat (ms)" \
    "voluntary:idle voluntary switches" "involuntary:idle involuntary switches" \
    "threads:threads"; do
    key=${row%%:*}
    # shellcheck disable=SC2086 # the lists are blank-separated numbers
    ours=$(median ${results[formula.$key]:-0})
    # shellcheck disable=SC2086
    bare=$(median ${results[bare.$key]:-0})
    ratio=$(awk -v a="$ours" -v b="$bare" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }')
    printf '%-34s %12s %12s %8s\n' "${row#*:}" "$ours" "$bare" "$ratio"
done
echo "Goal: start-up and memory within 1.15 x bare; idle CPU indistinguishable from zero."
