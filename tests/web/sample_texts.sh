#!/usr/bin/env bash
# Writes the fixed sample of values and texts with the web build's calculation under node and with
# the native build's, and compares the two files byte for byte.
#   sample_texts.sh NODE WEB_PROGRAM.js NATIVE_PROGRAM WORK_DIR
set -euo pipefail
node=$1 web=$2 native=$3 work=$4
if [ ! -x "$native" ]; then
  echo "no native build at $native: the web build makes it" >&2
  exit 1
fi
# Under node 18 and later the loader would fetch the .wasm by its path, which fetch cannot do.
"$node" --no-experimental-fetch "$web" > "$work/sample-web.txt" 2> "$work/sample-web.log"
"$native" > "$work/sample-native.txt" 2> "$work/sample-native.log"
cat "$work/sample-web.log" "$work/sample-native.log"
cmp "$work/sample-native.txt" "$work/sample-web.txt"
echo "sample: $(grep -vc '^#' "$work/sample-web.txt") lines ($(stat -c %s "$work/sample-web.txt") bytes), identical"
