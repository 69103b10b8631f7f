#!/bin/sh
# --help, --version, the manual pages and the bash completion: all made from one table, and
# that table names every command there is. The pages render without a warning and hold every
# command and option of --help, and korvo.conf's keys as the README lists them.
# Run as: sh help.sh TOOL WORK (the pages are the build's, in help/ beside bin/)
TOOL=$1 WORK=$2
HELP=$(dirname "$TOOL")/../help
README=$(dirname "$0")/../../README.md
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$TOOL" --help >help.txt 2>err.txt || fail "--help: status $?, $(cat err.txt)"
[ -s err.txt ] && fail "--help complains: $(cat err.txt)"
head -1 help.txt | grep -q "^usage: korvo-tool " || fail "--help: $(head -3 help.txt)"
[ "$("$TOOL" --version)" = "korvo-tool 1.0.0.0" ] || fail "--version: $("$TOOL" --version)"
"$TOOL" no-such-command >out.txt 2>err.txt && fail "an unknown command was accepted"
grep -q "^korvo-tool: unknown command no-such-command" err.txt && grep -q "^usage: korvo-tool" err.txt ||
    fail "unknown command: $(cat err.txt)"

# Each command of the synopsis is one: without its arguments it tells its own usage.
sed -n '/^$/q; s/^\(usage:\)\{0,1\} *korvo-tool \([a-z-]*\( [a-z]*\)\{0,1\}\).*/\2/p' help.txt |
    grep -v '^$' | grep -v '^-' | sed 's/ [A-Z].*//' >commands.txt
[ "$(wc -l <commands.txt)" -ge 10 ] || fail "commands in --help: $(cat commands.txt)"
while read -r command; do
    # shellcheck disable=SC2086
    "$TOOL" $command >out.txt 2>err.txt
    grep -q "unknown command" err.txt && fail "--help names $command, which is no command"
done <commands.txt

# The manual pages: no warning from the formatter, and everything --help names.
for page in korvo korvo-tool; do
    [ -s "$HELP/$page.1" ] && gzip -t "$HELP/$page.1.gz" || fail "no manual page $page.1"
    MANWIDTH=250 MANROFFOPT=-rHY=0 man --warnings -l "$HELP/$page.1" >"$page.txt" 2>"$page.err" || fail "man $page: $?"
    [ -s "$page.err" ] && fail "man $page warns: $(cat "$page.err")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS SETTINGS FILES ENVIRONMENT; do
        grep -q "^$section" "$page.txt" || fail "$page.1 has no $section"
    done
    for variable in KORVO_DEBUG XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR; do
        grep -q "$variable" "$page.txt" || fail "$page.1 does not name $variable"
    done
    sed -n 's/^ *| `\([a-z_]*\)` | .*/\1/p' "$README" >keys.txt
    [ "$(wc -l <keys.txt)" -ge 10 ] || fail "korvo.conf keys in the README: $(cat keys.txt)"
    while read -r key; do grep -q "^ *$key\$" "$page.txt" || fail "$page.1 does not tell the key $key"; done <keys.txt
done
grep -o -- '--[a-z-]*' help.txt | sort -u >options.txt
while read -r option; do grep -q -- "$option" korvo-tool.txt || fail "korvo-tool.1 lacks $option"; done <options.txt
while read -r command; do grep -q "^ *$command\( \|\$\)" korvo-tool.txt || fail "korvo-tool.1 lacks the command $command"; done <commands.txt

# The completion: commands first, a group's words second, a command's options after it.
cat >complete.sh <<'EOF'
. "$1"
words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _korvo_tool; echo "${COMPREPLY[*]}"; }
echo "1: $(words korvo-tool '')"
echo "2: $(words korvo-tool sta)"
echo "3: $(words korvo-tool stations se)"
echo "4: $(words korvo-tool stations search db.dat --mi)"
echo "5: $(words korvo-tool export --u)"
echo "6: $(words korvo-tool streams h)"
EOF
bash complete.sh "$HELP/korvo-tool" >complete.txt 2>&1 || fail "completion: $(cat complete.txt)"
grep -q "^1: .*export.*import.*play.*stations" complete.txt || fail "completion of commands: $(cat complete.txt)"
grep -q "^2: stations$" complete.txt || fail "completion of sta: $(cat complete.txt)"
grep -q "^3: search$" complete.txt || fail "completion of stations se: $(cat complete.txt)"
grep -q "^4: --min-votes --min-clicks$\|^4: --min-clicks --min-votes$" complete.txt ||
    fail "completion of search options: $(cat complete.txt)"
grep -q "^5: --unicode$" complete.txt || fail "completion of export options: $(cat complete.txt)"
grep -q "^6: heal$" complete.txt || fail "completion of streams h: $(cat complete.txt)"

cd / && rm -rf "$WORK"
[ "$failures" = 0 ] && echo "help, manual pages and completion agree"
[ "$failures" = 0 ]
