#!/usr/bin/env bash
# Contents file benchmark: a generated library of ITEMS items is read and rewritten by
# `korvo-tool export --dat` (the program's own reader and writer); the anchor is SQLite's shell
# reading and printing the same rows from a table. Both write to /dev/null, so the figure is
# reading, building and writing, not the disk; a second pair writes the Contents to a real file
# (the temporary file, the flush to disk and the rename), which SQLite's printing never does.
# Both are timed in the same run (hyperfine); the rewritten file is checked byte for byte.
#
# usage: bench/library/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  an optimised build (default build-rel):
#              cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
#              ninja -C build-rel korvo-tool bench_library_gen
#   WORK_DIR   where the files go (default a new folder under /tmp); on a disk, not tmpfs,
#              the flush to disk is part of the second figure.
# needs: hyperfine, sqlite3 (the shell), cmp (Debian packages hyperfine sqlite3 diffutils; run
# as root, the script installs what is missing); ITEMS changes the sizes (default 100000 1000000).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build-rel}" && pwd)
work=${2:-$(mktemp -d /tmp/korvo-bench-library.XXXXXX)}
tool=$build/bin/korvo-tool
gen=$build/bin/bench_library_gen
missing=()
for need in hyperfine sqlite3 cmp; do
    command -v "$need" >/dev/null || missing+=("$need")
done
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" = 0 ]; then
    pkgs=()
    for need in "${missing[@]}"; do
        case $need in cmp) pkgs+=(diffutils) ;; *) pkgs+=("$need") ;; esac
    done
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${pkgs[@]}" >/dev/null
fi
for need in hyperfine sqlite3 cmp; do
    command -v "$need" >/dev/null || { echo "run.sh needs $need" >&2; exit 1; }
done
[ -x "$tool" ] && [ -x "$gen" ] || { echo "build korvo-tool and bench_library_gen in $build first" >&2; exit 1; }
mkdir -p "$work"
cd "$work"
for n in ${ITEMS:-100000 1000000}; do
    "$gen" "$n" "lib$n.dat" "lib$n.sqlite"
    "$tool" export --dat "lib$n.dat" "out$n.dat" >/dev/null
    cmp "lib$n.dat" "out$n.dat" || { echo "the rewritten file differs from the one read" >&2; exit 1; }
    echo "== $n items: $(stat -c %s "lib$n.dat") bytes; $(sqlite3 "lib$n.sqlite" 'SELECT count(*) FROM items') rows"
    # hyperfine sends what a command prints to /dev/null
    hyperfine -N --warmup 1 --runs 11 --export-json "times$n.json" \
        "$tool export --dat lib$n.dat /dev/null" \
        "sqlite3 lib$n.sqlite 'SELECT * FROM items'"
    hyperfine -N --warmup 1 --runs 5 --export-json "times$n-disk.json" \
        "$tool export --dat lib$n.dat out$n.dat"
done
echo "files in $work"
