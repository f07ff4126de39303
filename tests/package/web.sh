#!/usr/bin/env bash
# Test of the web page's zip as a user meets it: unpacked into a fresh folder, it holds the page
# with what it loads, the single file and the licence, and nothing else; then the page's
# end-to-end test runs on the unpacked files in Chromium and in Firefox: the page served over
# http, the single file opened from the disk.
#
# Usage: web.sh ZIP WEB_BUILD_DIR ARTIFACT_DIR
#   ZIP            build/packages/formula-web-<version>.zip (tools/dev.sh package)
#   WEB_BUILD_DIR  the web build (cmake --preset web), whose npm/ holds puppeteer-core
#   ARTIFACT_DIR   where the test unpacks the zip (ARTIFACT_DIR/web) and keeps its screenshots
set -euo pipefail

zip=$(realpath "${1:?usage: web.sh ZIP WEB_BUILD_DIR ARTIFACT_DIR}")
build=$(realpath "${2:?usage: web.sh ZIP WEB_BUILD_DIR ARTIFACT_DIR}")
artifacts=${3:?usage: web.sh ZIP WEB_BUILD_DIR ARTIFACT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

work="$artifacts/web"
rm -rf "$work"
mkdir -p "$work"
unzip -q "$zip" -d "$work/unpacked"
root=("$work"/unpacked/formula-web-*)
expected=(LICENSE formula.css formula.html formula.js formula.png
  formula_calc.wasm formula.webmanifest service_worker.js
  formula-48.png formula-64.png formula-128.png formula-256.png
  image1.png image1@2x.png image2.png image2@2x.png standalone/formula.html)
found=$(cd "${root[0]}" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
if [ "$found" != "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort | tr '\n' ' ')" ]; then
  echo "FAIL the zip holds: $found"
  exit 1
fi
echo "ok   the zip holds the page, what it loads, the single file and the licence"
status=0
for engine in chromium:/usr/bin/chromium firefox:/usr/bin/firefox-esr; do
  node "$here/../web/e2e.mjs" "${root[0]}" "${root[0]}/standalone/formula.html" "$work/e2e-${engine%%:*}" \
    "$build/npm/node_modules" "${engine%%:*}" "${engine#*:}" || status=1
done
exit $status
