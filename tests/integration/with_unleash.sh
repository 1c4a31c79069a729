#!/usr/bin/env bash
# Starts a real Unleash server for one test run and runs the given command against it:
# PostgreSQL in a temporary folder, listening on 127.0.0.1 only, and the pinned
# unleash-server from build/unleash-server (tests/integration/install_unleash.sh puts it
# there), with version checks and telemetry off and fresh tokens made at start. The command
# finds the server in its environment:
#   VEXLO_TEST_UNLEASH_URL             http://127.0.0.1:<port>
#   VEXLO_TEST_UNLEASH_ADMIN_TOKEN     an admin API token
#   VEXLO_TEST_UNLEASH_FRONTEND_TOKEN  a frontend API token for the "development" environment
# Both servers are stopped and the folder removed when the command ends, however it ends.
#
#   tests/integration/with_unleash.sh <command> [arguments...]
# Exits with 77 (a skipped test for ctest) when PostgreSQL, Node or the server is missing.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
unleash_dir="${VEXLO_UNLEASH_DIR:-$root/build/unleash-server}"
pg_bin="${VEXLO_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"

if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ] || ! command -v node >/dev/null; then
  echo "with_unleash: PostgreSQL or Node is missing (scripts/deps installs them); skipped" >&2
  exit 77
fi
if ! "$root/tests/integration/install_unleash.sh" "$unleash_dir"; then
  echo "with_unleash: unleash-server could not be installed (scripts/deps installs it); skipped" >&2
  exit 77
fi

started=$(date +%s%N)
# As root, under /tmp: the database's user must be able to reach its folder.
tmp_parent="${TMPDIR:-/tmp}"
[ "$(id -u)" -ne 0 ] || tmp_parent=/tmp
work="$(mktemp -d "$tmp_parent/vexlo-unleash.XXXXXX")"
pg_pid="" node_pid=""
cleanup() {
  local status=$?
  [ -n "$node_pid" ] && kill "$node_pid" 2>/dev/null && wait "$node_pid" 2>/dev/null
  if [ -n "$pg_pid" ] && kill -0 "$pg_pid" 2>/dev/null; then
    kill -INT "$pg_pid" 2>/dev/null # a fast shutdown
    for _ in $(seq 100); do kill -0 "$pg_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pg_pid" 2>/dev/null || true
  fi
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "--- unleash log (last lines)" >&2; tail -n 30 "$work/unleash.log" >&2 2>/dev/null || true
    echo "--- postgres log (last lines)" >&2; tail -n 15 "$work/postgres.log" >&2 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# PostgreSQL refuses to run as root: there, it runs as "nobody" in a folder of its own.
as_db_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_db_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  chmod 755 "$work"
  mkdir -m 700 "$work/db"
  chown nobody:nogroup "$work/db"
else
  mkdir -m 700 "$work/db"
fi

free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'
}
wait_for() { # <seconds> <what> <command...>: polls the command until it succeeds
  local limit=$(($1 * 10)) what=$2; shift 2
  for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "with_unleash: $what did not come up in time" >&2
  return 1
}

"${as_db_user[@]}" "$pg_bin/initdb" -D "$work/db/data" -U unleash --auth=trust -E UTF8 \
  --no-instructions >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
for attempt in 1 2 3; do
  pg_port=$(free_port)
  "${as_db_user[@]}" "$pg_bin/postgres" -D "$work/db/data" -p "$pg_port" -c listen_addresses=127.0.0.1 \
    -c unix_socket_directories="$work/db" -c fsync=off -c synchronous_commit=off \
    -c full_page_writes=off >"$work/postgres.log" 2>&1 &
  pg_pid=$!
  if wait_for 30 PostgreSQL "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" -U unleash -d postgres; then break; fi
  kill "$pg_pid" 2>/dev/null || true; wait "$pg_pid" 2>/dev/null || true; pg_pid=""
  [ "$attempt" -lt 3 ] || exit 1
done
pg_ready=$(date +%s%N)

secret() { od -An -N16 -tx1 /dev/urandom | tr -d ' \n'; }
admin_token="*:*.$(secret)"
frontend_token="*:development.$(secret)"
for attempt in 1 2 3; do
  port=$(free_port)
  (
    cd "$unleash_dir"
    exec env DATABASE_URL="postgres://unleash@127.0.0.1:$pg_port/postgres" DATABASE_SSL=false \
      HTTP_HOST=127.0.0.1 HTTP_PORT="$port" UNLEASH_URL="http://127.0.0.1:$port" \
      CHECK_VERSION=false SEND_TELEMETRY=false LOG_LEVEL=warn \
      INIT_ADMIN_API_TOKENS="$admin_token" INIT_FRONTEND_API_TOKENS="$frontend_token" \
      TZ=UTC node node_modules/unleash-server/dist/server.js
  ) >"$work/unleash.log" 2>&1 &
  node_pid=$!
  if wait_for 120 "Unleash" curl -sf "http://127.0.0.1:$port/health"; then break; fi
  kill "$node_pid" 2>/dev/null || true; wait "$node_pid" 2>/dev/null || true; node_pid=""
  [ "$attempt" -lt 3 ] || exit 1
done
ready=$(date +%s%N)
echo "with_unleash: PostgreSQL up in $(((pg_ready - started) / 1000000)) ms, Unleash on port $port" \
  "after $(((ready - started) / 1000000)) ms in all"

export VEXLO_TEST_UNLEASH_URL="http://127.0.0.1:$port"
export VEXLO_TEST_UNLEASH_ADMIN_TOKEN="$admin_token"
export VEXLO_TEST_UNLEASH_FRONTEND_TOKEN="$frontend_token"
"$@"
