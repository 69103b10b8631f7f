#!/bin/sh
# Every file korvo-tool writes survives a kill in the middle of the write: the target holds its
# old bytes or the whole new file, and the next write clears what the killed one left behind.
set -u
TOOL=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

BIG="0 1 100 4096 50000"
# a library big enough that a write takes several buffers
i=0
{
    echo "#EXTM3U"
    while [ $i -lt 3000 ]; do
        echo "#EXTINF:-1,Station number $i"
        echo "http://radio$i.example/stream/live.mp3"
        i=$((i + 1))
    done
} >big.m3u
"$TOOL" import --m3u --topic Radio big.m3u none.dat lib.dat >/dev/null || fail "could not make the library"

# NAME OUT "OFFSETS" command...: OUT starts as "old"; killed at a few byte offsets it stays "old";
# a run without the limit then writes it whole and leaves no temporary file.
check() {
    name=$1 out=$2 offsets=$3
    shift 3
    rm -f "$out" && "$@" >/dev/null 2>&1 && cp "$out" want.bin || { fail "$name: plain run failed"; return; }
    for limit in $offsets; do
        printf old >"$out"
        KORVO_TEST_WRITE_LIMIT=$limit "$@" >/dev/null 2>&1
        rc=$?
        [ "$rc" = 137 ] || fail "$name at $limit: exited $rc instead of being killed"
        [ "$(cat "$out")" = old ] || fail "$name at $limit: the target changed"
    done
    ls ./*.tmp-* >/dev/null 2>&1 || fail "$name: the killed writer left no temporary file (did it write at all?)"
    "$@" >/dev/null 2>&1 || fail "$name: run after the kills failed"
    cmp -s "$out" want.bin || fail "$name: the run after the kills wrote something else"
    if ls ./*.tmp-* >/dev/null 2>&1; then fail "$name: temporary files left: $(ls ./*.tmp-*)"; fi
}

check "export --dat" out.dat "$BIG" "$TOOL" export --dat lib.dat out.dat
check "export --mrf" out.txt "$BIG" "$TOOL" export --mrf --unicode lib.dat out.txt
check "export --m3u" out.m3u "$BIG" "$TOOL" export --m3u lib.dat out.m3u
check "import" imp.dat "$BIG" "$TOOL" import --m3u --topic Jazz big.m3u lib.dat imp.dat
check "init-user" user.dat "0 1 100" "$TOOL" init-user user.dat

# a linked target keeps its link
mkdir -p real && printf old >real/linked.m3u && ln -s real/linked.m3u link.m3u
"$TOOL" export --m3u lib.dat link.m3u >/dev/null || fail "export through a link failed"
[ -L link.m3u ] || fail "the link was replaced by a file"
cmp -s real/linked.m3u out.m3u || fail "the linked file does not hold the export"

[ "$failures" = 0 ] || exit 1
echo "all write-kill checks passed"
