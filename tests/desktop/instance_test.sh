#!/usr/bin/env bash
# One program per user: a second start hands its file or URL to the running program over the
# session bus and ends; the running one comes forward and plays it. Without a bus a start is
# on its own. Also the command line's own answers (--version, a bad option).
# Run as: dbus-run-session -- xvfb-run -a bash instance_test.sh BIN MEDIA WORK
set -u
. "$(dirname "$0")/common.sh"
BIN=$1 MEDIA=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK/prog" "$WORK/xdg" "$WORK/config" "$WORK/clips" || exit 1
call() { gdbus call --session --dest org.mpris.MediaPlayer2.korvo --object-path /org/mpris/MediaPlayer2 --method "$@"; }
prop() { call org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"; }
status_is() { [ "$(prop PlaybackStatus)" = "(<'$1'>,)" ]; }
# The program's main windows, of any process (titles start with KORVO).
main_windows() { wmctrl -lp | awk '{ w = $1; p = $3; $1 = $2 = $3 = $4 = ""; sub(/^ +/, "") } /^KORVO/ { print w, p }'; }
shot() { import -window root "$WORK/$1.png" 2>/dev/null; }
# The program from its folder (a built program finds its default files in the folder it starts in).
start() {
    (cd "$WORK/prog" && XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/config" NO_AT_BRIDGE=1 exec "$BIN/korvo" "$@")
}

# Without a display: the version; a bad option is refused with the usage.
out=$(env -u DISPLAY "$BIN/korvo" --version 2>&1)
[ "$out" = "korvo 1.0.0.0" ] || fail "--version: $out"
env -u DISPLAY "$BIN/korvo" --no-such-option >"$WORK/bad.txt" 2>&1
rc=$?
[ $rc = 2 ] && grep -q "unknown option --no-such-option" "$WORK/bad.txt" && grep -q "^usage: korvo" "$WORK/bad.txt" ||
    fail "bad option: status $rc, $(cat "$WORK/bad.txt")"

openbox >/dev/null 2>&1 &
pids+=($!)
wait_for 50 wmctrl -m || fail "no window manager"

cd "$WORK/prog" || exit 1
for f in res LAV AsyncCd help Curl_Local; do ln -s "$BIN/$f" "$f"; done
cp "$BIN/RadioBrowse.dat" "$BIN/results.txt" "$BIN/KorvoUser.dat" "$BIN/KorvoContents.dat" .
printf 'video_sink=fakesink sync=true\naudio_sink=fakesink sync=true\n' >korvo.conf
cp "$MEDIA/a.mp3" "$WORK/clips/first song.mp3"
cp "$MEDIA/av.mp4" "$WORK/clips/clip.mp4"

# The first start, with a file named relative to the folder it is started in.
KORVO_DEBUG=1 start "../clips/first song.mp3" >"$WORK/first.log" 2>&1 &
FIRST=$!
pids+=($FIRST)
wait_for 600 status_is Playing || {
    shot first
    fail "the first start does not play its file: $(cat "$WORK/first.log")"
}
prop Metadata | grep -q "'xesam:url': <'file://$WORK/clips/first%20song.mp3'>" || fail "first file: $(prop Metadata)"
wait_for 50 test "$(main_windows | wc -l)" = 1 || fail "windows after the first start: $(main_windows)"
WID=$(main_windows | awk '{ print $1 }')
call org.mpris.MediaPlayer2.Player.Stop >/dev/null
wait_for 50 status_is Stopped || fail "no stop"

# A second start with a file:// URI (what the launcher's %U gives): it ends at once, the first
# plays the clip, and there is still one window, the first one's.
start "file://$WORK/clips/clip.mp4" >"$WORK/second.log" 2>&1 &
SECOND=$!
wait_for 100 eval '! kill -0 $SECOND' || fail "the second start did not end"
wait $SECOND
rc=$?
[ $rc = 0 ] || fail "second start: status $rc, $(cat "$WORK/second.log")"
wait_for 100 status_is Playing || fail "the first does not play the second's file: $(prop PlaybackStatus)"
prop Metadata | grep -q "'xesam:url': <'file://$WORK/clips/clip.mp4'>" || fail "second file: $(prop Metadata)"
shot handed-over
sleep 0.5
[ "$(main_windows | awk '{ print $1 }')" = "$WID" ] || fail "windows after the second start: $(main_windows)"
call org.mpris.MediaPlayer2.Player.Stop >/dev/null
wait_for 50 status_is Stopped || fail "no stop"

# Another window in front, ours minimised: a plain second start brings ours forward.
xmessage -geometry 300x100+0+0 other &
pids+=($!)
OTHER=
wait_for 50 eval 'OTHER=$(xdotool search --sync --onlyvisible --class xmessage | head -1); [ -n "$OTHER" ]'
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1
xdotool windowminimize --sync "$WID" >/dev/null 2>&1
active() { printf '0x%08x' "$(xdotool getactivewindow 2>/dev/null)"; }
wait_for 30 eval '[ "$(active)" != "$WID" ]' || fail "could not put another window in front"
start >"$WORK/third.log" 2>&1
rc=$?
[ $rc = 0 ] || fail "plain second start: status $rc, $(cat "$WORK/third.log")"
wait_for 50 eval '[ "$(active)" = "$WID" ]' || {
    shot not-raised
    fail "the window did not come forward: active $(active), ours $WID"
}
xprop -id "$WID" _NET_WM_STATE | grep -q HIDDEN && fail "the window is still minimised"
status_is Stopped || fail "a plain second start played something: $(prop PlaybackStatus)"
[ "$(main_windows | awk '{ print $1 }')" = "$WID" ] || fail "windows after the plain start: $(main_windows)"

# The media-player interface's OpenUri plays the same way, and says what it takes.
call org.mpris.MediaPlayer2.Player.OpenUri "file://$WORK/clips/first%20song.mp3" >/dev/null || fail "OpenUri call"
wait_for 100 status_is Playing || fail "OpenUri does not play: $(prop PlaybackStatus)"
prop Metadata | grep -q "'xesam:url': <'file://$WORK/clips/first%20song.mp3'>" || fail "OpenUri file: $(prop Metadata)"
root() { call org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2 "$1"; }
root SupportedUriSchemes | grep -q "'file', 'http', 'https'" || fail "schemes: $(root SupportedUriSchemes)"
root SupportedMimeTypes | grep -q "'video/x-matroska'" || fail "types: $(root SupportedMimeTypes)"
call org.mpris.MediaPlayer2.Player.Stop >/dev/null

# Without a session bus a start is on its own: a window of its own (another data folder, so as
# not to share the library).
mkdir -p "$WORK/xdg2"
(cd "$WORK/prog" && env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$WORK/no-bus" XDG_DATA_HOME="$WORK/xdg2" \
    XDG_CONFIG_HOME="$WORK/config" NO_AT_BRIDGE=1 "$BIN/korvo" >"$WORK/nobus.log" 2>&1) &
NOBUS=$!
pids+=($NOBUS)
wait_for 600 eval '[ "$(main_windows | wc -l)" = 2 ]' || fail "no window without a bus: $(cat "$WORK/nobus.log")"
kill -0 $NOBUS 2>/dev/null || fail "the start without a bus ended: $(cat "$WORK/nobus.log")"

[ "$failures" = 0 ] && echo "one program: all checks passed"
exit "$failures"
