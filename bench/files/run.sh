#!/usr/bin/env bash
# Upload and download throughput of one large file (1 GiB unless
# QV_BENCH_BYTES says otherwise) through the embedded object store, against
# cp of the same file on the same disk in the same run, with the service's
# peak resident memory (which stays far below the file's size: bodies are
# streamed, never held whole).
#
# The store flushes an upload to disk before acknowledging it, so uploads
# are also compared with cp followed by a flush of the copy.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${QV_BUILD:-$root/build}/bin/quorvantis-service"
[ -x "$bin" ] || { echo "no service binary at $bin; build first" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 1; }
bytes="${QV_BENCH_BYTES:-1073741824}"
work="$(mktemp -d "${QV_BENCH_DIR:-/tmp}/qv-bench-files-XXXXXX")"
pid=""
stop_service() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
  fi
}
trap 'stop_service; rm -rf "$work"' EXIT

seconds() { local t0 t1; t0="$(date +%s.%N)"; "$@"; t1="$(date +%s.%N)"; awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'; }
rate() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%8.1f MiB/s", b / 1048576 / s }'; }
json() { node -e 'let s="";process.stdin.on("data",d=>s+=d).on("end",()=>{const v=JSON.parse(s);console.log(eval("v."+process.argv[1]))})' "$1"; }

mkdir -p "$work/web"
echo '<!doctype html><title>bench</title>' > "$work/web/index.html"
head -c "$bytes" /dev/urandom > "$work/source.bin"
sync

cp_s="$(seconds cp "$work/source.bin" "$work/copy.bin")"
rm -f "$work/copy.bin"
cp_sync_s="$(seconds sh -c "cp '$work/source.bin' '$work/copy.bin' && sync '$work/copy.bin'")"
rm -f "$work/copy.bin"
echo "file: $((bytes / 1048576)) MiB"
echo "cp:                          $(rate "$cp_s")  (${cp_s} s)"
echo "cp + flush to disk:          $(rate "$cp_sync_s")  (${cp_sync_s} s)"

# One pass: a fresh service, a signed-in user, one upload and one download.
measure() {
  local label="$1"; shift
  local data="$work/data-$label"
  "$bin" --listen 127.0.0.1:0 --data-dir "$data" --web-root "$work/web" \
    --max-file-bytes "$bytes" --storage-quota-bytes 0 "$@" > "$work/service-$label.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$work/service-$label.log" && break; sleep 0.1; done
  local port base token
  port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/service-$label.log" | grep -o '[0-9]*$')"
  base="http://127.0.0.1:$port"
  local jar="$work/jar-$label"
  curl -s -c "$jar" -o /dev/null -H 'content-type: application/json' \
    -d '{"email":"bench@example.com","timezone":"UTC","weekStartDay":1}' "$base/api/iam/magic-link"
  for _ in $(seq 100); do ls "$data/outbox/"*.eml >/dev/null 2>&1 && break; sleep 0.05; done
  token="$(grep -ho 'token=[A-Za-z0-9_-]*' "$data/outbox/"*.eml | head -1 | cut -d= -f2)"
  curl -s -b "$jar" -c "$jar" -o /dev/null -H 'content-type: application/json' \
    -d "{\"token\":\"$token\"}" "$base/api/iam/verify"
  local started file_id put_url get_url up_s down_s peak_kib
  started="$(curl -s -b "$jar" -H 'content-type: application/json' \
    -d "{\"name\":\"big.bin\",\"size\":$bytes,\"contentType\":\"application/octet-stream\"}" \
    "$base/api/files/uploads")"
  file_id="$(echo "$started" | json file.id)"
  put_url="$(echo "$started" | json upload.url)"
  up_s="$(seconds curl -sf -o /dev/null -T "$work/source.bin" \
    -H "Content-Type: application/octet-stream" -H "Expect:" "$put_url")"
  curl -sf -b "$jar" -X POST -o /dev/null "$base/api/files/$file_id/complete"
  get_url="$(curl -s -b "$jar" "$base/api/files/$file_id/url?download=true" | json url)"
  down_s="$(seconds curl -sf -o "$work/download.bin" "$get_url")"
  cmp -s "$work/source.bin" "$work/download.bin" || { echo "the downloaded bytes differ" >&2; exit 1; }
  rm -f "$work/download.bin"
  peak_kib="$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")"
  stop_service
  rm -rf "$data"
  echo "$label: upload (PUT, flushed)   $(rate "$up_s")  (${up_s} s)"
  echo "$label: download (GET to disk)  $(rate "$down_s")  (${down_s} s)"
  awk -v u="$up_s" -v d="$down_s" -v c="$cp_s" -v cs="$cp_sync_s" -v l="$label" 'BEGIN {
    printf "%s: ratio upload/cp %.2f, upload/(cp + flush) %.2f, download/cp %.2f\n", l, c / u, cs / u, c / d }'
  echo "$label: service peak memory $((peak_kib / 1024)) MiB"
}

measure "service"
