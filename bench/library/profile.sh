#!/usr/bin/env bash
# Where the time of reading and rewriting a big Contents file goes: perf records
# `korvo-tool export --dat` on a generated library of ITEMS items (default 100000), written to
# /dev/null, and prints the functions that took the most samples.
#
# usage: bench/library/profile.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  an optimised build with symbols (default build-rel), as for run.sh
# needs: perf (Debian package linux-perf; run as root, the script installs it when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build-rel}" && pwd)
work=${2:-$(mktemp -d /tmp/korvo-profile-library.XXXXXX)}
items=${ITEMS:-100000}
if ! command -v perf >/dev/null && [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends linux-perf >/dev/null
fi
command -v perf >/dev/null || { echo "profile.sh needs perf (linux-perf)" >&2; exit 1; }
[ -x "$build/bin/korvo-tool" ] && [ -x "$build/bin/bench_library_gen" ] ||
    { echo "build korvo-tool and bench_library_gen in $build first" >&2; exit 1; }
mkdir -p "$work"
cd "$work"
"$build/bin/bench_library_gen" "$items" "lib$items.dat" "lib$items.sqlite"
# ten runs in one recording, so that a short run still gives enough samples
perf record -q -F 5000 -g -o perf.data -- sh -c \
    "for i in 1 2 3 4 5 6 7 8 9 10; do '$build/bin/korvo-tool' export --dat lib$items.dat /dev/null >/dev/null; done"
perf report -i perf.data --comm korvo-tool --no-children --stdio -g none --percent-limit 0.8 2>/dev/null |
    grep '%'
echo "recording in $work/perf.data (perf report -i $work/perf.data)"
