#!/usr/bin/env bash
# Builds everything and runs the benchmarks in bench/.
source "$(dirname "$0")/lib.sh"
bash "$QV_ROOT/scripts/build.sh"
for b in "$QV_ROOT"/bench/*/run.sh; do
  [ -f "$b" ] || continue
  say "bench: $(basename "$(dirname "$b")")"
  bash "$b"
done
