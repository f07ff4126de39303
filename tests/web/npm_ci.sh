#!/usr/bin/env bash
# Installs the page tests' node packages (puppeteer-core, which downloads no browser: the tests
# use Debian's chromium and firefox-esr) into NPM_DIR at the versions of package-lock.json beside
# this script, unless that folder already holds them at those versions.
#   npm_ci.sh NPM_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=${1:?usage: npm_ci.sh NPM_DIR}
mkdir -p "$dir"
if cmp -s "$here/package-lock.json" "$dir/package-lock.json" && [ -d "$dir/node_modules/puppeteer-core" ]; then
  echo "puppeteer-core already installed in $dir"
  exit 0
fi
# Another run may share the folder: install into a fresh one beside it, then move it into place.
work=$(mktemp -d "$dir/.install.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/package.json" "$here/package-lock.json" "$work/"
(cd "$work" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund)
rm -rf "$dir/node_modules"
mv "$work/node_modules" "$dir/node_modules"
cp "$work/package.json" "$work/package-lock.json" "$dir/"
