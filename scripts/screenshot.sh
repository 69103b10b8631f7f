#!/usr/bin/env bash
# Pictures for the README, taken under Xvfb with a window manager (openbox) on the default
# data and a fresh user data folder: scripts/screenshot.sh [FOLDER] (default docs/) saves
#   screenshot.png         the main window with its status bar
#   screenshot-search.png  Search Radio Stations with the results of a search
#   screenshot-video.png   a generated test video playing in the right pane
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-docs}")
BUILD=${KORVO_BUILD_DIR:-build}
if [ ! -x "$BUILD/bin/korvo" ] || [ ! -x "$BUILD/bin/test_gui" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$BUILD" -j "$(nproc)" --target korvo test_gui
fi
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# the status bar shows from the start: the window's remembered placement says so
mkdir -p "$WORK/config/Korvo"
printf 'x=40\ny=30\nwidth=1100\nheight=700\nmaximized=0\nleft_width=260\nstatus_bar=1\n' >"$WORK/config/Korvo/window.conf"

(cd "$BUILD/bin" && XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
  xvfb-run -a -s '-screen 0 1180x800x24' bash -c '
  set -e
  openbox --sm-disable >/dev/null 2>&1 &
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  ./korvo >/dev/null 2>&1 & pid=$!
  # wait (at most 20 s) until the main window is mapped, then let it paint
  for _ in $(seq 100); do
    xdotool search --name "^KORVO$" >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 1.5
  import -window root "$0/screenshot.png"
  # Tools, Search For Radio Stations (the fourth entry), then Search Database (the default button)
  xdotool search --name "^KORVO$" windowactivate --sync 2>/dev/null || true
  xdotool key --delay 300 alt+t Down Down Down
  sleep 0.3
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --name "^Search Radio Stations$" >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 1
  # a word in the station names, then Return for the default button, Search Database
  dlg=$(xdotool search --name "^Search Radio Stations$" | head -1)
  xdotool mousemove --window "$dlg" 100 147 click 1
  sleep 0.3
  xdotool type --delay 80 "jazz"
  xdotool key Return
  sleep 2
  import -window root "$0/screenshot-search.png"
  kill $pid
  wait $pid 2>/dev/null || true
' "$OUT")

# the video picture comes from the GUI test that plays a generated clip
[ -n "${SKIP_VIDEO:-}" ] || (cd "$BUILD" && KORVO_SHOT_DIR="$OUT" xvfb-run -a -s '-screen 0 1600x1200x24' \
  ctest --timeout 300 -R 'PlayFromList.VideoSwapsInTheVideoView' >/dev/null) || echo "the video picture was not taken"
[ -f "$OUT/playing.png" ] && mv "$OUT/playing.png" "$OUT/screenshot-video.png"
echo "saved in $OUT"
