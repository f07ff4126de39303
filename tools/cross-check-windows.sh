#!/usr/bin/env bash
# Shows that the Windows program's calculation gives the same results as the Linux one: builds
# calc_sample_texts in the windows build (mingw-w64) and in the Linux release build, writes the
# fixed sample of values and texts with each (the Windows one under wine, tools/wine-run.sh) and
# compares the two files byte for byte. Each program also checks its lines against the x87's own
# 80-bit arithmetic. Installs what is missing (Debian 12; as root, or with sudo).
#   tools/cross-check-windows.sh        JOBS=n sets the builds' parallelism (default: nproc)
# Exit code 0 when both programs succeed and the files are identical.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
windows="$here/build/windows"
linux="$here/build/release"
jobs=${JOBS:-$(nproc)}

packages=(g++ cmake make libgtest-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)

# shellcheck source=tools/lib/setup.sh
source "$here/tools/lib/setup.sh"

start=$(now)
install_packages "${packages[@]}"
installed=$(now)

cd "$here"
echo "== building calc_sample_texts for Windows in $windows"
[ -f "$windows/CMakeCache.txt" ] || cmake --preset windows >/dev/null
cmake --build "$windows" -j "$jobs" --target calc_sample_texts
echo "== building calc_sample_texts for Linux in $linux"
[ -f "$linux/CMakeCache.txt" ] || cmake --preset release >/dev/null
cmake --build "$linux" -j "$jobs" --target calc_sample_texts
built=$(now)

emulator=("$here/tools/wine-run.sh" "$windows/wineprefix")
status=0
echo "== the sample on Linux and on Windows (under wine)"
"$linux/tests/calc/calc_sample_texts" > "$windows/sample-linux.txt" 2> "$windows/sample-linux.log" || status=1
# The prefix and wine's server first, so that the run below is timed alone.
FORMULA_WINE_LINGER=5 "${emulator[@]}" --start
wine_start=$(now)
"${emulator[@]}" "$windows/tests/calc/calc_sample_texts.exe" > "$windows/sample-windows.txt" \
  2> "$windows/sample-windows.log" || status=1
wine_end=$(now)
"${emulator[@]}" --stop
cat "$windows/sample-linux.log" "$windows/sample-windows.log"
if cmp "$windows/sample-linux.txt" "$windows/sample-windows.txt"; then
  same="identical"
else
  same="DIFFERENT"
  status=1
fi
lines=$(grep -vc '^#' "$windows/sample-windows.txt" || true)
bytes=$(stat -c %s "$windows/sample-windows.txt")
sampled=$(now)

echo
echo "== figures"
echo "windows program:    $(x86_64-w64-mingw32-objdump -p "$windows/tests/calc/calc_sample_texts.exe" |
  awk '/DLL Name/ { printf "%s ", $3 }')(imports)"
echo "sample:             $lines lines ($bytes bytes) compared byte for byte: $same"
echo "time (s):           install $(seconds "$start" "$installed"), build $(seconds "$installed" "$built")," \
  "run under wine $(seconds "$wine_start" "$wine_end"), total $(seconds "$start" "$sampled")"
exit $status
