#!/usr/bin/env bash
# Shows that the calculation gives the same results on 64-bit ARM, where long double is not the
# 80-bit format, as on this x86-64 machine: cross-builds calc and its tests for aarch64, runs the
# tests under qemu-user, then writes a fixed sample of values and texts on both CPUs and compares
# the two files byte for byte. Installs what is missing (Debian 12; as root, or with sudo).
#   tools/cross-check-aarch64.sh        JOBS=n sets the build's parallelism (default: nproc)
# Exit code 0 when every test passes and the files are identical.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cross="$here/build/aarch64"
host="$cross/x86_64-reference"
jobs=${JOBS:-$(nproc)}
sysroot=/usr/aarch64-linux-gnu

packages=(g++ cmake make libgtest-dev g++-aarch64-linux-gnu libc6-dev-arm64-cross)

# shellcheck source=tools/lib/setup.sh
source "$here/tools/lib/setup.sh"

# Either qemu package will do; the static one has no dependencies.
command -v qemu-aarch64 >/dev/null || command -v qemu-aarch64-static >/dev/null || packages+=(qemu-user-static)

start=$(now)
install_packages "${packages[@]}"
installed=$(now)

echo "== building for aarch64 in $cross"
cmake -S "$here" -B "$cross" --toolchain "$here/tools/cross/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMULA_WERROR=ON \
  -DFORMULA_BUILD_QT=OFF -DFORMULA_BUILD_BENCH=OFF -DBUILD_TESTING=ON >/dev/null
cmake --build "$cross" -j "$jobs" --target calc_tests calc_sample_texts parse_replay formula_replay
machine=$(readelf -h "$cross/tests/calc/calc_tests" | awk -F: '/Machine/ { gsub(/^ +/, "", $2); print $2 }')
qemu=$(sed -n 's/^FORMULA_QEMU_AARCH64:FILEPATH=//p' "$cross/CMakeCache.txt")

echo "== building the x86-64 reference in $host"
cmake -S "$here" -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMULA_WERROR=ON \
  -DFORMULA_BUILD_QT=OFF -DFORMULA_BUILD_BENCH=OFF -DBUILD_TESTING=ON >/dev/null
cmake --build "$host" -j "$jobs" --target calc_sample_texts
built=$(now)

echo "== the calculation tests on aarch64 ($machine, under $qemu)"
ctest_log="$cross/ctest.log"
status=0
ctest --test-dir "$cross" -L calc -j "$jobs" --output-on-failure --no-tests=error | tee "$ctest_log" || status=1
ctest_summary=$(grep -E 'tests passed' "$ctest_log" || echo "no summary")
# The GoogleTest totals, the skipped 80-bit comparison among them.
gtest_log="$cross/calc_tests.log"
"$qemu" -L "$sysroot" "$cross/tests/calc/calc_tests" > "$gtest_log" 2>&1 || status=1
gtest_passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?.*/\1/p' "$gtest_log")
gtest_skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?.*/\1/p' "$gtest_log")
gtest_failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?.*/\1/p' "$gtest_log")
# Skipped tests, each with its reason. Only the comparison with the 80-bit hardware may be
# skipped here (aarch64 has no x87); any other test that did not run fails the check, and so
# does that comparison not being the one skipped.
expected_skips="AgainstHardware.NeedsThe80BitLongDouble"
skipped_names=$( (sed -n 's/^\[  SKIPPED \] \([A-Za-z0-9_]*\.[A-Za-z0-9_/.]*\).*/\1/p' "$gtest_log";
                  sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*Skipped.*/\1/p' "$ctest_log") | sort -u)
unexpected_skips=$(comm -23 <(printf '%s\n' $skipped_names | sort -u) <(printf '%s\n' $expected_skips | sort -u) | grep . || true)
missing_skips=$(comm -13 <(printf '%s\n' $skipped_names | sort -u) <(printf '%s\n' $expected_skips | sort -u) | grep . || true)
[ -z "$unexpected_skips" ] && [ -z "$missing_skips" ] || status=1
tested=$(now)

echo "== the sample on both CPUs"
"$host/tests/calc/calc_sample_texts" > "$cross/sample-x86_64.txt" || status=1
"$qemu" -L "$sysroot" "$cross/tests/calc/calc_sample_texts" > "$cross/sample-aarch64.txt" || status=1
if cmp "$cross/sample-x86_64.txt" "$cross/sample-aarch64.txt"; then
  same="identical"
else
  same="DIFFERENT"
  status=1
fi
lines=$(grep -vc '^#' "$cross/sample-aarch64.txt" || true)
bytes=$(stat -c %s "$cross/sample-aarch64.txt")
sampled=$(now)

echo
echo "== figures"
echo "aarch64 build:      $machine binaries, run with $qemu -L $sysroot"
echo "ctest -L calc:      $ctest_summary"
echo "calc_tests:         ${gtest_passed:-0} passed, ${gtest_skipped:-0} skipped, ${gtest_failed:-0} failed"
for name in $skipped_names; do
  # GoogleTest prints the reason on the line before the test's SKIPPED line.
  reason=$(awk -v name="$name" 'index($0, "[  SKIPPED ] " name " (") == 1 { print last; exit }
                                 !/^\[/ && NF { last = $0 }' "$gtest_log")
  echo "skipped:            $name (${reason:-no reason given})"
done
[ -z "$unexpected_skips" ] || echo "NOT RUN, and not meant to be skipped: $(echo $unexpected_skips)"
[ -z "$missing_skips" ] || echo "expected to be skipped on aarch64 but was not: $(echo $missing_skips)"
echo "sample:             $lines lines ($bytes bytes) compared byte for byte: $same"
echo "time (s):           install $(seconds "$start" "$installed"), build $(seconds "$installed" "$built")," \
  "tests $(seconds "$built" "$tested"), sample $(seconds "$tested" "$sampled"), total $(seconds "$start" "$sampled")"
exit $status
