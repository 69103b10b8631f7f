#!/usr/bin/env bash
# The program on a desktop session: its own X display with a window manager, a private
# session bus, a test notification server and a local ICY radio stream. Drives the program
# through the media-player interface on the bus (gdbus) and real keys (xdotool).
# Run as: dbus-run-session -- xvfb-run -a bash session_test.sh BIN MEDIA SERVER NOTIFYD WORK
set -u
. "$(dirname "$0")/common.sh"
BIN=$1 MEDIA=$2 SERVER=$3 NOTIFYD=$4 WORK=$5
rm -rf "$WORK" && mkdir -p "$WORK/prog" "$WORK/xdg" "$WORK/config" || exit 1
DEST=org.mpris.MediaPlayer2.korvo
call() { gdbus call --session --dest $DEST --object-path /org/mpris/MediaPlayer2 --method "$@"; }
prop() { call org.freedesktop.DBus.Properties.Get "org.mpris.MediaPlayer2$1" "$2"; }
status_is() { [ "$(prop .Player PlaybackStatus)" = "(<'$1'>,)" ]; }
title() { wmctrl -lp | awk -v p="$KORVO" '$3 == p { $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print }' | head -1; }
title_is() { [ "$(title)" = "$1" ]; }
# The main window (toolkits keep other windows of their own; xdotool's names ignore case).
main_window() { wmctrl -lp | awk -v p="$KORVO" '$3 == p && $5 == "KORVO" && NF == 5 { print $1 }' | head -1; }
shot() { import -window root "$WORK/$1.png" 2>/dev/null; }
# The first stream title the program's log says came with the window in the background and
# notifications $2.
background_title() { sed -n "s/.*stream title \"\(.*\)\", window in the background, notifications $2\$/\1/p" "$1" | head -1; }

openbox >/dev/null 2>&1 &
pids+=($!)
wait_for 50 wmctrl -m || fail "no window manager"

python3 "$SERVER" "$MEDIA" >"$WORK/port" &
pids+=($!)
wait_for 100 test -s "$WORK/port" || fail "no media server"
PORT=$(head -1 "$WORK/port")
ICY="http://127.0.0.1:$PORT/icy/icy.mp3?titles=First%20Song|Second%20Song|Third%20Song&period=3"

"$NOTIFYD" >"$WORK/notify.log" &
pids+=($!)
wait_for 50 grep -q ready "$WORK/notify.log" || fail "no notification server"

# The program folder, where the program itself lies (it works in its own folder wherever it
# is started from): the build's templates and filters, fake sinks, two favourites.
cd "$WORK/prog" || exit 1
cp "$BIN/korvo" korvo
for f in res LAV AsyncCd help Curl_Local; do ln -s "$BIN/$f" "$f"; done
cp "$BIN/RadioBrowse.dat" "$BIN/results.txt" "$BIN/KorvoUser.dat" .
printf 'video_sink=fakesink sync=true\naudio_sink=fakesink sync=true\n' >korvo.conf
printf '0\nAUDU\n6\nRadio\n7\nyes\n10\nTest Radio\n11\n%s\n\n0\nVIDF\n6\nFilms\n7\nyes\n10\nTest Clip\n11\n%s\n' \
    "$ICY" "$MEDIA/av.mp4" >items.txt
"$BIN/korvo-tool" import --mrf items.txt none.dat KorvoContents.dat >/dev/null || fail "import of the test items"

