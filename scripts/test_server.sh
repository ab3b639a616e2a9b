#!/usr/bin/env bash
# A private PostgreSQL server for one test run, sourced by scripts/test.sh (or by hand:
# `source scripts/test_server.sh && qv_test_server_start`, later `qv_test_server_stop`).
#
# The server keeps its data in a temporary folder and listens on its own unix socket in that
# folder only (no TCP), so it never meets a server of the machine or of another run. Run as root,
# it runs as the unprivileged user "nobody" (the server refuses to run as root). Its socket folder
# may be entered by its owner only, which is why the test role needs no password.
#
# On success QV_TEST_POSTGRES holds the connection string the tests use; where the server cannot
# be started it stays unset, the reason is printed, and the tests on the server say they were
# skipped.

qv_pg_bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  if command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
    dirname "$(command -v initdb)"
    return 0
  fi
  return 1
}

qv_test_server_start() {
  unset QV_TEST_POSTGRES
  local bin
  if ! bin=$(qv_pg_bindir); then
    echo "-- no PostgreSQL server installed (initdb, pg_ctl): the tests on the server are skipped"
    return 0
  fi
  QV_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-pg.XXXXXX")
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$QV_PG_DIR"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  chmod 700 "$QV_PG_DIR"
  if ! "${as[@]}" "$bin/initdb" -D "$QV_PG_DIR/data" -U quorvane -A trust -E UTF8 --locale=C \
    >"$QV_PG_DIR/initdb.log" 2>&1; then
    echo "-- the private PostgreSQL server could not be made (initdb): the tests on the server are skipped"
    tail -5 "$QV_PG_DIR/initdb.log"
    return 0
  fi
  # Enough connections for parallel test programs, each with a few stations.
  if ! "${as[@]}" "$bin/pg_ctl" -D "$QV_PG_DIR/data" -l "$QV_PG_DIR/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$QV_PG_DIR' -c max_connections=200 -c fsync=off" \
    start >/dev/null; then
    echo "-- the private PostgreSQL server did not start: the tests on the server are skipped"
    tail -5 "$QV_PG_DIR/server.log"
    return 0
  fi
  QV_PG_AS=("${as[@]}")
  QV_PG_BIN=$bin
  export QV_TEST_POSTGRES="host=$QV_PG_DIR port=5432 dbname=postgres user=quorvane"
  echo "-- private PostgreSQL server in $QV_PG_DIR"
}

qv_test_server_stop() {
  [ -n "${QV_PG_DIR:-}" ] || return 0
  if [ -n "${QV_PG_BIN:-}" ]; then
    "${QV_PG_AS[@]}" "$QV_PG_BIN/pg_ctl" -D "$QV_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$QV_PG_DIR"
  unset QV_PG_DIR QV_PG_BIN QV_TEST_POSTGRES
}
