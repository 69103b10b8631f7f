#!/bin/sh
# korvo-tool tree, export and import on real files: exact output, messages, exit statuses.
set -u
TOOL=$1
WORK=$2
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# expect STATUS EXPECTED_STDOUT EXPECTED_STDERR -- command...
expect() {
    want_rc=$1 want_out=$2 want_err=$3
    shift 3
    "$@" >out.txt 2>err.txt
    rc=$?
    [ "$rc" = "$want_rc" ] || fail "$* exited $rc, wanted $want_rc: $(cat err.txt)"
    [ "$(cat out.txt)" = "$want_out" ] || fail "$* printed [$(cat out.txt)], wanted [$want_out]"
    [ "$(cat err.txt)" = "$want_err" ] || fail "$* said [$(cat err.txt)], wanted [$want_err]"
}
TAB=$(printf '\t')

printf '#EXTM3U\r\n#EXTINF:-1,Jazz One\r\nhttp://jazz.example/live.mp3\r\n/local/file.mp3\r\n#EXTINF:-1,Video\r\nhttp://tv.example/a.mp4\r\n' >jazz.m3u
printf '[playlist]\nFile1=http://talk.example/stream\nTitle1=Talk, live\n' >talk.pls
printf 'RADIO,Radio\n' >TopicAlias.txt

# import into a Contents that does not exist yet, then into the result
expect 0 "2 Media Items placed under Radio Topic." "" "$TOOL" import --m3u --topic Radio jazz.m3u none.dat a.dat
expect 0 "1 Media Items placed under Imported Media Topic." "" "$TOOL" import --pls talk.pls a.dat b.dat

expect 0 "topic${TAB}Radio${TAB}1${TAB}0
item${TAB}AUDU${TAB}0${TAB}Jazz One${TAB}http://jazz.example/live.mp3${TAB}Radio
item${TAB}VIDU${TAB}0${TAB}Video${TAB}http://tv.example/a.mp4${TAB}Radio
topic${TAB}Imported Media${TAB}1${TAB}1
item${TAB}AUDU${TAB}0${TAB}Talk, live${TAB}http://talk.example/stream${TAB}Imported Media" "" "$TOOL" tree b.dat

# the alias table of the current folder is applied on the way out and back
tr -d "\000" <b.dat | grep -q "RADIO" || fail "alias not written to b.dat"

expect 0 "2 Topics and 3 Media items saved to c.dat." "" "$TOOL" export --dat b.dat c.dat
cmp -s b.dat c.dat || fail "a .dat export differs from its source"
expect 0 "3 Media records saved to b.txt." "" "$TOOL" export --mrf --aliases b.dat b.txt
grep -q "^RADIO" b.txt || fail "--aliases did not write the alias"
expect 0 "3 Media records saved to u.txt." "" "$TOOL" export --mrf --unicode b.dat u.txt
[ "$(head -c 2 u.txt | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "--unicode wrote no byte-order mark"
expect 0 "3 Media records saved to b.m3u." "" "$TOOL" export --m3u b.dat b.m3u
[ "$(head -n 2 b.m3u | tr -d '\r')" = "
#EXTM3U" ] || fail "m3u head"

# overwrite with the record file: the same tree again
expect 0 "Contents overwritten with 3 Media Items." "" "$TOOL" import --mrf u.txt a.dat d.dat
"$TOOL" tree b.dat >tb.txt && "$TOOL" tree d.dat >td.txt && cmp -s tb.txt td.txt || fail "overwrite import differs"
expect 0 "" "" "$TOOL" import --dat b.dat none.dat e.dat
cmp -s b.dat e.dat || fail ".dat import did not copy the Contents"
printf '\001\000\000\000\000\000\000\000' >emptytree.dat
expect 0 "" "" "$TOOL" import --dat emptytree.dat b.dat h.dat
cmp -s emptytree.dat h.dat || fail "an empty Contents file did not replace the Contents"

# failures: message on standard error, status 1, no output file
expect 1 "" "missing.dat was not found." "$TOOL" tree missing.dat
expect 1 "" "Import from nothing.txt failed." "$TOOL" import --mrf nothing.txt b.dat f.dat
[ ! -e f.dat ] || fail "failed import wrote its output"
printf '\001\000\000\000\001\000\000\000\001\000\000\000\377\376\377\020ab' >broken.dat
"$TOOL" tree broken.dat >out.txt 2>err.txt && fail "broken file accepted"
grep -q "^The Contents file could not be read" err.txt || fail "broken file message: $(cat err.txt)"
# a damaged real library: its second half zeroed, or its head in a 1 GiB sparse file
BIN=$(cd "$(dirname "$TOOL")" && pwd)
size=$(wc -c <"$BIN/KorvoContents.dat")
head -c $((size / 2)) "$BIN/KorvoContents.dat" >zeroed.dat
head -c $((size - size / 2)) /dev/zero >>zeroed.dat
head -c 64 "$BIN/KorvoContents.dat" >sparse.dat
truncate -s 1G sparse.dat
for f in zeroed.dat sparse.dat; do
    expect 1 "" "The Contents file could not be read: Unexpected file format in $f.
The Contents were left as they were." "$TOOL" tree $f
done
rm -f sparse.dat
: >empty.dat
expect 1 "" "Export to x.txt failed." "$TOOL" export --mrf empty.dat x.txt
expect 1 "" "usage: korvo-tool export (--dat|--mrf|--m3u) [--unicode] [--aliases] [--exclude-disc] IN.dat OUT" \
    "$TOOL" export --dat --mrf b.dat x
"$TOOL" import --dat --topic X b.dat a.dat g.dat 2>/dev/null && fail "--topic accepted for --dat"

cd / && rm -rf "$WORK"
[ "$failures" = 0 ] && echo "all korvo-tool file commands passed"
[ "$failures" = 0 ]
