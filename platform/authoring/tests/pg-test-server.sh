#!/usr/bin/env bash
# A throw-away PostgreSQL server on loopback for the authoring database tests.
#
#   pg-test-server.sh start DIR [PORT]   PORT 0 or absent: a free port is picked
#   pg-test-server.sh stop DIR
#
# The cluster lives in a temporary folder under /tmp (short, so the socket path
# fits); DIR records where, and holds "server" (127.0.0.1:PORT) for the tests.
# The role QELM_PG_USER (default usrelm) with password QELM_PG_PASSWORD (default
# tavrok) may log on over TCP with that password only, may create databases,
# and owns the database "orvet".
# Exit 77 when no PostgreSQL server binaries are installed (the tests then fail
# naming the package, or skip when QELM_TESTS_MAY_SKIP=1).
set -euo pipefail

usage() {
    echo "usage: $0 start DIR [PORT] | stop DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
state=$2
port=${3:-0}
pg_user=${QELM_PG_USER:-usrelm}
pg_password=${QELM_PG_PASSWORD:-tavrok}

find_bindir() {
    local dir
    dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
    [ -n "$dir" ] && [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && echo "$dir"
}

# PostgreSQL refuses to run as root: as root the server runs as "postgres"
# (or a system user made for the purpose) and owns its folder.
server_user() {
    if [ "$(id -u)" -ne 0 ]; then
        id -un
    elif getent passwd postgres >/dev/null; then
        echo postgres
    else
        getent passwd qelmtest >/dev/null ||
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin qelmtest
        echo qelmtest
    fi
}

as_server_user() {
    if [ "$(id -u)" -ne 0 ]; then
        "$@"
    else
        runuser -u "$(server_user)" -- "$@"
    fi
}

# A start that fails leaves nothing running and no temporary folder behind.
fail() {
    [ -z "${1:-}" ] || cat "$1" >&2
    stop_server
    exit 1
}

port_in_use() {
    command -v ss >/dev/null && [ -n "$(ss -Hltn "sport = :$1" 2>/dev/null)" ]
}

stop_server() {
    [ -f "$state/tmpdir" ] || return 0
    local tmp bindir
    tmp=$(cat "$state/tmpdir")
    bindir=$(find_bindir || true)
    if [ -n "$bindir" ] && [ -f "$tmp/data/postmaster.pid" ]; then
        as_server_user "$bindir/pg_ctl" stop -D "$tmp/data" -m fast -w -t 60 >/dev/null || true
    fi
    case "$tmp" in /tmp/qelm-pg.*) rm -rf "$tmp" ;; esac
    rm -f "$state/tmpdir" "$state/server" "$state/port"
}

start_server() {
    local bindir tmp user attempt try_port
    bindir=$(find_bindir) || {
        stop_server
        echo "PostgreSQL server binaries not found under /usr/lib/postgresql/*/bin (apt-get install postgresql)" >&2
        exit 77
    }
    mkdir -p "$state"
    stop_server
    user=$(server_user)
    tmp=$(mktemp -d /tmp/qelm-pg.XXXXXX)
    echo "$tmp" >"$state/tmpdir"
    chmod 700 "$tmp"
    [ "$(id -u)" -ne 0 ] || chown "$user" "$tmp"

    # The superuser's password is random and used only by this script.
    local superpw
    superpw=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    (umask 077 && printf '%s\n' "$superpw" >"$tmp/superpw")
    [ "$(id -u)" -ne 0 ] || chown "$user" "$tmp/superpw"

    as_server_user "$bindir/initdb" -D "$tmp/data" -U qelmadmin --pwfile="$tmp/superpw" \
        --auth-host=scram-sha-256 --auth-local=reject --no-locale -E UTF8 >"$tmp/initdb.log" 2>&1 || fail "$tmp/initdb.log"

    for attempt in 1 2 3 4 5 6 7 8 9 10; do
        try_port=$port
        if [ "$try_port" = 0 ]; then
            try_port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
            port_in_use "$try_port" && continue
        fi
        if as_server_user "$bindir/pg_ctl" start -D "$tmp/data" -w -t 60 -l "$tmp/server.log" \
            -o "-c listen_addresses=127.0.0.1 -p $try_port -c unix_socket_directories='$tmp' \
                -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c shared_buffers=16MB" \
            >/dev/null; then
            port=$try_port
            break
        fi
        if [ "$port" != 0 ] || ! grep -q "could not bind\|could not create any TCP/IP sockets" "$tmp/server.log"; then
            fail "$tmp/server.log"
        fi
    done
    if [ "$port" = 0 ]; then
        echo "no free port found for PostgreSQL" >&2
        fail
    fi

    # The role and its password go in through psql variables, never spliced by hand.
    PGPASSWORD=$superpw "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U qelmadmin -d postgres \
        -v user="$pg_user" -v password="$pg_password" >/dev/null <<'SQL' || fail
CREATE ROLE :"user" LOGIN CREATEDB PASSWORD :'password';
CREATE DATABASE orvet OWNER :"user";
SQL
    echo "$port" >"$state/port"
    echo "127.0.0.1:$port" >"$state/server"
    echo "PostgreSQL $(basename "$(dirname "$bindir")") on 127.0.0.1:$port (cluster $tmp)"
}

case "$action" in
start) start_server ;;
stop) stop_server ;;
*) usage ;;
esac
