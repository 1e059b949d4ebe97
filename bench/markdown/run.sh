#!/bin/sh
# Render time of a 500,000-character note (against markdown-it on the same text, same run) and
# keystroke-to-paint latency in a 10,000-line note, in headless chromium.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node "$here/build.mjs" "$out"
node "$here/measure.mjs" "$out"
