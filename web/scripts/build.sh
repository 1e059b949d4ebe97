#!/usr/bin/env bash
# Builds the web client into web/dist: type-check, bundle, service worker and CSP hashes.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -d node_modules ]; then npm ci --no-audit --no-fund; fi
npm run build --silent
for f in dist/index.html dist/sw.js dist/manifest.webmanifest dist/csp-hashes.txt; do
  [ -f "$f" ] || { echo "error: $f is missing after the web build" >&2; exit 1; }
done
