#!/usr/bin/env bash
# windows.sh started from a shell whose WINEPREFIX names a prefix in use, and ending early (here:
# no packages to test): the caller's wine server still runs afterwards and the prefix is still
# there. The test's clean-up ends and removes only the prefix of its own.
#
# Usage: callers_prefix.sh

set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! command -v wineserver >/dev/null; then
    echo "skipped: wine is not installed, so there is no wine server to keep"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/formula-callers-prefix.XXXXXX") || exit 1
finish() {
    WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# A build tree as far as windows.sh looks before it wants the packages.
mkdir -p "$work/build/ui" "$work/prefix"
touch "$work/build/ui/formula.exe"
echo "CMAKE_PROJECT_VERSION:STATIC=1.0.0" >"$work/build/CMakeCache.txt"
WINEPREFIX=$work/prefix wineserver -p || exit 1
server_of_prefix() {
    local pid
    for pid in $(pgrep -x wineserver64; pgrep -x wineserver); do
        { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null |
            grep -qx "WINEPREFIX=$work/prefix" && echo "$pid"
    done
}
server=$(server_of_prefix)
if [[ -z $server ]]; then
    echo "FAIL the caller's wine server did not start"
    exit 1
fi

WINEPREFIX=$work/prefix bash "$here/windows.sh" "$work/build" "$work/no-packages" \
    "$work/artifacts" >"$work/windows.log" 2>&1
status=$?
sed 's/^/  windows.sh: /' "$work/windows.log"
failed=0
if ((status == 0)); then
    echo "FAIL windows.sh passed without packages"
    failed=1
fi
# A server told to end takes a moment to go.
for _ in $(seq 30); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$server" 2>/dev/null; then
    echo "ok   the caller's wine server (process $server) still runs"
else
    echo "FAIL windows.sh ended the caller's wine server (process $server)"
    failed=1
fi
if [[ -d $work/prefix ]]; then
    echo "ok   the caller's prefix is still there"
else
    echo "FAIL windows.sh removed the caller's prefix"
    failed=1
fi
exit "$failed"
