#!/usr/bin/env bash
# Playlist and Media Record Format import benchmark: `korvo-tool import` of an M3U of N
# entries and of the same items as a record file, both under a topic of an existing library.
# The time must grow with N, not with its square; the goal for 20,000 M3U entries is < 0.5 s.
#
# usage: bench/import/run.sh [BUILD_DIR] [WORK_DIR]
#   BUILD_DIR  an optimised build (default build-rel):
#              cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-rel korvo-tool
#   WORK_DIR   where the files go (default a new folder under /tmp)
# needs: hyperfine; set SIZES to change the entry counts (default 2500 10000 20000).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build-rel}" && pwd)
work=${2:-$(mktemp -d /tmp/korvo-bench-import.XXXXXX)}
tool=$build/bin/korvo-tool
command -v hyperfine >/dev/null || { echo "run.sh needs hyperfine" >&2; exit 1; }
[ -x "$tool" ] || { echo "build korvo-tool in $build first" >&2; exit 1; }
mkdir -p "$work"
cd "$work"
printf '#EXTM3U\n#EXTINF:-1,Start\nhttp://start.example/live\n' >seed.m3u
"$tool" import --m3u --topic Radio seed.m3u none.dat lib.dat >/dev/null
for n in ${SIZES:-2500 10000 20000}; do
    # an IPTV-like list: titles with commas, now and then a non-http entry that is skipped
    awk -v n="$n" 'BEGIN {
        print "#EXTM3U"
        for (i = 0; i < n; i++) {
            printf "#EXTINF:-1 tvg-id=\"ch%d\" group-title=\"Group %d\",Channel %d, HD\n", i, i % 50, i
            if (i % 97 == 0) printf "rtsp://cam%d.example/live\n", i
            else printf "http://stream%d.example.org/live/channel%d.m3u8\n", i, i
        }
    }' >"list$n.m3u"
    "$tool" import --m3u --topic TV "list$n.m3u" lib.dat "m3u$n.dat" >/dev/null
    "$tool" export --mrf "m3u$n.dat" "records$n.txt" >/dev/null
    echo "== $n entries"
    hyperfine -N --warmup 1 --runs 5 --export-json "times$n.json" \
        "$tool import --m3u --topic TV list$n.m3u lib.dat out-m3u$n.dat" \
        "$tool import --mrf --topic Imported records$n.txt lib.dat out-mrf$n.dat"
done
echo "files in $work"