# started from another folder: the defaults still come from the program's own
(cd "$WORK" && KORVO_DEBUG=1 XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/config" NO_AT_BRIDGE=1 \
    exec "$WORK/prog/korvo") >"$WORK/korvo.log" 2>&1 &
KORVO=$!
pids+=($KORVO)
# (a loaded machine may take a while to start a GUI program)
wait_for 600 status_is Stopped || {
    shot no-player
    fail "no player on the bus: $(cat "$WORK/korvo.log")"
}
[ "$(prop "" Identity)" = "(<'Korvo'>,)" ] || fail "Identity: $(prop "" Identity)"
[ "$(prop "" DesktopEntry)" = "(<'org.example.korvo.Korvo'>,)" ] || fail "DesktopEntry: $(prop "" DesktopEntry)"
wait_for 50 title_is KORVO || fail "window title at start: $(title)"
WID=$(main_window)
# The window's icon: the icon theme's sizes as drawn by the build (GTK leaves out the 256 one,
# to keep the property within what an X request may carry).
xprop -id "$WID" _NET_WM_ICON >"$WORK/icon.txt"
for n in 16 24 32 48 64 128; do grep -q "Icon ($n x $n)" "$WORK/icon.txt" || fail "the window has no ${n}x$n icon"; done

# Changes come as PropertiesChanged signals.
gdbus monitor --session --dest $DEST --object-path /org/mpris/MediaPlayer2 >"$WORK/signals.log" 2>&1 &
pids+=($!)
sleep 0.3

# The first favourite selected with a real key, then Play from the bus: the radio plays, its
# ICY title shows in the window title and the metadata; the window is active: no notification.
xdotool windowactivate --sync "$WID" >/dev/null 2>&1
sleep 0.3
xdotool key Home
sleep 0.3
call org.mpris.MediaPlayer2.Player.Play >/dev/null || fail "Play call"
wait_for 100 status_is Playing || fail "radio not playing: $(prop .Player PlaybackStatus)"
wait_for 100 title_is "Test Radio - First Song" || fail "window title with the stream title: $(title)"
prop .Player Metadata | grep -q "'xesam:title': <'First Song'>" || fail "metadata: $(prop .Player Metadata)"
shot radio-playing
grep -q "First Song" "$WORK/notify.log" && fail "a notification while the window was active"

# In the background (another window is active), the next title is a notification naming the station.
xmessage -geometry 200x80+0+0 other &
pids+=($!)
OTHER=
wait_for 50 eval 'OTHER=$(xdotool search --sync --onlyvisible --class xmessage | head -1); [ -n "$OTHER" ]'
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1
# The titles change by the stream's clock, and on a loaded machine the next one may come before
# the other window is active: the first title heard in the background is the one to notify.
next=
wait_for 150 eval 'next=$(background_title "$WORK/korvo.log" on); [ -n "$next" ]' ||
    fail "no title heard in the background: $(cat "$WORK/korvo.log")"
wait_for 50 grep -q "summary=$next body=Test Radio" "$WORK/notify.log" ||
    fail "no notification for the next title ($next): $(cat "$WORK/notify.log")"
grep -q "^notify app=Korvo " "$WORK/notify.log" || fail "notification app name: $(cat "$WORK/notify.log")"
call org.mpris.MediaPlayer2.Raise >/dev/null || fail "Raise call"

# Pause, volume (refused while paused), play again, stop.
call org.mpris.MediaPlayer2.Player.Pause >/dev/null
wait_for 50 status_is Paused || fail "not paused: $(prop .Player PlaybackStatus)"
call org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume '<0.25>' >/dev/null
sleep 0.3
[ "$(prop .Player Volume)" = "(<0.5>,)" ] || fail "volume changed while paused: $(prop .Player Volume)"
call org.mpris.MediaPlayer2.Player.PlayPause >/dev/null
wait_for 50 status_is Playing || fail "PlayPause did not resume"
call org.freedesktop.DBus.Properties.Set org.mpris.MediaPlayer2.Player Volume '<0.25>' >/dev/null
wait_for 30 test "$(prop .Player Volume)" = "(<0.25>,)" || fail "volume not set: $(prop .Player Volume)"
call org.mpris.MediaPlayer2.Player.Stop >/dev/null
wait_for 50 status_is Stopped || fail "not stopped"
wait_for 30 title_is KORVO || fail "title after stop: $(title)"
prop .Player Metadata | grep -q "NoTrack" || fail "metadata after stop: $(prop .Player Metadata)"
sleep 0.5
for v in Playing Paused Stopped; do
    grep -q "PlaybackStatus': <'$v'>" "$WORK/signals.log" || fail "no PropertiesChanged to $v"
done

# The second favourite: a generated clip plays under its item's name, with its length, to its end.
xdotool windowactivate --sync "$WID" >/dev/null 2>&1
sleep 0.3
xdotool key End
sleep 0.3
call org.mpris.MediaPlayer2.Player.Play >/dev/null
wait_for 100 status_is Playing || fail "clip not playing"
meta=$(prop .Player Metadata)
echo "$meta" | grep -q "'xesam:title': <'Test Clip'>" || fail "clip metadata: $meta"
echo "$meta" | grep -q "'mpris:length': <int64 4" || fail "clip length: $meta"
shot clip-playing
# A position on the bus is a seek of the track it names.
track=$(echo "$meta" | grep -o "/org/example/korvo/Korvo/track/[0-9]*")
call org.mpris.MediaPlayer2.Player.SetPosition "$track" 3000000 >/dev/null || fail "SetPosition call"
position() { prop .Player Position | sed 's/.*int64 \([0-9]*\).*/\1/'; }
wait_for 30 eval '[ "$(position)" -ge 3000000 ]' || fail "SetPosition did not seek: $(position)"
# and the bus hears where it went: the seek is by per mille of the length, so up to one per
# mille before the position asked
length=$(echo "$meta" | sed -n "s/.*'mpris:length': <int64 \([0-9]*\)>.*/\1/p")
seeked=
wait_for 30 eval 'seeked=$(sed -n "s/.*Player.Seeked (int64 \([0-9]*\),.*/\1/p" "$WORK/signals.log" | tail -1); [ -n "$seeked" ]' &&
    [ "$seeked" -ge $((3000000 - length / 1000)) ] && [ "$seeked" -lt 4000000 ] ||
    fail "no Seeked signal to about 3 s: $(grep Seeked "$WORK/signals.log")"
wait_for 100 status_is Stopped || fail "the clip did not end"

# Switched off in the settings, a new title while in the background is no notification.
call org.mpris.MediaPlayer2.Quit >/dev/null || fail "Quit call"
wait_for 100 eval '! kill -0 $KORVO' || fail "the program did not quit"
echo now_playing_notify=0 >>korvo.conf
sent=$(grep -c '^notify' "$WORK/notify.log")
(cd / && KORVO_DEBUG=1 XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/config" NO_AT_BRIDGE=1 \
    exec "$WORK/prog/korvo") >"$WORK/korvo2.log" 2>&1 &
KORVO=$!
pids+=($KORVO)
wait_for 600 status_is Stopped || fail "no player on the bus the second time"
wait_for 50 eval 'WID=$(main_window); [ -n "$WID" ]'
xdotool windowactivate --sync "$WID" >/dev/null 2>&1
sleep 0.3
xdotool key Home
sleep 0.3
call org.mpris.MediaPlayer2.Player.Play >/dev/null
wait_for 100 title_is "Test Radio - First Song" || fail "second run, stream title: $(title)"
xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1
next=
wait_for 150 eval 'next=$(background_title "$WORK/korvo2.log" off); [ -n "$next" ]' ||
    fail "no title heard in the background with notifications off: $(cat "$WORK/korvo2.log")"
wait_for 50 title_is "Test Radio - $next" || fail "second run, next stream title: $(title)"
sleep 0.5
[ "$(grep -c '^notify' "$WORK/notify.log")" = "$sent" ] || fail "a notification while switched off: $(cat "$WORK/notify.log")"

[ "$failures" = 0 ] && echo "desktop session: all checks passed"
exit "$failures"
