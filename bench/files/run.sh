#!/usr/bin/env bash
# Upload and download throughput of one large file (1 GiB unless
# QV_BENCH_BYTES says otherwise) through the embedded object store, against
# cp of the same file on the same disk in the same run, and the service's
# peak resident memory (which must stay far below the file's size: bodies
# are streamed, never held whole).
#
# The store flushes an upload to disk before acknowledging it, so the upload
# is also compared with cp followed by a flush of the copy.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${QV_BUILD:-$root/build}/bin/quorvantis-service"
[ -x "$bin" ] || { echo "no service binary at $bin; build first" >&2; exit 1; }
bytes="${QV_BENCH_BYTES:-1073741824}"
work="$(mktemp -d "${QV_BENCH_DIR:-/tmp}/qv-bench-files-XXXXXX")"
pid=""
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"' EXIT

mkdir -p "$work/web"
echo '<!doctype html><title>bench</title>' > "$work/web/index.html"
"$bin" --listen 127.0.0.1:0 --data-dir "$work/data" --web-root "$work/web" \
  --max-file-bytes "$bytes" --storage-quota-bytes 0 > "$work/service.log" 2>&1 &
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
api() { curl -s -b "$work/jar" -H 'content-type: application/json' "$@"; }
json() { node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{const v=JSON.parse(s);console.log(eval("v."+process.argv[1]))})' "$1"; }

head -c "$bytes" /dev/urandom > "$work/source.bin"
sync
seconds() { local t0 t1; t0="$(date +%s.%N)"; "$@"; t1="$(date +%s.%N)"; awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'; }

cp_s="$(seconds cp "$work/source.bin" "$work/copy.bin")"
rm -f "$work/copy.bin"
cp_sync_s="$(seconds sh -c "cp '$work/source.bin' '$work/copy.bin' && sync '$work/copy.bin'")"
rm -f "$work/copy.bin"

started="$(api -d "{\"name\":\"big.bin\",\"size\":$bytes,\"contentType\":\"application/octet-stream\"}" "$base/api/files/uploads")"
file_id="$(echo "$started" | json file.id)"
put_url="$(echo "$started" | json upload.url)"
up_s="$(seconds curl -sf -o /dev/null -T "$work/source.bin" -H "Content-Type: application/octet-stream" -H "Expect:" "$put_url")"
api -X POST -o /dev/null "$base/api/files/$file_id/complete"
get_url="$(api "$base/api/files/$file_id/url?download=true" | json url)"
down_s="$(seconds curl -sf -o "$work/download.bin" "$get_url")"
cmp -s "$work/source.bin" "$work/download.bin" || { echo "the downloaded bytes differ" >&2; exit 1; }
peak_kib="$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"

mib="$(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1048576 }')"
rate() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%8.1f MiB/s", b / 1048576 / s }'; }
echo "file: $mib MiB"
echo "cp:                      $(rate "$cp_s")  (${cp_s} s)"
echo "cp + flush to disk:      $(rate "$cp_sync_s")  (${cp_sync_s} s)"
echo "upload (PUT, flushed):   $(rate "$up_s")  (${up_s} s)"
echo "download (GET to disk):  $(rate "$down_s")  (${down_s} s)"
awk -v u="$up_s" -v d="$down_s" -v c="$cp_s" -v cs="$cp_sync_s" 'BEGIN {
  printf "ratio upload/cp: %.2f   upload/(cp + flush): %.2f   download/cp: %.2f\n", c / u, cs / u, c / d }'
echo "service peak memory: $((peak_kib / 1024)) MiB"
