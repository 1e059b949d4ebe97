#!/usr/bin/env bash
# Throughput of authenticated API reads with a signed-in session, measured
# with wrk and reported as a ratio to a static file served by the same
# service in the same run: GET /api/iam/me (cookie lookup, JSON answer), the
# paged listing of a folder of 100 notes in an account of QV_BENCH_NOTES
# (default 20,000) notes, and the read of a 50,000-character note. Latency
# (p50, p99) is wrk's at the measured rate: this wrk has no fixed-rate mode.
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

echo "filling the account (${QV_BENCH_NOTES:-20000} notes)..."
read -r folder long_note < <(node "$root/bench/service/fill.mjs" "$base" "$session" "${QV_BENCH_NOTES:-20000}")

run() {  # prints "requests/s p50 p99"
  wrk -t2 -c32 -d"${duration}s" --latency "$@" | awk '
    /Requests\/sec/ {rps = $2}
    $1 == "50%" {p50 = $2}
    $1 == "99%" {p99 = $2}
    END {print rps, p50, p99}'
}
cookie="Cookie: __Host-quorvantis_session=$session"
read -r static_rps static_p50 static_p99 < <(run "$base/assets/static-2k.js")
report() {  # name rps p50 p99
  awk -v n="$1" -v a="$2" -v b="$static_rps" -v p50="$3" -v p99="$4" \
    'BEGIN { printf "%-44s %9.0f requests/s, p50 %s, p99 %s, ratio to static %.2f\n", n, a, p50, p99, a / b }'
}
echo "static file (2 KiB):                          $static_rps requests/s, p50 $static_p50, p99 $static_p99"
read -r rps p50 p99 < <(run -H "$cookie" "$base/api/iam/me")
report "GET /api/iam/me (session):" "$rps" "$p50" "$p99"
read -r rps p50 p99 < <(run -H "$cookie" "$base/api/notes/children?folderId=$folder&limit=50")
report "GET /api/notes/children (folder of 100):" "$rps" "$p50" "$p99"
read -r rps p50 p99 < <(run -H "$cookie" "$base/api/notes/$long_note")
report "GET /api/notes/:id (50,000 characters):" "$rps" "$p50" "$p99"
