# Source it: starts a private PostgreSQL server from Debian's package on a
# free loopback port, with its own data folder, exports QV_PG_ADMIN_URL, and
# stops and removes it when the calling script exits.
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL server binaries not found (package postgresql)" >&2; exit 1; }
pgdir="$(mktemp -d /tmp/qv-pg-XXXXXX)"
pgport="$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')"
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root: it runs as the postgres user.
  id postgres >/dev/null 2>&1 || useradd --system --no-create-home postgres
  chown postgres "$pgdir"
  as_pg=(runuser -u postgres --)
fi
stop_test_postgres() {
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
trap stop_test_postgres EXIT
"${as_pg[@]}" "$pgbin/initdb" -D "$pgdir/data" -U qv --auth=trust -E UTF8 >/dev/null
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w \
  -o "-c listen_addresses=127.0.0.1 -p $pgport -k $pgdir -c fsync=off -c max_connections=200" start >/dev/null
export QV_PG_ADMIN_URL="postgresql://qv@127.0.0.1:$pgport/postgres"
