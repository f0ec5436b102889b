# Shared shell routines of the project's scripts. Sourced, not run.
set -euo pipefail

# File globs (the order of db/ files) sort the same on every machine.
export LC_COLLATE=C
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${MZYS_BUILD_DIR:-$ROOT/build}
PG_BIN=/usr/lib/postgresql/15/bin
SCHEMA_OWNER=qv_hospital
# The bootstrap login of the two-stage connect: it may read only the schema password row
# and write connection rows (db/schema grants it exactly that).
BOOT_ROLE=mzys_boot

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  zlib1g-dev libgtest-dev nettle-dev libxlsxwriter-dev libminizip-dev
  libcurl4-openssl-dev qt6-webengine-dev python3-pyftpdlib
  postgresql-15 postgresql-client-15 libpq-dev
  fonts-wqy-microhei poppler-utils clang-format
  rime-data-pinyin-simp rime-data-wubi
)

log() { printf '%s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    log "需要 root 权限安装软件包: $*"; return 1; fi
}

# Installs the Debian packages that are missing; quiet and quick when all are there.
ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# ccache keys carry the absolute paths of the compile: with the checkout as ccache's base
# folder (paths under it are hashed relative to it) and the debug paths mapped to "." in
# CMakeLists.txt, a fresh clone in another folder reuses what an earlier checkout on this
# machine compiled. The cache itself stays outside the checkout, where a fresh clone and
# `git clean` do not reach it.
ccache_setup() {
  command -v ccache >/dev/null || return 0
  export CCACHE_BASEDIR=$ROOT
  local dir
  dir=$(ccache --get-config cache_dir 2>/dev/null) || return 0
  case "$dir/" in
    "$ROOT"/*) export CCACHE_DIR=/var/tmp/mzys-ccache-$(id -u)
               log "ccache: the cache $dir lies inside the checkout; using $CCACHE_DIR" ;;
  esac
}

# The hit rate of this build alone. Other checkouts on the machine share the cache and its
# counters, so the counters are not zeroed: this build's compiles log their results to a
# file of their own.
BUILD_CACHE_NOTE="ccache off"
ccache_log_start() {
  BUILD_CACHE_LOG=""
  command -v ccache >/dev/null && [ "${CCACHE_DISABLE:-}" != 1 ] || return 0
  BUILD_CACHE_LOG=$(mktemp "${TMPDIR:-/tmp}/mzys-ccache-stats.XXXXXX")
  export CCACHE_STATSLOG=$BUILD_CACHE_LOG
}
ccache_log_end() {
  [ -n "${BUILD_CACHE_LOG:-}" ] || return 0
  local hits misses
  hits=$(grep -cE '^(direct|preprocessed)_cache_hit$' "$BUILD_CACHE_LOG" || true)
  misses=$(grep -cx 'cache_miss' "$BUILD_CACHE_LOG" || true)
  rm -f "$BUILD_CACHE_LOG"
  unset CCACHE_STATSLOG
  if [ $((hits + misses)) -eq 0 ]; then BUILD_CACHE_NOTE="ccache: nothing to compile"
  else BUILD_CACHE_NOTE="ccache: $((100 * hits / (hits + misses)))% hits, $hits of $((hits + misses)) compiles"; fi
}

# Builds incrementally: build [TARGET…] (everything by default). CMake configures the
# folder the first time; after that ninja re-runs CMake by itself whenever CMakeLists.txt,
# a file of cmake/ or a folder's list of sources changed, before it builds anything. The
# options below are passed again when they differ from the ones the folder was configured
# with, so a change here takes effect too. Only the progress lines are dropped; a failed
# build fails the caller, so that no stale program is tested or started.
MZYS_CMAKE_OPTIONS=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
build() {
  local targets=() stamp=$BUILD_DIR/.mzys-configure-options rc=0
  [ $# -eq 0 ] || targets=(--target "$@")
  ccache_setup
  if [ ! -f "$BUILD_DIR/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${MZYS_CMAKE_OPTIONS[*]}" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" "${MZYS_CMAKE_OPTIONS[@]}" >/dev/null || return
    printf '%s' "${MZYS_CMAKE_OPTIONS[*]}" >"$stamp"
  fi
  ccache_log_start
  cmake --build "$BUILD_DIR" "${targets[@]}" -- -j"${MZYS_JOBS:-$(nproc)}" | { grep -v '^\[' || true; } || rc=$?
  ccache_log_end
  return $rc
}

# --- private PostgreSQL cluster -------------------------------------------------
# As root the cluster runs as the postgres OS user; otherwise as the calling user.
# It listens on a Unix socket in its own folder only. Administration goes through
# peer authentication of that OS user; every other login needs its password.
pg_os_user() { if [ "$(id -u)" = 0 ]; then echo postgres; else id -un; fi; }
# As root it starts in / : the postgres user may not reach the caller's folder (a checkout
# under /root), and psql and pg_ctl would warn that they cannot change to it. Every path
# handed to it is absolute.
as_pg() { if [ "$(id -u)" = 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi; }

PG_PORT=5432

pg_init() {  # DATA_DIR
  local data=$1 su
  su=$(pg_os_user)
  if [ ! -f "$data/PG_VERSION" ]; then
    mkdir -p "$data"
    [ "$(id -u)" = 0 ] && chown postgres:postgres "$data"
    chmod 700 "$data"
    as_pg "$PG_BIN/initdb" -D "$data" -U "$su" -E UTF8 --locale=C.UTF-8 --auth-local=peer --auth-host=reject >/dev/null
    cat >"$data/pg_hba.conf.new" <<HBA
# The administrator of this private cluster: the OS user that runs it.
local all $su peer
# Everyone else, the workstation included, logs in with a password.
local all all scram-sha-256
HBA
    mv "$data/pg_hba.conf.new" "$data/pg_hba.conf"
    [ "$(id -u)" = 0 ] && chown postgres:postgres "$data/pg_hba.conf"
    cat >>"$data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$data'
port = $PG_PORT
password_encryption = 'scram-sha-256'
max_connections = 200
shared_buffers = 128MB
fsync = ${PG_FSYNC:-on}
# The commit time of every row's transaction, so that psql can show which rows one save
# committed together (each statement runs in a savepoint of its own, so the rows of one
# save carry different xmin values but one commit).
track_commit_timestamp = on
CONF
  fi
}

pg_start() {  # DATA_DIR
  local data=$1
  if ! as_pg "$PG_BIN/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    # The socket goes where the cluster is now: a kept or demo cluster copied or moved to
    # another folder would otherwise listen in the old one, or collide with its original.
    as_pg "$PG_BIN/pg_ctl" -D "$data" -o "-k '$data'" -l "$data/server.log" -w start >/dev/null
  fi
}

pg_stop() {  # DATA_DIR
  as_pg "$PG_BIN/pg_ctl" -D "$1" -m fast -w stop >/dev/null 2>&1 || true
}

# Huge pages for the shared memory of a stopped private cluster: pg_huge_pages DATA_DIR.
# Every server process maps the shared buffers; in 4 kB pages that is a page table of its
# own per process, which the kernel keeps up (faults, access bits) for each of them. With
# a hundred workstations, two hundred processes, that upkeep took most of this machine's
# processor time (pgbench's read-only statements at 100 clients: 12,700 a second on 4 kB
# pages, 188,000 on 2 MB pages; 16 clients: 123,000 and 207,000). As root the pages the
# cluster needs (postgres -C shared_memory_size_in_huge_pages) are added to the kernel's
# pool, and the pool is set back when the script ends (pg_huge_pages_release, after the
# cluster stopped); otherwise, or when the kernel cannot find them, the server runs on
# 4 kB pages (huge_pages = try) and a note says so.
HUGE_PAGES_BEFORE=""
pg_huge_pages() {
  local data=$1 need free total
  if [ "$(id -u)" != 0 ] || [ ! -w /proc/sys/vm/nr_hugepages ]; then
    log "note: not root: the server's shared memory stays in 4 kB pages (see README, The database)"
    return 0
  fi
  need=$(pg_huge_pages_need "$data")
  [ "$need" -gt 0 ] || return 0
  [ -n "$HUGE_PAGES_BEFORE" ] || HUGE_PAGES_BEFORE=$(cat /proc/sys/vm/nr_hugepages)
  # Memory split up by the page cache may hold too few free runs of 2 MB: the kernel then
  # finds fewer pages than asked for, and is asked again once it has moved pages together,
  # and a last time once the clean page cache (files read earlier) is dropped.
  local try
  for try in 1 2 3; do
    free=$(huge_pages_free)
    total=$(cat /proc/sys/vm/nr_hugepages)
    [ "$free" -lt "$need" ] || break
    echo $((total + need - free)) >/proc/sys/vm/nr_hugepages 2>/dev/null || true
    free=$(huge_pages_free)
    [ "$free" -lt "$need" ] || break
    case $try in
      1) echo 1 >/proc/sys/vm/compact_memory 2>/dev/null || true ;;
      2) sync; echo 1 >/proc/sys/vm/drop_caches 2>/dev/null || true
         echo 1 >/proc/sys/vm/compact_memory 2>/dev/null || true ;;
    esac
  done
  free=$(huge_pages_free)
  [ "$free" -ge "$need" ] ||
    log "note: the kernel found $free of the $need huge pages the server needs: its shared memory stays in 4 kB pages"
}
# Whether the kernel's free huge pages hold the shared memory of a stopped private
# cluster (as root, after pg_huge_pages): pg_huge_pages_enough DATA_DIR.
pg_huge_pages_enough() {
  local need
  [ "$(id -u)" = 0 ] || return 1
  need=$(pg_huge_pages_need "$1")
  [ "$need" -gt 0 ] && [ "$(huge_pages_free)" -ge "$need" ]
}
# The huge pages the shared memory of a stopped private cluster takes (0 when the server
# does not say): pg_huge_pages_need DATA_DIR.
pg_huge_pages_need() {
  local need
  need=$(as_pg "$PG_BIN/postgres" -D "$1" -C shared_memory_size_in_huge_pages 2>/dev/null) || need=0
  [[ "$need" =~ ^[0-9]+$ ]] || need=0
  echo "$need"
}
huge_pages_free() { awk '/^HugePages_Free:/ { print $2 }' /proc/meminfo; }
pg_huge_pages_release() {
  [ -z "$HUGE_PAGES_BEFORE" ] || echo "$HUGE_PAGES_BEFORE" >/proc/sys/vm/nr_hugepages 2>/dev/null || true
}

# The shared memory a running private cluster holds in huge pages, in MB (0 when none):
# pg_huge_pages_used DATA_DIR.
pg_huge_pages_used() {
  local pid
  pid=$(head -1 "$1/postmaster.pid" 2>/dev/null) || { echo 0; return; }
  # The mappings in pages larger than 4 kB, whether touched yet or not.
  awk '/^Size:/ { size = $2 } /^KernelPageSize:/ { if ($2 > 4) sum += size } END { printf "%d\n", sum / 1024 }' \
    "/proc/$pid/smaps" 2>/dev/null || echo 0
}

# A cluster in a fresh folder under /tmp for one run, stopped and removed when the script
# exits; nothing in it needs to survive a crash, so it runs without fsync.
# pg_throwaway NAME sets PGDATA_DIR.
pg_throwaway() {
  PGDATA_DIR=$(mktemp -d "/tmp/mzys-$1.XXXXXX")
  if [ "$(id -u)" = 0 ]; then chown postgres:postgres "$PGDATA_DIR"; fi
  trap 'pg_stop "$PGDATA_DIR"; rm -rf "$PGDATA_DIR"; pg_huge_pages_release' EXIT
  PG_FSYNC=off pg_init "$PGDATA_DIR"
  pg_start "$PGDATA_DIR"
}

# What a benchmark's server keeps through a crash, as its output says it:
# bench_durability DATA_DIR prints "server: fsync = …, synchronous_commit = …" (a
# throwaway cluster runs without fsync, which a hospital's server never does: its commits
# then wait for the disk, and the figures beside this line do not include that wait).
bench_durability() {
  local f s
  read -r f s < <(pg_psql "$1" postgres -A -t -F ' ' -c "SELECT current_setting('fsync'), current_setting('synchronous_commit')")
  if [ "$f" = on ]; then
    echo "server: fsync = $f, synchronous_commit = $s"
  else
    echo "server: fsync = $f, synchronous_commit = $s (a throwaway cluster: commits do not wait for the disk as on a hospital's server)"
  fi
}

# A streaming hot standby of a running private cluster, in a fresh folder under /tmp,
# started and listening on a socket in its own folder: pg_standby PRIMARY_DIR sets
# STANDBY_DIR. The primary lets its administrator replicate and keeps WAL for a standby
# that falls behind; the standby is copied by pg_basebackup -R, which writes the
# connection to the primary into it. The caller stops and removes it (pg_stop).
pg_standby() {
  local primary=$1 su
  su=$(pg_os_user)
  if ! grep -q '^local replication' "$primary/pg_hba.conf"; then
    echo "local replication $su peer" | as_pg tee -a "$primary/pg_hba.conf" >/dev/null
    echo "wal_keep_size = '1GB'" | as_pg tee -a "$primary/postgresql.conf" >/dev/null
    as_pg "$PG_BIN/pg_ctl" -D "$primary" reload >/dev/null
  fi
  STANDBY_DIR=$(mktemp -d "/tmp/mzys-standby.XXXXXX")
  if [ "$(id -u)" = 0 ]; then chown postgres:postgres "$STANDBY_DIR"; fi
  chmod 700 "$STANDBY_DIR"
  # The primary's socket lies in its data folder: the copy skips the socket (with a
  # warning) but takes its lock file and the server log, which go.
  local out
  out=$(as_pg "$PG_BIN/pg_basebackup" -h "$primary" -p "$PG_PORT" -U "$su" -D "$STANDBY_DIR" -R -X stream -c fast 2>&1) \
    || { log "$out"; return 1; }
  rm -f "$STANDBY_DIR"/.s.PGSQL.*.lock "$STANDBY_DIR/server.log"
  # The copy's settings are the primary's: its socket goes to its own folder.
  printf "unix_socket_directories = '%s'\nhot_standby = on\n" "$STANDBY_DIR" \
    | as_pg tee -a "$STANDBY_DIR/postgresql.conf" >/dev/null
  as_pg "$PG_BIN/pg_ctl" -D "$STANDBY_DIR" -l "$STANDBY_DIR/server.log" -w start >/dev/null
}

# psql as the cluster's administrator: pg_psql DATA_DIR DB [psql args…]
pg_psql() {
  local data=$1 db=$2; shift 2
  as_pg psql -X -q -v ON_ERROR_STOP=1 -h "$data" -p "$PG_PORT" -U "$(pg_os_user)" -d "$db" "$@"
}

# Creates a database of the schema owner: pg_create_db DATA_DIR DB. Collation C: the
# lookup lists are ordered by code point anyway, and only under C does a plain btree
# index serve both a LIKE prefix and the order of the list (dictionary lookups per key).
pg_create_db() {
  pg_psql "$1" postgres -c "CREATE DATABASE $2 OWNER $SCHEMA_OWNER TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'" >/dev/null
}

# The psql line that sets variable NAME to VALUE: psql_set NAME VALUE. Secrets reach psql
# this way, through its standard input; on its command line (-v) every local user could
# read them in the process list. printf is the shell's own, so no process carries them.
psql_set() {
  local v=${2//\\/\\\\}
  v=${v//\'/\'\'}
  v=${v//$'\n'/\\n}
  printf '\\set %s %s\n' "$1" "'$v'"
}

# Creates or updates a login role with a password: pg_role DATA_DIR ROLE PASSWORD [ATTRS]
pg_role() {
  local data=$1 role=$2 pw=$3 attrs=${4:-}
  { psql_set pw "$pw"; cat <<SQL; } | pg_psql "$data" postgres -v role="$role" >/dev/null
SELECT format('CREATE ROLE %I LOGIN', :'role') WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'role') \gexec
SELECT format('ALTER ROLE %I LOGIN PASSWORD %L $attrs', :'role', :'pw') \gexec
SQL
}

random_password() { head -c 18 /dev/urandom | base64 | tr -d '/+=' ; }

# Builds the schema into an empty database: build_schema DATA_DIR DB
# Every file of db/schema, then db/routines, then (with DEMO=1) db/demo, in name order,
# as the schema owner with the owner's schema first on the search path.
build_schema() {
  local data=$1 db=$2 files=() f
  pg_psql "$data" "$db" -v owner="$SCHEMA_OWNER" <<'SQL' >/dev/null
SELECT format('CREATE SCHEMA IF NOT EXISTS %I AUTHORIZATION %I', :'owner', :'owner') \gexec
CREATE EXTENSION IF NOT EXISTS pg_trgm;
SQL
  for f in "$ROOT"/db/schema/*.sql "$ROOT"/db/routines/*.sql; do [ -f "$f" ] && files+=("$f"); done
  if [ "${DEMO:-0}" = 1 ]; then for f in "$ROOT"/db/demo/*.sql; do [ -f "$f" ] && files+=("$f"); done; fi
  # The administrator's psql may not reach the checkout (a private home folder), so
  # the files go in through standard input, in one transaction.
  { echo "BEGIN;"; echo "SET ROLE $SCHEMA_OWNER;"; echo "SET search_path = $SCHEMA_OWNER, public;";
    echo "SET client_min_messages = warning;"; echo "\\set owner $SCHEMA_OWNER"; echo "\\set boot_role $BOOT_ROLE";
    for f in "${files[@]}"; do echo "\\echo ${f#$ROOT/}"; cat "$f"; echo; done; echo "COMMIT;"; } \
    | pg_psql "$data" "$db" >/dev/null
}

# A hash of everything that goes into a database, to tell when the demo must be rebuilt.
schema_hash() { cat "$ROOT"/db/*/*.sql 2>/dev/null | sha256sum | cut -c1-16; }
