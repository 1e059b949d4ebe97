#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite:
# native unit tests (CTest), the service's API tests on SQLite and on
# PostgreSQL, then each program's own suites (web, graph, host).
source "$(dirname "$0")/lib.sh"

bash "$QV_ROOT/scripts/build.sh"

passed=0
failed=0
failures=()
# Every suite has a time limit, so a hung browser or window cannot stall
# the whole run; a suite that hits it counts as failed.
suite() {
  local name="$1" minutes="$2"; shift 2
  say "suite: $name"
  if timeout --kill-after=30s "${minutes}m" "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
  fi
}

suite "native unit tests" 15 ctest --test-dir "$QV_BUILD" --output-on-failure -j "$QV_JOBS"
suite "service API on SQLite" 10 bash "$QV_ROOT/service/tests/api/run.sh" sqlite
suite "service API on PostgreSQL" 10 bash "$QV_ROOT/service/tests/api/run.sh" postgres
for component in web graph host; do
  script="$QV_ROOT/$component/scripts/test.sh"
  [ -f "$script" ] && suite "$component" 25 bash "$script"
done

if [ "$failed" -gt 0 ]; then
  printf 'failed suites: %s\n' "${failures[*]}" >&2
fi
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
