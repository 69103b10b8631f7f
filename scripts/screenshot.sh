#!/usr/bin/env bash
# Starts Korvo under Xvfb on the default data (a fresh user data folder) and saves a picture
# of the screen: scripts/screenshot.sh [OUT.png] (default docs/screenshot.png).
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-docs/screenshot.png}")
BUILD=${KORVO_BUILD_DIR:-build}
if [ ! -x "$BUILD/bin/korvo" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$BUILD" -j "$(nproc)" --target korvo
fi
mkdir -p "$(dirname "$OUT")"
DATA_HOME=$(mktemp -d)
trap 'rm -rf "$DATA_HOME"' EXIT
cd "$BUILD/bin"
XDG_DATA_HOME="$DATA_HOME" xvfb-run -a -s '-screen 0 1000x700x24' bash -c '
  ./korvo & pid=$!
  # wait (at most 20 s) until the main window is mapped, then let it paint
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q "\"KORVO\"" && break
    sleep 0.2
  done
  sleep 1.5
  import -window root "$0"
  kill $pid
  wait $pid 2>/dev/null || true
' "$OUT"
echo "saved $OUT"
