#!/usr/bin/env bash
# The host's integration suites: the real window under Xvfb, driven through
# WebKitWebDriver, with a private D-Bus session and Secret Service.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export QV_BUILD="${QV_BUILD:-$here/../build}"
export QV_HOST_BUILD="${QV_HOST_BUILD:-$QV_BUILD}"
for program in "$QV_HOST_BUILD/bin/quorvantis" "$QV_HOST_BUILD/host/quorvantis-testhost"; do
  [ -x "$program" ] || { echo "error: $program is missing; build first" >&2; exit 1; }
done
# The identifier this build was configured with names the lock, the log and
# the Secret Service item the suites look at.
identifier="$(sed -n 's/^QV_HOST_IDENTIFIER:[A-Z]*=//p' "$QV_HOST_BUILD/CMakeCache.txt" 2>/dev/null || true)"
[ -n "$identifier" ] && export QV_HOST_IDENTIFIER="$identifier"
# Debian's interpreter carries the packaged pytest and python3-xlib.
export PYTHONDONTWRITEBYTECODE=1
cd "$here/tests/integration"
exec /usr/bin/python3 -m pytest -p no:cacheprovider -q "$@"
