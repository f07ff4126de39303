#!/usr/bin/env bash
# Page load to a ready window and the compressed size fetched, against a bare page with the same
# controls (load.mjs), for the web build in BUILD_DIR (default build/web, made by tools/dev.sh test
# or tools/dev.sh web, which also install puppeteer-core there).
#   bench/web/load.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/web}" && pwd)
exec node "$here/bench/web/load.mjs" "$build/ui/web/http" "$build/ui/web/single/formula.html" \
  "$build/npm/node_modules" /usr/bin/chromium "${2:-21}"
