#!/usr/bin/env bash
# Start-up benchmark: exec to a painted main window for Korvo with the default data (the
# shipped station database and starter library) and with a library of 100,000 items, against
# VLC reaching its window, empty and with the same 100,000 items as a playlist (exported by
# korvo-tool, loaded without starting to play), in turns on an X server of its own (Xvfb with
# openbox).
#
# usage: bench/startup/run.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  an optimised build (default build-rel):
#              cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
#              ninja -C build-rel korvo korvo_data bench_startup bench_library_gen
# KORVO_BENCH_VERBOSE=1 prints the time of every drawing.
# needs: xvfb-run, openbox, vlc (Debian packages xvfb xauth openbox vlc; run as root, the script
# installs what is missing), libxdamage-dev to build the watcher; nothing else may draw on the
# benchmark's display.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build-rel}" && pwd)
runs=${2:-7}
if [ "$(id -u)" = 0 ] && ! { command -v xvfb-run && command -v openbox && command -v vlc; } >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth openbox vlc >/dev/null
fi
for need in xvfb-run openbox vlc; do
    command -v "$need" >/dev/null || { echo "run.sh needs $need" >&2; exit 1; }
done
for exe in korvo korvo-tool bench_startup bench_library_gen; do
    [ -x "$build/bin/$exe" ] || { echo "build $exe in $build first" >&2; exit 1; }
done
# Everything runs on a display of its own, with a window manager.
if [ -z "${KORVO_BENCH_DISPLAY:-}" ]; then
    KORVO_BENCH_DISPLAY=1 exec xvfb-run -a -s '-screen 0 1600x1200x24' "$0" "$build" "$runs"
fi
work=$(mktemp -d /tmp/korvo-bench-startup.XXXXXX)
wm=
trap 'if [ -n "$wm" ]; then kill $wm 2>/dev/null || true; fi; rm -rf "$work"' EXIT

# Each program gets a home of its own, so none finds the user's settings, and a first-start
# run (the warm-up round) has written what a second start finds.
mkdir -p "$work/default/data" "$work/big/data/Korvo" "$work/vlc"
"$build/bin/bench_library_gen" 100000 "$work/big/data/Korvo/KorvoContents.dat" "$work/big.sqlite" >/dev/null
"$build/bin/korvo-tool" export --m3u "$work/big/data/Korvo/KorvoContents.dat" "$work/big.m3u" >/dev/null
[ "$(grep -c '^http' "$work/big.m3u")" = 100000 ] || { echo "the playlist does not hold the 100,000 items" >&2; exit 1; }

openbox >/dev/null 2>&1 &
wm=$!
sleep 1

# VLC refuses to run as root: there it runs as nobody, with a copy of the display's cookie.
vlc=(env HOME="$work/vlc" XDG_CONFIG_HOME="$work/vlc")
if [ "$(id -u)" = 0 ]; then
    cp "${XAUTHORITY:?}" "$work/vlc/Xauthority"
    chown -R nobody:nogroup "$work/vlc"
    chmod 711 "$work"
    chmod 644 "$work/big.m3u"
    vlc=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${vlc[@]}" XAUTHORITY="$work/vlc/Xauthority")
fi

cd "$build/bin"  # Korvo finds its default files in the folder it starts in
"$build/bin/bench_startup" ${KORVO_BENCH_VERBOSE:+-v} -n "$runs" \
    "korvo (default data)~vlc=env HOME=$work/default XDG_DATA_HOME=$work/default/data XDG_CONFIG_HOME=$work/default $build/bin/korvo" \
    "korvo (100,000 items)~vlc (100,000-item playlist)=env HOME=$work/big XDG_DATA_HOME=$work/big/data XDG_CONFIG_HOME=$work/big $build/bin/korvo" \
    "vlc=${vlc[*]} vlc --no-qt-privacy-ask --no-qt-error-dialogs" \
    "vlc (100,000-item playlist)=${vlc[*]} vlc --no-qt-privacy-ask --no-qt-error-dialogs --no-playlist-autostart $work/big.m3u"
