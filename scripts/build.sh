#!/usr/bin/env bash
# Builds everything: the graph module (wasm), the web client (web/dist), then
# the native programs (build/bin). Pass --no-bootstrap to skip installing.
source "$(dirname "$0")/lib.sh"

if [ "${1:-}" != "--no-bootstrap" ]; then bash "$QV_ROOT/scripts/bootstrap.sh"; fi

# Each program may bring a build step of its own that runs before the native
# build (the graph's wasm module, the web client's bundle).
for component in graph web; do
  script="$QV_ROOT/$component/scripts/build.sh"
  if [ -f "$script" ]; then
    say "building $component"
    bash "$script"
  fi
done
if [ ! -f "$QV_ROOT/web/dist/index.html" ]; then
  die "web/dist/index.html is missing after the web build"
fi

say "building native programs"
cmake -S "$QV_ROOT" -B "$QV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${QV_BUILD_TYPE:-Release}" >/dev/null
cmake --build "$QV_BUILD" -j "$QV_JOBS"
