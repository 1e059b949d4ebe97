#!/usr/bin/env bash
# Builds everything and starts the service on its embedded defaults:
# http://localhost:8080, SQLite and files under ./data, e-mail to data/outbox.
source "$(dirname "$0")/lib.sh"
bash "$QV_ROOT/scripts/build.sh"
say "starting Quorvantis at http://localhost:8080"
cd "$QV_ROOT"
exec "$QV_BUILD/bin/quorvantis-service" --web-root "$QV_ROOT/web/dist" "$@"
