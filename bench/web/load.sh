#!/usr/bin/env bash
# How soon the page takes keys and shows a click's result, timed from outside the page, and the
# compressed size fetched, against a bare page with the same controls (load.mjs), for the web
# build in BUILD_DIR (default build/web, made by tools/dev.sh test or tools/dev.sh web, which also
# install puppeteer-core there), in chromium, or in firefox with BROWSER=firefox. Further builds of
# the page can be measured in the same runs.
#   [BROWSER=chromium|firefox] bench/web/load.sh [BUILD_DIR] [RUNS [NAME=HTTP_DIR...]]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/web}" && pwd)
case ${BROWSER:-chromium} in
  chromium) browser=/usr/bin/chromium ;;
  firefox) browser=/usr/bin/firefox-esr ;;
  *) echo "load.sh: BROWSER is chromium or firefox" >&2; exit 2 ;;
esac
exec node "$here/bench/web/load.mjs" "$build/ui/web/http" "$build/ui/web/single/formula.html" \
  "$build/npm/node_modules" "$browser" "${2:-21}" "${@:3}"
