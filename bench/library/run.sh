#!/usr/bin/env bash
# Contents file benchmark: a generated library of ITEMS items is read and rewritten by
# `korvo-tool export --dat` (the program's own reader and writer, through the temporary file,
# the flush to disk and the rename); the anchor is SQLite's shell reading and printing the
# same rows from a table. Both are timed in the same run, alternating, by hyperfine.
#
# usage: bench/library/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  an optimised build (default build-rel):
#              cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
#              ninja -C build-rel korvo-tool bench_library_gen
#   WORK_DIR   where the files go (default a new folder under /tmp); on a disk, not tmpfs,
#              the flush to disk is part of the figure.
# needs: hyperfine, sqlite3 (the shell), cmp; set ITEMS to change the sizes (default 100000 1000000).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build-rel}" && pwd)
work=${2:-$(mktemp -d /tmp/korvo-bench-library.XXXXXX)}
tool=$build/bin/korvo-tool
gen=$build/bin/bench_library_gen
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
    echo "== $n items: $(stat -c %s "lib$n.dat") bytes"
    hyperfine -N --warmup 1 --runs 7 --export-json "times$n.json" \
        "$tool export --dat lib$n.dat out$n.dat" \
        "sqlite3 lib$n.sqlite 'SELECT * FROM items'"
done
echo "files in $work"
