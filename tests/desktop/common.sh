# Sourced by the desktop test scripts: failures are counted, processes started in the
# background (their ids in pids) end with the script, and every wait is bounded.
failures=0
# (each failure also goes to $WORK/failures.txt, which outlives a run that did not show its output)
fail() {
    echo "FAIL: $*" >&2
    [ -d "${WORK:-}" ] && echo "FAIL: $*" >>"$WORK/failures.txt"
    failures=$((failures + 1))
}
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT
# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
    local n=$1
    shift
    for _ in $(seq "$n"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
