#!/bin/sh
# The default files shipped beside the program: the station database built from the snapshot
# passes the plausibility check and finds real stations; the starter library reads back.
set -u
TOOL=$1
WORK=$2
BIN=$(dirname "$TOOL")
SNAPSHOT=$(cd "$(dirname "$0")/../../data" && pwd)/radio-browser-stations-2025-04.xml.gz
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for f in KorvoContents.dat KorvoUser.dat RadioBrowse.dat results.txt; do
    [ -f "$BIN/$f" ] || fail "$f is not beside the program"
done

# The build's own step, repeated here with the check on: it writes only when the check passes.
cp "$BIN/RadioBrowse_CC.txt" "$BIN/RadioBrowse_LC.txt" .
gzip -dc "$SNAPSHOT" >stations.xml
"$TOOL" stations build stations.xml check.dat >build.txt 2>&1 || fail "snapshot build failed: $(cat build.txt)"
[ -f check.dat ] || fail "no database written"
cmp -s check.dat "$BIN/RadioBrowse.dat" || fail "shipped RadioBrowse.dat differs from a fresh build"

"$TOOL" stations search "$BIN/RadioBrowse.dat" --country Germany --tag rock >search.txt 2>&1 ||
    fail "search failed: $(cat search.txt)"
found=$(tail -n +2 search.txt | grep -c "$(printf '\t')")
[ "$found" -gt 10 ] || fail "a search for rock stations in Germany listed $found: $(head -3 search.txt)"
head -1 search.txt | grep -q "Stations" || fail "no result label: $(head -1 search.txt)"

"$TOOL" tree "$BIN/KorvoContents.dat" >tree.txt 2>&1 || fail "starter Contents unreadable: $(cat tree.txt)"
for topic in 'Radio' 'Radio\Jazz' 'Radio\Classical' 'Radio\Rock' 'Radio\Pop' 'News'; do
    grep -qF "$(printf 'topic\t%s\t' "$topic")" tree.txt || fail "starter Contents lacks topic $topic"
done
[ "$(grep -c '^item	AUDU	1	' tree.txt)" -ge 1 ] || fail "starter Contents has no favourite"
[ "$(grep -c '^item	' tree.txt)" -ge 20 ] || fail "starter Contents holds too few stations"
grep '^item' tree.txt | cut -f5 | grep -v '^https://' && fail "a starter station without an https URL"

[ "$failures" = 0 ] && echo "default data: all checks passed"
exit "$failures"
