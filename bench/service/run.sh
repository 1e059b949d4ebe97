#!/usr/bin/env bash
# Throughput of GET /api/iam/me with a signed-in session (an authenticated
# API read: cookie lookup in the database, JSON answer), measured with wrk
# and reported as a ratio to a static file served by the same service in the
# same run.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${QV_BUILD:-$root/build}/bin/quorvantis-service"
command -v wrk >/dev/null || { echo "wrk is not installed (Debian package wrk)" >&2; exit 1; }
duration="${QV_BENCH_SECONDS:-5}"
work="$(mktemp -d /tmp/qv-bench-XXXXXX)"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/web/assets"
echo '<!doctype html><title>bench</title>' > "$work/web/index.html"
head -c 2048 /dev/zero | tr '\0' 'x' > "$work/web/assets/static-2k.js"
"$bin" --listen 127.0.0.1:0 --data-dir "$work/data" --web-root "$work/web" > "$work/service.log" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q "listening on" "$work/service.log" && break; sleep 0.1; done
port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/service.log" | grep -o '[0-9]*$')"
base="http://127.0.0.1:$port"

# Sign in through the outbox like a user would.
curl -s -c "$work/jar" -o /dev/null -H 'content-type: application/json' \
  -d '{"email":"bench@example.com","timezone":"UTC","weekStartDay":1}' "$base/api/iam/magic-link"
for _ in $(seq 100); do ls "$work/data/outbox/"*.eml >/dev/null 2>&1 && break; sleep 0.05; done
token="$(grep -ho 'token=[A-Za-z0-9_-]*' "$work/data/outbox/"*.eml | head -1 | cut -d= -f2)"
curl -s -b "$work/jar" -c "$work/jar" -o /dev/null -H 'content-type: application/json' \
  -d "{\"token\":\"$token\"}" "$base/api/iam/verify"
session="$(awk '$6 == "__Host-quorvantis_session" {print $7}' "$work/jar")"
[ -n "$session" ] || { echo "could not sign in for the benchmark" >&2; exit 1; }

run() {  # prints requests per second
  wrk -t2 -c32 -d"${duration}s" "$@" | awk '/Requests\/sec/ {print $2}'
}
static_rps="$(run "$base/assets/static-2k.js")"
me_rps="$(run -H "Cookie: __Host-quorvantis_session=$session" "$base/api/iam/me")"
echo "static file (2 KiB):        $static_rps requests/s"
echo "GET /api/iam/me (session):  $me_rps requests/s"
awk -v a="$me_rps" -v b="$static_rps" 'BEGIN { printf "ratio me/static: %.2f\n", a / b }'
