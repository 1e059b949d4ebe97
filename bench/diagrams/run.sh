#!/bin/sh
# Frame time of panning a 10,000-element diagram (2,000 free strokes) against plain Canvas 2D
# drawing of the same geometry, and rebasing that scene (parse, merge, serialise) against
# JSON.parse plus JSON.stringify, in the same headless chromium run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node "$here/build.mjs" "$out"
node "$here/measure.mjs" "$out"
