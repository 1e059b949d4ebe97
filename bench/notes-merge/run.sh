#!/bin/sh
# Three-way merge of two edited copies of a 20,000-line note: the client's mergeText in headless
# chromium against `git merge-file` on the same three files, in the same run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
node "$here/build.mjs" "$out"
node "$here/measure.mjs" "$out"
