#!/usr/bin/env bash
# The web client's suites: Vitest for the pure parts, then the end-to-end tests in chromium
# against a real service on loopback, then the screenshots for review.
set -euo pipefail
cd "$(dirname "$0")/.."
QV_ROOT="${QV_ROOT:-$(cd .. && pwd)}"
QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
export QV_ROOT QV_BUILD
if [ ! -d node_modules ]; then npm ci --no-audit --no-fund; fi

echo "== web: unit tests (vitest)"
npx vitest run

service="${QV_SERVICE:-$QV_BUILD/bin/quorvantis-service}"
[ -x "$service" ] || { echo "error: $service is missing; build the service first" >&2; exit 1; }
[ -f dist/index.html ] || { echo "error: web/dist is missing; run web/scripts/build.sh" >&2; exit 1; }
export QV_SERVICE="$service"

# Each end-to-end file starts its own service and browser, so files run side by side.
jobs="${QV_E2E_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}"
echo "== web: end-to-end tests (chromium, $jobs at once)"
node --test --test-concurrency="$jobs" --test-reporter=spec e2e/

echo "== web: screenshots"
node e2e/screenshots.mjs
